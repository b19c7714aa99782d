/*
 * Builds the filter drop-down menus from caption lists and provides each menu kind's captions and
 * object name; it also implements the date-range panel. buildFilterMenu tags every action with its
 * position, and FilterPanel later forwards that position as the chosen item. The panel is a
 * non-modal, frameless tool dialog with two titled date pickers and two buttons. "Bezár" rejects
 * it, while "Beállít" accepts it and then emits applyClicked. popup places it on screen, Enter is
 * routed to the apply button, and losing activation to another window of the program closes it.
 */
#include "app/ui/FilterMenus.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace drevan {

// Names and tags follow the item's position: for the name "FilterLineMenu", item 3 is named
// "FilterLineMenu3" and carries data 3. An empty list gives a menu with no actions and no default
// action.
QMenu* buildFilterMenu(const QString& name, const QStringList& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        // "&" in a caption would become a hot key; these menus have none.
        QString caption = items[i];
        // Doubling the sign makes it show literally: "A&B" becomes "A&&B", which is displayed as
        // "A&B" with no shortcut.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = menu->addAction(caption);
        a->setObjectName(name + QString::number(i));
        a->setData(i);
    }
    // The guard keeps an empty item list from reaching first(), which needs at least one action.
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().first());
    return menu;
}

// Position 0 is "Mind" in every kind. The Lines list has 9 items and the Ops list has 5, so item i
// is "Vonal i" or "Operátor i" for every i from 1 up. A value outside the enum falls through to an
// empty list.
QStringList filterMenuItems(FilterMenuKind kind) {
    switch (kind) {
    case FilterMenuKind::Lines: {
        QStringList l{QStringLiteral("Mind")};
        for (int i = 1; i <= 8; ++i)
            l << QStringLiteral("Vonal %1").arg(i);
        return l;
    }
    case FilterMenuKind::Ops: {
        QStringList l{QStringLiteral("Mind")};
        for (int i = 1; i <= 4; ++i)
            l << QStringLiteral("Operátor %1").arg(i);
        return l;
    }
    case FilterMenuKind::Direct:
        return {QStringLiteral("Mind"), QStringLiteral("Bejövö"), QStringLiteral("Kimenö")};
    case FilterMenuKind::Days:
        return {QStringLiteral("Mind"), QStringLiteral("Mai nap"), QStringLiteral("Tegnap"),
                QStringLiteral("Elmúlt hét"), QStringLiteral("Elmúlt 30 nap")};
    }
    return {};
}

// Each name becomes the menu's object name and the prefix of its actions' names. A value outside
// the enum gives an empty name.
QString filterMenuName(FilterMenuKind kind) {
    switch (kind) {
    case FilterMenuKind::Lines:
        return QStringLiteral("FilterLineMenu");
    case FilterMenuKind::Ops:
        return QStringLiteral("FilterOpsMenu");
    case FilterMenuKind::Direct:
        return QStringLiteral("FilterTypeMenu");
    case FilterMenuKind::Days:
        return QStringLiteral("FilterDaysMenu");
    }
    return {};
}

namespace {
// Title label used above each picker, with a fixed size, 11-point font and a vertical gradient
// background.
QLabel* makeTitle(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFixedSize(230, 22);
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setPointSize(11);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                    "stop:0 rgb(242, 242, 0), stop:1 rgb(198, 198, 0)); }"));
    return l;
}

// Date picker with a calendar pop-up, a fixed width and an 11-point font, starting at `date`.
QDateEdit* makePicker(const QString& name, const QDate& date, QWidget* parent) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    // Hungarian long date form whatever the system locale says.
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    d->setLocale(hu);
    // The display format comes from the same Hungarian locale, so the field's text and its
    // calendar agree.
    d->setDisplayFormat(hu.dateFormat(QLocale::LongFormat));
    d->setFixedWidth(230);
    QFont f = d->font();
    f.setPointSize(11);
    d->setFont(f);
    d->setEnabled(true);
    return d;
}

} // namespace

