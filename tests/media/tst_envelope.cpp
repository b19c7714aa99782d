#include "media/Envelope.h"
#include "media/WavDecoder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

using namespace drevan::media;

namespace {

// Silence, a 400 Hz tone burst of amplitude `amp`, silence: seconds each as given. At
// 8 kHz the tone's samples reach +amp and -amp exactly.
bool writeBurst(const QString& path, int sfFormat, int before, int burst, int after, int amp = 20000) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | sfFormat;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<int16_t> s(size_t((before + burst + after) * 8000), 0);
    for (int i = 0; i < burst * 8000; ++i)
        s[size_t(before * 8000 + i)] = int16_t(std::lround(amp * std::sin(M_PI * i / 10)));
    const sf_count_t n = sf_writef_short(f, s.data(), sf_count_t(s.size()));
    sf_close(f);
    return n == sf_count_t(s.size());
}

} // namespace

class TestEnvelope : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void burstBetweenSilences_data();
    void burstBetweenSilences();
    void partsGiveTheOnePassEnvelope_data();
    void partsGiveTheOnePassEnvelope();
    void refused();
    void moreSpansThanFrames();
    void extremesWhereverTheyFall_data();
    void extremesWhereverTheyFall();
    void loaderReportsOnlyTheLast();
    void progressGrowsToTheResult_data();
    void progressGrowsToTheResult();
    void loaderStreamsBeforeTheResult();
    void loaderDropsWhatADroppedJobPosted_data();
    void loaderDropsWhatADroppedJobPosted();

  private:
    QTemporaryDir m_dir;
};

void TestEnvelope::burstBetweenSilences_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("before"); // seconds of silence, burst, silence
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("tolerance"); // lossy codecs: how far the burst's peaks may stray
    QTest::addColumn<int>("quiet");     // and how loud their silence may be
    // 20 spans per second of sound in every case. GSM leaves a small offset after a loud
    // tone where the input was silent.
    QTest::newRow("pcm16 short") << int(SF_FORMAT_PCM_16) << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("pcm16 long") << int(SF_FORMAT_PCM_16) << 40 << 10 << 40 << 0 << 0;
    QTest::newRow("gsm short") << int(SF_FORMAT_GSM610) << 1 << 1 << 1 << 6000 << 2500;
    QTest::newRow("gsm long, a steady tone") << int(SF_FORMAT_GSM610) << 40 << 10 << 40 << 6000 << 2500;
    QTest::newRow("alaw") << int(SF_FORMAT_ALAW) << 2 << 1 << 2 << 700 << 16;
}

void TestEnvelope::burstBetweenSilences() {
    QFETCH(int, format);
    QFETCH(int, before);
    QFETCH(int, burst);
    QFETCH(int, after);
    QFETCH(int, tolerance);
    QFETCH(int, quiet);
    const QString path = m_dir.filePath(QStringLiteral("burst%1_%2.wav").arg(format).arg(before));
    QVERIFY(writeBurst(path, format, before, burst, after));
    const int perSecond = 20;
    const int points = (before + burst + after) * perSecond;
    const auto env = computeEnvelope(path, points, nullptr);
    QVERIFY(env);
    QVERIFY(env->complete);
    QCOMPARE(env->rate, 8000);
    // GSM pads the end to a whole block; spans follow the decoded length.
    QVERIFY(env->frames >= qint64(points / perSecond) * 8000);
    QVERIFY(env->frames <= qint64(points / perSecond) * 8000 + 320);
    QCOMPARE(int(env->points.size()), points);
    const qint64 burstFrom = qint64(before) * 8000;
    const qint64 burstTo = qint64(before + burst) * 8000;
    // A lossy codec overshoots and rings for a few milliseconds after an edge: the spans
    // there are left out.
    const qint64 ring = tolerance > 0 ? 1600 : 0;
    for (int i = 0; i < points; ++i) {
        const qint64 from = qint64(i) * env->frames / points;
        const qint64 to = qint64(i + 1) * env->frames / points;
        const EnvelopePoint p = env->points[size_t(i)];
        const QString where = QStringLiteral("span %1: %2 %3").arg(i).arg(p.min).arg(p.max);
        if (from >= burstFrom + ring && to <= burstTo) {
            QVERIFY2(std::abs(p.max - 20000) <= tolerance && std::abs(p.min + 20000) <= tolerance,
                     qPrintable(where));
        } else if (to <= burstFrom || from >= burstTo + ring) {
            QVERIFY2(std::abs(p.max) <= quiet && std::abs(p.min) <= quiet, qPrintable(where));
        }
    }
}

