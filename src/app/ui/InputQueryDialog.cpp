/*
 * Shows a modal, fixed-size dialog with a wrapped prompt, a one-line edit prefilled with the
 * caller's value, and two buttons. It writes the edit's text back only on accept. Every position
 * is computed by hand from the dialog font: horizontal units are a quarter of the average letter
 * width, vertical units an eighth of the line height. Each control is placed below the one before
 * it.
 */
#include "app/ui/InputQueryDialog.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace drevan {

bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value, QWidget* parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputQueryDialog"));
    dlg.setWindowTitle(caption);
    dlg.setModal(true);

    const QFontMetricsF fm(dlg.font());
    // This is the average width over the 52 letters. ux turns quarter-character units and uy
    // eighth-height units into pixels; with w = 7 and h = 16, ux(164) = 287 and uy(14) = 28.
    const double w =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const double h = fm.height();
    auto ux = [w](double n) { return int(std::lround(n * w / 4.0)); };
    auto uy = [h](double n) { return int(std::lround(n * h / 8.0)); };

    auto* label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    const int maxWidth = ux(164);
    const QRect textRect =
        QFontMetrics(dlg.font()).boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, prompt);
    // The label is only as wide as its text needs, up to maxWidth, and exactly as tall as the
    // wrapped text. The 10000 height just leaves room for any number of lines.
    label->setGeometry(ux(8), uy(8), std::min(maxWidth, textRect.width()), textRect.height());

    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setAccessibleName(prompt);
    edit->setToolTip(prompt);
    label->setBuddy(edit);
    // Because the limit is set before setText, a longer value is shown cut to 255 characters.
    edit->setMaxLength(255);
    edit->setText(value);
    label->setBuddy(edit); // the prompt names the field for screen readers
    edit->selectAll();
    // bottom() + 1 is the first row under the label, so the edit starts 5 px below it and spans
    // the full maxWidth.
    edit->setGeometry(ux(8), label->geometry().bottom() + 1 + 5, maxWidth, edit->sizeHint().height());

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(QStringLiteral("Keres"), &dlg);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    ok->setGeometry(ux(38), buttonTop, ux(50), uy(14));
    auto* cancel = new QPushButton(QStringLiteral("Mégsem"), &dlg);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setGeometry(ux(92), buttonTop, ux(50), uy(14));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject); // Esc rejects too

    // The height ends 13 px under the OK button, and the fixed size keeps the user from resizing
    // the hand-placed layout.
    dlg.setFixedSize(ux(180), ok->geometry().bottom() + 1 + 13);
    // Centred on the primary screen's work area; with no primary screen, the window system's
    // placement stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dlg.move(area.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    }
    edit->setFocus();
    // On reject, which includes Esc or closing the window, value is left untouched.
    if (dlg.exec() != QDialog::Accepted) return false;
    value = edit->text();
    return true;
}

} // namespace drevan
