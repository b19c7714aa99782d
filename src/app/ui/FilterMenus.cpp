#include "app/ui/FilterMenus.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QWidgetAction>

namespace drevan {

QMenu* buildFilterMenu(const QString& name, const QStringList& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        // "&" in a caption would become a hot key; these menus have none.
        QString caption = items[i];
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = menu->addAction(caption);
        a->setObjectName(name + QString::number(i));
        a->setData(i);
    }
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().first());
    return menu;
}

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

QDateEdit* makePicker(const QString& name, const QDate& date, QWidget* parent) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    // Hungarian long date form whatever the system locale says.
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    d->setLocale(hu);
    d->setDisplayFormat(hu.dateFormat(QLocale::LongFormat));
    d->setFixedWidth(230);
    QFont f = d->font();
    f.setPointSize(11);
    d->setFont(f);
    d->setEnabled(true);
    return d;
}

void addControl(QMenu* menu, QWidget* w) {
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(w);
    menu->addAction(action);
}
} // namespace

DateRangePopup::DateRangePopup(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("DatumFilterMenu"));
    DateFromLabel = makeTitle(QStringLiteral("DateFromLabel"), QStringLiteral("Kezdö dátum"), this);
    DateFromSelector = makePicker(QStringLiteral("DateFromSelector"), QDate(2012, 1, 1), this);
    // The titles stand in menu entries of their own, so they cannot be the pickers' buddies.
    DateFromSelector->setAccessibleName(QStringLiteral("Kezdö dátum"));
    DateToLabel = makeTitle(QStringLiteral("DateToLabel"), QStringLiteral("Záró dátum"), this);
    DatetoSelector = makePicker(QStringLiteral("DatetoSelector"), QDate(2030, 1, 1), this);
    DatetoSelector->setAccessibleName(QStringLiteral("Záró dátum"));
    DateFromSelector->setToolTip(DateFromLabel->text());
    DatetoSelector->setToolTip(DateToLabel->text());
    addControl(this, DateFromLabel);
    addControl(this, DateFromSelector);
    addSeparator();
    addControl(this, DateToLabel);
    addControl(this, DatetoSelector);

    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 4);
    closeButton = new QPushButton(QStringLiteral("Bezár"), bar);
    closeButton->setObjectName(QStringLiteral("ButtonClose"));
    closeButton->setProperty("Tag", 0);
    closeButton->setToolTip(QStringLiteral("Bezárás a szűrés módosítása nélkül"));
    applyButton = new QPushButton(QStringLiteral("Beállít"), bar);
    applyButton->setObjectName(QStringLiteral("ButtonApply"));
    applyButton->setProperty("Tag", 1);
    applyButton->setToolTip(QStringLiteral("A dátumtartomány beállítása (Enter)"));
    layout->addWidget(closeButton);
    layout->addWidget(applyButton);
    addControl(this, bar);
    connect(closeButton, &QPushButton::clicked, this, &QMenu::close);
    connect(applyButton, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT applyClicked();
    });
}

void DateRangePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applyButton->click();
        return;
    }
    QMenu::keyPressEvent(event);
}

} // namespace drevan
