/*
 * Shows and edits the client's per-band, per-line tables for the remote recorder. The client's
 * CurrentTz picks the band and the checked line button picks the line; each table read or write is
 * skipped when the band is outside 0..4 or the line outside 0..3. Mode clicks write back into
 * ModeTable, the forwarding list marks and records activeTelNum, and once the client reports the
 * NewMode command as sent, the status text is built from the same table.
 */
#include "app/ui/DevicePage.h"

#include "app/core/RecorderClient.h"
#include "app/ui/WidgetHelpers.h"
#include "link/Commands.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace drevan {

DevicePage::DevicePage(RecorderClient& client, QWidget* parent) : QWidget(parent), m_client(client) {
    setObjectName(QStringLiteral("Page_DeviceCntrl"));
    auto* v = new QVBoxLayout(this);
    m_layout = v;
    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("<b>Hangrögzítő távvezérlés</b><br>"
                                              "készülék üzemmód távoli  módosítása"),
                               this);
    heading->setTextFormat(Qt::RichText);
    header->addWidget(heading, 1);
    m_send = new QPushButton(QStringLiteral("Küldés"), this);
    m_send->setObjectName(QStringLiteral("Button_SendCommand"));
    m_send->setToolTip(QStringLiteral("Parancs elküldése"));
    m_send->setEnabled(false);
    header->addWidget(m_send);
    v->addLayout(header);

    auto* row = new QHBoxLayout;
    auto* modeBox = new QGroupBox(QStringLiteral("Válasszon üzemmódot"), this);
    auto* mv = new QVBoxLayout(modeBox);
    m_modes = new QButtonGroup(modeBox);
    m_modes->setObjectName(QStringLiteral("RadioGr_SelectMode"));
    const QStringList modes{QStringLiteral("Letiltva"),      QStringLiteral("Normál"),
                            QStringLiteral("Információs"),   QStringLiteral("Átirányitott"),
                            QStringLiteral("Üzenetrögzitö"), QStringLiteral("Átlátszó")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* r = new QRadioButton(modes[i], modeBox);
        r->setObjectName(QStringLiteral("RadioGr_SelectMode%1").arg(i));
        m_modes->addButton(r, i);
        mv->addWidget(r);
    }
    // Button 0, "Letiltva", cannot be clicked, yet ShowTelNums and RadioGr_SelectLineClick still
    // check it when the table holds mode 0.
    m_modes->button(0)->setEnabled(false);
    row->addWidget(modeBox);

    auto* lineBox = new QGroupBox(QStringLiteral("Válasszon vonalat"), this);
    auto* lv = new QVBoxLayout(lineBox);
    m_lines = new QButtonGroup(lineBox);
    m_lines->setObjectName(QStringLiteral("RadioGr_SelectLine"));
    for (int i = 0; i < 8; ++i) {
        auto* r = new QRadioButton(QStringLiteral("Vonal %1").arg(i + 1), lineBox);
        r->setObjectName(QStringLiteral("RadioGr_SelectLine%1").arg(i));
        r->setEnabled(false);
        m_lines->addButton(r, i);
        lv->addWidget(r);
    }
    row->addWidget(lineBox);
    v->addLayout(row);

    m_numbersPanel = new QGroupBox(QStringLiteral("Átirányítás telefonszám"), this);
    m_numbersPanel->setObjectName(QStringLiteral("Panel_TelNumList"));
    m_numbersPanel->setCheckable(true); // the check box stands for expanded / collapsed
    auto* tv = new QVBoxLayout(m_numbersPanel);
    m_numbers = new QListWidget(m_numbersPanel);
    m_numbers->setObjectName(QStringLiteral("Memo_TelNums"));
    m_numbers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_numbers->setAccessibleName(QStringLiteral("Átirányítás telefonszám"));
    m_numbers->setToolTip(
        QStringLiteral("Az aktív számot ► jelöli; kattintással vagy a nyilakkal választható"));
    m_numbersPanel->setToolTip(QStringLiteral("A számok listájának megjelenítése vagy elrejtése"));
    tv->addWidget(m_numbers);
    // Checking or unchecking the panel, by the user or by the mode handlers, shows or hides the
    // list through setNumbersExpanded.
    connect(m_numbersPanel, &QGroupBox::toggled, this, &DevicePage::setNumbersExpanded);
    v->addWidget(m_numbersPanel);
    v->addStretch(1); // a collapsed panel leaves its room empty below, not inside it
    // A checkable group box starts checked: unchecking it here starts the page with the list
    // hidden and its room left empty below.
    m_numbersPanel->setChecked(false);
    setNumbersExpanded(false);

    connect(m_lines, &QButtonGroup::idClicked, this, &DevicePage::RadioGr_SelectLineClick);
    connect(m_modes, &QButtonGroup::idClicked, this, &DevicePage::RadioGr_SelectModeClick);
    // A click or the keyboard: whichever line becomes current is the active number.
    connect(m_numbers, &QListWidget::currentRowChanged, this, &DevicePage::setActiveTelNum);
    // A click on the row that is already current changes no current row, so the click is handled
    // on its own as well.
    connect(m_numbers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { setActiveTelNum(m_numbers->row(item)); });
    connect(m_send, &QPushButton::clicked, this,
            [this] { m_client.postSendCommand(int(link::CommandCode::NewMode)); });
    // The device answers only with its next data: the status line says what went out.
    connect(&m_client, &RecorderClient::commandSent, this, [this](int code) {
        if (code == int(link::CommandCode::NewMode)) Q_EMIT statusMessage(sentText());
    });
}

