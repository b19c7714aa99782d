#include "calls/CallDate.h"
#include "calls/CallList.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

using namespace drevan::calls;

// The current row belongs to a call: rebuilding the list, sorting, filtering and new
// calls at the top keep it on that call, and it is cleared when the call is gone.
class TestSelectionFollows : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void followsTheCall();
    void sameNumberOtherCall();

  private:
    // Calls numbered 06<i>, on line (i % 3) + 1, one day apart, with recordings n<i>.
    static HandOver calls(std::initializer_list<int> which) {
        HandOver h;
        for (int i : which) {
            h.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2")
                            .arg(i)
                            .arg(formatCallDate(QDate(2024, 3, 1 + i)));
            h.ends << QStringLiteral("E,%1,11,x,n%2").arg(i % 3 + 1).arg(i);
            h.audioFiles << QStringLiteral("D:\\Rec\\Voicelogs\\n%1.wav").arg(i);
        }
        return h;
    }
    static QString current(const QItemSelectionModel& sel, const CallListModel& m) {
        const QModelIndex i = sel.currentIndex();
        return i.isValid() ? m.text(i.row(), ColNumber) + QLatin1Char('|') + m.text(i.row(), ColFile)
                           : QString();
    }
};

void TestSelectionFollows::followsTheCall() {
    CallList list;
    CallListModel& m = *list.model();
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel sel(&m);
    list.buildCallList(calls({0, 1, 2}), 0xFFFFFFFFu, false);
    const QString call1 = QStringLiteral("061|D:\\Rec\\Voicelogs\\n1.wav");
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.text(r, ColNumber) == QLatin1String("061"))
            sel.setCurrentIndex(m.index(r, ColDate),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(current(sel, m), call1);

    list.buildCallList(calls({5, 1, 4, 0, 2}), 0xFFFFFFFFu, false); // a rebuild with more calls
    QCOMPARE(current(sel, m), call1);
    QCOMPARE(sel.selectedRows().size(), 1);
    QCOMPARE(sel.selectedRows().first().row(), sel.currentIndex().row());

    m.sort(ColPort, Qt::AscendingOrder);
    QCOMPARE(current(sel, m), call1);
    m.sort(ColNumber, Qt::DescendingOrder);
    QCOMPARE(current(sel, m), call1);

    CallRow fresh;
    fresh[ColDate] = formatCallDate(QDate(2024, 4, 1));
    fresh[ColNumber] = QStringLiteral("0699");
    fresh[ColPort] = QStringLiteral("1");
    QVERIFY(list.addNewCall(fresh, 0xFFFFFFFFu));
    QCOMPARE(current(sel, m), call1);

    list.filterSelect(FilterMenu::Lines, 3); // line 3: calls 2 and 5, not 1
    QCOMPARE(current(sel, m), QString());
    QVERIFY(sel.selectedRows().isEmpty());
    list.filterSelect(FilterMenu::Lines, 0);
    QCOMPARE(current(sel, m), QString()); // gone is gone: nothing comes back by itself

    for (int r = 0; r < m.rowCount(); ++r)
        if (m.text(r, ColNumber) == QLatin1String("064"))
            sel.setCurrentIndex(m.index(r, ColDate), QItemSelectionModel::NoUpdate);
    list.buildCallList(calls({0, 1}), 0xFFFFFFFFu, false); // call 4 is no longer listed
    QCOMPARE(current(sel, m), QString());
}

// Two calls that differ only in their recording are told apart.
void TestSelectionFollows::sameNumberOtherCall() {
    CallList list;
    CallListModel& m = *list.model();
    QItemSelectionModel sel(&m);
    HandOver h = calls({1, 1});
    h.ends[1] = QStringLiteral("E,2,11,x,other");
    h.audioFiles[1] = QStringLiteral("D:\\Rec\\Voicelogs\\other.wav");
    list.buildCallList(HandOver(h), 0xFFFFFFFFu, false);
    int other = m.text(0, ColFile).endsWith(QLatin1String("other.wav")) ? 0 : 1;
    sel.setCurrentIndex(m.index(other, ColDate), QItemSelectionModel::NoUpdate);
    list.buildCallList(std::move(h), 0xFFFFFFFFu, false);
    QVERIFY(current(sel, m).endsWith(QLatin1String("other.wav")));
}

QTEST_GUILESS_MAIN(TestSelectionFollows)
#include "tst_selectionfollows.moc"
