#pragma once
// A recorder's data as the recorder itself leaves it on disk:
//   <out>/master and <out>/slave, each with Incall/ and Outcall/ (record files, one per
//   day, a start line and an end line per call, in the 8-bit code page) and Voicelogs/
//   (one recording per call, named after end-line field 4).
// Each record file's last-write time is set to its day, because readers append that
// date to every line of the file.
#include "DemoRandom.h"
#include "VoiceSynth.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

namespace drevan::demo {

enum class WavMode { Real, Empty, None };
bool parseWavMode(const QString& text, WavMode* mode);

// Folder names as the recorder writes them.
inline const char* const kMasterFolder = "master";
inline const char* const kSlaveFolder = "slave";
inline const char* const kIncallFolder = "Incall";
inline const char* const kOutcallFolder = "Outcall";
inline const char* const kVoicelogsFolder = "Voicelogs";

// The three characters the recorder writes in front of the other party's number.
inline const char* const kIncomingPrefix = "CLI";
inline const char* const kOutgoingPrefix = "DTM";

struct DemoCall {
    QDate date;
    QTime start;
    int durationSec = 0;
    int ringSec = 0;
    bool outgoing = false;
    int line = 1;       // 1-4 master, 5-8 slave
    int extension = 11; // 11-14
    QString number;     // digits, or "Ismeretlen"
    int sequence = 0;
    bool hasRecording = true;
    WavEncoding encoding = WavEncoding::Pcm16;
    int voiceVariant = 0;
    QString recordingExtension = QStringLiteral(".wav");

    bool onSlave() const { return line > 4; }
    QTime end() const;
    QString recordingName() const; // without folder and extension
};

struct LostCall {
    QDate date;
    QTime time;
    QString number;
    QString name;
    QString address;
    int line = 1;
};

// Text in the 8-bit code page. Record lines are nearly always plain ASCII, which every
// Windows code page holds as is; only the others go through the (much slower) codec.
QByteArray ansiBytes(QStringView text);

QString formatRecordDate(const QDate& date); // "yyyy. MM. dd.", locale-independent
QString recordFileName(const QDate& date);   // one record file per day: "yyyyMMdd.dat"

// Record lines as stored in a record file (without the date that readers append).
QString startLine(const DemoCall& call);
QString endLine(const DemoCall& call);
// The record line a server announces for a call it has just logged:
// in|out, calling side, called side, date, time, number with prefix, recording name.
QString newcallLine(const DemoCall& call);
// date;time;number;name;address;line
QString lostLine(const LostCall& lost);

// Makes plausible calls: Hungarian numbers from a pool of returning callers, lines and
// extensions, directions. Shared with the simulator's live traffic.
class CallFactory {
  public:
    explicit CallFactory(std::uint64_t seed);
    // The sequence number (and so the recording name) is the caller's to set.
    DemoCall makeCall(const QDate& date, const QTime& start);
    LostCall makeLost(const QDate& date, const QTime& time);
    // A random time of the working day.
    QTime workingTime();
    int nextSequence() { return ++m_sequence; }
    // The known callers: number, name and address (a stranger has no name).
    struct Contact {
        QString number, name, address;
    };
    const std::vector<Contact>& contacts() const { return m_contacts; }
    void setSequence(int value) { m_sequence = value; }

  private:
    const Contact& pickContact();
    DemoRandom m_rng;
    std::vector<Contact> m_contacts;
    int m_sequence = 0;
    int m_recordings = 0;
};

// Writes the call's recording into `voicelogsDir` (nothing for WavMode::None or a call
// without recording). Throws AppError.
void writeRecording(const QString& voicelogsDir, const DemoCall& call, WavMode mode);
// Appends the call's two record lines to its day's record file under `unitFolder`
// (Incall or Outcall by direction) and sets the file's time to the call's end.
// Throws AppError.
void appendCallRecord(const QString& unitFolder, const DemoCall& call);
// Appends a line to a lost-calls file (created if missing), in the 8-bit code page.
void appendLostCall(const QString& lostFile, const LostCall& lost);

struct DemoOptions {
    QString outDir;
    int calls = 300;
    int days = 40;
    std::uint64_t seed = 1;
    QDate today; // invalid: the real today
    // Calls and lost calls of the day of `now` end before it, as on a real recorder.
    // Invalid: the real time when `today` is not pinned; no limit when it is.
    QDateTime now;
    WavMode wavMode = WavMode::Real;
    QString usersFile;  // empty: none
    QString lostFile;   // empty: none
    QString bookFile;   // empty: none; else a phone book (Tbook.bin) naming most known callers
    bool force = false; // replace an earlier data set in outDir
};

struct DemoSummary {
    int calls = 0;
    int recordings = 0;
    int withoutRecording = 0;
    int unknownNumbers = 0;
    int recordFiles = 0;
    int lostCalls = 0;
    int bookRows = 0;
};

DemoSummary generateDemoData(const DemoOptions& options); // throws AppError
void writeUsersFile(const QString& path);                 // throws AppError

} // namespace drevan::demo
