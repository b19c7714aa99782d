#include "calls/LocalSearch.h"

#include "calls/CallDate.h"
#include "calls/TextArena.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace drevan::calls {
namespace {

// The blocks of the texts a search makes by the million (record lines, recording paths):
// 2 MiB, a huge page.
constexpr qsizetype kBlockUnits = qsizetype(1) << 20;

QString folderWithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

// Calls `line(from, to)` for each line of `n` units, where `unit(i)` gives unit i as a
// character: split as the platform's text reader splits, at CR, LF or CR LF, with no line
// after a final line break. Empty lines are left out: one would pair every later start
// line with the wrong end line. Returns how many lines there were.
template <class Unit, class Line> qsizetype forEachLine(qsizetype n, Unit&& unit, Line&& line) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        while (j < n && unit(j) != u'\r' && unit(j) != u'\n')
            ++j;
        if (j > i) {
            line(i, j);
            ++lines;
        }
        if (j < n && unit(j) == u'\r') ++j;
        if (j < n && unit(j) == u'\n') ++j;
        i = j;
    }
    return lines;
}

// Appends the lines of `text` to `out`, each followed by `suffix`. The lines are slices of
// the blocks of `arena`: a million record lines would otherwise be a million heap blocks
// to make and to free.
qsizetype appendLines(const QString& text, const QString& suffix, QStringList& out, TextArena& arena) {
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    return forEachLine(
        text.size(), [data](qsizetype i) { return data[i]; },
        [&](qsizetype from, qsizetype to) {
            out.append(arena.add(QStringView(data + from, to - from), suffix));
        });
}
// A folder's matching file names as read from it: their bytes end to end, one span each.
// A recordings folder holds a file per call, so a name is not made a string of its own
// until its place in the order is known: strings made in the order they are then read,
// handed over and freed lie in that order in memory, where each step finds the next one
// already fetched, instead of being scattered in the folder's own (hashed) order.
struct FolderNames {
    std::string bytes;
    std::vector<std::pair<quint32, quint32>> spans; // offset and length per name

    std::string_view at(size_t k) const { return {bytes.data() + spans[k].first, spans[k].second}; }
};

// The masks are "*.<ext>" with an ASCII extension, which Windows matches without regard to
// case. No other character folds to an ASCII letter of these extensions, and the system's
// encoding (UTF-8) never uses ASCII bytes inside other characters, so comparing the last
// bytes of the name is comparing its last characters.
bool matchesMask(std::string_view name, const QString& mask) {
    if (!mask.startsWith(QLatin1String("*."))) return false;
    const QStringView ext = QStringView(mask).mid(1); // ".dat"
    if (name.size() < size_t(ext.size())) return false;
    const std::string_view tail = name.substr(name.size() - size_t(ext.size()));
    for (size_t i = 0; i < tail.size(); ++i) {
        const char16_t e = ext[qsizetype(i)].unicode();
        const char c = tail[i];
        const char16_t lower = c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(quint8(c));
        const char16_t want = e >= u'A' && e <= u'Z' ? char16_t(e - u'A' + u'a') : e;
        if (lower != want) return false;
    }
    return true;
}

// The regular files of a folder whose names match the mask, in the folder's own order.
// Plain readdir with the entry's type costs a fraction of a QFileInfo per entry; only
// links and file systems that give no type are asked with stat. Links count as what
// they point to, as for any file reader.
FolderNames matchingNames(const QString& native, const QString& mask, QString* error) {
    FolderNames found;
    if (native.isEmpty()) return found;
    DIR* dir = ::opendir(QFile::encodeName(native).constData());
    if (!dir) {
        // A folder that is not there is no fault (a unit without a slave); any other
        // cause is told.
        if (errno != ENOENT && error) *error = files::errorText(errno);
        return found;
    }
    const int fd = ::dirfd(dir);
    // The folder's own size is about what its names take: room for them at once, rather
    // than growing (and copying) a buffer of tens of megabytes step by step. Only the
    // part the names fill is ever touched.
    struct stat folder {};
    if (::fstat(fd, &folder) == 0 && folder.st_size > 0) {
        const auto hint = static_cast<size_t>(std::min<off_t>(folder.st_size, off_t(256) << 20));
        found.bytes.reserve(hint);
        found.spans.reserve(hint / 24);
    }
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_REG) {
            if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        const std::string_view name(e->d_name);
        if (!matchesMask(name, mask)) continue;
        found.spans.emplace_back(quint32(found.bytes.size()), quint32(name.size()));
        found.bytes.append(name);
    }
    ::closedir(dir);
    return found;
}

bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (quint8(c) >= 0x80) return false;
    return true;
}

// Name order, letter case ignored; names that differ only in case in their exact order.
// The sort compares each name about log2(n) times, so each name is folded once, into one
// shared byte buffer: for two ASCII names, comparing the folded bytes is exactly the
// case-insensitive comparison; any other pair is left to Qt's. A recorder names its
// recordings by line, date and time, so names of the same minute share their first
// sixteen characters and differ within the first twenty-four: the key holds those,
// big-endian and padded with zero bytes (no name holds one), so most comparisons are
// integer ones and never leave the key, which stays small enough to move cheaply.
constexpr size_t kHeadWords = 3;
constexpr size_t kHeadBytes = 8 * kHeadWords;

struct SortKey {
    std::array<quint64, kHeadWords> head{};
    quint32 index = 0;
    bool ascii = true;
};

// The order of two heads, word by word: the array's own comparison is a call into the
// C library's memcmp for every one of the sort's twenty million comparisons.
inline int compareHeads(const SortKey& a, const SortKey& b) {
    for (size_t w = 0; w < kHeadWords; ++w)
        if (a.head[w] != b.head[w]) return a.head[w] < b.head[w] ? -1 : 1;
    return 0;
}

// Lexicographic order of the folded bytes of two ASCII names. Equal heads mean equal
// first bytes and, as no name holds a zero byte, that both names are longer than the
// head or both the same name: the rest decides.
int compareFolded(const SortKey& a, const SortKey& b, std::string_view fa, std::string_view fb) {
    if (const int heads = compareHeads(a, b)) return heads;
    return fa.substr(std::min(kHeadBytes, fa.size())).compare(fb.substr(std::min(kHeadBytes, fb.size())));
}

// The name order of a folder's names: their keys sorted, and the names outside ASCII
// decoded. Made apart from the names' texts so that a second thread can sort while the
// texts, a million small allocations that live on, are made by the thread that keeps them.
struct NameOrder {
    std::vector<SortKey> keys;
    std::vector<QString> decoded;
    std::vector<quint32> decodedOf; // per name: index into `decoded` + 1, 0 for ASCII
};

