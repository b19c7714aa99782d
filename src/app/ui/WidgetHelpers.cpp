/*
 * Small helpers that map bit masks onto list check states and button enabling, find the position
 * of a menu's default action, and collect and chain a container's Tab stops.
 */
#include "app/ui/WidgetHelpers.h"

#include "app/AppHelpers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QMenu>
#include <QWidget>

namespace drevan {

int DefaultItemIndex(const QMenu* menu) {
    if (!menu) return 0;
    const QAction* def = menu->defaultAction();
    const auto actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i] == def) return i;
    return 0;
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such a shift gives 0 and clears
// every item.
static quint32 shifted(quint32 mask, int shift) {
    return shift >= 32 ? 0u : (mask >> shift);
}

void MaskToChecks(QListWidget* group, quint32 mask, int shift) {
    if (!group) return;
    const quint32 m = shifted(mask, shift);
    // Items from index 32 on are always unchecked, since the mask holds only 32 bits.
    for (int i = 0; i < group->count(); ++i)
        group->item(i)->setCheckState(i < 32 && BitOf(m, i) ? Qt::Checked : Qt::Unchecked);
}

void MaskToButtons(QButtonGroup* group, quint32 mask, int shift) {
    if (!group) return;
    const quint32 m = shifted(mask, shift);
    const auto buttons = group->buttons();
    for (QAbstractButton* b : buttons) {
        // Buttons are matched by their group id, not by their position; a negative id, or an id of
        // 32 or more, leaves the button disabled.
        const int i = group->id(b);
        b->setEnabled(i >= 0 && i < 32 && BitOf(m, i));
    }
}

QList<QWidget*> tabStops(QWidget* container) {
    QList<QWidget*> found;
    // Follows the focus chain from the container until it comes back to the container or leaves
    // its descendants.
    for (QWidget* w = container->nextInFocusChain(); w != container && container->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) found << w;
    return found;
}

void chainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace drevan