// Qt::Tool with no frame gives a separate window with no title bar. Being non-modal, it leaves the
// rest of the program usable while it is open.
DateRangePopup::DateRangePopup(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("DatumFilterMenu"));
    // What a screen reader says when the panel opens: the hint of the button that opens it.
    setWindowTitle(QStringLiteral("Szűrés dátumtartományra"));
    setAccessibleName(windowTitle());
    setModal(false);
    // Framed as a menu is, since the window manager draws no frame around it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    outer->addWidget(frame);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(2);

    DateFromLabel = makeTitle(QStringLiteral("DateFromLabel"), QStringLiteral("Kezdö dátum"), frame);
    DateFromSelector = makePicker(QStringLiteral("DateFromSelector"), QDate(2012, 1, 1), frame);
    DateToLabel = makeTitle(QStringLiteral("DateToLabel"), QStringLiteral("Záró dátum"), frame);
    DatetoSelector = makePicker(QStringLiteral("DatetoSelector"), QDate(2030, 1, 1), frame);
    // Each title is linked to its picker as buddy, and its text becomes the picker's accessible
    // name and tooltip.
    for (auto [label, picker] :
         {std::pair{DateFromLabel, DateFromSelector}, std::pair{DateToLabel, DatetoSelector}}) {
        label->setBuddy(picker);
        // A date field is read by its value; the title says which one it is.
        picker->setAccessibleName(label->text());
        picker->setToolTip(label->text());
    }
    v->addWidget(DateFromLabel);
    v->addWidget(DateFromSelector);
    auto* separator = new QFrame(frame);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    v->addWidget(separator);
    v->addWidget(DateToLabel);
    v->addWidget(DatetoSelector);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 4, 0, 0);
    closeButton = new QPushButton(QStringLiteral("Bezár"), frame);
    closeButton->setObjectName(QStringLiteral("ButtonClose"));
    // The "Tag" property holds the same kind of value as on the FilterPanel buttons: 0 for close,
    // 1 for apply.
    closeButton->setProperty("Tag", 0);
    closeButton->setToolTip(QStringLiteral("Bezárás a szűrés módosítása nélkül"));
    applyButton = new QPushButton(QStringLiteral("Beállít"), frame);
    applyButton->setObjectName(QStringLiteral("ButtonApply"));
    applyButton->setProperty("Tag", 1);
    applyButton->setToolTip(QStringLiteral("A dátumtartomány beállítása (Enter)"));
    // Enter is the panel's own key (below), not the focused button's.
    for (QPushButton* b : {closeButton, applyButton})
        b->setAutoDefault(false);
    bar->addWidget(closeButton);
    bar->addWidget(applyButton);
    v->addLayout(bar);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized,
    // so adjustSize in popup yields the final size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The panel is accepted (hidden) before the signal is sent. The receiver then reads the picker
    // dates, which stay valid after hiding.
    connect(applyButton, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT applyClicked();
    });
}

// The area is clamped right and bottom first, then left and top. Example: a 250-wide panel asked
// at x=1800 on a screen whose right edge is 1919 spans 1800..2049, so moveRight(1919) shifts its
// left to 1670. A panel larger than the screen ends up with its top left on the screen's top left.
void DateRangePopup::popup(const QPoint& globalPos) {
    adjustSize();
    QRect area(globalPos, size());
    // The screen under the point is used, falling back to the primary screen; if neither exists
    // the position is left unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos) ? QGuiApplication::screenAt(globalPos)
                                                                     : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        area.moveRight(std::min(area.right(), available.right()));
        area.moveBottom(std::min(area.bottom(), available.bottom()));
        area.moveLeft(std::max(area.left(), available.left()));
        area.moveTop(std::max(area.top(), available.top()));
    }
    move(area.topLeft());
    show();
    raise();
    activateWindow();
    DateFromSelector->setFocus(Qt::PopupFocusReason);
}

void DateRangePopup::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter trigger the apply button. Every other key, Esc
    // included, goes to QDialog, which rejects on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applyButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DateRangePopup::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only a loss of activation while the panel is shown matters; gaining activation or being
    // hidden returns here.
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
    // A picker's calendar is a pop-up of the panel's own: choosing a day keeps it open.
    // Another window of the program taking over closes it, as a click outside a menu does.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isActiveWindow() && !QApplication::activePopupWidget() &&
            QApplication::activeWindow())
            reject();
    });
}

} // namespace drevan
