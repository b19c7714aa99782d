/*
 * Writes a demo data set of a call recorder. generateDemoData checks the options and the free
 * space, then creates the master and slave folders. It makes calls with CallFactory, sorts them by
 * date and start, numbers them, and writes each day's record files whole. Each record file's
 * modification time is then set to its day, because that time is the only place the date is kept.
 * Recordings, a lost-calls file, a users file, a phone book and a README follow as the options
 * ask. The line formatters build the recorder's text lines, and ansiLine turns them into code-page
 * bytes ending in CR LF.
 */
#include "DemoData.h"

#include "book/PhoneBook.h"

#include "calls/RecordLine.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sys/statvfs.h>

namespace drevan::demo {

using drevan::AppError;

// Case and surrounding spaces are ignored. For an unknown word, *mode is left unchanged and false
// is returned.
bool parseWavMode(const QString& text, WavMode* mode) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("real"))
        *mode = WavMode::Real;
    else if (t == QLatin1String("empty"))
        *mode = WavMode::Empty;
    else if (t == QLatin1String("none"))
        *mode = WavMode::None;
    else
        return false;
    return true;
}

// Pure ASCII text goes straight through toLatin1. Only a character at or above 0x80 needs the
// code-page conversion.
QByteArray ansiBytes(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return drevan::codec::toAnsi(text);
    return text.toLatin1();
}

// Year, month and day, zero-padded, each followed by a period and the first two also by a space:
// "yyyy. MM. dd.".
QString formatRecordDate(const QDate& date) {
    return QString::asprintf("%04d. %02d. %02d.", date.year(), date.month(), date.day());
}

// One record file per day, named yyyyMMdd.dat.
QString recordFileName(const QDate& date) {
    return QString::asprintf("%04d%02d%02d.dat", date.year(), date.month(), date.day());
}

namespace {

QString hms(const QTime& t) {
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

} // namespace

// Both ring time and talk time count. For example, a start at 18:58:00 with 25 s of ring and 420 s
// of talk ends at 19:05:25. The clamp caps the end at 23:59:59.
QTime DemoCall::end() const {
    // Calls are placed in the working day, so the end stays on the same day; clamp anyway.
    const int secs = std::min(start.msecsSinceStartOfDay() / 1000 + ringSec + durationSec, 24 * 3600 - 1);
    return QTime(0, 0).addSecs(secs);
}

// Unit letter, line, date, start time and a six-digit sequence. The sequence must already be set,
// which generateDemoData does after sorting, or the name is not the one the end line will carry.
QString DemoCall::recordingName() const {
    return QString::asprintf("%c%d_%04d%02d%02d_%02d%02d%02d_%06d", onSlave() ? 'S' : 'M', line, date.year(),
                             date.month(), date.day(), start.hour(), start.minute(), start.second(),
                             sequence);
}

static QString numberField(const DemoCall& call) {
    return QLatin1String(call.outgoing ? kOutgoingPrefix : kIncomingPrefix) + call.number;
}

QString startLine(const DemoCall& call) {
    // sequence, unit, line, time, number behind its prefix, ring time
    return QString::asprintf("%06d,%c,%d,", call.sequence, call.onSlave() ? 'S' : 'M', call.line) +
           hms(call.start) + QLatin1Char(',') + numberField(call) + QLatin1Char(',') +
           QString::number(call.ringSec);
}

QString endLine(const DemoCall& call) {
    // sequence, calling side, called side, talk time, recording name
    const int calling = call.outgoing ? call.extension : call.line;
    const int called = call.outgoing ? call.line : call.extension;
    return QString::asprintf("%06d,%d,%d,%d,", call.sequence, calling, called, call.durationSec) +
           call.recordingName();
}

// Unlike the start and end pair, this single line carries the date itself and the direction
// written as "in" or "out".
QString newcallLine(const DemoCall& call) {
    const int calling = call.outgoing ? call.extension : call.line;
    const int called = call.outgoing ? call.line : call.extension;
    return QString::asprintf("%s,%d,%d,", call.outgoing ? "out" : "in", calling, called) +
           formatRecordDate(call.date) + QLatin1Char(',') + hms(call.start) + QLatin1Char(',') +
           numberField(call) + QLatin1Char(',') + call.recordingName();
}

// Fields are separated by semicolons. An unknown caller leaves name and address empty, which gives
// adjacent semicolons.
QString lostLine(const LostCall& lost) {
    return formatRecordDate(lost.date) + QLatin1Char(';') + hms(lost.time) + QLatin1Char(';') + lost.number +
           QLatin1Char(';') + lost.name + QLatin1Char(';') + lost.address + QLatin1Char(';') +
           QString::number(lost.line);
}

// ---------------------------------------------------------------------------------------

namespace {

// The child folder `name` of `parent`, found without regard to letter case (recorder
// folders come from Windows); `parent/name` when there is none yet.
QString childFolder(const QString& parent, const QString& name) {
    QDir dir(parent);
    // An exact match is tried first, and the folder is listed only when that fails.
    if (dir.exists(name)) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    // Falls back to the exact name, so that ensureFolder creates it.
    return dir.filePath(name);
}

// mkpath also creates missing parent folders and succeeds when the folder already exists.
void ensureFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw AppError(AppError::Kind::FileCreate, QStringLiteral("Cannot create folder %1").arg(path));
}

// The file is opened read-only only to get a handle for setFileTime. Its contents are not touched.
void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.setFileTime(when, QFileDevice::FileModificationTime))
        throw AppError(AppError::Kind::FileCreate,
                       QStringLiteral("Cannot set the time of %1: %2").arg(path, f.errorString()));
}

