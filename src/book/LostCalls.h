#pragma once
// The lost (unanswered) calls: a read-only grid filled from the recorder's lost.csv at
// the end of every complete list build, plus the single lost calls that the server
// reports, inserted on top.
#include "book/Grid.h"

#include <QObject>
#include <optional>

namespace drevan::book {

class PhoneBook;

struct LostLoadResult {
    QString path;        // native file path tried; empty without a folder
    bool loaded = false; // the file replaced the list's rows
    QString error;
    qsizetype droppedLines = 0; // lines past the cap, left out of the list
};

class LostCalls : public QObject {
    Q_OBJECT
  public:
    enum Column { DateColumn = 1, TimeColumn, NumberColumn, NameColumn, AddressColumn, LineColumn };
    static constexpr int ColumnCount = 7;

    explicit LostCalls(QObject* parent = nullptr);

    const Grid& grid() const { return m_grid; }
    int rowCount() const { return m_grid.rowCount(); }
    int colCount() const { return m_grid.colCount(); }
    QString cell(int col, int row) const { return m_grid.cell(col, row); }
    void setColWidth(int col, int width) { m_grid.setColWidth(col, width); }

    // The file of a folder in the recorder's Windows form; empty without a folder (there
    // is then no file to read).
    static QString lostFilePath(const QString& windowsFolder);

    // Loads lost.csv of the folder and sorts on the date, newest first. Every error is
    // silent and leaves the rows as they were; the sort runs in every case.
    LostLoadResult Button_LoadLostCallsClick(const QString& windowsFolder);
    // The load alone, without the sort.
    LostLoadResult loadFile(const QString& nativePath);
    LostLoadResult loadBytes(QByteArrayView bytes);

    // Stable sort of the data rows: the date column by date value (unreadable dates
    // oldest), equal dates by time in the same direction; the time column by time; cells
    // that are both integers numerically; other texts without regard to case.
    void sortByColumn(int col, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // A lost call reported by the server: a new row 1, not sorted in. Name and address
    // come from the phone book unless the number is "Ismeretlen".
    void insertReported(const QString& date, const QString& time, const QString& number, const QString& line,
                        const PhoneBook* book);

    // The note for lines past the cap of a loaded file.
    static QString droppedLinesText(qsizetype dropped);

  Q_SIGNALS:
    void aboutToReset();
    void resetDone();
    void aboutToInsertTopRow();
    void topRowInserted();
    // A loaded file had more lines than the list takes; the text tells the user.
    void linesDropped(const QString& text);

  private:
    void tellDropped(const LostLoadResult& result);
    LostLoadResult loadFileQuietly(const QString& nativePath);
    LostLoadResult loadBytesQuietly(QByteArrayView bytes);
    void sortQuietly(int col, Qt::SortOrder order);

    Grid m_grid;
    int m_sortColumn = DateColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

} // namespace drevan::book
