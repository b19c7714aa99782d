/*
 * Builds the column of five filter tool buttons: four open menus from buildFilterMenu, and the
 * date button opens a DateRangePopup. Choices are relayed to CallList. Opening a menu reports its
 * button through storedLastButton, choosing an item calls filterSelect with the item's position,
 * and applying a range calls filterSelectRange. After each of these, and whenever the list emits
 * filterStateChanged, syncFromFilter redraws captions, "Tag" properties, default menu items and
 * picker dates from the list's CallFilter. The panel itself keeps only LastButton.
 */
#include "app/ui/FilterPanel.h"

#include "app/ui/FilterMenus.h"
#include "app/ui/Glyphs.h"
#include "app/ui/WidgetHelpers.h"
#include "calls/CallFilter.h"
#include "calls/CallList.h"

#include <QAction>
#include <QDateEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace drevan {

FilterPanel::FilterPanel(calls::CallList& list, QWidget* parent) : QWidget(parent), m_list(list) {
    setObjectName(QStringLiteral("FilterPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The five captions all start as "Mind": the glyph and the hint tell them apart.
    m_daysButton =
        makeButton(QStringLiteral("Button_FilterDays"), Glyph::Days, QStringLiteral("Szűrés nap szerint"));
    m_directionButton = makeButton(QStringLiteral("Button_FilterType"), Glyph::Direction,
                                   QStringLiteral("Szűrés irány szerint"));
    m_linesButton =
        makeButton(QStringLiteral("Button_FilterLine"), Glyph::Line, QStringLiteral("Szűrés vonal szerint"));
    m_operatorsButton = makeButton(QStringLiteral("Button_FilterOp"), Glyph::Operator,
                                   QStringLiteral("Szűrés operátor szerint"));
    m_dateButton = makeButton(QStringLiteral("Button_FilterDate"), Glyph::DateRange,
                              QStringLiteral("Szűrés dátumtartományra"));
    for (QToolButton* b : {m_daysButton, m_directionButton, m_linesButton, m_operatorsButton, m_dateButton})
        v->addWidget(b);

    // The button's clicked signal is connected to showMenu, so its main part opens the menu as
    // well as its arrow. aboutToShow reports the button before any choice reaches FilterSelect.
    auto attach = [this](QToolButton* button, FilterMenuKind kind) {
        QMenu* menu = buildFilterMenu(filterMenuName(kind), filterMenuItems(kind), this);
        button->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, [this, button] { StoredLastButton(button); });
        connect(button, &QToolButton::clicked, button, &QToolButton::showMenu);
        connect(menu, &QMenu::triggered, this, &FilterPanel::FilterSelect);
        return menu;
    };
    m_linesMenu = attach(m_linesButton, FilterMenuKind::Lines);
    m_operatorsMenu = attach(m_operatorsButton, FilterMenuKind::Ops);
    m_directionMenu = attach(m_directionButton, FilterMenuKind::Direct);
    m_daysMenu = attach(m_daysButton, FilterMenuKind::Days);

    m_dateRange = new DateRangePopup(this);
    connect(m_dateRange, &DateRangePopup::applyClicked, this, &FilterPanel::FilterSelectRange);
    // The date button has no menu: a click opens the date panel through showDateRange.
    m_dateButton->setPopupMode(QToolButton::DelayedPopup);
    connect(m_dateButton, &QToolButton::clicked, this, &FilterPanel::showDateRange);
    // Keeps the buttons current when the filter changes through CallList rather than through this
    // panel.
    connect(&m_list, &calls::CallList::filterStateChanged, this, &FilterPanel::syncFromFilter);
}

QToolButton* FilterPanel::makeButton(const QString& name, Glyph glyph, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(glyphIcon(glyph));
    b->setToolTip(hint);
    // The starting tag is 0; syncFromFilter overwrites it with the filter's tag.
    b->setProperty("Tag", 0);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFocusPolicy(Qt::StrongFocus);
    setCaption(b, QStringLiteral("Mind"));
    return b;
}

void FilterPanel::setCaption(QToolButton* button, const QString& caption) {
    button->setText(caption);
    // A screen reader says which filter it is and what it is set to.
    button->setAccessibleName(button->toolTip() + QStringLiteral(": ") + caption);
}

void FilterPanel::showDateRange() {
    // The date panel opens beside its button rather than below it.
    m_dateRange->popup(m_dateButton->mapToGlobal(QPoint(m_dateButton->width() + 20, 0)));
}

void FilterPanel::StoredLastButton(QToolButton* button) {
    LastButton = button;
    // Days is the fallback: the days button, and any button not matched below, is reported as
    // Days.
    calls::FilterButton kind = calls::FilterButton::Days;
    if (button == m_linesButton)
        kind = calls::FilterButton::Lines;
    else if (button == m_operatorsButton)
        kind = calls::FilterButton::Ops;
    else if (button == m_directionButton)
        kind = calls::FilterButton::Direction;
    else if (button == m_dateButton)
        kind = calls::FilterButton::Date;
    m_list.storedLastButton(kind);
}

void FilterPanel::FilterSelect(QAction* item) {
    // When reached through QMenu::triggered, the sender is the menu. On a direct call there is no
    // sender, so the action's parent is used, which is the menu that addAction created it in.
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu) menu = qobject_cast<QMenu*>(item->parent());
    if (!menu) return;
    // Each menu writes to its own button, whatever was opened last.
    calls::FilterMenu kind = calls::FilterMenu::Lines;
    if (menu == m_operatorsMenu)
        kind = calls::FilterMenu::Ops;
    else if (menu == m_directionMenu)
        kind = calls::FilterMenu::Direction;
    else if (menu == m_daysMenu)
        kind = calls::FilterMenu::Days;
    // The item's data is its position from buildFilterMenu, so 0 is "Mind".
    m_list.filterSelect(kind, item->data().toInt());
    syncFromFilter();
}