// Plain writes: a generated set is made again rather than repaired, and a sync per file
// (as a safe save does) makes a year of record files take many times longer.
void writeWhole(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // flush only passes the data to the system. No sync follows, as the note above explains.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw AppError(AppError::Kind::FileCreate,
                       QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

// Every record line ends in CR LF, after the code-page bytes.
QByteArray ansiLine(const QString& line) {
    return ansiBytes(line) + "\r\n";
}

// ReadWrite creates a missing file and keeps an existing one, so new lines go after what is
// already there.
void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw AppError(AppError::Kind::FileCreate,
                       QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()));
    QByteArray data = bytes;
    // A file whose last line has no line end would glue our first line onto it.
    if (f.size() > 0) {
        f.seek(f.size() - 1);
        // Only a final LF counts as a line end. A file ending in CR or in any other byte gets CR
        // LF first.
        if (f.read(1) != "\n") data.prepend("\r\n");
    }
    // The read moved the position, so the write is placed at the end again.
    f.seek(f.size());
    if (f.write(data) != data.size())
        throw AppError(AppError::Kind::FileCreate,
                       QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

// Caches up to 16 synthesized voices, each made on first use from a seed based on the bank's seed
// and its slot index. A given variant therefore always gives the same samples.
class VoiceBank {
  public:
    explicit VoiceBank(std::uint64_t seed) : m_seed(seed) {}
    // A handful of distinct voices is enough for a demo and keeps big sets fast.
    const std::vector<float>& voice(int variant) {
        // For example, variant 35 uses slot 3. An empty vector marks a slot that has not been made
        // yet.
        const size_t i = size_t(variant) % m_voices.size();
        if (m_voices[i].empty()) {
            DemoRandom rng(m_seed * 31 + i);
            m_voices[i] = synthesizeVoice(rng.next(), 1.0 + rng.unit());
        }
        return m_voices[i];
    }

  private:
    std::uint64_t m_seed;
    std::array<std::vector<float>, 16> m_voices;
};

VoiceBank& voiceBank() {
    // One bank for the whole process, so every call that maps to a slot shares the one synthesized
    // buffer.
    static VoiceBank bank(0xD12E5A);
    return bank;
}

} // namespace

void writeRecording(const QString& voicelogsDir, const DemoCall& call, WavMode mode) {
    // None writes nothing, and a call without a recording never gets a file.
    if (mode == WavMode::None || !call.hasRecording) return;
    const QString path = QDir(voicelogsDir).filePath(call.recordingName() + call.recordingExtension);
    // Empty makes a zero-length file under the right name. Truncate also empties any file left
    // there earlier.
    if (mode == WavMode::Empty) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(AppError::Kind::FileCreate,
                           QStringLiteral("Cannot create %1: %2").arg(path, f.errorString()));
        return;
    }
    QString error;
    // Real writes the shared voice in the call's encoding at the telephone rate.
    if (!writeWav(path, call.encoding, voiceBank().voice(call.voiceVariant), kTelephoneRate, &error))
        throw AppError(AppError::Kind::FileCreate, error);
}

