#include "app/AppHelpers.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/FilterMenus.h"
#include "app/ui/InputQueryDialog.h"
#include "app/ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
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
    QMenu* menu =
        buildFilterMenu(QStringLiteral("FilterDaysMenu"), filterMenuItems(FilterMenuKind::Days), &parent);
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
    QTest::newRow("shift 8 uses bit 8 up")
        << (quint32(1) << 8 | quint32(1) << 12 | 0xFFu) << 8 << QStringLiteral("10001");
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
    for (int i = 0; i < list.count(); ++i)
        got += list.item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, ticks);
}

void TestHelpers::maskToButtons() {
    QWidget w;
    QButtonGroup group;
    for (int i = 0; i < 8; ++i)
        group.addButton(new QRadioButton(&w), i);
    MaskToButtons(&group, (4096u + 255u) & 15u, 0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(group.button(i)->isEnabled(), i < 4);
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
    // What the dialog shows is noted here and compared once it is closed: a failed check
    // inside the callback would leave the dialog open until the test times out.
    QString selected;
    int maxLength = -1;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* edit = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("Edit")) : nullptr;
        if (!edit) {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        selected = edit->selectedText();
        maxLength = edit->maxLength();
        edit->setText(typed);
        QTest::keyClick(edit, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
    QString value = QStringLiteral("start");
    QCOMPARE(InputQueryDialog(QStringLiteral("Keresés"), QStringLiteral("Azonosító:"), value), confirm);
    QCOMPARE(selected, QStringLiteral("start")); // the value comes in selected
    QCOMPARE(maxLength, 255);
    QCOMPARE(value, expected);
}

// The layout is set in dialog units: a quarter of the font's average character width
// across, an eighth of its height down. Pinned here to DejaVu Sans Mono at 16 px, a
// fixed-pitch font whose every letter advances 1233/2048 em, kept by FreeType to 1/64 px:
// 9.625 px, and whose line is 18.64 px high (ascent and descent 1901 and 483 /2048 em,
// each to 1/64 px). The expected places are plain pixel figures worked out by hand from
// these (180 units across: 180 * 9.625 / 4 = 433.1 -> 433 px; 14 units down: 14 * 18.64
// / 8 = 32.6 -> 33 px).
void TestHelpers::inputQueryLayout() {
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    QVERIFY2(id >= 0, "DejaVu Sans Mono is missing (fonts-dejavu-core; bash scripts/deps.sh installs it)");
    const QFont saved = QApplication::font();
    QFont mono(QFontDatabase::applicationFontFamilies(id).value(0));
    mono.setPixelSize(16);
    QApplication::setFont(mono);
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    const QFontMetricsF fm(mono);
    QCOMPARE(fm.horizontalAdvance(QLatin1Char('x')), 9.625);
    QCOMPARE(fm.horizontalAdvance(QLatin1Char('W')), 9.625);
    QCOMPARE(fm.height(), 18.640625);

    // Noted in the callback, compared once the dialog is closed.
    QRect dialog, prompt, edit, ok, cancel;
    QString okText, cancelText;
    bool okDefault = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg) return;
        auto place = [dlg](const char* name) {
            QWidget* w = dlg->findChild<QWidget*>(QLatin1String(name));
            return w ? w->geometry() : QRect();
        };
        dialog = QRect(QPoint(), dlg->size());
        prompt = place("Prompt");
        edit = place("Edit");
        ok = place("ButtonOk");
        cancel = place("ButtonCancel");
        if (auto* b = dlg->findChild<QPushButton*>(QStringLiteral("ButtonOk"))) {
            okText = b->text();
            okDefault = b->isDefault();
        }
        if (auto* b = dlg->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))) cancelText = b->text();
        dlg->close();
    });
    QString value;
    InputQueryDialog(QStringLiteral("Keresés"),
                     QStringLiteral("Adja meg a beszélgetés azonosítóját, amelyet keres:"), value);

    QCOMPARE(okText, QStringLiteral("Keres"));
    QVERIFY(okDefault);
    QCOMPARE(cancelText, QStringLiteral("Mégsem"));
    QCOMPARE(dialog.width(), 433);              // 180 units
    QCOMPARE(prompt.topLeft(), QPoint(19, 19)); // 8 units in, 8 units down
    QCOMPARE(edit.x(), 19);
    QCOMPARE(edit.width(), 395);                              // 164 units
    QCOMPARE(edit.y(), prompt.bottom() + 1 + 5);              // 5 px below the prompt
    QCOMPARE(ok, QRect(91, edit.bottom() + 1 + 15, 120, 33)); // 38 units in; 50 x 14 units
    QCOMPARE(cancel, QRect(221, ok.y(), 120, 33));            // 92 units in
    QCOMPARE(dialog.height(), ok.bottom() + 1 + 13);
    // The two buttons sit in the middle of the dialog, the edit with even margins.
    QVERIFY(qAbs(ok.left() - (dialog.width() - 1 - cancel.right())) <= 1);
    QCOMPARE(edit.x() + edit.width() + edit.x(), dialog.width());
}

void TestHelpers::fileCreateErrorSetsWriteFailed() {
    QStringList shown;
    ErrorHandler::setPresenter([&](const QString&, const QString& text) { shown << text; });
    ErrorHandler::resetForTests();
    ErrorHandler::HandleAppException(
        AppError(AppError::Kind::Convert, QStringLiteral("'x' is not a valid integer")));
    QVERIFY(!ErrorHandler::writeFailed());
    ErrorHandler::HandleAppException(
        AppError(AppError::Kind::FileCreate, QStringLiteral("Cannot create file /x")));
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