// Names are in the system's encoding (UTF-8); one that is not was copied from the
// recorder's machine in its 8-bit code page, and is read in that, as its record files are.
NameOrder sortNames(const FolderNames& found) {
    const size_t count = found.spans.size();
    std::string folded(found.bytes.size(), '\0');
    NameOrder order;
    std::vector<SortKey>& keys = order.keys;
    keys.reserve(count);
    // Names outside ASCII are decoded once, for Qt's comparison and for the result.
    std::vector<QString>& decoded = order.decoded;
    std::vector<quint32>& decodedOf = order.decodedOf;
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    for (size_t k = 0; k < count; ++k) {
        const std::string_view name = found.at(k);
        SortKey key;
        key.index = quint32(k);
        if (isAscii(name)) {
            char* out = folded.data() + found.spans[k].first;
            for (size_t i = 0; i < name.size(); ++i) {
                const char c = name[i];
                out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            // The head, padded with zero bytes, read as big-endian words.
            char head[kHeadBytes] = {};
            std::memcpy(head, out, std::min(kHeadBytes, name.size()));
            for (size_t w = 0; w < kHeadWords; ++w)
                key.head[w] = qFromBigEndian<quint64>(head + 8 * w);
        } else {
            const QByteArrayView bytes(name.data(), qsizetype(name.size()));
            QString text = decoder.decode(bytes);
            if (decoder.hasError()) {
                decoder.resetState();
                text = codec::fromAnsi(bytes);
            }
            if (decodedOf.empty()) decodedOf.assign(count, 0);
            decoded.push_back(std::move(text));
            decodedOf[k] = quint32(decoded.size());
            key.ascii = false;
        }
        keys.push_back(key);
    }
    auto textOf = [&](const SortKey& key) {
        if (!key.ascii) return decoded[decodedOf[key.index] - 1];
        const std::string_view name = found.at(key.index);
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    };
    auto foldedOf = [&](const SortKey& key) {
        return std::string_view(folded.data() + found.spans[key.index].first, found.spans[key.index].second);
    };
    auto asciiLess = [&](const SortKey& a, const SortKey& b) {
        if (const int heads = compareHeads(a, b)) return heads < 0;
        const int c = compareFolded(a, b, foldedOf(a), foldedOf(b));
        return c != 0 ? c < 0 : found.at(a.index) < found.at(b.index);
    };
    // A recorder's own names are all ASCII: then the comparison stays small enough to be
    // compiled into the sort.
    if (decoded.empty()) {
        std::sort(keys.begin(), keys.end(), asciiLess);
    } else {
        std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
            if (a.ascii && b.ascii) return asciiLess(a, b);
            const QString na = textOf(a);
            const QString nb = textOf(b);
            const int c = na.compare(nb, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : na < nb;
        });
    }
    return order;
}

// Hands `sink` the names of `found` as texts after `prefix`, in the order `order` gives,
// with their index in `found`. The texts are made in `arena`.
template <typename Sink>
void namesInOrder(const FolderNames& found, const NameOrder& order, const QString& prefix, TextArena& arena,
                  Sink&& sink) {
    // The names are read in their new order, all over the folder's buffer: where each one
    // lies, and then its bytes, are fetched a few names ahead.
    const std::vector<SortKey>& keys = order.keys;
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k + 2 * kAhead < keys.size()) __builtin_prefetch(&found.spans[keys[k + 2 * kAhead].index]);
        if (k + kAhead < keys.size())
            __builtin_prefetch(found.bytes.data() + found.spans[keys[k + kAhead].index].first);
        const SortKey& key = keys[k];
        if (!key.ascii)
            sink(arena.add(prefix, order.decoded[order.decodedOf[key.index] - 1]), key.index);
        else
            sink(arena.add(prefix, found.at(key.index)), key.index);
    }
}

bool breathe(const LocalSearchHooks& hooks) {
    return !hooks.breathe || hooks.breathe();
}

} // namespace

void FindFileFileMatch(const QString& mask, const FileDetails& file, LocalSearchResults& results) {
    if (mask == recordFileMask())
        results.recordFiles.append(file);
    else if (mask == recordingFileMask())
        results.audioFiles.append(file.location + file.name);
}

namespace {

QString nativeFolder(const QString& location) {
    QString native = paths::toNative(location);
    if (!native.isEmpty() && !native.endsWith(QLatin1Char('/'))) native += QLatin1Char('/');
    return native;
}

// The record files of a folder with their size and local last-write time, in name order.
QList<FileDetails> listRecordFiles(const QString& windowsFolder, const QString& mask, QString* error) {
    QList<FileDetails> found;
    const QString location = folderWithSlash(windowsFolder);
    const QString native = nativeFolder(location);
    const FolderNames names = matchingNames(native, mask, error);
    const QByteArray folderBytes = QFile::encodeName(native);
    found.reserve(qsizetype(names.spans.size()));
    TextArena arena(1 << 12);
    namesInOrder(names, sortNames(names), QString(), arena, [&](QString&& name, quint32 index) {
        const std::string_view raw = names.at(index);
        const QByteArray bytes = folderBytes + QByteArrayView(raw.data(), qsizetype(raw.size()));
        struct stat st {};
        if (::stat(bytes.constData(), &st) != 0) return; // gone since it was listed
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::LocalTime);
        found.append({location, name, native + name, bytes, qint64(st.st_size), modified});
    });
    return found;
}

} // namespace

