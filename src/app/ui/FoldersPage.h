#pragma once
// The folders page: the export settings (through ExportActions) and the table of the
// system folders in use, each row labelled, long paths shortened in the middle.
#include <QWidget>

class QTableWidget;

namespace drevan {

class ExportActions;

class FoldersPage : public QWidget {
    Q_OBJECT
  public:
    FoldersPage(ExportActions& exports, QWidget* parent = nullptr);

    // The second column of the path table, row by row.
    void showPathRows(const QStringList& rows);
    // The labels of the path table's rows, top down.
    static QStringList pathRowLabels();

  private:
    QTableWidget* m_paths = nullptr;
};

} // namespace drevan
