#include "calls/TextArena.h"

#include <QStringList>
#include <QtTest>

#include <functional>

using namespace drevan::calls;

class TestTextArena : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void textsAreWholeAndZeroEnded_data();
    void textsAreWholeAndZeroEnded();
    void changingOneTextLeavesTheOthers_data();
    void changingOneTextLeavesTheOthers();
    void textsOutliveTheArena();
};

void TestTextArena::textsAreWholeAndZeroEnded_data() {
    QTest::addColumn<int>("blockUnits");
    // Blocks that hold all texts, a text or two each, and none whole (each text its own).
    QTest::newRow("one block") << 4096;
    QTest::newRow("a few per block") << 16;
    QTest::newRow("longer than a block") << 3;
}

// Every text as given, with a zero unit after it, however the blocks fall.
void TestTextArena::textsAreWholeAndZeroEnded() {
    QFETCH(int, blockUnits);
    TextArena arena(blockUnits);
    QStringList texts;
    texts << arena.add(u"out;21;3", u",2026. 12. 12.") << arena.add(u"", u"") << arena.add(u"ő", u"")
          << arena.add(u"C:\\Voicelogs\\", std::string_view("M1_\xe9.wav")) << arena.add(u"end");
    const QStringList expected{QStringLiteral("out;21;3,2026. 12. 12."), QString(), QStringLiteral("ő"),
                               QStringLiteral("C:\\Voicelogs\\M1_é.wav"), QStringLiteral("end")};
    QCOMPARE(texts, expected);
    for (const QString& t : std::as_const(texts))
        QCOMPARE(t.constData()[t.size()], QChar(u'\0'));
}

void TestTextArena::changingOneTextLeavesTheOthers_data() {
    QTest::addColumn<std::function<void(QString&)>>("change");
    QTest::addColumn<QString>("changed");
    QTest::newRow("overwritten") << std::function<void(QString&)>([](QString& s) { s = QLatin1String("--"); })
                                 << QStringLiteral("--");
    QTest::newRow("appended to") << std::function<void(QString&)>([](QString& s) {
        s += QLatin1String("XYZ");
    }) << QStringLiteral("bbXYZ");
    QTest::newRow("prepended to") << std::function<void(QString&)>([](QString& s) { s.prepend(u'P'); })
                                  << QStringLiteral("Pbb");
    QTest::newRow("written in") << std::function<void(QString&)>([](QString& s) { s[0] = u'Q'; })
                                << QStringLiteral("Qb");
    QTest::newRow("grown") << std::function<void(QString&)>([](QString& s) { s.resize(4, u'z'); })
                           << QStringLiteral("bbzz");
    QTest::newRow("cut") << std::function<void(QString&)>([](QString& s) { s.chop(1); })
                         << QStringLiteral("b");
}

// A changed text is its own; its neighbours in the block, before and after, stay as made.
void TestTextArena::changingOneTextLeavesTheOthers() {
    QFETCH(std::function<void(QString&)>, change);
    QFETCH(QString, changed);
    TextArena arena(64);
    const QString before = arena.add(u"aa");
    QString middle = arena.add(u"bb");
    const QString after = arena.add(u"cc");
    change(middle);
    QCOMPARE(middle, changed);
    QCOMPARE(before, QStringLiteral("aa"));
    QCOMPARE(after, QStringLiteral("cc"));
    // The next text is made where the block has room, not over the changed one.
    const QString next = arena.add(u"dd");
    QCOMPARE(middle, changed);
    QCOMPARE(next, QStringLiteral("dd"));
}

// The block lives as long as any of its texts, and a last text left alone may be changed.
void TestTextArena::textsOutliveTheArena() {
    QString kept;
    {
        TextArena arena(64);
        QStringList others{arena.add(u"one"), arena.add(u"two")};
        kept = arena.add(u"three");
        others << arena.add(u"four");
    }
    QCOMPARE(kept, QStringLiteral("three"));
    kept += QLatin1String(" and more");
    QCOMPARE(kept, QStringLiteral("three and more"));
}

QTEST_APPLESS_MAIN(TestTextArena)
#include "tst_textarena.moc"
