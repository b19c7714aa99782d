/*
 * Derives everything a client test needs from one demo data set: the folder layouts the simulator
 * and the client expect, and the list and login frames a server would send. Every DataSet method
 * builds on master() and slave(), so a data set only needs its directory and summary. Two event
 * helpers give tests a port with no listener and a way to wait for queued work.
 */
#include "ClientFixture.h"

#include "link/LineFramer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTest>

namespace drevan::testing {

sim::SimFolders DataSet::folders() const {
    sim::SimFolders f;
    // Only the slave folder differs; program, system and lost-calls folders all point at the
    // master folder.
    f.master = f.program = f.system = f.lost = master();
    f.slave = slave();
    return f;
}

FPathList DataSet::paths() const {
    FPathList p;
    p.PathMaster = master();
    p.PathSlave = slave();
    p.SystemDir = p.ProgPath = p.LostCalls = master();
    // Must run after the base folders are set, because the record paths are computed from them.
    p.deriveRecordPaths();
    return p;
}

QByteArray DataSet::listReply() const {
    return sim::buildListReply(folders(), sim::PathPresenter()).joined();
}

QStringList DataSet::listReplyLines() const {
    link::LineFramer framer;
    framer.feed(listReply());
    // The whole reply is fed at once, so takeReply returns the lines exactly as the client's
    // framer would hand them over.
    return framer.takeReply();
}

QByteArray DataSet::accessFrame(quint32 mask, const QString& user) const {
    return sim::frame({QStringLiteral("access"), QString::number(mask), user, master(), master(), master(),
                       slave(), master()});
}

DataSet generate(const QString& dir, int calls, std::uint64_t seed, const QDate& today,
                 const QString& lostFile) {
    demo::DemoOptions o;
    o.outDir = dir;
    o.calls = calls;
    o.days = 20;
    o.seed = seed;
    o.today = today;
    o.wavMode = demo::WavMode::Empty;
    o.lostFile = lostFile;
    return {dir, demo::generateDemoData(o)};
}

quint16 closedPort() {
    QTcpServer s;
    // Port 0 lets the system choose a free port; closing the server again leaves that port without
    // a listener.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

void drainPosted() {
    bool done = false;
    // Posted events run in the order they were posted, so once this queued lambda sets `done`,
    // everything posted before it has already run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&done] { done = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(done, kWait);
}

} // namespace drevan::testing
