#include "calls/ListBuilder.h"

#include "calls/CallAccess.h"
#include "calls/CallDate.h"
#include "calls/RecordLine.h"

#include "platform/Errors.h"
#include "platform/LongSteps.h"

#include <array>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace drevan::calls {
namespace {

constexpr quint32 kNotLookedUp = std::numeric_limits<quint32>::max();

class Breather {
  public:
    explicit Breather(const BuildEnv& env) : m_env(env) {}
    // True when the build must stop.
    bool now() {
        if (m_env.breathe) m_env.breathe();
        m_pacer.restart();
        return m_env.abort && *m_env.abort;
    }
    bool due() const { return m_pacer.due(); }

  private:
    const BuildEnv& m_env;
    Pacer m_pacer;
};

// Appends the key of a recording name, letter case ignored, to `out`. Qt's general
// folding costs as much as the rest of a record's work; the names a recorder writes are
// ASCII, whose folding is plain lower case, so only other names go through it.
void appendNameKey(QStringView name, QString& out) {
    for (const QChar c : name)
        if (c.unicode() >= 0x80) {
            out += name.toString().toCaseFolded();
            return;
        }
    const qsizetype at = out.size();
    out.resize(at + name.size());
    QChar* dst = out.data() + at;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        *dst++ = u >= u'A' && u <= u'Z' ? QChar(char16_t(u + (u'a' - u'A'))) : c;
    }
}

// ASCII without a letter: the same text whatever its letter case.
bool withoutLetters(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return false;
    }
    return true;
}

// The name of a recording without folder and extension, as paths::baseFileName gives
// it, but as a view: a million recordings would otherwise make a million short-lived
// strings just to be copied into the key text.
QStringView baseNameView(QStringView path) {
    qsizetype cut = path.size();
    while (cut > 0) {
        const QChar c = path[cut - 1];
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) break;
        --cut;
    }
    QStringView name = path.mid(cut);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.first(dot) : name;
}

// `Sublist`'s index: the first recording of each key. Open addressing over the keys'
// hashes, so that the slot a record needs can be fetched while the record before it is
// worked on; with a million recordings nearly every look-up would otherwise wait for
// memory. A slot says where its key lies, so that a look-up reaches the key straight from
// the slot, and the key can be fetched too before it is compared.
class RecordingIndex {
  public:
    using Spans = std::vector<std::pair<qsizetype, qsizetype>>; // offset and length per recording

    // `keys` holds the recordings' keys end to end and must not change while the index
    // is used; `hashes` are their hashOf.
    RecordingIndex(const QString& keys, const Spans& spans, const std::vector<size_t>& hashes)
        : m_keys(keys) {
        // Offsets and lengths are kept in 32 bits: far beyond what a recorder holds, but
        // checked all the same.
        if (static_cast<quint64>(keys.size()) >= std::numeric_limits<quint32>::max())
            throw AppError(QStringLiteral("A híváslista túl nagy."));
        size_t capacity = 16;
        while (capacity < 2 * spans.size())
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        auto keyOf = [&](size_t recording) {
            return QStringView(m_keys.constData() + spans[recording].first, spans[recording].second);
        };
        // The slots are reached in no order: each one is fetched a few keys ahead.
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < spans.size(); ++i) {
            if (i + kAhead < hashes.size()) prefetch(hashes[i + kAhead]);
            const QStringView key = keyOf(i);
            const size_t hash = hashes[i];
            size_t at = hash & m_mask;
            bool seen = false;
            for (; m_slots[at].index != 0; at = (at + 1) & m_mask)
                if (m_slots[at].hash == static_cast<quint32>(hash) && sameText(keyAt(m_slots[at]), key)) {
                    seen = true;
                    break;
                }
            if (!seen)
                m_slots[at] = {static_cast<quint32>(hash), static_cast<quint32>(i + 1),
                               static_cast<quint32>(spans[i].first), static_cast<quint32>(spans[i].second)};
        }
    }

    static size_t hashOf(QStringView key) { return qHash(key, size_t(0)); }
    void prefetch(size_t hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }
    // The key of the first slot a look-up of this hash meets, once that slot is at hand.
    void prefetchKey(size_t hash) const {
        const Slot& slot = m_slots[hash & m_mask];
        if (slot.index != 0) __builtin_prefetch(m_keys.constData() + slot.offset);
    }
    // The recording with this key (its hash from hashOf), or -1.
    qsizetype find(QStringView key, size_t hash) const {
        for (size_t at = hash & m_mask; m_slots[at].index != 0; at = (at + 1) & m_mask)
            if (m_slots[at].hash == static_cast<quint32>(hash) && sameText(keyAt(m_slots[at]), key))
                return static_cast<qsizetype>(m_slots[at].index - 1);
        return -1;
    }

  private:
    struct Slot {
        quint32 hash = 0;
        quint32 index = 0;  // recording + 1; 0: empty
        quint32 offset = 0; // the key in m_keys
        quint32 length = 0;
    };
    QStringView keyAt(const Slot& slot) const {
        return QStringView(m_keys.constData() + slot.offset, slot.length);
    }

    const QString& m_keys;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The recordings' keys end to end, where each lies, and its hash.
