// Every control a screen reader can land on has a name, as Qt's accessibility layer
// reports it to AT-SPI: its own accessible name, its caption, or the label it is the
// buddy of. This covers what the accessibility walk on a real window cannot press its
// way to: the controls of pages and states the walk does not show, and the date-range
// panel's, a window of its own that the walk opens as well.
#include "app/ui/Dialogs.h"
#include "app/ui/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace drevan;

namespace {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString describe(const QWidget* w) {
    QStringList chain;
    for (const QObject* o = w; o; o = o->parent())
        chain.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return chain.join(QLatin1String(" > "));
}

// The buttons, check boxes, radio buttons, fields and spin boxes under `root` that carry
// no name. Left out: parts a screen reader never meets on their own (a spin box's or a
// view's inner field, a table's corner button).
QStringList unnamedControls(QWidget* root) {
    QStringList found;
    QList<QWidget*> controls;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QAbstractItemView*>(b->parentWidget())) continue;
        controls << b;
    }
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        if (e->parentWidget() && qobject_cast<QAbstractItemView*>(e->parentWidget()->parentWidget()))
            continue;
        controls << e;
    }
    for (QAbstractSpinBox* s : root->findChildren<QAbstractSpinBox*>())
        controls << s;
    for (QWidget* w : controls)
        if (accessibleName(w).isEmpty()) found << describe(w);
    return found;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void controlsAreNamed_data();
    void controlsAreNamed();
};

void TestAccessibleNames::controlsAreNamed_data() {
    QTest::addColumn<std::function<std::unique_ptr<QWidget>()>>("make");
    QTest::newRow("main window, every page and the date-range panel")
        << std::function<std::unique_ptr<QWidget>()>([] { return std::make_unique<MainWindow>(); });
    QTest::newRow("login dialog") << std::function<std::unique_ptr<QWidget>()>(
        [] { return std::make_unique<LoginDialog>(QStringLiteral("x"), true, nullptr); });
    QTest::newRow("connection error") << std::function<std::unique_ptr<QWidget>()>(
        [] { return std::make_unique<ConnectionErrorDialog>(nullptr); });
}

void TestAccessibleNames::controlsAreNamed() {
    QFETCH(std::function<std::unique_ptr<QWidget>()>, make);
    std::unique_ptr<QWidget> root = make();
    const QStringList unnamed = unnamedControls(root.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
