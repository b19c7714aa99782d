#include "TestRecordings.h"
#include "media/PcmStream.h"
#include "media/WavDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace drevan::media;

class TestDecoder : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void formats_data();
    void formats();
    void seekMatchesSequentialRead_data() { formats_data(); }
    void seekMatchesSequentialRead();
    void seekReadsOnlyWhatItPlays_data() { formats_data(); }
    void seekReadsOnlyWhatItPlays();
    void damagedFiles_data();
    void damagedFiles();
    void streamHandsOutWholeFrames();

  private:
    QTemporaryDir m_dir;
};

void TestDecoder::formats_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < testrec::allFormats().size(); ++i)
        QTest::newRow(qPrintable(testrec::label(testrec::allFormats()[i]))) << int(i);
}

// Every format decodes to the signal it was made from: lossless ones to the sample,
// the companded and compressed ones closely.
void TestDecoder::formats() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString path = m_dir.filePath(QStringLiteral("f%1.wav").arg(index));
    QVERIFY(testrec::write(path, f, 1500));

    WavDecoder d;
    QString error;
    QVERIFY2(d.open(path, &error), qPrintable(error));
    QCOMPARE(d.info().codec, QLatin1String(f.codec));
    QCOMPARE(d.info().rate, f.rate);
    QCOMPARE(d.info().channels, f.channels);
    const qint64 frames = 1500LL * f.rate / 1000;
    // Block codecs pad their last block.
    QVERIFY2(d.info().frames >= frames && d.info().frames < frames + 2048,
             qPrintable(QString::number(d.info().frames)));
    QVERIFY(qAbs(d.info().lengthMs() - 1500) < 2048 * 1000 / f.rate + 1);

    std::vector<int16_t> got(size_t(d.info().frames * f.channels));
    qint64 total = 0;
    while (const qint64 n = d.read(got.data() + total * f.channels, 333))
        total += n;
    QCOMPARE(total, d.info().frames);
    QVERIFY(d.readError().isEmpty());

    const std::vector<int16_t> want = testrec::signal(frames, f.rate, f.channels);
    const QString codec = QLatin1String(f.codec);
    if (codec == QLatin1String("pcm_s16")) {
        QVERIFY(std::equal(want.begin(), want.end(), got.begin()));
    } else if (codec == QLatin1String("pcm_u8")) {
        for (size_t i = 0; i < want.size(); ++i)
            QVERIFY(qAbs(want[i] - got[i]) <= 256);
    } else {
        const double minimum = codec == QLatin1String("gsm610")       ? 0.8
                               : codec.endsWith(QLatin1String("law")) ? 0.999
                                                                      : 0.98;
        const double r = testrec::correlation(want.data(), got.data(), want.size());
        QVERIFY2(r > minimum, qPrintable(QStringLiteral("correlation %1").arg(r)));
    }
}

// Step and Back seek inside compressed blocks: the samples after a seek are the ones a
// read from the start gives at that place. GSM 6.10, which libsndfile cannot seek in, is
// entered at a block with a fresh decoder state before the place: on speech-like sound
// it is close there rather than equal.
void TestDecoder::seekMatchesSequentialRead() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString path = m_dir.filePath(QStringLiteral("s%1.wav").arg(index));
    QVERIFY(testrec::write(path, f, 4000, true));
    WavDecoder whole, seeking;
    QVERIFY(whole.open(path, nullptr));
    QVERIFY(seeking.open(path, nullptr));
    std::vector<int16_t> all(size_t(whole.info().frames * f.channels));
    QCOMPARE(whole.read(all.data(), whole.info().frames), whole.info().frames);
    for (qint64 at :
         {qint64(1), qint64(f.rate / 3 + 7), whole.info().frames / 2, qint64(f.rate * 3 + 11), qint64(0)}) {
        QVERIFY(seeking.seek(at));
        QCOMPARE(seeking.framePosition(), at);
        std::vector<int16_t> part(size_t(200 * f.channels));
        QCOMPARE(seeking.read(part.data(), 200), qint64(200));
        if (QLatin1String(f.codec) == QLatin1String("gsm610")) {
            const double r = testrec::correlation(part.data(), all.data() + at * f.channels, part.size());
            QVERIFY2(r > 0.9, qPrintable(QStringLiteral("at %1: correlation %2").arg(at).arg(r)));
        } else {
            QVERIFY2(std::equal(part.begin(), part.end(), all.begin() + at * f.channels),
                     qPrintable(QString::number(at)));
        }
    }
}

// A long recording on a slow network folder: opening, Step and Back read a few blocks,
// never the stretch they skip.
void TestDecoder::seekReadsOnlyWhatItPlays() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString path = m_dir.filePath(QStringLiteral("long%1.wav").arg(index));
    QVERIFY(testrec::write(path, f, 60000));
    const qint64 size = QFileInfo(path).size();
    WavDecoder d;
    QVERIFY(d.open(path, nullptr));
    std::vector<int16_t> part(size_t(100 * f.channels));
    for (const qint64 second : {50, 53, 50, 20, 17}) {
        QVERIFY(d.seek(second * f.rate));
        QCOMPARE(d.read(part.data(), 100), qint64(100));
    }
    QVERIFY2(d.bytesRead() < size / 8,
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(d.bytesRead()).arg(size)));
}

void TestDecoder::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("Ez nem hangfelvétel.\r\n") << true;
    QTest::newRow("header cut") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << true;
    QByteArray noRate("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00", 24);
    noRate += QByteArray(12, '\0') + QByteArray("data\0\0\0\0", 8);
    QTest::newRow("zero rate and bits") << noRate << true;
    QByteArray unknown("RIFF\x24\x00\x00\x00WAVEfmt "
                       "\x10\x00\x00\x00\x55\x55\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00"
                       "data\x00\x00\x00\x00",
                       44);
    QTest::newRow("unknown codec") << unknown << true;
}

// Missing, empty or damaged files are refused with a reason, never crash or hang.
void TestDecoder::damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(QStringLiteral("bad_%1.wav").arg(QTest::currentDataTag()));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    WavDecoder d;
    QString error;
    QVERIFY(!d.open(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!d.isOpen());
}

// A sink may ask for any byte count: it always gets whole frames, and the end once.
void TestDecoder::streamHandsOutWholeFrames() {
    const testrec::Format f{"pcm_s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2};
    const QString path = m_dir.filePath(QStringLiteral("stream.wav"));
    QVERIFY(testrec::write(path, f, 100)); // 800 frames of 4 bytes
    WavDecoder d;
    QVERIFY(d.open(path, nullptr));
    PcmStream s(d);
    QVERIFY(s.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    int firstReads = 0;
    s.onFirstRead = [&] { ++firstReads; };
    char buffer[1001];
    qint64 total = 0;
    while (const qint64 n = s.read(buffer + 1, 1000)) { // odd address, odd size
        QCOMPARE(n % 4, 0);
        total += n;
    }
    QCOMPARE(total, qint64(3200));
    QCOMPARE(s.deliveredUSecs(), qint64(100000));
    QVERIFY(s.atEnd());
    QCOMPARE(firstReads, 1);
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
