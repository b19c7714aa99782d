#include "calls/ui/BuildProgressWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

namespace drevan::calls {

BuildProgressWindow::BuildProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("BuildProgressWindow"));
    setWindowTitle(caption());
    setModal(false);
    setFixedSize(200, 200);
    const int w = width();
    const int h = height();

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(10, 10, 32, 32);
    auto* text = new QLabel(message(), this);
    text->setObjectName(QStringLiteral("Message"));
    text->move(52, 18);
    text->adjustSize();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setGeometry(8, h - 114, w - 16, 16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 0);
    const int tops[4] = {h - 94, h - 74, h - 54, h - 34};
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_lines[i]->setAttribute(Qt::WA_TranslucentBackground);
        m_lines[i]->move(10, tops[i]);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void BuildProgressWindow::setLine(int line, const QString& text) {
    if (line < 0 || line >= 4) return;
    m_lines[line]->setText(text);
    m_lines[line]->adjustSize();
}

void BuildProgressWindow::setRange(int maximum) {
    m_progress->setRange(0, std::max(maximum, 0));
}

void BuildProgressWindow::setValue(int value) {
    m_progress->setValue(value);
}

} // namespace drevan::calls
