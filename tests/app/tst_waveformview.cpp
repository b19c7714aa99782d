#include "../media/TestRecordings.h"

#include "app/ui/WaveformView.h"
#include "media/Envelope.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace drevan;

namespace {

// Whether any pixel of column `x` has the colour the waveform is drawn in.
bool columnDrawn(const QImage& image, int x, QRgb ink) {
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == ink) return true;
    return false;
}

std::vector<media::EnvelopePoint> onePass(const QString& path) {
    const auto env = media::computeEnvelope(path, WaveformView::kPoints, nullptr, nullptr, 1);
    return env ? env->points : std::vector<media::EnvelopePoint>{};
}

} // namespace

class TestWaveformView : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void growsThenShowsTheOnePassEnvelope();
    void onlyTheSelectedRecordingArrives();

  private:
    QTemporaryDir m_dir;
    QString m_gsm; // a minute of speech-like GSM
    QString m_pcm; // half a minute of steady tones, loud in every span
};

void TestWaveformView::initTestCase() {
    m_gsm = m_dir.filePath(QStringLiteral("speech.wav"));
    m_pcm = m_dir.filePath(QStringLiteral("tones.wav"));
    QVERIFY(testrec::write(m_gsm, {"", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1}, 60000, true));
    QVERIFY(testrec::write(m_pcm, {"", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1}, 30000));
}

// What is known is shown as it arrives, each time more of it, and the picture ends as the
// one-pass envelope.
void TestWaveformView::growsThenShowsTheOnePassEnvelope() {
    WaveformView view;
    QSignalSpy changed(&view, &WaveformView::envelopeChanged);
    std::vector<int> known;
    connect(&view, &WaveformView::envelopeGrew, &view, [&] {
        QVERIFY(view.partial());
        QVERIFY(!view.hasEnvelope());
        QCOMPARE(view.partial()->frames, qint64(60 * 8000));
        known.push_back(view.partial()->knownCount());
    });
    view.setRecording(m_gsm);
    QVERIFY(view.isLoading());
    QVERIFY(changed.wait(60000));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!known.empty());
    for (size_t k = 0; k < known.size(); ++k)
        QVERIFY(known[k] > (k > 0 ? known[k - 1] : 0));
    QVERIFY(view.hasEnvelope());
    QVERIFY(!view.partial());
    QVERIFY(!view.isLoading());
    QVERIFY(view.envelope()->points == onePass(m_gsm));
}

// Another recording selected while the first one's partial results and result wait in the
// queue: only the second one's spans arrive and are drawn, and only where they are known.
void TestWaveformView::onlyTheSelectedRecordingArrives() {
    WaveformView view;
    view.resize(400, 60);
    const QRgb ink = view.palette().color(QPalette::Highlight).rgb();
    const std::vector<media::EnvelopePoint> expected = onePass(m_pcm);
    QCOMPARE(expected.size(), size_t(WaveformView::kPoints));
    int partials = 0;
    int checkedEmpty = 0;
    connect(&view, &WaveformView::envelopeGrew, &view, [&] {
        ++partials;
        const media::EnvelopeProgress* p = view.partial();
        QVERIFY(p);
        QCOMPARE(p->frames, qint64(30 * 8000));
        for (int i = 0; i < WaveformView::kPoints; ++i)
            if (p->isKnown(i)) QVERIFY(p->points[size_t(i)] == expected[size_t(i)]);
        // A column over known spans only is drawn, one over none of them is empty.
        const QImage image = view.grab().toImage();
        const int spansPerColumn = WaveformView::kPoints / view.width();
        for (int x = 0; x < view.width(); ++x) {
            int knownHere = 0;
            for (int i = x * spansPerColumn; i < (x + 1) * spansPerColumn; ++i)
                knownHere += p->isKnown(i) ? 1 : 0;
            if (knownHere == spansPerColumn)
                QVERIFY2(columnDrawn(image, x, ink), qPrintable(QString::number(x)));
            if (knownHere == 0) {
                QVERIFY2(!columnDrawn(image, x, ink), qPrintable(QString::number(x)));
                ++checkedEmpty;
            }
        }
    });
    QSignalSpy changed(&view, &WaveformView::envelopeChanged);
    view.setRecording(m_gsm);
    // The first recording's work runs to its end while this thread takes no events.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    view.setRecording(m_pcm);
    QVERIFY(changed.wait(60000));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changed.count(), 1);
    QVERIFY(partials >= 1);
    QVERIFY(checkedEmpty > 0); // the first partial result is far from the whole recording
    QCOMPARE(view.recording(), m_pcm);
    QVERIFY(view.envelope()->points == expected);
    const QImage image = view.grab().toImage();
    for (int x = 0; x < view.width(); ++x)
        QVERIFY2(columnDrawn(image, x, ink), qPrintable(QString::number(x)));
}

QTEST_MAIN(TestWaveformView)
#include "tst_waveformview.moc"