void TestEnvelope::partsGiveTheOnePassEnvelope_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("before"); // seconds of silence, burst, silence
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("points");
    // A GSM decoder entered at a block inside a steady tone misses the tone's history for
    // as long as the tone lasts: there a part must not be trusted from where it starts.
    QTest::newRow("gsm, parts start inside a steady tone") << int(SF_FORMAT_GSM610) << 0 << 60 << 0 << 2000;
    QTest::newRow("gsm, parts start in silence and in the tone")
        << int(SF_FORMAT_GSM610) << 40 << 10 << 40 << 900;
    QTest::newRow("gsm, more spans than blocks") << int(SF_FORMAT_GSM610) << 3 << 2 << 3 << 7001;
    QTest::newRow("pcm16") << int(SF_FORMAT_PCM_16) << 20 << 20 << 20 << 1999;
    QTest::newRow("ima adpcm") << int(SF_FORMAT_IMA_ADPCM) << 20 << 20 << 20 << 1000;
    QTest::newRow("alaw, few spans") << int(SF_FORMAT_ALAW) << 20 << 20 << 20 << 3;
}

void TestEnvelope::partsGiveTheOnePassEnvelope() {
    QFETCH(int, format);
    QFETCH(int, before);
    QFETCH(int, burst);
    QFETCH(int, after);
    QFETCH(int, points);
    const QString path =
        m_dir.filePath(QStringLiteral("parts%1_%2_%3.wav").arg(format).arg(before).arg(burst));
    QVERIFY(writeBurst(path, format, before, burst, after));
    const auto one = computeEnvelope(path, points, nullptr, nullptr, 1);
    QVERIFY(one);
    QVERIFY(one->complete);
    for (int parts : {2, 3, 5}) {
        const auto split = computeEnvelope(path, points, nullptr, nullptr, parts);
        QVERIFY(split);
        QVERIFY(split->complete);
        QCOMPARE(split->frames, one->frames);
        for (int i = 0; i < points; ++i) {
            const EnvelopePoint a = one->points[size_t(i)];
            const EnvelopePoint b = split->points[size_t(i)];
            QVERIFY2(a == b, qPrintable(QStringLiteral("%1 parts, span %2: %3 %4, one pass %5 %6")
                                            .arg(parts)
                                            .arg(i)
                                            .arg(b.min)
                                            .arg(b.max)
                                            .arg(a.min)
                                            .arg(a.max)));
        }
    }
}