// Adds one call's start and end lines to that day's record file. The direction folder is matched
// without regard to case, so an existing Windows-named folder is reused.
void appendCallRecord(const QString& unitFolder, const DemoCall& call) {
    const QString folder =
        childFolder(unitFolder, QLatin1String(call.outgoing ? kOutcallFolder : kIncallFolder));
    ensureFolder(folder);
    appendBytes(QDir(folder).filePath(recordFileName(call.date)),
                ansiLine(startLine(call)) + ansiLine(endLine(call)));
}

// Creates the folder of the lost-calls file if needed, then appends one line.
void appendLostCall(const QString& lostFile, const LostCall& lost) {
    const QString dir = QFileInfo(lostFile).absolutePath();
    ensureFolder(dir);
    appendBytes(lostFile, ansiLine(lostLine(lost)));
}

// Written whole as UTF-8, replacing any earlier file. The leading '#' lines describe the format to
// whoever opens the file.
void writeUsersFile(const QString& path) {
    const QString text =
        QStringLiteral("# Users of drevan-recorder-sim, one per line: password;name;access mask\n"
                       "# The password is everything before the first ';', the mask (decimal, or 0x hex)\n"
                       "# everything after the last one. Mask bits: 0-7 lines 1-8, 8 new-call notice,\n"
                       "# 9 caller's number notice, 10 file name change, 11 mode change, 12 call list.\n"
                       "# Demo passwords only: never reuse them anywhere.\n"
                       "admin;Kovács Anna;8191\n"
                       "kavel;Kavel;8191\n"
                       "master;Szabó Péter;4111\n"
                       "slave;Tóth Éva;4336\n"
                       "nolist;Nagy Ödön;255\n");
    const QString dir = QFileInfo(path).absolutePath();
    ensureFolder(dir);
    writeWhole(path, text.toUtf8());
}

// ---------------------------------------------------------------------------------------

namespace {

// Free inodes and bytes where `path` would be created.
bool freeSpace(const QString& path, quint64* inodes, quint64* bytes) {
    // Climbs from the target to the nearest path that exists, because statvfs needs an existing
    // path. Returns false when nothing along the way exists or statvfs fails.
    QFileInfo fi(path);
    QString probe = fi.absoluteFilePath();
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).absolutePath();
        // The absolutePath of a root is the root itself, which ends the climb.
        if (up == probe) return false;
        probe = up;
    }
    struct statvfs st {};
    // f_favail and f_bavail are the amounts open to an unprivileged process. Bytes are those
    // blocks times the fragment size.
    if (statvfs(QFile::encodeName(probe).constData(), &st) != 0) return false;
    *inodes = quint64(st.f_favail);
    *bytes = quint64(st.f_bavail) * quint64(st.f_frsize);
    return true;
}