struct RecordingKeys {
    QString text;
    RecordingIndex::Spans spans;
    std::vector<size_t> hashes;
};

// The keys of `paths`, the second half made on another core while this one makes the
// first half and then runs `alongside` (which may read `paths` but not change them): a
// million keys are a sixth of a build's work and need nothing of each other.
template <class Alongside> RecordingKeys recordingKeys(const QStringList& paths, Alongside&& alongside) {
    const size_t count = static_cast<size_t>(paths.size());
    RecordingKeys keys;
    keys.spans.resize(count);
    keys.hashes.resize(count);
    // Keys of [from, to) into `text`, their spans counted from its start.
    auto make = [&](size_t from, size_t to, QString& text) {
        qsizetype bound = 0;
        for (size_t i = from; i < to; ++i)
            bound += paths[static_cast<qsizetype>(i)].size();
        text.reserve(bound);
        constexpr size_t kAhead = 8; // each path is read once: fetched a little early
        for (size_t i = from; i < to; ++i) {
            if (i + kAhead < to) __builtin_prefetch(paths[static_cast<qsizetype>(i + kAhead)].constData());
            const qsizetype at = text.size();
            appendNameKey(baseNameView(paths[static_cast<qsizetype>(i)]), text);
            const QStringView key = QStringView(text).mid(at);
            keys.spans[i] = {at, key.size()};
            keys.hashes[i] = RecordingIndex::hashOf(key);
        }
    };
    const size_t half = count < 4096 ? count : count / 2;
    QString second;
    {
        std::jthread other;
        if (half < count) other = std::jthread([&] { make(half, count, second); });
        make(0, half, keys.text);
        alongside();
    }
    const qsizetype shift = keys.text.size();
    keys.text.append(second);
    for (size_t i = half; i < count; ++i)
        keys.spans[i].first += shift;
    keys.text.squeeze(); // the reserve would stay for the whole build
    return keys;
}

// The record lines split, and each end line's recording key made, on a second core a
// little ahead of the rows that use them: splitting is a third of a record's work and
// needs nothing of the rows before it. The rows take the records in order, each once.
class SplitAhead {
  public:
    // The cells of a record as the row shows them, each with its pool key.
    enum Cell { Number, Time, Date, Direction, Port, Operator, CellCount };
    static constexpr int kColumnOf[CellCount] = {ColNumber,    ColTime, ColDate,
                                                 ColDirection, ColPort, ColOperator};
    struct Record {
        std::array<QStringView, CellCount> cells; // views of the lines (or of fixed texts)
        std::array<StringPool::Key, CellCount> cellKeys;
        bool hasStart = false;
        bool hasEnd = false;
        bool named = false;     // the end line names a recording (its key may still be empty)
        bool malformed = false; // either line could not be read whole
        QString key;            // the end line's recording key; empty when the line names none
        size_t hash = 0;
    };

    // The lines must stay in place, unchanged, up to the record being taken; the thread
    // reads no line before its record's slot is free.
    SplitAhead(const QString* starts, qsizetype startCount, const QString* ends, qsizetype endCount,
               qsizetype records)
        : m_ring(kSlots), m_thread([=, this] { run(starts, startCount, ends, endCount, records); }) {}
    ~SplitAhead() {
        // An aborted build leaves the thread waiting for a free slot: every slot is free now.
        m_stop.store(true, std::memory_order_relaxed);
        m_consumed.store(std::numeric_limits<Count>::max(), std::memory_order_release);
        m_consumed.notify_all();
    }
    SplitAhead(const SplitAhead&) = delete;
    SplitAhead& operator=(const SplitAhead&) = delete;

