/*
 * Builds the connection settings page. It holds a login and a disconnect button, the host and port
 * fields, a four-row account table, the rights groups with a hidden reply display, and a status
 * bar with received and sent counters. The widgets are created in the constructor and in
 * buildRights() and kept as members. Outside code fills them through the setters and reads the
 * host and port back as plain text, with no checking here. The port text is whatever the editable
 * combo box holds, a number or a service name.
 */
#include "app/ui/ConnectionPage.h"

#include "app/core/ClientView.h"
#include "app/core/RecorderClient.h"
#include "app/ui/WidgetHelpers.h"
#include "platform/TextMetrics.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace drevan {

ConnectionPage::ConnectionPage(RecorderClient& client, QWidget* parent) : QWidget(parent), m_client(client) {
    setObjectName(QStringLiteral("Page_LanSetting"));
    auto* v = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    m_login = new QPushButton(QStringLiteral("Bejelentkezés"), this);
    m_login->setObjectName(QStringLiteral("Button_Login2"));
    m_login->setToolTip(QStringLiteral("Felhasználó bejelentkezés"));
    auto* disconnect = new QPushButton(QStringLiteral("Kapcsolat bontása"), this);
    disconnect->setObjectName(QStringLiteral("AdvGlowButton6"));
    disconnect->setToolTip(QStringLiteral("A kiszolgálóval való kapcsolat bontása"));
    connect(m_login, &QPushButton::clicked, this, &ConnectionPage::loginRequested);
    // Login only emits a signal for the window to handle, while the disconnect button calls the
    // client directly.
    connect(disconnect, &QPushButton::clicked, this, [this] { m_client.DisconnectButtonClick(); });
    tools->addWidget(m_login);
    tools->addWidget(disconnect);
    tools->addStretch(1);
    v->addLayout(tools);

    auto* tcp = new QGroupBox(QStringLiteral("TCP kapcsolat tulajdonságai"), this);
    auto* form = new QFormLayout(tcp);
    m_hostName = new QLineEdit(QStringLiteral("localhost"), tcp);
    m_hostName->setObjectName(QStringLiteral("HostNameEdit"));
    m_port = new QComboBox(tcp);
    m_port->setObjectName(QStringLiteral("ComboBoxPort"));
    // The box is editable so any port number or service name can be typed beyond the four offered;
    // "telnet" starts selected, which resolvePort accepts even when the system's service list
    // lacks it.
    m_port->setEditable(true);
    m_port->addItems(
        {QStringLiteral("telnet"), QStringLiteral("1030"), QStringLiteral("1033"), QStringLiteral("1085")});
    m_port->setCurrentText(QStringLiteral("telnet"));
    const QString hostLabel = QStringLiteral("Kiszolgáló neve, vagy IP címe");
    const QString portLabel = QStringLiteral("Kapcsolódási port");
    form->addRow(hostLabel, m_hostName);
    form->addRow(portLabel, m_port);
    m_hostName->setAccessibleName(hostLabel);
    m_hostName->setToolTip(hostLabel);
    // A screen reader names an editable combo box by its value and its text field not at
    // all: both carry the row's label.
    m_port->setAccessibleName(portLabel);
    m_port->setToolTip(QStringLiteral("A kiszolgáló portja: szolgáltatás neve vagy száma"));
    m_port->lineEdit()->setAccessibleName(portLabel);
    m_port->lineEdit()->setToolTip(m_port->toolTip());
    auto* connBox = new QGroupBox(QStringLiteral("Kapcsolat"), tcp);
    auto* cv = new QVBoxLayout(connBox);
    m_account = new QTableWidget(4, 2, connBox);
    m_account->setObjectName(QStringLiteral("StringGridAccount"));
    m_account->setAccessibleName(QStringLiteral("Kapcsolat"));
    m_account->horizontalHeader()->hide();
    m_account->verticalHeader()->hide();
    m_account->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_account->setTabKeyNavigation(false); // Tab moves on to the next control, arrows between rows
    m_account->horizontalHeader()->setStretchLastSection(true);
    const QStringList labels{QStringLiteral("IP cím"), QStringLiteral("Számítógép"),
                             QStringLiteral("Felhasználó"), QStringLiteral("Kapcsolat")};
    for (int r = 0; r < 4; ++r) {
        auto* item = new QTableWidgetItem(labels[r]);
        // Label cells are only enabled, so they cannot be selected or edited, and they take the
        // button colour so they read as captions rather than values.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        m_account->setItem(r, 0, item);
        // An empty item goes into every value cell, so setAccountCell always finds one to write
        // into.
        m_account->setItem(r, 1, new QTableWidgetItem);
    }
    // Each row is the font height plus 6, and the table is exactly four rows plus the frame on
    // both sides, with no scroll bar; a 16-pixel font gives 22-pixel rows and, with a 1-pixel
    // frame, a fixed height of 90.
    const int rowHeight = m_account->fontMetrics().height() + 6;
    m_account->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The caption column stays 110 pixels wide, and the value column stretches over the rest.
    m_account->setColumnWidth(0, 110);
    m_account->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_account->setFixedHeight(4 * rowHeight + 2 * m_account->frameWidth());
    cv->addWidget(m_account);
    form->addRow(connBox);
    v->addWidget(tcp);

    // Stretch factor 1 gives the rights group the page's spare height.
    v->addWidget(buildRights(), 1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_received = new QLabel(QStringLiteral("Fogadott:"), bar);
    m_sent = new QLabel(QStringLiteral("Küldött:"), bar);
    for (QLabel* l : {m_received, m_sent}) {
        l->setFrameShape(QFrame::StyledPanel);
        // Each counter label has a framed panel at least 150 pixels wide.
        l->setMinimumWidth(150);
        bar->addWidget(l);
    }
    v->addWidget(bar);
}

QWidget* ConnectionPage::buildRights() {
    auto* rights = new QGroupBox(QStringLiteral("Felhasználói engedélyek"), this);
    auto* rightsColumn = new QVBoxLayout(rights);
    auto* rh = new QHBoxLayout;
    rightsColumn->addLayout(rh);
    // Builds one titled group holding a check list and returns both, so the caller can place the
    // group and keep the list.
    auto makeChecks = [rights](const QString& name, const QString& caption, const QStringList& items,
                               int rows) {
        auto* box = new QGroupBox(caption, rights);
        auto* bv = new QVBoxLayout(box);
        auto* list = new QListWidget(box);
        list->setObjectName(name);
        // The captions carry padding spaces, which are trimmed for the accessible name.
        list->setAccessibleName(caption.trimmed());
        // Wrapping is used only when the items exceed rows: the eight lines with rows 4 wrap into
        // two columns of four, while the five notices with rows 5 stay in one column.
        if (rows < items.size()) {
            // Top to bottom in columns of `rows` items.
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
        }
        // Rows as high as the font alone cut the marks off "Új" and "Üzemmód".
        const int rowHeight = accentSafeLineHeight(list->fontMetrics());
        for (const QString& t : items) {
            auto* it = new QListWidgetItem(t, list);
            it->setFlags(Qt::ItemIsEnabled); // display only: the user cannot change the ticks
            it->setCheckState(Qt::Unchecked);
            // Each item is as wide as its text plus three row heights, which leaves room for the
            // check mark and margins.
            it->setSizeHint(QSize(list->fontMetrics().horizontalAdvance(t) + 3 * rowHeight, rowHeight));
        }
        // Every item in view: the groups only show the rights, nothing to scroll for.
        list->setMinimumHeight(std::min(rows, int(items.size())) * rowHeight + 2 * list->frameWidth() + 4);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        bv->addWidget(list);
        return std::pair{box, list};
    };
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("Vonal %1").arg(i);
    // The lines in two columns, master and slave, so that the page keeps its height when
    // the reply display is shown below.
    auto [linesBox, linesList] =
        makeChecks(QStringLiteral("CheckListBox"), QStringLiteral(" Megtekintésre engedélyezve "), lines, 4);
    auto [otherBox, otherList] =
        makeChecks(QStringLiteral("CheckListBoxOther"), QStringLiteral(" Értesítések "),
                   {QStringLiteral("Új hívás értesítés"), QStringLiteral("Hívó fél száma értesítés"),
                    QStringLiteral("Fájl név módosítása"), QStringLiteral("Üzemmód váltás"),
                    QStringLiteral("Híváslista megnyitás")},
                   5);
    m_lineRights = linesList;
    m_noticeRights = otherList;
    rh->addWidget(linesBox);
    rh->addWidget(otherBox);
    // The service user's reply display: every reply in red, across the whole width of
    // the group below the checks, so that a reply line can be read whole.
    m_replies = new QPlainTextEdit(rights);
    m_replies->setObjectName(QStringLiteral("DisplayMemo"));
    m_replies->setAccessibleName(QStringLiteral("A kiszolgáló válaszai"));
    m_replies->setReadOnly(true);
    // Once the display holds more than ClientView::kDisplayLines lines, the oldest are dropped.
    m_replies->setMaximumBlockCount(ClientView::kDisplayLines);
    m_replies->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette red = m_replies->palette();
    // The text colour is set in all three colour groups, so it stays red when the window is
    // inactive or the widget is disabled.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        red.setColor(g, QPalette::Text, QColor(255, 0, 0));
    m_replies->setPalette(red);
    // The display is at least four lines tall and stays hidden until setDisplayVisible(true).
    m_replies->setMinimumHeight(4 * m_replies->fontMetrics().lineSpacing());
    m_replies->setVisible(false);
    rightsColumn->addWidget(m_replies, 1);
    return rights;
}

void ConnectionPage::setLoginEnabled(bool enabled) {
    m_login->setEnabled(enabled);
}

void ConnectionPage::setAccountCell(int row, const QString& text) {
    // A row with no value item, which is any row outside 0 to 3, is ignored.
    if (QTableWidgetItem* item = m_account->item(row, 1)) item->setText(text);
}

void ConnectionPage::setConnectionFields(const QString& host, const QString& port) {
    m_hostName->setText(host);
    // On an editable box, setCurrentText puts the text into the edit field even when it is not one
    // of the items.
    m_port->setCurrentText(port);
}
QString ConnectionPage::hostNameText() const {
    return m_hostName->text();
}
QString ConnectionPage::portText() const {
    // This is the typed text, which need not be one of the listed items.
    return m_port->currentText();
}

void ConnectionPage::showRights(quint32 mask) {
    // Both lists read the same mask: the line list from offset 0, and the notice list from offset
    // 8, one past the eight lines.
    MaskToChecks(m_lineRights, mask, 0);
    MaskToChecks(m_noticeRights, mask, 8);
}

void ConnectionPage::appendDisplay(const QString& text) {
    // Plain text keeps whatever the server sent from being read as markup.
    m_replies->appendPlainText(text);
}
void ConnectionPage::clearDisplay() {
    m_replies->clear();
}
void ConnectionPage::setDisplayVisible(bool visible) {
    m_replies->setVisible(visible);
}
void ConnectionPage::showReceivedBytes(const QString& text) {
    m_received->setText(text);
}

} // namespace drevan
