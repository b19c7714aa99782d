#include "app/ui/FoldersPage.h"

#include "app/ui/ExportActions.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace drevan {

FoldersPage::FoldersPage(ExportActions& exports, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Page_Settings"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(exports.buildSettingsBox(this));

    auto* pathBox = new QGroupBox(QStringLiteral("Rendszerkönyvtárak"), this);
    auto* pv = new QVBoxLayout(pathBox);
    m_paths = new QTableWidget(12, 2, pathBox);
    m_paths->setObjectName(QStringLiteral("PathGrid"));
    m_paths->horizontalHeader()->hide();
    m_paths->verticalHeader()->hide();
    m_paths->setColumnWidth(0, 80);
    m_paths->setColumnWidth(1, 266);
    for (int r = 0; r < 12; ++r)
        m_paths->setRowHeight(r, 18);
    m_paths->verticalHeader()->setMinimumSectionSize(18);
    m_paths->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_paths->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pv->addWidget(m_paths);
    v->addWidget(pathBox, 1);
}

void FoldersPage::showPathRows(const QStringList& rows) {
    for (int r = 0; r < m_paths->rowCount(); ++r) {
        auto* item = m_paths->item(r, 1);
        if (!item) {
            item = new QTableWidgetItem;
            m_paths->setItem(r, 1, item);
        }
        item->setText(rows.value(r));
    }
}

} // namespace drevan