void TestEnvelope::refused() {
    QString error;
    QVERIFY(!computeEnvelope(m_dir.filePath(QStringLiteral("missing.wav")), 10, nullptr, &error));
    QVERIFY(!error.isEmpty());
    const QString junk = m_dir.filePath(QStringLiteral("junk.wav"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QVERIFY(!computeEnvelope(junk, 10, nullptr));
    // Cancelled before it starts: no result, however far it got.
    const QString path = m_dir.filePath(QStringLiteral("cancel.wav"));
    QVERIFY(writeBurst(path, SF_FORMAT_PCM_16, 1, 1, 1));
    std::atomic<bool> cancel{true};
    QVERIFY(!computeEnvelope(path, 10, &cancel));
}

void TestEnvelope::moreSpansThanFrames() {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const QString path = m_dir.filePath(QStringLiteral("tiny.wav"));
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(f);
    const int16_t frames[] = {100, -5, -300, 7, 50, 60}; // three stereo frames
    QCOMPARE(sf_writef_short(f, frames, 3), sf_count_t(3));
    sf_close(f);
    const auto env = computeEnvelope(path, 6, nullptr);
    QVERIFY(env);
    // Spans start at i * 3 / 6 (0, 0, 1, 1, 2, 2): the frames land in spans 1, 3 and 5;
    // both channels count.
    const std::vector<EnvelopePoint> expected{{0, 0}, {-5, 100}, {0, 0}, {-300, 7}, {0, 0}, {50, 60}};
    QVERIFY(env->points == expected);
}

void TestEnvelope::extremesWhereverTheyFall_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("points");
    // Spans of lengths that are and are not multiples of the eight samples taken at once.
    QTest::newRow("mono, spans of 142 and 143 frames") << 1 << 1000 << 7;
    QTest::newRow("stereo, uneven spans") << 2 << 999 << 10;
    QTest::newRow("one span of 16 frames") << 1 << 16 << 1;
    QTest::newRow("spans of 8 and 9 frames") << 1 << 17 << 2;
    QTest::newRow("a second of sound, 3 spans") << 1 << 8000 << 3;
}

// PCM samples of a fixed pseudo-random walk with spikes: every span's lowest and highest
// sample, computed here by hand, whether it falls at the span's start, inside or at its end.
void TestEnvelope::extremesWhereverTheyFall() {
    QFETCH(int, channels);
    QFETCH(int, frames);
    QFETCH(int, points);
    std::vector<int16_t> s(size_t(frames * channels));
    quint32 x = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = int16_t(int(x >> 20) - 2048);
    }
    // Spikes on the first and last sample of every span and one inside each.
    for (int p = 0; p < points; ++p) {
        const qint64 from = qint64(p) * frames / points;
        const qint64 to = qint64(p + 1) * frames / points;
        if (to <= from) continue;
        s[size_t(from * channels)] = int16_t(9000 + p);
        s[size_t((to - 1) * channels + channels - 1)] = int16_t(-9000 - p);
        s[size_t((from + to) / 2 * channels)] = p % 2 ? int16_t(32767) : int16_t(-32768);
    }
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const QString path = m_dir.filePath(QStringLiteral("walk%1_%2.wav").arg(channels).arg(frames));
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(f);
    QCOMPARE(sf_writef_short(f, s.data(), frames), sf_count_t(frames));
    sf_close(f);
    const auto env = computeEnvelope(path, points, nullptr);
    QVERIFY(env);
    for (int p = 0; p < points; ++p) {
        const qint64 from = qint64(p) * frames / points;
        const qint64 to = qint64(p + 1) * frames / points;
        const auto [lo, hi] = std::minmax_element(s.begin() + from * channels, s.begin() + to * channels);
        QCOMPARE(env->points[size_t(p)], (EnvelopePoint{*lo, *hi}));
    }
}

void TestEnvelope::loaderReportsOnlyTheLast() {
    const QString first = m_dir.filePath(QStringLiteral("first.wav"));
    const QString second = m_dir.filePath(QStringLiteral("second.wav"));
    QVERIFY(writeBurst(first, SF_FORMAT_GSM610, 30, 10, 30));
    QVERIFY(writeBurst(second, SF_FORMAT_PCM_16, 0, 1, 0, 1000));
    EnvelopeLoader loader;
    QSignalSpy ready(&loader, &EnvelopeLoader::ready);
    QSignalSpy failed(&loader, &EnvelopeLoader::failed);
    loader.load(first, 100);
    loader.load(second, 8); // another row selected: the first is dropped
    QVERIFY(loader.isBusy());
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toString(), second);
    const auto env = ready.at(0).at(1).value<std::shared_ptr<const Envelope>>();
    QVERIFY(env);
    QCOMPARE(env->points.size(), size_t(8));
    QCOMPARE(env->points[0].max, int16_t(1000));
    QVERIFY(!loader.isBusy());
    // Nothing more arrives from the dropped job: once every job of the pool has ended and
    // what they posted has been delivered, its report would be here, however late.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(failed.count(), 0);

    loader.load(m_dir.filePath(QStringLiteral("missing.wav")), 8);
    QTRY_COMPARE(failed.count(), 1);
    // A cancelled load reports nothing at all.
    loader.load(first, 100);
    loader.cancel();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(failed.count(), 1);
}

