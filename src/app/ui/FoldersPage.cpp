#include "app/ui/FoldersPage.h"

#include "app/ui/ExportActions.h"
#include "platform/TextMetrics.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace drevan {

namespace {
constexpr int kPathRows = 12;
constexpr int kDesignRowHeight = 18;
} // namespace

QStringList FoldersPage::pathRowLabels() {
    // In the order the active set is shown: program, system, master and slave data,
    // phone book, lost calls, master and slave recordings, and the set's kind.
    return {QStringLiteral("Program"),       QStringLiteral("Rendszer"),     QStringLiteral("Master adatok"),
            QStringLiteral("Slave adatok"),  QStringLiteral("Telefonkönyv"), QStringLiteral("Nem fogadott"),
            QStringLiteral("Master hangok"), QStringLiteral("Slave hangok"), QStringLiteral("Készlet")};
}

FoldersPage::FoldersPage(ExportActions& exports, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Page_Settings"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(exports.buildSettingsBox(this));

    auto* pathBox = new QGroupBox(QStringLiteral("Rendszerkönyvtárak"), this);
    auto* pv = new QVBoxLayout(pathBox);
    m_paths = new QTableWidget(kPathRows, 2, pathBox);
    m_paths->setObjectName(QStringLiteral("PathGrid"));
    m_paths->setAccessibleName(QStringLiteral("Rendszerkönyvtárak"));
    m_paths->horizontalHeader()->hide();
    m_paths->verticalHeader()->hide();
    m_paths->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_paths->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_paths->setWordWrap(false);
    m_paths->setTabKeyNavigation(false); // Tab moves on to the next control, arrows between rows
    // A long folder keeps its start and its end in view: the drive or share and the
    // folder's own name. The whole path is the cell's tooltip.
    m_paths->setTextElideMode(Qt::ElideMiddle);

    const QStringList labels = pathRowLabels();
    int labelWidth = 80;
    for (int r = 0; r < kPathRows; ++r) {
        auto* label = new QTableWidgetItem(labels.value(r));
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(palette().button());
        m_paths->setItem(r, 0, label);
        m_paths->setItem(r, 1, new QTableWidgetItem);
        labelWidth = std::max(labelWidth, m_paths->fontMetrics().horizontalAdvance(labels.value(r)) + 12);
    }
    m_paths->setColumnWidth(0, labelWidth);
    m_paths->setColumnWidth(1, 266);
    m_paths->horizontalHeader()->setStretchLastSection(true); // the paths take the page's width
    const int rowHeight = std::max(kDesignRowHeight, accentSafeLineHeight(m_paths->fontMetrics()));
    m_paths->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_paths->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_paths->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_paths->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_paths->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row in view: the table shows the folders, nothing to scroll for.
    m_paths->setFixedHeight(kPathRows * rowHeight + 2 * m_paths->frameWidth());
    pv->addWidget(m_paths);
    v->addWidget(pathBox);
    v->addStretch(1);
}

void FoldersPage::showPathRows(const QStringList& rows) {
    for (int r = 0; r < m_paths->rowCount(); ++r) {
        auto* item = m_paths->item(r, 1);
        if (!item) {
            item = new QTableWidgetItem;
            m_paths->setItem(r, 1, item);
        }
        item->setText(rows.value(r));
        item->setToolTip(rows.value(r));
    }
}

} // namespace drevan
