#pragma once
// The phone-book page and the lost-calls page. They show the core's state and forward
// the user's actions; every rule lives in PhoneBook and LostCalls.
#include <QTableView>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QLabel;

namespace drevan::book {

class PhoneBookModel;
class LostCallsModel;
class Grid;

// A table in which Enter moves on to the next cell (right, then the next row's first
// cell), whether a cell is being edited or not.
class GridTableView : public QTableView {
    Q_OBJECT
  public:
    explicit GridTableView(QWidget* parent = nullptr);
    // Writes an open editor's text to the model and closes it.
    void commitPendingEdit();
    bool isEditing() const { return state() == EditingState; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in the last column ends the edit and goes on to the next row's first cell
    // without opening it: the number there is not put up for overwriting.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// Search box with "Következö" and "Elözö" under a grid: finds the next or previous row
// whose cell in one column contains the text, letter case ignored.
class GridSearchBar : public QWidget {
    Q_OBJECT
  public:
    // `find(text, column, fromModelRow, forward)` returns the model row found, or -1. With
    // a negative `modelColumn` the bar searches the column of the current cell.
    GridSearchBar(QTableView* view, int modelColumn, std::function<int(const QString&, int, int, bool)> find,
                  QWidget* parent = nullptr);
    // Ctrl+F, while the bar is in view, puts the cursor into its box.
    void focusSearch();
    QLineEdit* edit() const { return m_edit; }

  public Q_SLOTS:
    void findNext() { find(true); }
    void findPrevious() { find(false); }

  private:
    void find(bool forward);
    QTableView* m_view;
    int m_column;
    std::function<int(const QString&, int, int, bool)> m_find;
    QLineEdit* m_edit;
};

class TelBookPage : public QWidget {
    Q_OBJECT
  public:
    explicit TelBookPage(PhoneBookModel* model, QWidget* parent = nullptr);
    GridTableView* grid() const { return m_view; }
    GridSearchBar* searchBar() const { return m_search; }

  public Q_SLOTS:
    // The page's show event: the book counts as unchanged from here on.
    void Page_TelBookShow();
    // "Vissza": the window returns to the call list and brings names and addresses up
    // to date (PhoneBook::propagateToCallList).
    void Button_GotoCallListClick();

  Q_SIGNALS:
    void backToCallList();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyColumnWidths();
    PhoneBookModel* m_model;
    GridTableView* m_view;
    GridSearchBar* m_search;
};

class LostCallsPage : public QWidget {
    Q_OBJECT
  public:
    explicit LostCallsPage(LostCallsModel* model, QWidget* parent = nullptr);
    QTableView* grid() const { return m_view; }
    GridSearchBar* searchBar() const { return m_search; }

  public Q_SLOTS:
    void Button_GotoCallistClick();

  Q_SIGNALS:
    void backToCallList();
    // The hidden load button; the window answers with LostCalls::Button_LoadLostCallsClick
    // on the active lost-calls folder.
    void loadLostCallsRequested();

  private:
    void showSortState();
    void applyColumnWidths();
    LostCallsModel* m_model;
    QTableView* m_view;
    GridSearchBar* m_search;
};

} // namespace drevan::book
