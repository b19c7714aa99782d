#include "calls/LocalSearch.h"

#include "calls/CallDate.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace drevan::calls {
namespace {

QString folderWithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

// The masks are "*.<ext>"; Windows matches them without regard to case.
bool matchesMask(QStringView name, const QString& mask) {
    if (!mask.startsWith(QLatin1String("*."))) return false;
    const QStringView ext = QStringView(mask).mid(1); // ".dat"
    return name.size() > ext.size() - 1 && name.endsWith(ext, Qt::CaseInsensitive);
}

// Appends the lines of `text` to `out`, each followed by `suffix`: split as the platform's
// text reader splits, at CR, LF or CR LF, with no line after a final line break. Empty
// lines are left out: one would pair every later start line with the wrong end line.
// Each reply line is made in one go from the text, not cut out first and then extended.
qsizetype appendLines(const QString& text, const QString& suffix, QStringList& out) {
    qsizetype added = 0;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && data[j] != QLatin1Char('\r') && data[j] != QLatin1Char('\n'))
            ++j;
        if (j > i) {
            QString line(j - i + suffix.size(), Qt::Uninitialized);
            QChar* dst = line.data();
            std::copy(data + i, data + j, dst);
            std::copy(suffix.constBegin(), suffix.constEnd(), dst + (j - i));
            out.append(std::move(line));
            ++added;
        }
        if (j < n && data[j] == QLatin1Char('\r')) ++j;
        if (j < n && data[j] == QLatin1Char('\n')) ++j;
        i = j;
    }
    return added;
}

// The regular files of a folder whose names match the mask, in the folder's own order,
// each as `prefix` followed by its name: a recording is wanted as its full path, which is
// then made once, not from a name made before. A recordings folder holds a file per call:
// plain readdir with the entry's type costs a fraction of a QFileInfo per entry, and only
// links and file systems that give no type are asked with stat. Links count as what they
// point to, as for any file reader.
std::vector<QString> matchingFiles(const QString& native, const QString& mask, const QString& prefix) {
    std::vector<QString> files;
    if (native.isEmpty()) return files;
    DIR* dir = ::opendir(QFile::encodeName(native).constData());
    if (!dir) return files;
    const int fd = ::dirfd(dir);
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_REG) {
            if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        const QByteArrayView encoded(e->d_name, qsizetype(std::strlen(e->d_name)));
        // A UTF-16 name is never longer than its encoded form.
        QString file(prefix.size() + encoded.size(), Qt::Uninitialized);
        QChar* out = std::copy(prefix.constBegin(), prefix.constEnd(), file.data());
        out = decoder.appendToBuffer(out, encoded);
        // A name that does not decode cleanly could not be opened again by its text:
        // such files are not listed at all.
        if (decoder.hasError()) {
            decoder.resetState();
            continue;
        }
        file.truncate(out - file.constData());
        if (matchesMask(QStringView(file).sliced(prefix.size()), mask)) files.push_back(std::move(file));
    }
    ::closedir(dir);
    return files;
}

// Name order, letter case ignored; names that differ only in case in their exact order.
// `files` hold their names after a common prefix of `prefixLength` characters, so whole
// entries compare as their names do. The sort compares each name about log2(n) times, so
// each name is folded once, into one shared byte buffer: for two ASCII names, comparing
// the folded bytes is exactly the case-insensitive comparison; any other pair is left to
// Qt's. Returns the indices of `files` in that order, so that only small keys move.
// Recording names share little more than their first character, and mostly differ within
// their first sixteen: the key holds those, big-endian and padded with zero bytes (no name
// holds one), so most comparisons are two integer ones and never leave the key.
constexpr size_t kHeadBytes = 16;

struct SortKey {
    quint64 head[2] = {0, 0};
    std::string_view folded;
    quint32 index = 0;
    bool ascii = true;
};

// Lexicographic order of the folded bytes of two ASCII names. Equal heads mean equal
// first sixteen bytes and, as no name holds a zero byte, that both names are longer than
// sixteen or both the same name: the rest decides.
int compareFolded(const SortKey& a, const SortKey& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0] ? -1 : 1;
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1] ? -1 : 1;
    const std::string_view ra = a.folded.substr(std::min(kHeadBytes, a.folded.size()));
    const std::string_view rb = b.folded.substr(std::min(kHeadBytes, b.folded.size()));
    return ra.compare(rb);
}