// Hidden and system entries count too, so a folder holding only dot-files still counts as holding
// data.
bool folderHasEntries(const QString& path) {
    QDir d(path);
    return d.exists() &&
           !d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

// Reads the final counts in the summary, so it is called once every other file has been written.
QString readmeText(const DemoOptions& o, const DemoSummary& s, const QDate& today) {
    QString wav;
    switch (o.wavMode) {
    case WavMode::Real:
        wav =
            QStringLiteral("real recordings of 1-2 s of a synthetic voice, 8 kHz mono, in turn PCM 16-bit,\n"
                           "  PCM 8-bit (unsigned), A-law, u-law, IMA ADPCM, MS ADPCM and GSM 6.10");
        break;
    case WavMode::Empty:
        wav = QStringLiteral("zero-length .wav files (names only, for large list tests)");
        break;
    case WavMode::None:
        wav = QStringLiteral("no recordings at all");
        break;
    }
    QString t;
    t += QStringLiteral("Demo data of a telephone call recorder, made by drevan-demo-data.\n\n");
    t += QStringLiteral("Seed %1, %2 calls over %3 days up to %4\n\n")
             .arg(o.seed)
             .arg(s.calls)
             .arg(o.days)
             .arg(formatRecordDate(today));
    t += QStringLiteral(
        "master/   data folder of the master unit (lines 1-4)\n"
        "slave/    data folder of the slave unit (lines 5-8)\n"
        "  Incall/     record files of incoming calls, one per day: yyyyMMdd.dat\n"
        "  Outcall/    record files of outgoing calls, one per day\n"
        "  Voicelogs/  recordings, one per call: <M|S><line>_<date>_<time>_<sequence>.wav\n\n"
        "Record files are text in the 8-bit code page (windows-1250) with CR LF line ends.\n"
        "Each call is a pair of lines, a start line then an end line:\n"
        "  start: sequence,unit (M/S),line,time (HH:mm:ss),prefix+number,ring seconds\n"
        "  end:   sequence,calling side,called side,talk seconds,recording name\n"
        "The number stands behind a 3-character prefix (CLI incoming, DTM outgoing); an\n"
        "unknown caller is written as CLIIsmeretlen. For an incoming call the calling side is\n"
        "the line (1-8) and the called side the operator's extension (11-14); for an outgoing\n"
        "call it is the other way round. The date of a call is not in its lines: it is the\n"
        "record file's last-write time, which is set to the day of the calls it holds.\n\n");
    t += QStringLiteral("Recordings: %1.\n").arg(wav);
    t += QStringLiteral("%1 recordings; %2 records have no recording (listed in red as deleted);\n"
                        "%3 calls come from an unknown number. %4 record files.\n")
             .arg(s.recordings)
             .arg(s.withoutRecording)
             .arg(s.unknownNumbers)
             .arg(s.recordFiles);
    if (!o.lostFile.isEmpty())
        t += QStringLiteral("\nLost calls: %1 (%2 lines date;time;number;name;address;line, windows-1250).\n")
                 .arg(QDir::toNativeSeparators(o.lostFile))
                 .arg(s.lostCalls);
    if (!o.usersFile.isEmpty())
        t += QStringLiteral("Users of the simulator: %1 (password;name;mask, UTF-8).\n")
                 .arg(QDir::toNativeSeparators(o.usersFile));
    t += QStringLiteral("\nServe it with: drevan-recorder-sim --data <this folder> --users <users file>\n");
    return t;
}

// A recorder logs a call when it has ended: on the day of `now`, a call placed in the
// working day is moved into the part of the day that has passed (its time of day keeps its
// place in that span), and a call that cannot end by then at all goes to the day before.
void fitBeforeNow(DemoCall& c, const QDateTime& now) {
    // Only calls on now's date can fall in the future. An invalid now, which happens when a fixed
    // today is given without now, leaves every call unchanged.
    if (!now.isValid() || c.date != now.date()) return;
    // latest is the last start that still ends a minute before now. For example, now 10:00:00 with
    // 20 s of ring and 100 s of talk gives 35820 s, which is 09:57:00.
    const int latest = now.time().msecsSinceStartOfDay() / 1000 - 60 - c.ringSec - c.durationSec;
    if (c.start.msecsSinceStartOfDay() / 1000 <= latest) return;
    if (latest < 0) {
        c.date = c.date.addDays(-1);
        return;
    }
    const int dayStart = 7 * 3600, daySpan = 12 * 3600;
    // When latest falls before 07:00, earliest drops to latest and every call moved here starts
    // exactly at latest.
    const int earliest = std::min(dayStart, latest);
    const int offset = std::clamp(c.start.msecsSinceStartOfDay() / 1000 - dayStart, 0, daySpan);
    // Maps the 07:00–19:00 span linearly onto earliest..latest. For example, with latest 09:57:00,
    // a start at 13:00 (offset 21600 of 43200) becomes 07:00 plus half of 10620 s, which is
    // 08:28:30. qint64 keeps offset times width from overflowing int.
    c.start = QTime(0, 0).addSecs(earliest + int(qint64(offset) * (latest - earliest) / daySpan));
}

void fitBeforeNow(LostCall& l, const QDateTime& now) {
    if (!now.isValid() || l.date != now.date()) return;
    const int latest = now.time().msecsSinceStartOfDay() / 1000 - 60;
    if (l.time.msecsSinceStartOfDay() / 1000 <= latest) return;
    if (latest < 0) {
        l.date = l.date.addDays(-1);
        return;
    }
    // Scales the whole day, not the working span, onto 0..latest. qint64 is needed because 86399 ×
    // latest can exceed the range of int.
    l.time = QTime(0, 0).addSecs(int(qint64(l.time.msecsSinceStartOfDay() / 1000) * latest / (24 * 3600)));
}

} // namespace