void TestEnvelope::progressGrowsToTheResult_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("exact"); // whether a decoder entered inside a part gives the one-pass samples
    // A minute of steady tone: every span is loud, so a span reported before its samples
    // were decoded (still 0, 0) shows.
    QTest::newRow("pcm16, 3 parts") << int(SF_FORMAT_PCM_16) << 1999 << 3 << true;
    QTest::newRow("ima adpcm, 2 parts") << int(SF_FORMAT_IMA_ADPCM) << 1000 << 2 << true;
    QTest::newRow("alaw, 5 parts, more spans than blocks") << int(SF_FORMAT_ALAW) << 7001 << 5 << true;
    QTest::newRow("gsm, one pass") << int(SF_FORMAT_GSM610) << 2000 << 1 << true;
    // Inside a steady tone a GSM part's own decoder is wrong (too quiet) until the one
    // before meets it; what it reported there is replaced by the result.
    QTest::newRow("gsm, 2 parts in a steady tone") << int(SF_FORMAT_GSM610) << 2000 << 2 << false;
}

void TestEnvelope::progressGrowsToTheResult() {
    QFETCH(int, format);
    QFETCH(int, points);
    QFETCH(int, parts);
    QFETCH(bool, exact);
    const QString path = m_dir.filePath(QStringLiteral("progress%1.wav").arg(format));
    if (!QFile::exists(path)) QVERIFY(writeBurst(path, format, 0, 60, 0));
    const auto one = computeEnvelope(path, points, nullptr, nullptr, 1);
    QVERIFY(one);
    std::vector<EnvelopeProgress> seen;
    const auto env = computeEnvelope(path, points, nullptr, nullptr, parts,
                                     [&](EnvelopeProgress&& p) { seen.push_back(std::move(p)); });
    QVERIFY(env);
    QVERIFY(env->points == one->points);
    // The first spans are reported as soon as they are done, long before the end.
    QVERIFY(!seen.empty());
    // The first part's spans are final however the parts start; the parts are equal but
    // for a block or so.
    const qint64 firstPartEnds = one->frames / parts - 4096;
    int before = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        const EnvelopeProgress& p = seen[k];
        const QString at = QStringLiteral("report %1").arg(k);
        QCOMPARE(int(p.points.size()), points);
        QCOMPARE(p.frames, one->frames);
        QCOMPARE(p.rate, 8000);
        for (size_t r = 0; r < p.known.size(); ++r) {
            QVERIFY2(p.known[r].first >= 0 && p.known[r].first < p.known[r].end && p.known[r].end <= points,
                     qPrintable(at));
            if (r > 0) QVERIFY2(p.known[r - 1].end < p.known[r].first, qPrintable(at));
        }
        // Each report knows more, and all that the one before knew.
        QVERIFY2(p.knownCount() > before, qPrintable(at));
        before = p.knownCount();
        for (int i = 0; i < points; ++i) {
            const EnvelopePoint got = p.points[size_t(i)];
            const QString where = QStringLiteral("%1, span %2: %3 %4, one pass %5 %6")
                                      .arg(at)
                                      .arg(i)
                                      .arg(got.min)
                                      .arg(got.max)
                                      .arg(one->points[size_t(i)].min)
                                      .arg(one->points[size_t(i)].max);
            if (k > 0 && seen[k - 1].isKnown(i)) QVERIFY2(p.isKnown(i), qPrintable(where));
            if (!p.isKnown(i))
                QVERIFY2(got == EnvelopePoint{}, qPrintable(where));
            else if (exact || qint64(i + 1) * one->frames / points <= firstPartEnds)
                QVERIFY2(got == one->points[size_t(i)], qPrintable(where));
        }
    }
}