// The panel relies on the stretch item added right after it staying at the next layout index:
// expanded gives the panel stretch 1 and that item 0, collapsed the reverse.
void DevicePage::setNumbersExpanded(bool expanded) {
    m_numbers->setVisible(expanded);
    const int panel = m_layout->indexOf(m_numbersPanel);
    m_layout->setStretch(panel, expanded ? 1 : 0);
    m_layout->setStretch(panel + 1, expanded ? 0 : 1);
}

QString DevicePage::sentText() const {
    const int line = m_client.selectedLine;
    const int tz = m_client.CurrentTz;
    const int mode =
        tz >= 0 && tz < 5 && line >= 0 && line < 4 ? m_client.ModeTable[size_t(tz)][size_t(line)] : -1;
    const QAbstractButton* modeButton = m_modes->button(mode);
    QString text = QStringLiteral("Üzemmód elküldve: Vonal %1, %2")
                       .arg(line + 1)
                       .arg(modeButton ? modeButton->text() : QString::number(mode));
    if (mode == 3) text += QStringLiteral(", %1").arg(m_client.TelNums.value(m_client.activeTelNum));
    return text;
}

// Returns true only when this call checked a line. Checking by code emits no idClicked, so the
// click handler is called directly to load the line's mode.
bool DevicePage::selectFirstLine() {
    if (m_lines->checkedId() >= 0) return false;
    for (QAbstractButton* b : m_lines->buttons()) {
        if (!b->isEnabled()) continue;
        b->setChecked(true);
        RadioGr_SelectLineClick(m_lines->id(b));
        return true;
    }
    return false;
}

void DevicePage::showAccess(quint32 mask, bool sendCommand) {
    MaskToButtons(m_lines, mask & 15u, 0);
    m_send->setEnabled(sendCommand);
    // Numbers are filled here only when this call made the first line choice and the client
    // already holds numbers.
    if (selectFirstLine() && !m_client.TelNums.isEmpty()) ShowTelNums();
}

void DevicePage::ShowTelNums() {
    selectFirstLine();
    {
        const QSignalBlocker quiet(m_numbers); // emptying the list is no choice of the user
        m_numbers->clear();
        m_numbers->addItems(m_client.TelNums);
    }
    const int tz = m_client.CurrentTz;
    const int line = m_lines->checkedId();
    int wanted = m_client.activeTelNum;
    // ActMsdTable is indexed line first and band second, unlike ModeTable; out of range, the
    // client's kept index is used.
    if (tz >= 0 && tz < 5 && line >= 0 && line < 4) wanted = m_client.ActMsdTable[size_t(line)][size_t(tz)];
    // The kept or reported index may name a number the new list does not hold.
    setActiveTelNum(link::activeTelNumWithin(wanted, m_numbers->count()));
    // The device's new data: the chosen line shows its mode from them.
    if (tz >= 0 && tz < 5 && line >= 0 && line < 4) {
        const int mode = m_client.ModeTable[size_t(tz)][size_t(line)];
        if (QAbstractButton* b = m_modes->button(mode)) {
            b->setChecked(true);
            m_client.selectedMode = mode;
        }
    }
}

void DevicePage::setActiveTelNum(int row) {
    // An empty list leaves nothing to mark, so the client's active index falls back to 0.
    if (m_numbers->count() == 0) {
        m_client.activeTelNum = 0;
        return;
    }
    // Rows outside the list, such as -1 for no current row, change nothing.
    if (row < 0 || row >= m_numbers->count()) return;
    for (int i = 0; i < m_numbers->count(); ++i) {
        QListWidgetItem* it = m_numbers->item(i);
        QFont f = it->font();
        f.setBold(i == row);
        it->setFont(f);
        // Every row's text is rebuilt from TelNums, so the previous row loses its mark and bold
        // face.
        it->setText((i == row ? QStringLiteral("► ") : QString()) + m_client.TelNums.value(i));
    }
    {
        // Blocked so that moving the current row does not call this method again through
        // currentRowChanged.
        const QSignalBlocker quiet(m_numbers);
        m_numbers->setCurrentRow(row);
    }
    m_client.activeTelNum = row;
}

void DevicePage::RadioGr_SelectLineClick(int line) {
    // The line is kept even without a table entry, so sentText and the mode handler see the user's
    // choice.
    m_client.selectedLine = line;
    const int tz = m_client.CurrentTz;
    if (tz < 0 || tz > 4 || line < 0 || line > 3) return; // no table entry to show
    const int mode = m_client.ModeTable[size_t(tz)][size_t(line)];
    if (QAbstractButton* b = m_modes->button(mode)) {
        b->setChecked(true);
        m_client.selectedMode = mode;
        m_numbersPanel->setChecked(mode == 3); // a forwarding line shows its numbers
    }
}

void DevicePage::RadioGr_SelectModeClick(int mode) {
    m_numbersPanel->setChecked(mode == 3); // "Átirányitott" shows the forwarding numbers
    m_client.selectedMode = mode;
    const int tz = m_client.CurrentTz;
    const int line = m_client.selectedLine;
    // The choice is written into the table cell the band and line select, so sentText and later
    // line switches show it; with no usable line only selectedMode changes.
    if (tz >= 0 && tz <= 4 && line >= 0 && line <= 3) m_client.ModeTable[size_t(tz)][size_t(line)] = mode;
}

} // namespace drevan