    // Record `r`, once it is ready.
    const Record& take(qsizetype r) {
        while (r >= m_ready) {
            m_ready = m_produced.load(std::memory_order_acquire);
            if (r >= m_ready) m_produced.wait(static_cast<Count>(m_ready), std::memory_order_acquire);
        }
        return m_ring[static_cast<size_t>(r % kSlots)];
    }
    // Record `r` when it is ready already, else nothing.
    const Record* peek(qsizetype r) {
        if (r >= m_ready) m_ready = m_produced.load(std::memory_order_acquire);
        return r < m_ready ? &m_ring[static_cast<size_t>(r % kSlots)] : nullptr;
    }
    // Asks for record `r` to be fetched from the other core's cache, when it is ready.
    void prefetch(qsizetype r) {
        if (const Record* record = peek(r)) {
            const char* bytes = reinterpret_cast<const char*>(record);
            for (size_t at = 0; at < sizeof(Record); at += 64)
                __builtin_prefetch(bytes + at);
        }
    }
    // Record `r` (and every one before it) is no longer used: its slot may be refilled.
    void done(qsizetype r) {
        if ((r + 1) % kBatch != 0) return;
        m_consumed.store(static_cast<Count>(r + 1), std::memory_order_release);
        m_consumed.notify_one();
    }

  private:
    // Everything of a record that needs nothing of the rows before it: its lines split,
    // the cells picked (which side is the line depends on the caller's number), their
    // pool keys, and the recording's key.
    void read(QStringView startLine, QStringView endLine, Record& record) {
        splitRecordLine(startLine, m_start);
        splitRecordLine(endLine, m_end);
        record.cells = {};
        record.hasStart = !m_start.isEmpty();
        record.hasEnd = !m_end.isEmpty();
        record.named = m_end.size() >= 5;
        record.malformed = m_start.size() < 7 || m_end.size() < 5;
        if (record.hasStart) {
            record.cells[Number] = fieldAt(m_start, 4).mid(3);
            record.cells[Time] = fieldAt(m_start, 3);
            record.cells[Date] = fieldAt(m_start, 6);
        }
        if (record.hasEnd) {
            const auto caller = readInteger(fieldAt(m_end, 1));
            if (caller && *caller > 9) {
                record.cells[Direction] = outgoingText();
                record.cells[Port] = fieldAt(m_end, 2);
                record.cells[Operator] = fieldAt(m_end, 1);
            } else {
                // A side that is not a number cannot tell the direction; the texts are
                // still listed where an incoming call has them.
                if (caller)
                    record.cells[Direction] = incomingText();
                else
                    record.malformed = true;
                record.cells[Port] = fieldAt(m_end, 1);
                record.cells[Operator] = fieldAt(m_end, 2);
            }
        }
        for (int c = 0; c < CellCount; ++c)
            record.cellKeys[size_t(c)] = StringPool::keyOf(record.cells[size_t(c)]);
        record.key.resize(0);
        record.hash = 0;
        if (record.named) {
            appendNameKey(m_end[4], record.key);
            record.hash = RecordingIndex::hashOf(record.key);
        }
    }

    // Handed over in batches: waking the other side per record would cost more than
    // splitting it.
    static constexpr qsizetype kSlots = 1024;
    static constexpr qsizetype kBatch = 64;

    void run(const QString* starts, qsizetype startCount, const QString* ends, qsizetype endCount,
             qsizetype records) {
        qsizetype free = kSlots; // records below this have a free slot
        for (qsizetype r = 0; r < records; ++r) {
            while (r >= free) {
                const Count consumed = m_consumed.load(std::memory_order_acquire);
                if (m_stop.load(std::memory_order_relaxed)) return;
                free = qsizetype(consumed) + kSlots;
                if (r >= free) m_consumed.wait(consumed, std::memory_order_acquire);
            }
            read(r < startCount ? QStringView(starts[r]) : QStringView(),
                 r < endCount ? QStringView(ends[r]) : QStringView(),
                 m_ring[static_cast<size_t>(r % kSlots)]);
            if ((r + 1) % kBatch == 0 || r + 1 == records) {
                m_produced.store(static_cast<Count>(r + 1), std::memory_order_release);
                m_produced.notify_one();
            }
        }
    }