// Partial results reach the loader's thread before the result, and the result is the
// one-pass envelope.
void TestEnvelope::loaderStreamsBeforeTheResult() {
    const QString path = m_dir.filePath(QStringLiteral("stream.wav"));
    QVERIFY(writeBurst(path, SF_FORMAT_GSM610, 20, 20, 20));
    const auto one = computeEnvelope(path, 2000, nullptr, nullptr, 1);
    QVERIFY(one);
    EnvelopeLoader loader;
    std::vector<int> known; // spans known at each partial result, and -1 for the result
    connect(&loader, &EnvelopeLoader::progressed, &loader,
            [&](const QString& p, std::shared_ptr<const EnvelopeProgress> partial) {
                QCOMPARE(p, path);
                QVERIFY(partial);
                known.push_back(partial->knownCount());
            });
    connect(&loader, &EnvelopeLoader::ready, &loader,
            [&](const QString&, std::shared_ptr<const Envelope>) { known.push_back(-1); });
    QSignalSpy ready(&loader, &EnvelopeLoader::ready);
    loader.load(path, 2000);
    QVERIFY(ready.wait(60000));
    QVERIFY(known.size() >= 2);
    QCOMPARE(known.back(), -1);
    for (size_t k = 0; k + 1 < known.size(); ++k) {
        QVERIFY(known[k] > 0);
        if (k > 0) QVERIFY(known[k] > known[k - 1]);
    }
    const auto env = ready.at(0).at(1).value<std::shared_ptr<const Envelope>>();
    QVERIFY(env);
    QVERIFY(env->points == one->points);
}

void TestEnvelope::loaderDropsWhatADroppedJobPosted_data() {
    QTest::addColumn<bool>("another"); // another recording asked for, or the work cancelled
    QTest::newRow("another recording") << true;
    QTest::newRow("cancelled") << false;
}

// A job that has posted partial results and its result, none of them handed over yet, is
// dropped: none of it arrives, only what the next job finds.
void TestEnvelope::loaderDropsWhatADroppedJobPosted() {
    QFETCH(bool, another);
    const QString first = m_dir.filePath(QStringLiteral("dropped.wav"));
    const QString second = m_dir.filePath(QStringLiteral("kept.wav"));
    if (!QFile::exists(first)) QVERIFY(writeBurst(first, SF_FORMAT_GSM610, 5, 50, 5));
    if (!QFile::exists(second)) QVERIFY(writeBurst(second, SF_FORMAT_PCM_16, 10, 20, 10, 1000));
    EnvelopeLoader loader;
    QStringList arrived;
    connect(&loader, &EnvelopeLoader::progressed, &loader,
            [&](const QString& p, std::shared_ptr<const EnvelopeProgress>) { arrived << p; });
    QSignalSpy ready(&loader, &EnvelopeLoader::ready);
    QSignalSpy failed(&loader, &EnvelopeLoader::failed);
    loader.load(first, 2000);
    // The whole job runs while this thread takes no events: its first partial result and
    // its result wait in the queue.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    if (another) {
        loader.load(second, 2000);
        QVERIFY(ready.wait(60000));
        QCOMPARE(ready.at(0).at(0).toString(), second);
        QVERIFY(!arrived.isEmpty());
    } else {
        loader.cancel();
    }
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ready.count(), another ? 1 : 0);
    QCOMPARE(failed.count(), 0);
    for (const QString& p : arrived)
        QCOMPARE(p, second);
    QVERIFY(!loader.isBusy());
}

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
