#include "calls/ui/BuildProgressWindow.h"

#include "platform/TextMetrics.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace drevan::calls {

BuildProgressWindow::BuildProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("BuildProgressWindow"));
    setWindowTitle(caption());
    setModal(false);
    // 200 x 200, wider only when the font is too large for the longest line.
    const QFontMetrics fm = fontMetrics();
    const int widest =
        std::max({fm.horizontalAdvance(filteringText()), fm.horizontalAdvance(listedText(9999999)),
                  fm.horizontalAdvance(totalText(9999999)), fm.horizontalAdvance(filesText(9999999))});
    setFixedSize(std::max(200, widest + 20), 200);
    const int w = width();
    const int h = height();

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(10, 10, 32, 32);
    // Every text gets a box with room for the marks of accented capitals ("Összes"):
    // a label exactly as high as the font cuts them off.
    const int lineHeight = accentSafeLineHeight(fm);
    auto* text = new QLabel(message(), this);
    text->setObjectName(QStringLiteral("Message"));
    text->setGeometry(52, 26 - lineHeight / 2, w - 60, lineHeight);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setGeometry(8, h - 114, w - 16, 16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 0);
    // Four lines 20 pixels apart below the bar; a font too large for that spreads them
    // out, and the window grows, instead of cutting them.
    const int pitch = std::max(20, lineHeight);
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_lines[i]->setAttribute(Qt::WA_TranslucentBackground);
        m_lines[i]->setGeometry(10, h - 94 + i * pitch, w - 20, lineHeight);
    }
    setFixedHeight(std::max(h, h - 94 + 4 * pitch + 14));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void BuildProgressWindow::setLine(int line, const QString& text) {
    if (line < 0 || line >= 4) return;
    m_lines[line]->setText(text);
}

void BuildProgressWindow::setRange(int maximum) {
    m_progress->setRange(0, std::max(maximum, 0));
}

void BuildProgressWindow::setValue(int value) {
    m_progress->setValue(value);
}

} // namespace drevan::calls
