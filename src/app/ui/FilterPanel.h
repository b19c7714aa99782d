#pragma once
// The five filter buttons of the call-list panel with their menus and the date-range
// pop-up. The choices themselves are the call list's: the panel forwards them and shows
// the captions, tags and default items the filter reports back.
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

namespace drevan {

class DateRangePopup;
enum class Glyph;
namespace calls {
class CallList;
}

class FilterPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FilterPanel(calls::CallList& list, QWidget* parent = nullptr);

    // A menu is opened: its button is the one the next choice belongs to.
    void StoredLastButton(QToolButton* button);
    void FilterSelect(QAction* item);
    void FilterSelectRange();
    void FilterActivate();
    // The button whose menu was opened last (or that the date change re-applied).
    QToolButton* lastButton() const { return LastButton; }

    // The filters work on the call list only: elsewhere the buttons are off.
    void setButtonsEnabled(bool enabled);
    // The line menu offers only the lines the access mask shows; "Mind" stays.
    void showLineAccess(quint32 mask);
    // The calendar day has changed: a relative day filter is applied again.
    void dateChanged();
    // Shows the filter's state: captions, tags, default items, the date range.
    void syncFromFilter();

  private:
    QToolButton* makeButton(const QString& name, Glyph glyph, const QString& hint);
    static void setCaption(QToolButton* button, const QString& caption);
    void showDateRange();

    calls::CallList& m_list;
    QToolButton* m_daysButton = nullptr;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_linesButton = nullptr;
    QToolButton* m_operatorsButton = nullptr;
    QToolButton* m_dateButton = nullptr;
    QMenu* m_linesMenu = nullptr;
    QMenu* m_operatorsMenu = nullptr;
    QMenu* m_directionMenu = nullptr;
    QMenu* m_daysMenu = nullptr;
    DateRangePopup* m_dateRange = nullptr;
    QToolButton* LastButton = nullptr;
};

} // namespace drevan
