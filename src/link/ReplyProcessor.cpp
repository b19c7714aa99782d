#include "link/ReplyProcessor.h"

#include "calls/CallAccess.h"
#include "calls/CallDate.h"
#include "calls/RecordLine.h"
#include "link/ReplyValues.h"
#include "platform/Errors.h"

namespace drevan::link {
namespace {

constexpr std::array<QLatin1String, KeywordCount> keywordTexts = {
    QLatin1String("pathlist"), QLatin1String("datfiles"), QLatin1String("lost"),    QLatin1String("Ldata"),
    QLatin1String("done"),     QLatin1String("state"),    QLatin1String("newcall"), QLatin1String("caller"),
    QLatin1String("access"),   QLatin1String("exit"),     QLatin1String("wavs"),    QLatin1String("Actmsd"),
    QLatin1String("mode"),
};

[[noreturn]] void fail(Keyword section, const QString& message) {
    throw AppError(AppError::Kind::Reply, keywordText(section) + QLatin1String(": ") + message);
}

// Value lines are addressed by position; one beyond the reply stops the reply.
const QString& valueAt(const ReplyLines& reply, Keyword section, qsizetype pos) {
    if (pos < 0 || pos >= reply.size())
        fail(section, QStringLiteral("List index out of bounds (%1)").arg(pos));
    return reply.at(pos);
}

// Checks that the block of `count` lines from `first` on lies inside the reply.
void requireLines(const ReplyLines& reply, Keyword section, qsizetype first, qint64 count) {
    if (count <= 0) return;
    const qint64 last = qint64(first) + count - 1;
    if (last >= reply.size()) fail(section, QStringLiteral("List index out of bounds (%1)").arg(last));
}

int intAt(const ReplyLines& reply, Keyword section, qsizetype pos) {
    const QString& text = valueAt(reply, section, pos);
    const auto value = readInt32(text);
    if (!value) fail(section, QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

QStringList linesFrom(const ReplyLines& reply, qsizetype first, qsizetype count) {
    return count <= 0 ? QStringList() : reply.lines().mid(first, count);
}

// Up to five values of each of the four lines after an "Actmsd" or "mode" line.
std::array<QList<int>, 4> tableRows(const ReplyLines& reply, qsizetype pos) {
    std::array<QList<int>, 4> rows;
    for (int r = 0; r < 4; ++r) {
        int values[5];
        const int n = scanIntegers(reply.at(pos + 1 + r), values, 5);
        rows[size_t(r)] = QList<int>(values, values + n);
    }
    return rows;
}

bool unsafeRecordingName(const QString& name) {
    return name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
           name.contains(QLatin1Char(':')) || name.contains(QLatin1String(".."));
}

} // namespace

QLatin1String keywordText(Keyword keyword) {
    return keywordTexts[size_t(keyword)];
}

bool isKeywordLine(QStringView line, Keyword keyword) {
    return line.compare(keywordText(keyword), Qt::CaseInsensitive) == 0;
}

IndexedReplyLines::IndexedReplyLines(QStringList lines) : ReplyLines(std::move(lines)) {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        // Keywords are 4 to 8 characters long; most lines are record lines and longer.
        if (line.size() < 4 || line.size() > 8) continue;
        for (int kw = 0; kw < KeywordCount; ++kw) {
            if (keywordTexts[size_t(kw)].size() == line.size() && isKeywordLine(line, Keyword(kw))) {
                m_positions[size_t(kw)].push_back(i);
                break;
            }
        }
    }
}

qsizetype IndexedReplyLines::find(Keyword keyword) {
    const auto kw = size_t(keyword);
    const std::vector<qsizetype>& positions = m_positions[kw];
    size_t& next = m_next[kw];
    // Lines are only ever overwritten at the front of their keyword's list, so the
    // cursor moves forward and never comes back.
    while (next < positions.size() && !isKeywordLine(m_lines.at(positions[next]), keyword))
        ++next;
    return next < positions.size() ? positions[next] : -1;
}

bool IndexedReplyLines::mayMove(qsizetype first, qsizetype count, qsizetype own) const {
    // Handlers read forward from their keyword line only, so a block is read again only
    // through a keyword line still in the reply before its end, or inside it.
    const qsizetype end = first + count;
    for (int kw = 0; kw < KeywordCount; ++kw) {
        const std::vector<qsizetype>& positions = m_positions[size_t(kw)];
        for (size_t i = m_next[size_t(kw)]; i < positions.size() && positions[i] < end; ++i)
            if (positions[i] != own && isKeywordLine(m_lines.at(positions[i]), Keyword(kw))) return false;
    }
    return true;
}

QStringList IndexedReplyLines::take(qsizetype first, qsizetype count, qsizetype own) {
    if (count <= 0) return {};
    if (!mayMove(first, count, own)) return ReplyLines::take(first, count, own);
    QStringList block;
    block.reserve(count);
    for (qsizetype i = first; i < first + count; ++i)
        block.append(std::move(m_lines[i]));
    return block;
}

void IndexedReplyLines::takeAlternately(qsizetype first, qsizetype count, QStringList& even, QStringList& odd,
                                        qsizetype own) {
    if (count <= 0) return;
    if (!mayMove(first, count, own)) return ReplyLines::takeAlternately(first, count, even, odd, own);
    for (qsizetype i = 0; i < count; ++i)
        (i % 2 == 0 ? even : odd).append(std::move(m_lines[first + i]));
}

void ReplyProcessor::process(QStringList reply) {
    if (m_processing)
        throw AppError(AppError::Kind::Reply, QStringLiteral("A reply is already being processed"));
    m_processing = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_processing};

