/*
 * Three non-blocking dialogs for the main window. NoticeWindow is one reused window whose texts,
 * optional parts and auto-close timer are reset by each showNotice call. ConnectionErrorDialog
 * runs a 100 ms tick from construction, fills a 30-step bar and accepts itself after 3000 ms,
 * reporting finishedClosing once. LoginDialog keeps no result: it hands the typed password and the
 * check box's state out through signals.
 */
#include "app/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace drevan {

NoticeWindow::NoticeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MsgBoxCaller"));
    // Non-modal and on top: a notice never stops the main window, yet stays visible above it.
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_instruction = new QLabel(this);
    m_instruction->setObjectName(QStringLiteral("Instruction"));
    QFont f = m_instruction->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_instruction->setFont(f);
    m_content = new QLabel(this);
    m_content->setObjectName(QStringLiteral("Content"));
    // Plain text, so content is shown as given and never read as markup.
    m_content->setTextFormat(Qt::PlainText);
    texts->addWidget(m_instruction);
    texts->addWidget(m_content);
    row->addLayout(texts, 1);
    v->addLayout(row);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    v->addWidget(m_footer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
    m_autoClose.setSingleShot(true);
    connect(&m_autoClose, &QTimer::timeout, this, &QDialog::close);
    setMinimumWidth(320);
}

void NoticeWindow::showNotice(const NoticeText& notice) {
    m_current = notice;
    setWindowTitle(notice.title);
    m_instruction->setText(notice.instruction);
    m_content->setText(notice.content);
    // Empty content or an empty footer hides its label, leaving no blank line.
    m_content->setVisible(!notice.content.isEmpty());
    m_footer->setText(notice.footer);
    m_footer->setVisible(!notice.footer.isEmpty());
    // Every call restarts or stops the timer, so an earlier notice's countdown never closes a
    // later one. Example: a 5000 ms notice replaced after 2 s by one with autoCloseMs 0 stays
    // open.
    if (notice.autoCloseMs > 0)
        m_autoClose.start(notice.autoCloseMs);
    else
        m_autoClose.stop();
    show();
    // raise brings an already shown window to the front again.
    raise();
}

ConnectionErrorDialog::ConnectionErrorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ErrorDialog"));
    setWindowTitle(QStringLiteral("Kapcsolódási hiba"));
    setModal(false);
    // Deleted after closing, so holders learn of its end only through finishedClosing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("A kiszolgáló nem válaszol!\r\nVáltás OFF Line módra."), this);
    text->setObjectName(QStringLiteral("Instruction"));
    row->addWidget(text, 1);
    v->addLayout(row);
    m_progress = new QProgressBar(this);
    // 30 steps at one per 100 ms tick: the bar is full when the 3000 ms limit accepts the dialog.
    m_progress->setRange(0, 30);
    m_progress->setValue(0);
    v->addWidget(m_progress);
    // Qt's own "Close" would stay English: the button carries its text itself.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Bezár"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    // Its contents alone make a box so narrow that window managers cut the title short;
    // room for the title, in the frame's usually bold font, and the frame's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 13 / 10 + 8 * fontMetrics().height());
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_progress->setValue(std::min(30, m_progress->value() + 1));
        m_elapsed += 100;
        if (m_elapsed >= 3000) done(QDialog::Accepted);
    });
    m_tick.start();
}

// The tick stops first, so a late timeout cannot call done again; m_reported lets finishedClosing
// out once even if done runs twice, and only after the dialog has closed.
void ConnectionErrorDialog::done(int r) {
    m_tick.stop();
    QDialog::done(r);
    if (!m_reported) {
        m_reported = true;
        Q_EMIT finishedClosing();
    }
}

LoginDialog::LoginDialog(const QString& password, bool autoLogin, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UserLogindialog"));
    setWindowTitle(QStringLiteral("Bejelentkezés"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_VistaShield).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Kérem adja meg bejelentkezési jelszavát"), this);
    row->addWidget(text, 1);
    v->addLayout(row);
    // The stored password fills the field in advance.
    m_input = new QLineEdit(password, this);
    m_input->setObjectName(QStringLiteral("Input"));
    text->setBuddy(m_input);
    m_input->setAccessibleName(text->text());
    m_input->setToolTip(QStringLiteral("Jelszó"));
    m_input->setEchoMode(QLineEdit::Password);
    text->setBuddy(m_input); // the prompt names the field for screen readers
    v->addWidget(m_input);
    m_auto = new QCheckBox(QStringLiteral("Automatikus bejelentkezés"), this);
    m_auto->setObjectName(QStringLiteral("Verification"));
    m_auto->setToolTip(QStringLiteral("A következő indításkor a program magától bejelentkezik"));
    m_auto->setChecked(autoLogin);
    v->addWidget(m_auto);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* login = buttons->addButton(QStringLiteral("Bejelentkezés"), QDialogButtonBox::AcceptRole);
    login->setObjectName(QStringLiteral("Button100"));
    // Default, so Enter in the field logs in.
    login->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button101"));
    v->addWidget(buttons);
    // Each toggle is passed on at once, independent of the login button.
    connect(m_auto, &QCheckBox::toggled, this, &LoginDialog::verifyClicked);
    connect(login, &QPushButton::clicked, this, [this] {
        // Accepted before the signal, so listeners see the dialog closed; its field and check box
        // are still readable because the dialog lives on.
        accept();
        Q_EMIT loginClicked(m_input->text(), m_auto->isChecked());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_input->setFocus();
}

} // namespace drevan