std::vector<quint32> nameOrder(const std::vector<QString>& names, qsizetype prefixLength) {
    std::string buffer;
    size_t total = 0;
    for (const QString& name : names)
        total += size_t(name.size() - prefixLength);
    buffer.reserve(total);
    std::vector<SortKey> keys(names.size());
    std::vector<size_t> offsets(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        const QStringView name = QStringView(names[k]).sliced(prefixLength);
        keys[k].index = quint32(k);
        offsets[k] = buffer.size();
        for (const QChar ch : name) {
            const char16_t c = ch.unicode();
            if (c >= 0x80) {
                keys[k].ascii = false;
                break;
            }
            buffer.push_back(char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c));
        }
        if (!keys[k].ascii) buffer.resize(offsets[k]);
    }
    // The buffer is complete and never grows again: the views stay valid.
    for (size_t k = 0; k < names.size(); ++k) {
        SortKey& key = keys[k];
        if (!key.ascii) continue;
        key.folded = std::string_view(buffer.data() + offsets[k], size_t(names[k].size() - prefixLength));
        for (size_t i = 0; i < kHeadBytes; ++i) {
            const quint64 byte = i < key.folded.size() ? quint8(key.folded[i]) : 0;
            key.head[i / 8] = (key.head[i / 8] << 8) | byte;
        }
    }
    std::vector<size_t>().swap(offsets);
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        const QString& na = names[a.index];
        const QString& nb = names[b.index];
        const int c = a.ascii && b.ascii ? compareFolded(a, b) : na.compare(nb, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : na < nb;
    });
    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const SortKey& k : keys)
        order.push_back(k.index);
    return order;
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
QList<FileDetails> listRecordFiles(const QString& windowsFolder, const QString& mask) {
    QList<FileDetails> found;
    const QString location = folderWithSlash(windowsFolder);
    const QString native = nativeFolder(location);
    std::vector<QString> names = matchingFiles(native, mask, QString());
    found.reserve(qsizetype(names.size()));
    for (const quint32 k : nameOrder(names, 0)) {
        const QString path = native + names[k];
        const QFileInfo info(path);
        found.append({location, std::move(names[k]), path, info.size(), info.lastModified().toLocalTime()});
    }
    return found;
}

// The recordings of a folder, each as its full Windows-form path, in name order. A
// recording is only ever named: size and time would cost a stat and a time-zone
// conversion per file, most of listing a recordings folder.
void listRecordings(const QString& windowsFolder, QStringList& out) {
    const QString location = folderWithSlash(windowsFolder);
    std::vector<QString> files = matchingFiles(nativeFolder(location), recordingFileMask(), location);
    out.reserve(out.size() + qsizetype(files.size()));
    for (const quint32 k : nameOrder(files, location.size()))
        out.append(std::move(files[k]));
}

} // namespace

QList<FileDetails> findFiles(const QString& windowsFolder, const QString& mask) {
    return listRecordFiles(windowsFolder, mask);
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

std::optional<QStringList> LocalSearch(const FPathList& paths, const LocalSearchHooks& hooks) {
    LocalSearchResults results;
    for (const QString& folder : recordFolders(paths)) {
        for (const FileDetails& file : findFiles(folder, recordFileMask()))
            FindFileFileMatch(recordFileMask(), file, results);
    }
    if (results.recordFiles.isEmpty()) return std::nullopt;
    if (!breathe(hooks)) return std::nullopt;

    // Straight to the list the file-found event fills for this mask.
    for (const QString& folder : recordingFolders(paths))
        listRecordings(folder, results.audioFiles);
    if (!breathe(hooks)) return std::nullopt;

    if (hooks.clearDisplay) hooks.clearDisplay();
    // The record lines go straight into the reply; their count is known only at the end.
    QStringList reply;
    reply.reserve(results.audioFiles.size() + 4);
    reply << QStringLiteral("datfiles") << QString();
    qsizetype dataLines = 0;
    for (const FileDetails& file : std::as_const(results.recordFiles)) {
        QFile f(file.nativePath);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(AppError::Kind::FileOpen, QStringLiteral("Cannot open file \"%1\". %2")
                                                         .arg(file.location + file.name, f.errorString()));
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw AppError(AppError::Kind::FileOpen, QStringLiteral("Cannot read file \"%1\". %2")
                                                         .arg(file.location + file.name, f.errorString()));
        // The short date format the program sets at start, of the local last-write time.
        const QString suffix = QLatin1Char(',') + formatCallDate(file.modifiedTime.toLocalTime().date());
        dataLines += appendLines(codec::decodeWithBom(bytes), suffix, reply);
    }
    reply[1] = QString::number(dataLines);

    reply << QStringLiteral("wavs") << QString::number(results.audioFiles.size());
    reply.append(std::move(results.audioFiles));
    return reply;
}

} // namespace drevan::calls