    m_sink.addToDisplay(reply);
    m_sink.showReceivedBytes(receivedBytesText(m_sink.receivedBytes()));

    IndexedReplyLines lines(std::move(reply));
    // Handling a section never makes a new keyword line, so once a rank has no line
    // left it stays empty: rank by rank equals picking the highest rank on every pass.
    for (int kw = 0; kw < DispatchedKeywordCount; ++kw) {
        for (qsizetype pos; (pos = lines.find(Keyword(kw))) >= 0;)
            handleSection(lines, Keyword(kw), pos);
    }
}

void ReplyProcessor::handleSection(ReplyLines& reply, Keyword keyword, qsizetype k) {
    // Every handler first writes "--" over its keyword line, so that the next search
    // finds the next section. "done" does the same: left in place it would be found
    // again and again and hide every section ranked below it.
    reply.overwrite(k);
    switch (keyword) {
    case Keyword::Pathlist:
        pathlist(reply, k);
        break;
    case Keyword::Datfiles:
        datfiles(reply, k);
        break;
    case Keyword::Lost:
        lost(reply, k);
        break;
    case Keyword::Ldata:
        ldata(reply, k);
        break;
    case Keyword::Done:
        break;
    case Keyword::State:
        state(reply, k);
        break;
    case Keyword::Newcall:
        newcall(reply, k);
        break;
    case Keyword::Caller:
        caller(reply, k);
        break;
    case Keyword::Access:
        access(reply, k);
        break;
    case Keyword::Exit:
        exitSection(reply, k);
        break;
    case Keyword::Wavs:
    case Keyword::Actmsd:
    case Keyword::Mode:
        break;
    }
}

void ReplyProcessor::datfiles(ReplyLines& reply, qsizetype k) {
    const int n = intAt(reply, Keyword::Datfiles, k + 1);
    requireLines(reply, Keyword::Datfiles, k + 2, n);
    // With an odd count the last start line has no end line in the block, and the line
    // after the block is no part of it: the call is handed over with an empty end line,
    // which the list build shows as a malformed record rather than losing it, and which
    // keeps later starts and ends in step.
    const qsizetype lines = n > 0 ? n : 0;
    const qsizetype pairs = (lines + 1) / 2;
    // Checked before anything is taken: a failing wavs section leaves the reply whole.
    const qsizetype w = reply.find(Keyword::Wavs);
    int m = 0;
    if (w >= 0) {
        m = intAt(reply, Keyword::Datfiles, w + 1);
        requireLines(reply, Keyword::Datfiles, w + 2, m);
    }
    // Dealt straight into the two lists: a million-record block taken whole first would
    // be one more list of two million references to make, fill and free.
    QStringList starts;
    QStringList ends;
    starts.reserve(pairs);
    ends.reserve(pairs);
    reply.takeAlternately(k + 2, lines, starts, ends);
    ends.resize(pairs);
    QStringList wavs;
    // Every datfiles section reads the first wavs section: the last one to do so may take it.
    if (w >= 0)
        wavs = reply.find(Keyword::Datfiles) >= 0 ? linesFrom(reply, w + 2, m) : reply.take(w + 2, m, w);
    m_sink.datfiles(std::move(starts), std::move(ends), std::move(wavs));
    m_sink.requestBuildList();
}

void ReplyProcessor::pathlist(ReplyLines& reply, qsizetype k) {
    requireLines(reply, Keyword::Pathlist, k + 1, 2);
    m_sink.pathlist(reply.at(k + 1), reply.at(k + 2));
    commonTail(PathSection::Pathlist, m_sink.userAccess());
}

void ReplyProcessor::access(ReplyLines& reply, qsizetype k) {
    requireLines(reply, Keyword::Access, k + 1, 7);
    const QString& maskText = reply.at(k + 1);
    const auto mask = readInt64(maskText);
    if (!mask) fail(Keyword::Access, QStringLiteral("'%1' is not a valid integer value").arg(maskText));
    AccessSection section;
    section.mask = quint32(quint64(*mask) & 0xFFFFFFFFu);
    section.user = reply.at(k + 2);
    section.progPath = reply.at(k + 3);
    section.systemDir = reply.at(k + 4);
    section.pathMaster = reply.at(k + 5);
    section.pathSlave = reply.at(k + 6);
    section.lostCalls = reply.at(k + 7);
    m_sink.access(section);
    commonTail(PathSection::Access, section.mask);
}

void ReplyProcessor::commonTail(PathSection section, quint32 mask) {
    m_sink.setServiceDisplayVisible(m_sink.currentUser() == serviceUserName());
    m_sink.convertRemotePaths(section);
    // Folders that arrive before the login was accepted are kept, but they must not
    // put a mask into effect that the server has not granted on this connection.
    if (section == PathSection::Access || m_sink.accessAccepted()) m_sink.requestApplyAccess(mask);
}

void ReplyProcessor::lost(ReplyLines& reply, qsizetype k) {
    requireLines(reply, Keyword::Lost, k + 1, 4);
    LostCall call;
    call.date = reply.at(k + 1);
    call.time = reply.at(k + 2);
    call.number = reply.at(k + 3);
    call.line = reply.at(k + 4);
    call.lookUpName = call.number != calls::unknownNumberText();
    if (!calls::lineAllowed(m_sink.userAccess(), call.line)) return;
    m_sink.lost(call);
}

void ReplyProcessor::ldata(ReplyLines& reply, qsizetype k) {
    const int n = intAt(reply, Keyword::Ldata, k + 1);
    requireLines(reply, Keyword::Ldata, k + 2, n);
    LdataSection section;
    section.telNums = linesFrom(reply, k + 2, n);

    // Each block line is overwritten before the next one is searched, as the values
    // of one block may stand where the other block's keyword line was.
    const qsizetype a = reply.find(Keyword::Actmsd);
    if (a < 0) fail(Keyword::Ldata, QStringLiteral("no \"Actmsd\" line"));
    reply.overwrite(a);
    if (a > 0) {
        requireLines(reply, Keyword::Ldata, a + 1, 4);
        section.actMsdRows = tableRows(reply, a);
    }
    const qsizetype m = reply.find(Keyword::Mode);
    if (m < 0) fail(Keyword::Ldata, QStringLiteral("no \"mode\" line"));
    reply.overwrite(m);
    if (m > 0) {
        requireLines(reply, Keyword::Ldata, m + 1, 4);
        section.modeRows = tableRows(reply, m);
    }
    m_sink.ldata(section);
    m_sink.requestShowTelNums();
}

void ReplyProcessor::state(ReplyLines& reply, qsizetype k) {
    DeviceState s;
    s.timeBand = intAt(reply, Keyword::State, k + 1);
    s.second = intAt(reply, Keyword::State, k + 2);
    s.masterStatus = intAt(reply, Keyword::State, k + 3);
    s.unused = intAt(reply, Keyword::State, k + 4);
    m_sink.state(s);
}

NewCallRow composeNewCallRow(const QString& recordLine, const QString& recordPathM,
                             const QString& recordPathS) {
    const QStringList f = calls::splitRecordLine(recordLine);
    if (f.size() < 7)
        fail(Keyword::Newcall,
             QStringLiteral("the record has %1 fields instead of 7: %2").arg(f.size()).arg(recordLine));
    const QDate date = calls::readCallDate(f[3]);
    if (!date.isValid()) fail(Keyword::Newcall, QStringLiteral("'%1' is not a valid date").arg(f[3]));
    NewCallRow row;
    row.date = calls::formatCallDate(date);
    row.time = f[4];
    row.number = f[5].mid(3);
    const bool outgoing = f[0] == QLatin1String("out");
    row.operatorExt = outgoing ? f[1] : f[2];
    row.direction = outgoing ? calls::outgoingText() : calls::incomingText();
    row.port = outgoing ? f[2] : f[1];
    const auto port = readInt32(row.port);
    if (!port) fail(Keyword::Newcall, QStringLiteral("'%1' is not a valid integer value").arg(row.port));
    // Lines 1-4 are recorded by the master unit, the others by the slave. The name
    // comes from outside: one that could leave the recordings folder names no file,
    // and neither does a name without a folder to stand in.
    const QString& folder = *port < 5 ? recordPathM : recordPathS;
    if (!folder.isEmpty() && !unsafeRecordingName(f[6])) row.filePath = folder + f[6] + QLatin1String(".wav");
    row.mayAddToPhoneBook = !row.number.isEmpty() && row.number != calls::unknownNumberText();
    return row;
}

void ReplyProcessor::newcall(ReplyLines& reply, qsizetype k) {
    const QString& line = valueAt(reply, Keyword::Newcall, k + 1);
    const FPathList remote = m_sink.remotePaths();
    const NewCallRow row = composeNewCallRow(line, remote.RecordPath_M, remote.RecordPath_S);
    const quint32 mask = m_sink.userAccess();
    if (!calls::callListAllowed(mask) || !calls::lineAllowed(mask, row.port)) return;
    m_sink.newcall(row);
}

void ReplyProcessor::caller(ReplyLines& reply, qsizetype k) {
    requireLines(reply, Keyword::Caller, k + 1, 3);
    CallerSection c;
    c.msd = reply.at(k + 2);
    c.line = intAt(reply, Keyword::Caller, k + 3);
    const quint32 mask = m_sink.userAccess();
    constexpr quint32 callerNoticeBit = 1u << 9;
    c.notify = (mask & callerNoticeBit) && calls::lineAllowed(mask, QString::number(c.line));
    m_sink.caller(c);
    if (c.notify) m_sink.requestNotice(Notice::IncomingCall, c.line);
}

void ReplyProcessor::exitSection(ReplyLines&, qsizetype) {
    m_sink.exit();
    m_sink.requestNotice(Notice::LoginRejected, 0);
}

} // namespace drevan::link
