#pragma once
// What the client's core tests share: demo data sets with the replies a server sends for
// them, a port nobody listens on, and a way to let posted messages run.
#include "DemoData.h"
#include "SimListing.h"
#include "config/PathList.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace drevan::testing {

// Generous: the tests also run under AddressSanitizer on a loaded machine.
constexpr int kWait = 30000;
constexpr quint32 kAll = 8191;           // lines 1-8, every notice and right, the list
constexpr quint32 kLines1to4List = 4111; // lines 1-4 and the list
inline const QString kTitle = QStringLiteral("Drevan Call Recorder Client");

// A demo recorder data set in `dir`, and what a server says about it.
struct DataSet {
    QString dir;
    demo::DemoSummary summary;
    QString master() const { return dir + QStringLiteral("/master"); }
    QString slave() const { return dir + QStringLiteral("/slave"); }
    sim::SimFolders folders() const;
    // The stored folders that point at this data (the phone book's folder left empty).
    FPathList paths() const;
    // The datfiles reply, as the server sends it and as the framer hands it over.
    QByteArray listReply() const;
    QStringList listReplyLines() const;
    // The login's answer: `mask` for `user`, with this data's folders.
    QByteArray accessFrame(quint32 mask, const QString& user = QStringLiteral("Teszt Elek")) const;
};

// `calls` calls over 20 days with empty recordings. An invalid `today` is the real
// today; an empty `lostFile` writes no lost-calls file.
DataSet generate(const QString& dir, int calls, std::uint64_t seed, const QDate& today = {},
                 const QString& lostFile = {});

// A port on this machine that nobody listens on.
quint16 closedPort();

// Lets every message posted so far run; fails the test when they never do.
void drainPosted();

} // namespace drevan::testing