qsizetype appendRecordFileLines(QByteArrayView bytes, const QString& suffix, QStringList& out) {
    const QString text = codec::decodeWithBom(bytes);
    // One block holding the file's lines exactly, each with its suffix and zero unit.
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype units = 0;
    forEachLine(
        text.size(), [data](qsizetype i) { return data[i]; },
        [&](qsizetype from, qsizetype to) { units += to - from + suffix.size() + 1; });
    TextArena arena(units);
    return appendLines(text, suffix, out, arena);
}

qsizetype appendRecordFileLines(QByteArrayView bytes, const QString& suffix, QStringList& out,
                                TextArena& arena) {
    const char16_t* map = codec::singleByteMap();
    if (!map || codec::detectBom(bytes) != codec::Bom::None)
        return appendLines(codec::decodeWithBom(bytes), suffix, out, arena);
    // A character per byte: the lines are split on the bytes and decoded straight into
    // their place, without the whole file's text in between. A line ends where a byte
    // decodes to CR or LF, exactly where the decoded text would be split.
    const char* data = bytes.data();
    return forEachLine(
        bytes.size(), [&](qsizetype i) { return map[static_cast<unsigned char>(data[i])]; },
        [&](qsizetype from, qsizetype to) {
            out.append(arena.add(std::string_view(data + from, size_t(to - from)), map, suffix));
        });
}

QList<FileDetails> findFiles(const QString& windowsFolder, const QString& mask, QString* error) {
    return listRecordFiles(windowsFolder, mask, error);
}

QStringList recordFolders(const FPathList& p) {
    QStringList folders;
    auto add = [&](const QString& dataFolder) {
        // An empty data folder would put "\Outcall\" at the root of the drive.
        if (dataFolder.isEmpty()) return;
        folders << dataFolder + QLatin1String("\\Outcall\\") << dataFolder + QLatin1String("\\Incall\\");
    };
    add(p.PathMaster);
    if (p.PathSlave != p.PathMaster) add(p.PathSlave);
    return folders;
}

QStringList recordingFolders(const FPathList& p) {
    QStringList folders;
    if (!p.RecordPath_M.isEmpty()) folders << p.RecordPath_M;
    if (p.PathSlave != p.PathMaster && !p.RecordPath_S.isEmpty()) folders << p.RecordPath_S;
    return folders;
}

