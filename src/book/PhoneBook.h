#pragma once
// The phone book: names and addresses for telephone numbers. One grid (header row,
// fixed first column, "Telefonszám", "Név", "Cím"), the file Tbook.bin, and the look-up
// every part of the client uses to name a number.
//
// Look-ups go through an index (text -> rows, per column) that gives exactly the answer
// of the documented scan: first shown column first, top-most shown row within it. The
// index follows every edit and every automatic row, so a list build of a million calls
// costs a hash look-up per call, not a scan of the book.
#include "book/Grid.h"
#include "calls/ListBuilder.h"
#include "platform/Result.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace drevan::book {

// The call list and the book speak of the same pair.
using NameAddress = calls::BookEntry;

// What the "Vissza" propagation needs of the call list: every row, filtered or not.
class NameAddressTarget {
  public:
    virtual ~NameAddressTarget() = default;
    virtual int rowCount() const = 0;
    virtual QString numberAt(int row) const = 0;
    virtual void setNameAddress(int row, const QString& name, const QString& address) = 0;
};

struct BookLoadResult {
    QString path;             // native file path tried; empty when there is no folder at all
    bool fileExisted = false; // a file was there (read or not)
    bool complete = false;    // the whole file was read without damage
    QString error;
};

class PhoneBook : public QObject {
    Q_OBJECT
  public:
    enum Column { NumberColumn = 1, NameColumn = 2, AddressColumn = 3 };
    static constexpr int ColumnCount = 4;
    // A row index of the file is 16 bits wide: at most this many rows, header included.
    static constexpr int MaxRows = 65536;

    explicit PhoneBook(QObject* parent = nullptr);

    const Grid& grid() const { return m_grid; }
    int rowCount() const { return m_grid.rowCount(); }
    int colCount() const { return m_grid.colCount(); }
    QString cell(int col, int row) const { return m_grid.cell(col, row); }

    // An edit of a normal cell made through the page. Sets TBookChanged when the text
    // really changes; returns whether it did.
    bool setCell(int col, int row, const QString& text);
    void setColWidth(int col, int width) { m_grid.setColWidth(col, width); }
    void setRowHidden(int row, bool hidden);
    void setColHidden(int col, bool hidden) { m_grid.setColHidden(col, hidden); }

    // The documented look-up, answered from the index: normal cells only, column by
    // column then top to bottom, whole cell, letter case ignored, hidden rows and
    // columns skipped; an empty text matches nothing. Not found: (-1, -1).
    GridHit FindInGrid(const QString& text) const;
    // The one answer every part of the client gets for a number: on a FindInGrid hit, the
    // cells one and two columns right of it (empty past the last column, so a hit in the
    // address column is found with an empty name and address); nothing without a hit.
    // Found means "do not add an automatic row for it".
    std::optional<NameAddress> entryFor(const QString& number) const;

    // An automatic row: a new row 1 holding `number`, name and address empty. Refused
    // (false) for an empty number, and once the book holds MaxRows rows.
    bool insertNumberAtTop(const QString& number);
    // True once, after the first refusal because the book is full.
    bool takeFullNotice();

    // Number (as matchKey) -> name and address, rows applied from top to bottom so that
    // a lower row with the same number overwrites an upper one. Empty numbers are left out.
    QHash<QString, NameAddress> numberToNameAddress() const;

    // The "Vissza" step: when TBookChanged is set, gives every call row whose number
    // equals a phone-book number that row's name and address (the lowest such row wins).
    // `breathe` is called about every 50 ms of work and stops the step by returning false.
    // Returns the number of call rows given a name and address; TBookChanged stays as it is.
    int propagateToCallList(NameAddressTarget& calls, const std::function<bool()>& breathe = {});
    // The same, whatever TBookChanged says now: for a "Vissza" whose update waited behind a
    // long step, the book's state at the click decides.
    int applyToCallList(NameAddressTarget& calls, const std::function<bool()>& breathe = {});

    bool TBookChanged() const { return m_changed; }
    void setTBookChanged(bool changed) { m_changed = changed; }

    // The book file of a folder in the recorder's Windows form. With no folder at all
    // (a fresh computer) the book lives in the program's own settings folder instead of
    // the root of the drive.
    static QString bookFilePath(const QString& windowsFolder);

    // Silent loads: errors end the load and leave what was read before them.
    BookLoadResult load(const QString& windowsFolder);
    BookLoadResult loadFile(const QString& nativePath);
    // Applies a whole file image (no file involved).
    BookLoadResult loadBytes(QByteArrayView data);

    // Writes the whole grid, fixed cells included, replacing the file atomically: on any
    // failure (kind FileCreate) the previous file is untouched.
    Status save(const QString& windowsFolder);
    Status saveFile(const QString& nativePath);
    QByteArray toBytes() const;

  Q_SIGNALS:
    // Emitted before the book is read as a whole or changed by the program (save,
    // propagation, automatic rows): an editor still open on the page commits its text.
    void aboutToUse();
    void aboutToReset();
    void resetDone();
    void aboutToInsertTopRow();
    void topRowInserted();
    void cellChanged(int col, int row);

  private:
    using RowId = qint64; // row identity that survives insertions at the top
    RowId idOfRow(int row) const { return RowId(row - 1) - m_grid.topInsertions(); }
    int rowOfId(RowId id) const { return int(id + m_grid.topInsertions() + 1); }
    void setDesignState();
    void rebuildIndex();
    void indexAdd(int col, const QString& text, RowId id);
    void indexRemove(int col, const QString& text, RowId id);

    // Where a text stands: ordered by column, then top to bottom, which is the order in
    // which the look-up visits cells.
    struct Posting {
        int col;
        RowId id;
        auto operator<=>(const Posting&) const = default;
    };
    Grid m_grid;
    // Text key -> every normal cell holding it. One hash look-up answers a query, hit or miss.
    QHash<QString, std::vector<Posting>> m_index;
    bool m_changed = false;
    bool m_fullRefused = false;
    bool m_fullNoticeTaken = false;
    QString m_loadedPath;          // file the book came from, if one existed
    bool m_loadIncomplete = false; // that file existed but did not load completely
};

} // namespace drevan::book
