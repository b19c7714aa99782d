#pragma once
// The four filter drop-down menus and the date-range pop-up, built with the main window.
#include <QDialog>
#include <QMenu>

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace drevan {

enum class FilterMenuKind { Lines, Ops, Direct, Days };

// Builds one filter menu: object name `name`, items named name + position, each item's
// data (its tag) is its position, item 0 ("Mind") is the default item.
QMenu* buildFilterMenu(const QString& name, const QStringList& items, QWidget* parent);

QStringList filterMenuItems(FilterMenuKind kind);
QString filterMenuName(FilterMenuKind kind);

// The sticky date-range pop-up "DatumFilterMenu": two titled pickers and the buttons
// "Bezár" and "Beállít". Clicking inside does not close it; the buttons do, and so does
// a click on another window of the program, as with a menu.
// It is a frameless tool window rather than a menu: assistive tools list a program's
// windows but not its menus, and a screen reader has to reach the pickers and buttons.
class DateRangePopup : public QDialog {
    Q_OBJECT
  public:
    explicit DateRangePopup(QWidget* parent);
    // Shows the panel with its top left corner at `globalPos` (moved back onto the
    // screen if need be) and the first picker in focus.
    void popup(const QPoint& globalPos);
    QDateEdit* DateFromSelector = nullptr;
    QDateEdit* DatetoSelector = nullptr;
    QLabel* DateFromLabel = nullptr;
    QLabel* DateToLabel = nullptr;
    QPushButton* closeButton = nullptr; // "Bezár", tag 0
    QPushButton* applyButton = nullptr; // "Beállít", tag 1
  Q_SIGNALS:
    void applyClicked();

  protected:
    // Enter sets the range, as "Beállít" does, wherever the focus is; Esc closes, as
    // "Bezár" does.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace drevan