DemoSummary generateDemoData(const DemoOptions& o) {
    // All limits are checked before anything on disk changes.
    if (o.outDir.isEmpty()) throw AppError(QStringLiteral("No output folder given"));
    if (o.calls < 0 || o.calls > 20'000'000)
        throw AppError(QStringLiteral("The number of calls must be 0 to 20000000"));
    if (o.days < 1 || o.days > 36500) throw AppError(QStringLiteral("The number of days must be 1 to 36500"));
    // With a fixed today but no now, no call is moved before now. With neither set, the clock
    // decides both.
    const QDateTime now = o.now.isValid() ? o.now : o.today.isValid() ? QDateTime() : drevan::Clock::now();
    const QDate today = o.today.isValid() ? o.today : now.date();

    const QDir out(o.outDir);
    const QString masterDir = out.filePath(QLatin1String(kMasterFolder));
    const QString slaveDir = out.filePath(QLatin1String(kSlaveFolder));
    // Any entry in either unit folder, even a hidden one, stops the run unless --force is given.
    if (folderHasEntries(masterDir) || folderHasEntries(slaveDir)) {
        if (!o.force)
            throw AppError(
                QStringLiteral("%1 already holds recorder data; use --force to replace it").arg(o.outDir));
        // Only what this program makes is removed, never the rest of the folder.
        if (!QDir(masterDir).removeRecursively() || !QDir(slaveDir).removeRecursively())
            throw AppError(QStringLiteral("Cannot remove the earlier data in %1").arg(o.outDir));
    }

    // A million recordings cost a million inodes even when empty: check before writing.
    quint64 inodes = 0, bytes = 0;
    // An estimate: one file per call when recordings are written, four record files per day (two
    // units by two directions), and 64 for everything else. For example, 1000000 calls over 365
    // days with real recordings need 1001524 files and 34200000000 bytes, reported as 32615 MB.
    const quint64 files = quint64(o.calls) * (o.wavMode == WavMode::None ? 0 : 1) + quint64(o.days) * 4 + 64;
    const quint64 needBytes =
        quint64(o.calls) * (o.wavMode == WavMode::Real ? 34000 : 0) + quint64(o.calls) * 200;
    // When the free space cannot be read, both checks are skipped and the run goes on.
    if (freeSpace(o.outDir, &inodes, &bytes)) {
        // A reading of zero free inodes skips the inode check.
        if (inodes != 0 && files > inodes)
            throw AppError(
                QStringLiteral("Not enough free inodes for %1 files (%2 free); try --wav-mode none")
                    .arg(files)
                    .arg(inodes));
        if (needBytes > bytes)
            throw AppError(QStringLiteral("Not enough free space: about %1 MB needed, %2 MB free")
                               .arg(needBytes >> 20)
                               .arg(bytes >> 20));
    }

    // All six subfolders are created up front, even for a unit or direction that gets no calls.
    const std::array<QString, 2> units = {masterDir, slaveDir};
    for (const QString& u : units)
        for (const char* sub : {kIncallFolder, kOutcallFolder, kVoicelogsFolder})
            ensureFolder(QDir(u).filePath(QLatin1String(sub)));

    CallFactory factory(o.seed);
    std::vector<DemoCall> calls;
    calls.reserve(size_t(o.calls));
    // Dates come from their own generator, so drawing a date never shifts the factory's draws for
    // calls.
    DemoRandom dayRng(o.seed ^ 0xDA75ull);
    for (int i = 0; i < o.calls; ++i) {
        // A day from 0 to days-1 back from today.
        const QDate date = today.addDays(-dayRng.below(o.days));
        calls.push_back(factory.makeCall(date, factory.workingTime()));
        fitBeforeNow(calls.back(), now);
    }
    // The sort is stable, so calls with equal date and start keep the order they were made in, and
    // a seed always gives the same sequence numbers.
    std::stable_sort(calls.begin(), calls.end(), [](const DemoCall& a, const DemoCall& b) {
        return a.date != b.date ? a.date < b.date : a.start < b.start;
    });
    // Sequence numbers run from 1 to n in date and time order, across both units.
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i].sequence = int(i) + 1;
    // Make sure every data set shows the missing-recording case at least once.
    if (calls.size() >= 10) calls[3].hasRecording = false;

    DemoSummary summary;
    summary.calls = o.calls;

    // One record file per unit, direction and day; the calls are sorted by day, so each
    // day's files are written and closed before the next day starts.
    struct Pending {
        QByteArray bytes;
        QTime lastEnd;
    };
    // Keyed by folder path: one entry per unit and direction for the day being written.
    std::map<QString, Pending> pending;
    auto flush = [&](const QDate& day) {
        for (auto& [folder, p] : pending) {
            const QString path = QDir(folder).filePath(recordFileName(day));
            writeWhole(path, p.bytes);
            // The file time is the day at the end of its last call, which is where a reader takes
            // the call date from.
            setModified(path, QDateTime(day, p.lastEnd));
            ++summary.recordFiles;
        }
        pending.clear();
    };
    QDate current;
    for (const DemoCall& c : calls) {
        if (c.date != current) {
            // Because of the sort, a day that has been flushed never comes back, so writeWhole
            // never overwrites a file from the same run.
            if (current.isValid()) flush(current);
            current = c.date;
        }
        const QString unit = c.onSlave() ? slaveDir : masterDir;
        const QString folder =
            QDir(unit).filePath(QLatin1String(c.outgoing ? kOutcallFolder : kIncallFolder));
        Pending& p = pending[folder];
        p.bytes += ansiLine(startLine(c));
        p.bytes += ansiLine(endLine(c));
        // An invalid lastEnd counts as midnight, so the first call of a folder sets it.
        p.lastEnd = std::max(p.lastEnd.isValid() ? p.lastEnd : QTime(0, 0), c.end());

        if (c.number == drevan::calls::unknownNumberText()) ++summary.unknownNumbers;
        // With mode None every call counts as having no recording, even though its end line still
        // names one.
        if (!c.hasRecording || o.wavMode == WavMode::None) {
            ++summary.withoutRecording;
            continue;
        }
        const QString voicelogs = QDir(unit).filePath(QLatin1String(kVoicelogsFolder));
        writeRecording(voicelogs, c, o.wavMode);
        // Only Real recordings get the call's end time. Empty files keep the time they were
        // written.
        if (o.wavMode == WavMode::Real)
            setModified(QDir(voicelogs).filePath(c.recordingName() + c.recordingExtension),
                        QDateTime(c.date, c.end()));
        ++summary.recordings;
    }
    // The last day has no following day to trigger its flush.
    if (current.isValid()) flush(current);

    if (!o.lostFile.isEmpty()) {
        DemoRandom lostRng(o.seed ^ 0x1057ull);
        std::vector<LostCall> lost;
        // At least 6, otherwise one per 25 calls. For example, 1000 calls give 40.
        const int count = std::max(6, o.calls / 25);
        for (int i = 0; i < count; ++i) {
            const QDate date = today.addDays(-lostRng.below(o.days));
            // The factory's generator continues after every call has been made, so the lost calls
            // depend on the call count as well as the seed.
            lost.push_back(factory.makeLost(date, factory.workingTime()));
            fitBeforeNow(lost.back(), now);
        }
        std::stable_sort(lost.begin(), lost.end(), [](const LostCall& a, const LostCall& b) {
            return a.date != b.date ? a.date < b.date : a.time < b.time;
        });
        QByteArray bytes;
        for (const LostCall& l : lost)
            bytes += ansiLine(lostLine(l));
        ensureFolder(QFileInfo(o.lostFile).absolutePath());
        writeWhole(o.lostFile, bytes);
        summary.lostCalls = count;
    }
    if (!o.usersFile.isEmpty()) writeUsersFile(o.usersFile);
    if (!o.bookFile.isEmpty()) {
        // Most known callers have a name in the book; a few are left for the user to add.
        book::PhoneBook phoneBook;
        DemoRandom bookRng(o.seed ^ 0xB00Cull);
        for (const CallFactory::Contact& c : factory.contacts()) {
            // Skips callers without a name, a random 20% of the rest, and numbers that
            // insertNumberAtTop refuses. The name and address then go into row 1, just after the
            // insert at the top. The random draw happens only for named contacts.
            if (c.name.isEmpty() || bookRng.chance(0.2) || !phoneBook.insertNumberAtTop(c.number)) continue;
            phoneBook.setCell(book::PhoneBook::NameColumn, 1, c.name);
            phoneBook.setCell(book::PhoneBook::AddressColumn, 1, c.address);
            ++summary.bookRows;
        }
        ensureFolder(QFileInfo(o.bookFile).absolutePath());
        if (const Status saved = phoneBook.saveFile(o.bookFile); !saved)
            throw AppError(AppError::Kind::FileCreate,
                           QStringLiteral("Cannot write %1: %2").arg(o.bookFile, saved.error()));
    }

    // Written last, so it reflects the finished summary.
    writeWhole(out.filePath(QStringLiteral("README.txt")), readmeText(o, summary, today).toUtf8());
    return summary;
}

} // namespace drevan::demo
