#pragma once
// The four filter drop-down menus and the date-range pop-up, built with the main window.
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
// "Bezár" and "Beállít". Clicking inside does not close it; the buttons do.
class DateRangePopup : public QMenu {
    Q_OBJECT
  public:
    explicit DateRangePopup(QWidget* parent);
    QDateEdit* DateFromSelector = nullptr;
    QDateEdit* DatetoSelector = nullptr;
    QLabel* DateFromLabel = nullptr;
    QLabel* DateToLabel = nullptr;
    QPushButton* closeButton = nullptr; // "Bezár", tag 0
    QPushButton* applyButton = nullptr; // "Beállít", tag 1
  Q_SIGNALS:
    void applyClicked();

  protected:
    // Enter sets the range, as "Beállít" does; Esc closes, as "Bezár" does.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace drevan