    std::vector<Record> m_ring;
    RecordFields m_start; // the splitting thread's own
    RecordFields m_end;
    // Each side writes its own count on a cache line of its own: sharing one, every
    // hand-over would also take the line from under the other side.
    // 32-bit counts: the standard library waits on and wakes those through the kernel's
    // futex directly, and skips the wake when nobody waits; on wider ones it goes through
    // a shared table of mutexes and condition variables at every hand-over.
    using Count = int;
    alignas(64) std::atomic<Count> m_produced{0};
    alignas(64) std::atomic<Count> m_consumed{0};
    std::atomic<bool> m_stop{false};
    alignas(64) qsizetype m_ready = 0; // records known to be ready (the taking side's own count)
    std::jthread m_thread;             // last: starts when the rest is ready, joined before it goes
};

} // namespace

BuildResult buildCalls(HandOver lists, const BuildEnv& env, CallStore& out) {
    BuildResult result;
    if (!callListAllowed(env.access)) {
        result.outcome = BuildResult::NotAllowed;
        return result;
    }
    if (lists.starts.isEmpty()) return result;

    // Pairs are expected to be whole; a missing half reads as an empty, malformed line
    // rather than shifting or dropping anything.
    const qsizetype records = std::max(lists.starts.size(), lists.ends.size());
    // Far beyond what a recorder holds (and what the store can number), but checked.
    if (records >= std::numeric_limits<int>::max() - 1024)
        throw AppError(QStringLiteral("A híváslista túl nagy."));
    Breather breather(env);
    BuildProgress* progress = env.progress;
    if (progress) progress->setLine(0, BuildProgress::totalText(static_cast<int>(records)));
    if (breather.now()) return {BuildResult::Aborted};

    CallStore store;
    store.reserve(records);
    // Each recording is stored (and converted to its network form) once, however many
    // records name it. Paths kept as found are handed to the store as they are, without a
    // copy; converted ones wait until a record names them.
    const bool convertPaths = env.remoteServer && env.remotePath;
    const auto recordingCount = static_cast<size_t>(lists.audioFiles.size());
    std::vector<CallStore::FileId> fileIds(recordingCount, 0);
    std::vector<bool> fileStored(recordingCount, false);
    RecordingKeys keys = recordingKeys(lists.audioFiles, [&] {
        if (convertPaths) return;
        store.reserveFiles(lists.audioFiles.size());
        for (size_t i = 0; i < recordingCount; ++i) {
            fileIds[i] = store.adoptFile(std::as_const(lists.audioFiles)[static_cast<qsizetype>(i)]);
            fileStored[i] = true;
        }
    });
    // Every path is in the store now: the list of a million references goes before the
    // rows are made.
    if (!convertPaths) lists.audioFiles = QStringList();
    // `Sublist`: the first recording of each name, letter case ignored. The keys stand
    // end to end in one text and the index holds views of it: a million recordings as a
    // million separate strings cost more to allocate, reach and free than the look-ups.
    const RecordingIndex recordings(keys.text, keys.spans, keys.hashes);
    keys.spans = {}; // the index says where each key lies
    keys.hashes = {};

    if (progress) {
        progress->setLine(1, BuildProgress::filesText(static_cast<int>(recordingCount)));
        progress->setRange(static_cast<int>(records));
        progress->setValue(0);
    }
    if (breather.now()) return {BuildResult::Aborted};

    // Phone-book answers per number, letter case ignored as the look-up ignores it: a
    // number asked about once is either known or has just been added with an empty
    // name, so asking again would give nothing new.
    std::vector<quint32> answerOfNumber; // per number text id: index into `answers`
    QHash<QString, quint32> answerOfFolded;
    std::vector<std::pair<quint32, quint32>> answers; // name and address ids

    const QString& unknown = unknownNumberText();
    // The lines are freed as their record is done with; the thread only reads lines of
    // records not yet done.
    QString* const starts = lists.starts.data();
    QString* const ends = lists.ends.data();
    SplitAhead ahead(starts, lists.starts.size(), ends, lists.ends.size(), records);
    for (qsizetype r = 0; r < records; ++r) {
        if ((r & 0xFF) == 0 && breather.due()) {
            if (progress) {
                progress->setLine(2, BuildProgress::listedText(static_cast<int>(r)));
                progress->setValue(static_cast<int>(r));
            }
            if (breather.now()) return {BuildResult::Aborted};
        }
        // The previous record's lines are no longer viewed: freed now, while they are
        // still in the cache, rather than a million of them at the end of the build.
        if (r > 0) {
            if (r - 1 < lists.starts.size()) starts[r - 1] = QString();
            if (r - 1 < lists.ends.size()) ends[r - 1] = QString();
            ahead.done(r - 1);
        }
        const SplitAhead::Record& record = ahead.take(r);
        // The recording slots of the next records and then their keys, and the slots of
        // the columns with many texts, are fetched from memory while this one is worked
        // on (a record without a key has hash 0: a harmless fetch).
        ahead.prefetch(r + 6);
        if (const SplitAhead::Record* later = ahead.peek(r + 4)) {
            recordings.prefetch(later->hash);
            store.prefetch(ColTime, later->cellKeys[SplitAhead::Time]);
            store.prefetch(ColNumber, later->cellKeys[SplitAhead::Number]);
        }
        if (const SplitAhead::Record* next = ahead.peek(r + 2)) recordings.prefetchKey(next->hash);
        CallStore::Row row;
        auto cell = [&](SplitAhead::Cell c) {
            const int column = SplitAhead::kColumnOf[c];
            row.cells[size_t(column - 1)] = store.intern(column, record.cells[c], record.cellKeys[c]);
        };
        if (record.hasStart) {
            cell(SplitAhead::Number);
            cell(SplitAhead::Time);
            cell(SplitAhead::Date);
        }
        if (record.hasEnd) {
            cell(SplitAhead::Direction);
            cell(SplitAhead::Port);
            cell(SplitAhead::Operator);
        }
        if (!lineAllowed(env.access, record.cells[SplitAhead::Port])) {
            ++result.hidden;
            continue;
        }

        const qsizetype found = record.named ? recordings.find(record.key, record.hash) : -1;
        if (found < 0) {
            row.flags = CallStore::kNoRecordingBit;
            ++result.missing;
        } else {
            const auto i = static_cast<size_t>(found);
            if (!fileStored[i]) {
                // Stored once and never read again: freed here rather than at the end.
                const QString path = std::move(lists.audioFiles[found]);
                fileIds[i] = store.storeFile(env.remotePath(path));
                fileStored[i] = true;
            }
            row.file = fileIds[i];
        }

        const quint32 numberId = row.cells[ColNumber - 1];
        const QString& number = store.pool(ColNumber).at(numberId);
        // An empty number (a start line too short to hold one) has nothing to look up.
        if (!number.isEmpty() && number != unknown && (env.lookup || env.addToBook)) {
            if (answerOfNumber.size() <= numberId) answerOfNumber.resize(numberId + 1, kNotLookedUp);
            quint32& answer = answerOfNumber[numberId];
            if (answer == kNotLookedUp) {
                // A number without letters is its own folded form and no other text folds
                // to it: the first time its pool id is met is the first time it is asked
                // about. A list of calls from many numbers would otherwise fold and keep
                // each of them a second time.
                const bool caseless = withoutLetters(number);
                QString folded = caseless ? QString() : number.toCaseFolded();
                const auto known = caseless ? answerOfFolded.constEnd() : answerOfFolded.constFind(folded);
                if (known != answerOfFolded.constEnd()) {
                    answer = known.value();
                } else {
                    const std::optional<BookEntry> entry = env.lookup ? env.lookup(number) : std::nullopt;
                    if (entry) {
                        answers.emplace_back(store.intern(ColName, entry->name),
                                             store.intern(ColAddress, entry->address));
                    } else {
                        if (env.addToBook) env.addToBook(number);
                        answers.emplace_back(0, 0);
                    }
                    answer = static_cast<quint32>(answers.size() - 1);
                    if (!caseless) answerOfFolded.insert(std::move(folded), answer);
                }
            }
            row.cells[ColName - 1] = answers[answer].first;
            row.cells[ColAddress - 1] = answers[answer].second;
        }

        if (record.malformed) ++result.malformed;
        store.appendRow(row);
        ++result.rows;
    }
    if (progress) {
        progress->setLine(2, BuildProgress::listedText(static_cast<int>(records > 0 ? records - 1 : 0)));
        progress->setValue(static_cast<int>(records));
    }
    out = std::move(store);
    result.outcome = BuildResult::Built;
    return result;
}

} // namespace drevan::calls
