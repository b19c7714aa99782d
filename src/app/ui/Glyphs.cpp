/*
 * Paints the program's icons as vector drawings: glyphIcon wraps a GlyphEngine, a QIconEngine that
 * keeps only the Glyph and redraws it on each request. Every request, whether painted straight
 * onto a widget or rendered into a pixmap, ends in paint. paint centres the largest square that
 * fits, scales it to the 16 × 16 grid and hands the painter to drawGlyph in the palette's
 * button-text colour. The colour is read at paint time, so a palette change shows on the next
 * paint.
 */
#include "app/ui/Glyphs.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace drevan {

namespace {

// Draws on a 16 × 16 grid; the painter is scaled to the rectangle asked for.
void drawGlyph(QPainter& p, Glyph glyph, const QColor& ink) {
    // Width 1.4 in grid units. The scale set in paint turns it into 1.4 px at 16 px and 2.8 px at
    // 32 px, and round caps and joins keep the short strokes from ending square.
    QPen pen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Days:
    case Glyph::DateRange: {
        p.drawRoundedRect(QRectF(2, 3, 12, 11), 1.5, 1.5);
        p.drawLine(QPointF(2, 6.5), QPointF(14, 6.5));
        p.drawLine(QPointF(5, 1.5), QPointF(5, 4));
        p.drawLine(QPointF(11, 1.5), QPointF(11, 4));
        // The outline is finished; the mark below is filled with the ink and has no outline, so it
        // keeps its exact size.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Days and DateRange share the leaf and differ only in this mark.
        if (glyph == Glyph::Days)
            p.drawRect(QRectF(9, 9, 3, 3)); // one day
        else
            p.drawRect(QRectF(4, 9.5, 8, 2)); // a span of days
        break;
    }
    case Glyph::Direction: {
        // Upper arrow to the right, lower arrow to the left.
        p.drawLine(QPointF(2, 5), QPointF(13, 5));
        // Each arrowhead is an open polyline whose middle point is the end of its shaft, so the
        // tip meets the line.
        p.drawPolyline(QPolygonF({QPointF(10, 2.5), QPointF(13, 5), QPointF(10, 7.5)}));
        p.drawLine(QPointF(14, 11), QPointF(3, 11));
        p.drawPolyline(QPolygonF({QPointF(6, 8.5), QPointF(3, 11), QPointF(6, 13.5)}));
        break;
    }
    case Glyph::Line: {
        // The handset is a closed path filled with the ink; the brush is reset after it, so the
        // base below is drawn as an outline only.
        QPainterPath handset;
        handset.moveTo(3, 6);
        handset.cubicTo(3, 2.5, 13, 2.5, 13, 6);
        handset.lineTo(13, 7.5);
        handset.lineTo(10.5, 7.5);
        handset.lineTo(10.5, 6);
        handset.cubicTo(9, 5, 7, 5, 5.5, 6);
        handset.lineTo(5.5, 7.5);
        handset.lineTo(3, 7.5);
        handset.closeSubpath();
        p.setBrush(ink);
        p.drawPath(handset);
        p.setBrush(Qt::NoBrush);
        // The base and its line.
        p.drawRoundedRect(QRectF(4, 9, 8, 5), 1, 1);
        p.drawPoint(QPointF(8, 11.5));
        break;
    }
    case Glyph::Operator: {
        // Head first, then the shoulders as an open curve, which drawPath leaves unfilled because
        // the brush is still NoBrush.
        p.drawEllipse(QRectF(5, 2.5, 6, 6));
        QPainterPath body;
        body.moveTo(2.5, 14.5);
        body.cubicTo(2.5, 10, 13.5, 10, 13.5, 14.5);
        p.drawPath(body);
        // The headset's arc and its microphone.
        p.drawArc(QRectF(3.5, 1.5, 9, 8), 0, 180 * 16);
        p.drawLine(QPointF(12.5, 5.5), QPointF(11, 8.5));
        break;
    }
    case Glyph::Folder: {
        // The back is an open outline ending at the front's top edge; the front is a closed shape
        // drawn over it, and neither is filled.
        QPainterPath back;
        back.moveTo(1.5, 13);
        back.lineTo(1.5, 3.5);
        back.lineTo(6, 3.5);
        back.lineTo(7.5, 5);
        back.lineTo(13, 5);
        back.lineTo(13, 7);
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(1.5, 13);
        front.lineTo(4, 7.5);
        front.lineTo(15, 7.5);
        front.lineTo(12.5, 13);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    }
}

class GlyphEngine : public QIconEngine {
  public:
    explicit GlyphEngine(Glyph glyph) : m_glyph(glyph) {}

    // The state argument is unused, so on and off draw alike. Disabled mode takes the Disabled
    // colour group, and every other mode takes the Active one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        const QColor ink = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                         QPalette::ButtonText);
        // Example: a 24 × 32 rect gives side 24, a shift of 0 across and 4 down, and a scale of
        // 1.5, so the grid fills the square in the middle.
        const int side = std::min(rect.width(), rect.height());
        // save and restore undo the hint, translate, scale, pen and brush, so the caller's painter
        // is left as it was.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);
        drawGlyph(*painter, m_glyph, ink);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The pixmap has size × scale device pixels, but its device pixel ratio makes the painter work
    // in logical units, so paint gets the logical size. For example, 16 × 16 at scale 2 yields 32
    // × 32 pixels drawn on the same 16-unit grid at double density.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        // Cleared to transparent first, because a new QPixmap's contents are undefined and only
        // the strokes should show.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // QIcon copies its engine through clone; the copy needs nothing but the Glyph.
    QIconEngine* clone() const override { return new GlyphEngine(m_glyph); }

  private:
    Glyph m_glyph;
};

} // namespace

// The QIcon takes ownership of the engine.
QIcon glyphIcon(Glyph glyph) {
    return QIcon(new GlyphEngine(glyph));
}

} // namespace drevan
