// What the windows say and how their texts fit: exact titles, Hungarian buttons and

#include "FindChild.h"
// headings, the service user's red and wide reply display, and rows tall enough for the
// marks of accented capitals at several font sizes (a larger font stands for a larger
// screen scale).
#include "app/core/RecorderClient.h"
#include "app/ui/Dialogs.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/MainWindow.h"
#include "calls/ListBuilder.h"
#include "calls/ui/BuildProgressWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest>

using namespace drevan;

namespace {

// How far the marks of `text` reach past the font's line box, above or below: drawn
// centred in a box, the box needs this much room on each side beyond the font's height.
int overshoot(const QFontMetrics& fm, const QString& text) {
    const QRect ink = fm.tightBoundingRect(text);
    return std::max({0, -ink.top() - fm.ascent(), ink.bottom() + 1 - fm.descent()});
}

QStringList buttonTexts(const QWidget* w) {
    QStringList texts;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
        texts << b->text();
    return texts;
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
    QFont m_appFont;

  private Q_SLOTS:
    void initTestCase() { m_appFont = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_appFont); }

    void titlesAndButtons() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Drevan Call Recorder Client"));

        ConnectionErrorDialog error(&w);
        QCOMPARE(error.windowTitle(), QStringLiteral("Kapcsolódási hiba"));
        QCOMPARE(buttonTexts(&error), QStringList{QStringLiteral("Bezár")});
        error.findChild<QAbstractButton*>(QStringLiteral("ButtonClose"))->click();
        QVERIFY(error.isHidden());

        LoginDialog login(QString(), false, &w);
        QCOMPARE(login.windowTitle(), QStringLiteral("Bejelentkezés"));
        QStringList loginTexts = buttonTexts(&login);
        loginTexts.sort();
        QCOMPARE(loginTexts, (QStringList{QStringLiteral("Automatikus bejelentkezés"),
                                          QStringLiteral("Bejelentkezés"), QStringLiteral("Mégsem")}));

        calls::BuildProgressWindow progress(&w);
        QCOMPARE(progress.windowTitle(), QStringLiteral("Kérem várjon..."));

        w.showNotice({QStringLiteral("Hálózati kapcsolat"), QStringLiteral("Kapcsolódás a kiszolgálóhoz.."),
                      QString(), QString(), 0});
        QCOMPARE(w.noticeWindow()->windowTitle(), QStringLiteral("Hálózati kapcsolat"));
        QCOMPARE(buttonTexts(w.noticeWindow()), QStringList{QStringLiteral("OK")});
    }

    // The missing-password notice has a Hungarian heading, not "Exception".
    void missingPasswordNotice() {
        QString shown;
        ErrorHandler::setPresenter([&](const QString&, const QString& text) { shown = text; });
        MainWindow w;
        w.client().login(QString(), false);
        QTRY_VERIFY(!shown.isEmpty());
        ErrorHandler::setPresenter({});
        QCOMPARE(shown, QStringLiteral("Hiba\nAdjon meg felhasználói jelszót!"));
    }

    // Every reply is shown in red, and a record line fits the display's width.
    void serviceReplyDisplay() {
        MainWindow w;
        w.show();
        w.showPage(MainWindow::PageLanSetting);
        w.setDisplayVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QPlainTextEdit>(w, "DisplayMemo")->palette().color(QPalette::Active, QPalette::Text),
                 QColor(255, 0, 0));
        QCOMPARE(child<QPlainTextEdit>(w, "DisplayMemo")->palette().color(QPalette::Inactive, QPalette::Text),
                 QColor(255, 0, 0));
        const QString line = QStringLiteral("S,0,1,10:20:30,T: 06301234567,x,2026. 12. 12.");
        QVERIFY2(child<QPlainTextEdit>(w, "DisplayMemo")->viewport()->width() >=
                     child<QPlainTextEdit>(w, "DisplayMemo")->fontMetrics().horizontalAdvance(line),
                 qPrintable(QString::number(child<QPlainTextEdit>(w, "DisplayMemo")->viewport()->width())));
        w.appendDisplay(QStringLiteral("access\r\n8191"));
        QCOMPARE(child<QPlainTextEdit>(w, "DisplayMemo")->document()->blockCount(), 2);
    }

    void fontSizes_data() {
        QTest::addColumn<int>("points");
        for (int p : {7, 9, 11, 14, 18})
            QTest::addRow("%d pt", p) << p;
    }

    // The access check lists: "Új hívás értesítés", "Üzemmód váltás" keep their marks.
    void checkItemsHaveRoomForAccents_data() { fontSizes_data(); }
    void checkItemsHaveRoomForAccents() {
        QFETCH(int, points);
        QFont f = m_appFont;
        f.setPointSize(points);
        QApplication::setFont(f);
        MainWindow w;
        w.resize(w.minimumSizeHint().expandedTo(QSize(750, 517)));
        w.show();
        w.showPage(MainWindow::PageLanSetting);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QListWidget* list :
             {child<QListWidget>(w, "CheckListBox"), child<QListWidget>(w, "CheckListBoxOther")}) {
            const QFontMetrics fm = list->fontMetrics();
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem* item = list->item(i);
                const QRect r = list->visualItemRect(item);
                QVERIFY2(r.height() >= fm.height() + 2 * overshoot(fm, item->text()),
                         qPrintable(QStringLiteral("%1: %2 px").arg(item->text()).arg(r.height())));
                // In view whole: nothing to scroll for.
                QVERIFY(list->viewport()->rect().contains(r));
            }
        }
    }

    // The progress window's lines ("Összes: ...") keep their marks and do not overlap.
    void progressLinesHaveRoomForAccents_data() { fontSizes_data(); }
    void progressLinesHaveRoomForAccents() {
        QFETCH(int, points);
        QFont f = m_appFont;
        f.setPointSize(points);
        QApplication::setFont(f);
        calls::BuildProgressWindow window;
        window.setLine(0, calls::BuildProgress::totalText(1234567));
        window.setLine(1, calls::BuildProgress::filesText(1234567));
        window.setLine(2, calls::BuildProgress::listedText(1234567));
        window.setLine(3, calls::BuildProgress::filteringText());
        const QFontMetrics fm = window.fontMetrics();
        const auto* bar = window.findChild<QProgressBar*>(QStringLiteral("Progress"));
        QVERIFY(bar);
        int previousBottom = bar->geometry().bottom();
        for (int i = 1; i <= 4; ++i) {
            const auto* label = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            QVERIFY(label);
            const QRect g = label->geometry();
            QVERIFY2(g.height() >= fm.height() + 2 * overshoot(fm, label->text()),
                     qPrintable(QStringLiteral("%1: %2 px").arg(label->text()).arg(g.height())));
            QVERIFY2(g.top() > previousBottom, qPrintable(label->text()));
            QVERIFY(window.rect().contains(g));
            QVERIFY(g.width() >= fm.horizontalAdvance(label->text()));
            previousBottom = g.bottom();
        }
        const auto* message = window.findChild<QLabel*>(QStringLiteral("Message"));
        QVERIFY(message->height() >= fm.height() + 2 * overshoot(fm, message->text()));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
