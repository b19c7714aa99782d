/*
 * Checks the call list's readers and writer for dates, clock times and integers with Qt Test. Each
 * `*_data` slot declares columns and adds named rows, and the slot of the same name fetches each
 * row in turn and compares the reader's result. An invalid QDate, a time of -1 or an empty
 * optional marks text the readers reject. A round trip confirms that what `formatCallDate` writes,
 * `readCallDate` reads back.
 */
#include "calls/CallDate.h"

#include <QTest>

using namespace drevan::calls;

class TestCallDate : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void readDate_data();
    void readDate();
    void formatDate();
    void readTime_data();
    void readTime();
    void readInt_data();
    void readInt();
};

void TestCallDate::readDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("list form") << "2024. 03. 05." << QDate(2024, 3, 5);
    // Blanks and zero padding are optional and the final dot may be left out, so the loose and
    // strict forms give the same day.
    QTest::newRow("no blanks, no final dot") << "2024.3.5" << QDate(2024, 3, 5);
    QTest::newRow("blanks around") << "  2024 . 03 .05 .  " << QDate(2024, 3, 5);
    QTest::newRow("leap day") << "2024. 02. 29." << QDate(2024, 2, 29);
    // A well-shaped date for a day the calendar lacks is rejected: 2023 is no leap year, so its 29
    // February reads as an invalid QDate.
    QTest::newRow("day that does not exist") << "2023. 02. 29." << QDate();
    QTest::newRow("month 13") << "2024. 13. 01." << QDate();
    QTest::newRow("year 0") << "0. 01. 01." << QDate();
    QTest::newRow("two parts") << "2024. 03." << QDate();
    // Exactly three parts are accepted; two, four, an empty part after a doubled dot, other
    // separators, a leading sign, empty text and a year too large all give an invalid QDate.
    QTest::newRow("four parts") << "2024. 03. 05. 06" << QDate();
    QTest::newRow("two final dots") << "2024. 03. 05.." << QDate();
    QTest::newRow("dashes") << "2024-03-05" << QDate();
    QTest::newRow("sign") << "+2024. 03. 05." << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("huge number") << "99999999999. 01. 01." << QDate();
}

void TestCallDate::readDate() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // Rejected text yields an invalid QDate, so the rejecting rows compare equal to `QDate()`.
    QCOMPARE(readCallDate(text), expected);
}

void TestCallDate::formatDate() {
    QCOMPARE(formatCallDate(QDate(2024, 3, 5)), QStringLiteral("2024. 03. 05."));
    // Years below 1000 are zero-padded to four digits, and an invalid date formats as an empty
    // string.
    QCOMPARE(formatCallDate(QDate(987, 12, 31)), QStringLiteral("0987. 12. 31."));
    QCOMPARE(formatCallDate(QDate()), QString());
    // What the formatter writes, the reader reads.
    QCOMPARE(readCallDate(formatCallDate(QDate(2030, 1, 1))), QDate(2030, 1, 1));
}

void TestCallDate::readTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // The result is seconds since midnight, h*3600 + m*60 + s; for 12:34:56 that is 43200 + 2040 +
    // 56 = 45296, and seconds may be left out.
    QTest::newRow("h:mm:ss") << "12:34:56" << 12 * 3600 + 34 * 60 + 56;
    QTest::newRow("h:mm") << "9:05" << 9 * 3600 + 5 * 60;
    QTest::newRow("blanks") << " 09 : 05 : 01 " << 9 * 3600 + 5 * 60 + 1;
    QTest::newRow("midnight") << "0:00:00" << 0;
    // Hour 24 and minute 60 are outside range and give -1, as do one part, four parts, a trailing
    // colon and words.
    QTest::newRow("hour 24") << "24:00" << -1;
    QTest::newRow("minute 60") << "10:60" << -1;
    QTest::newRow("one part") << "10" << -1;
    QTest::newRow("four parts") << "1:2:3:4" << -1;
    QTest::newRow("trailing colon") << "1:2:3:" << -1;
    QTest::newRow("text") << "délután" << -1;
}

void TestCallDate::readTime() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(readCallTime(text), seconds);
}

void TestCallDate::readInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "12" << true << qint64(12);
    QTest::newRow("blanks and sign") << "  -3 " << true << qint64(-3);
    QTest::newRow("plus") << "+9" << true << qint64(9);
    // A leading zero does not switch to octal and "0x" is not read as hex, so only plain decimal
    // digits with an optional sign count.
    QTest::newRow("leading zeros stay decimal") << "010" << true << qint64(10);
    QTest::newRow("hex is not read") << "0x10" << false << qint64(0);
    QTest::newRow("trailing text") << "12a" << false << qint64(0);
    QTest::newRow("inner blank") << "1 2" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    // Leading zeros do not count toward the length, and eighteen significant digits are read
    // exactly.
    QTest::newRow("leading zeros beyond eighteen digits")
        << "0000000000000000000000012" << true << qint64(12);
    QTest::newRow("eighteen nines") << "999999999999999999" << true << qint64(999999999999999999);
    // A magnitude past eighteen digits is read as 10^18 with its sign, so twenty digits give
    // 1000000000000000000 and a long negative gives -1000000000000000000.
    QTest::newRow("longer numbers stay big") << "12345678901234567890" << true << qint64(1000000000000000000);
    QTest::newRow("and negative ones small")
        << " -99999999999999999999999 " << true << qint64(-1000000000000000000);
}

void TestCallDate::readInt() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const auto v = readInteger(text);
    QCOMPARE(v.has_value(), ok);
    // The value is compared only for accepted rows, since a rejected one leaves the optional
    // empty.
    if (ok) QCOMPARE(*v, value);
}

QTEST_GUILESS_MAIN(TestCallDate)
#include "tst_calldate.moc"
