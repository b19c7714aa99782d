#pragma once
// Helpers that set up menus and groups of the main window from masks, and its Tab order.
#include <QList>
#include <QtGlobal>

class QMenu;
class QListWidget;
class QButtonGroup;
class QWidget;

namespace drevan {

// Position (from 0) of the menu's default item; 0 when there is no menu.
int DefaultItemIndex(const QMenu* menu);
// Ticks item i exactly when bit i of (mask >> shift) is set.
void MaskToChecks(QListWidget* group, quint32 mask, int shift);
// Enables button i (by id order) exactly when bit i of (mask >> shift) is set.
void MaskToButtons(QButtonGroup* group, quint32 mask, int shift);

// The widgets under `container` that Tab stops at, in their present Tab order (hidden and
// disabled ones too: Tab passes them by while they are).
QList<QWidget*> tabStops(QWidget* container);
// Makes Tab go through `widgets` in this order.
void chainTabOrder(const QList<QWidget*>& widgets);

} // namespace drevan
