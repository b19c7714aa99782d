#include "app/AppHelpers.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/FilterMenus.h"
#include "app/ui/InputQueryDialog.h"
#include "app/ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace drevan;

class TestHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorsCountIntoOneBox();
    void stripLineEnd_data();
    void stripLineEnd();
    void bitOf_data();
    void bitOf();
    void removeCharAndInt64();
    void defaultItemIndex();
    void maskToChecks_data();
    void maskToChecks();
    void maskToButtons();
    void inputQueryConfirmAndCancel_data();
    void inputQueryConfirmAndCancel();
    void inputQueryLayout();
    void fileCreateErrorSetsWriteFailed();
};

void TestHelpers::stripLineEnd_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("one of two") << QStringLiteral("abc\r\n\r\n") << QStringLiteral("abc\r\n");
    QTest::newRow("only crlf") << QStringLiteral("\r\n") << QString();
    QTest::newRow("short") << QStringLiteral("x") << QStringLiteral("x");
    QTest::newRow("lf only") << QStringLiteral("abc\n") << QStringLiteral("abc\n");
    QTest::newRow("cr only") << QStringLiteral("abc\r") << QStringLiteral("abc\r");
}

void TestHelpers::stripLineEnd() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(StripLineEnd(in), out);
}

void TestHelpers::bitOf_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("bit");
    QTest::newRow("bit 0 set") << 1u << 0 << 1;
    QTest::newRow("bit 12") << 4096u << 12 << 1;
    QTest::newRow("top bit") << 0x80000000u << 31 << 1;
    QTest::newRow("modulo 32") << 2u << 33 << 1;
    QTest::newRow("clear") << 0xFFFFFFFEu << 0 << 0;
}

void TestHelpers::bitOf() {
    QFETCH(quint32, value);
    QFETCH(int, n);
    QFETCH(int, bit);
    QCOMPARE(BitOf(value, n), bit);
}

void TestHelpers::removeCharAndInt64() {
    QCOMPARE(RemoveChar(QStringLiteral("C:\\Rec:x"), QLatin1Char(':')), QStringLiteral("C\\Recx"));
    QCOMPARE(Int64Text(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
    QCOMPARE(Int64Text(1234567890123LL), QStringLiteral("1234567890123"));
}

void TestHelpers::defaultItemIndex() {
    QCOMPARE(DefaultItemIndex(nullptr), 0);
    QWidget parent;
    QMenu* menu = buildFilterMenu(QStringLiteral("FilterDaysMenu"), filterMenuItems(FilterMenuKind::Days), &parent);
    QCOMPARE(DefaultItemIndex(menu), 0);
    menu->setDefaultAction(menu->actions().at(3));
    QCOMPARE(DefaultItemIndex(menu), 3);
    // Component names and tags follow the item positions.
    QCOMPARE(menu->actions().at(4)->objectName(), QStringLiteral("FilterDaysMenu4"));
    QCOMPARE(menu->actions().at(4)->data().toInt(), 4);
    QCOMPARE(menu->actions().at(4)->text(), QStringLiteral("Elmúlt 30 nap"));
}

void TestHelpers::maskToChecks_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("ticks");
    QTest::newRow("lines 1-4") << 15u << 0 << QStringLiteral("11110");
    QTest::newRow("shift 8 uses bit 8 up") << (quint32(1) << 8 | quint32(1) << 12 | 0xFFu) << 8 << QStringLiteral("10001");
    QTest::newRow("nothing") << 0u << 0 << QStringLiteral("00000");
}

void TestHelpers::maskToChecks() {
    QFETCH(quint32, mask);
    QFETCH(int, shift);
    QFETCH(QString, ticks);
    QListWidget list;
    for (int i = 0; i < ticks.size(); ++i) {
        auto* it = new QListWidgetItem(QString::number(i), &list);
        it->setCheckState(Qt::Checked);
    }
    MaskToChecks(&list, mask, shift);
    QString got;
    for (int i = 0; i < list.count(); ++i) got += list.item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, ticks);
}

void TestHelpers::maskToButtons() {
    QWidget w;
    QButtonGroup group;
    for (int i = 0; i < 8; ++i) group.addButton(new QRadioButton(&w), i);
    MaskToButtons(&group, (4096u + 255u) & 15u, 0);
    for (int i = 0; i < 8; ++i) QCOMPARE(group.button(i)->isEnabled(), i < 4);
}

void TestHelpers::inputQueryConfirmAndCancel_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("confirm") << true << QStringLiteral("a1b2") << QStringLiteral("a1b2");
    QTest::newRow("cancel keeps value") << false << QStringLiteral("zzz") << QStringLiteral("start");
}