Result<std::optional<QStringList>> LocalSearch(const FPathList& paths, const LocalSearchHooks& hooks) {
    auto tell = [&](const QString& text) {
        if (hooks.notice) hooks.notice(text);
    };
    auto tellFolder = [&](const QString& folder, const QString& error) {
        if (!error.isEmpty()) tell(QStringLiteral("Cannot open folder \"%1\". %2").arg(folder, error));
    };

    // The recordings folders (a file per call) are listed, put in name order and made
    // the reply's paths on other cores, a thread per folder, while this one lists and
    // reads the record files. Nothing of it is told or used before its turn: its problems
    // are told after the record folders', and the record files' after them, as when the
    // steps ran one after the other.
    struct Listing {
        QString folder; // Windows form, as told
        QString location;
        QString native;
        QStringList paths;
        QString error;
    };
    std::vector<Listing> listings;
    for (const QString& folder : recordingFolders(paths)) {
        Listing l;
        l.folder = folder;
        l.location = folderWithSlash(folder);
        l.native = nativeFolder(l.location);
        listings.push_back(std::move(l));
    }
    // A recording is only ever named: size and time would cost a stat and a time-zone
    // conversion per file, most of listing a recordings folder. The paths are made in
    // blocks of a few thousand: the list build frees them in this order, and each block
    // goes as soon as its last path has been stored.
    std::vector<std::jthread> listers;
    listers.reserve(listings.size());
    for (Listing& l : listings)
        listers.emplace_back([&l] {
            const FolderNames found = matchingNames(l.native, recordingFileMask(), &l.error);
            const NameOrder order = sortNames(found);
            l.paths.reserve(qsizetype(order.keys.size()));
            TextArena arena(kBlockUnits);
            namesInOrder(found, order, l.location, arena,
                         [&l](QString&& name, quint32) { l.paths.append(std::move(name)); });
        });

    LocalSearchResults results;
    for (const QString& folder : recordFolders(paths)) {
        QString error;
        for (const FileDetails& file : findFiles(folder, recordFileMask(), &error))
            FindFileFileMatch(recordFileMask(), file, results);
        tellFolder(folder, error);
    }
    if (results.recordFiles.isEmpty()) return std::nullopt;
    if (!breathe(hooks)) return std::nullopt;

    // The record lines go straight into the reply; their count is known only at the end.
    // What reading a file had to say waits for the recordings folders' turn.
    QStringList reply;
    reply << QStringLiteral("datfiles") << QString();
    qsizetype dataLines = 0;
    struct Unread {
        const FileDetails* file;
        QString error;
    };
    std::optional<Unread> cannotOpen;
    std::vector<const FileDetails*> tooLarge;
    // The lines of all files in blocks of 2 MiB, of a size the allocator lays out in huge
    // pages; the list build frees them in this order, each block with its last line.
    TextArena lineArena(kBlockUnits);
    for (const FileDetails& file : std::as_const(results.recordFiles)) {
        // Opened by the bytes of its name, which need not be a text the system's encoding
        // gives back; only a regular file, and no more of it than the cap.
        const Result<QByteArray> read = files::readRegularFile(file.nativeBytes, hooks.maxRecordFileBytes);
        if (!read && read.failure().cause == Failure::Cause::TooLarge) {
            tooLarge.push_back(&file);
            continue;
        }
        if (!read) {
            // The search ends here; the files after it are not read.
            cannotOpen = Unread{&file, read.error()};
            break;
        }
        // The short date format the program sets at start, of the local last-write time.
        const QString suffix = QLatin1Char(',') + formatCallDate(file.modifiedTime.toLocalTime().date());
        dataLines += appendRecordFileLines(read.value(), suffix, reply, lineArena);
    }

    for (std::jthread& lister : listers)
        lister.join();
    qsizetype recordings = 0;
    for (const Listing& l : listings) {
        recordings += l.paths.size();
        tellFolder(l.folder, l.error);
    }
    if (!breathe(hooks)) return std::nullopt;

    if (hooks.clearDisplay) hooks.clearDisplay();
    for (const FileDetails* file : tooLarge)
        tell(QStringLiteral("A(z) \"%1\" hívásfájl túl nagy (több mint %2 bájt), kimaradt a listából.")
                 .arg(file->location + file->name)
                 .arg(hooks.maxRecordFileBytes));
    if (cannotOpen)
        return Failure{QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(cannotOpen->file->location + cannotOpen->file->name,
                                cannotOpen->error.isEmpty() ? files::errorText(ENOENT) : cannotOpen->error),
                       AppError::Kind::FileOpen};
    reply[1] = QString::number(dataLines);

    // Straight to the reply, as the file-found event's list for this mask would go.
    reply.reserve(reply.size() + 2 + recordings);
    reply << QStringLiteral("wavs") << QString::number(recordings);
    for (Listing& l : listings) {
        reply.append(std::move(l.paths));
        l = Listing();
    }
    return reply;
}

} // namespace drevan::calls