void FilterPanel::FilterSelectRange() {
    m_list.filterSelectRange(m_dateRange->DateFromSelector->date(), m_dateRange->DatetoSelector->date());
    syncFromFilter();
}

void FilterPanel::FilterActivate() {
    m_list.filterActivate();
}

void FilterPanel::setButtonsEnabled(bool enabled) {
    for (QToolButton* b : {m_linesButton, m_operatorsButton, m_directionButton, m_daysButton, m_dateButton})
        b->setEnabled(enabled);
}

void FilterPanel::showLineAccess(quint32 mask) {
    const auto items = m_linesMenu->actions();
    // The loop starts at 1 so "Mind" is never disabled; position i is line i, as in
    // filterMenuItems.
    for (int i = 1; i < items.size(); ++i)
        items[i]->setEnabled(calls::CallFilter::lineItemEnabled(i, mask));
}

void FilterPanel::dateChanged() {
    // Nothing is re-applied while the days menu's default index is 0, the first item.
    if (DefaultItemIndex(m_daysMenu) == 0) return;
    // lastButton() then reports the days button as the one re-applied.
    LastButton = m_daysButton;
    m_list.dateChanged();
    syncFromFilter();
}

void FilterPanel::syncFromFilter() {
    const calls::CallFilter& f = m_list.filter();
    const std::pair<QToolButton*, calls::FilterButton> buttons[] = {
        {m_linesButton, calls::FilterButton::Lines},
        {m_operatorsButton, calls::FilterButton::Ops},
        {m_directionButton, calls::FilterButton::Direction},
        {m_daysButton, calls::FilterButton::Days},
        {m_dateButton, calls::FilterButton::Date}};
    for (const auto& [b, kind] : buttons) {
        setCaption(b, f.caption(kind));
        b->setProperty("Tag", f.tag(kind));
    }
    const std::pair<QMenu*, calls::FilterMenu> menus[] = {{m_linesMenu, calls::FilterMenu::Lines},
                                                          {m_operatorsMenu, calls::FilterMenu::Ops},
                                                          {m_directionMenu, calls::FilterMenu::Direction},
                                                          {m_daysMenu, calls::FilterMenu::Days}};
    // value() gives null for an index outside the menu, which leaves that menu's default action
    // unchanged.
    for (const auto& [m, kind] : menus)
        if (QAction* a = m->actions().value(f.defaultItem(kind))) m->setDefaultAction(a);
    // An invalid date from the filter leaves the picker showing what it had.
    if (f.dateFrom().isValid()) m_dateRange->DateFromSelector->setDate(f.dateFrom());
    if (f.dateTo().isValid()) m_dateRange->DatetoSelector->setDate(f.dateTo());
}

} // namespace drevan