void TestHelpers::inputQueryConfirmAndCancel() {
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit"));
        QCOMPARE(edit->selectedText(), QStringLiteral("start")); // the value comes in selected
        QCOMPARE(edit->maxLength(), 255);
        edit->setText(typed);
        if (confirm)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::keyClick(edit, Qt::Key_Escape);
    });
    QString value = QStringLiteral("start");
    QCOMPARE(InputQueryDialog(QStringLiteral("Keresés"), QStringLiteral("Azonosító:"), value), confirm);
    QCOMPARE(value, expected);
}

void TestHelpers::inputQueryLayout() {
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        const QFontMetricsF fm(dlg->font());
        const double w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
        const double h = fm.height();
        auto* prompt = dlg->findChild<QWidget*>(QStringLiteral("Prompt"));
        auto* edit = dlg->findChild<QWidget*>(QStringLiteral("Edit"));
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("ButtonOk"));
        auto* cancel = dlg->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
        QCOMPARE(dlg->width(), int(std::lround(180 * w / 4)));
        QCOMPARE(prompt->x(), int(std::lround(8 * w / 4)));
        QCOMPARE(prompt->y(), int(std::lround(8 * h / 8)));
        QCOMPARE(edit->y(), prompt->geometry().bottom() + 1 + 5);
        QCOMPARE(edit->width(), int(std::lround(164 * w / 4)));
        QCOMPARE(ok->text(), QStringLiteral("Keres"));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->x(), int(std::lround(38 * w / 4)));
        QCOMPARE(cancel->text(), QStringLiteral("Mégsem"));
        QCOMPARE(cancel->x(), int(std::lround(92 * w / 4)));
        QCOMPARE(ok->size(), QSize(int(std::lround(50 * w / 4)), int(std::lround(14 * h / 8))));
        QCOMPARE(ok->y(), edit->geometry().bottom() + 1 + 15);
        QCOMPARE(dlg->height(), ok->geometry().bottom() + 1 + 13);
        dlg->reject();
    });
    QString value;
    InputQueryDialog(QStringLiteral("Keresés"), QStringLiteral("Adja meg a beszélgetés azonosítóját, amelyet keres:"), value);
}

void TestHelpers::fileCreateErrorSetsWriteFailed() {
    QStringList shown;
    ErrorHandler::setPresenter([&](const QString&, const QString& text) { shown << text; });
    ErrorHandler::resetForTests();
    ErrorHandler::HandleAppException(AppError(AppError::Kind::Convert, QStringLiteral("'x' is not a valid integer")));
    QVERIFY(!ErrorHandler::writeFailed());
    ErrorHandler::HandleAppException(AppError(AppError::Kind::FileCreate, QStringLiteral("Cannot create file /x")));
    QVERIFY(ErrorHandler::writeFailed());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1), QStringLiteral("EFCreateError\nCannot create file /x"));
    ErrorHandler::resetForTests();
    ErrorHandler::setPresenter({});
}

namespace {
QList<QMessageBox*> visibleBoxes() {
    QList<QMessageBox*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) out << box;
    return out;
}
} // namespace

// A server that sends fault after fault: one box that counts them, never a stack of
// boxes that hold the window.
void TestHelpers::errorsCountIntoOneBox() {
    ErrorHandler::setPresenter({});
    ErrorHandler::resetForTests();
    QMainWindow window;
    window.show();
    // Should a box wait for its answer after all, it is answered, and counted.
    int waited = 0;
    QTimer guard;
    guard.setInterval(100);
    connect(&guard, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++waited;
            dialog->accept();
        }
    });
    guard.start();
    for (int i = 0; i < 5; ++i)
        ErrorHandler::HandleAppException(
            AppError(AppError::Kind::Reply, QStringLiteral("bad frame %1").arg(i)));
    guard.stop();
    QCOMPARE(waited, 0);
    QCOMPARE(visibleBoxes().size(), 1);
    QMessageBox* box = visibleBoxes().first();
    QVERIFY2(box->text().startsWith(QStringLiteral("EReplyError\nbad frame 0")), qPrintable(box->text()));
    QVERIFY2(box->text().endsWith(QStringLiteral("és további 4 hiba")), qPrintable(box->text()));
    // The main window closes while the box is up, and the box goes with it.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QTRY_VERIFY(visibleBoxes().isEmpty());
    // The next error opens a box of its own.
    ErrorHandler::HandleAppException(AppError(AppError::Kind::Reply, QStringLiteral("later")));
    QCOMPARE(visibleBoxes().size(), 1);
    QCOMPARE(visibleBoxes().first()->text(), QStringLiteral("EReplyError\nlater"));
    visibleBoxes().first()->close();
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
