// How long a big list takes from the wire to the screen: a recorder simulator in this
// process serves generated data, a RecorderClient with a window that shows nothing logs
// in and asks for the list. Measured from the first byte of the list reply received to
// the list built and filtered, with the process's peak memory. The same reply bytes fed
// straight to the framer and the client, without a socket, give the floor.
//
// Run by hand: bench_list_reply [CALLS] [--data DIR]
//   CALLS  calls in the generated data (default 200000)
//   DIR    keep the generated data there and reuse it on later runs
// Nothing of the user's own settings is read or written: the client is never shown or
// closed, only connected.
#include "DemoData.h"
#include "RecorderServer.h"
#include "SimListing.h"
#include "app/core/RecorderClient.h"
#include "link/LineFramer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace drevan;

namespace {

class NullView : public ClientView {
  public:
    QString host = QStringLiteral("127.0.0.1");
    QString port;
    QList<AppError> errors;

    void showError(const AppError& e) override { errors.append(e); }
    bool writeFailed() const override { return false; }
    void setWindowTitle(const QString&) override {}
    void setStatusText(int, const QString&) override {}
    void setAccountCell(int, const QString&) override {}
    void showPathRows(const QStringList&) override {}
    void showAccess(quint32, bool, bool) override {}
    void setLoginButtonsEnabled(bool) override {}
    void setReloadEnabled(bool) override {}
    void activateCallListPanel() override {}
    void setLoginPrefill(const QString&, bool) override {}
    void showLoginDialog() override {}
    void setConnectionFields(const QString&, const QString&) override {}
    QString hostNameText() const override { return host; }
    QString portText() const override { return port; }
    void showNotice(const NoticeText&) override {}
    void closeNotice() override {}
    void showConnectionError() override {
        errors.append(AppError(AppError::Kind::General, QStringLiteral("no connection")));
    }
    void appendDisplay(const QString&) override {}
    void clearDisplay() override {}
    void setDisplayVisible(bool) override {}
    void showReceivedBytes(const QString&) override {}
    void deviceStateChanged() override {}
    void showTelNums() override {}
    void showMessage(const QString&) override {}
    std::unique_ptr<calls::BuildProgress> createBuildProgress() override { return nullptr; }
    void breathe() override { QCoreApplication::processEvents(); }
};

double peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` or the time-out; false on time-out.
template <typename Done> bool waitFor(Done done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void fail(const QString& why) {
    std::fprintf(stderr, "bench_list_reply: %s\n", qPrintable(why));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int calls = 200000;
    QString dataDir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i].toInt() > 0)
            calls = args[i].toInt();
        else
            fail(QStringLiteral("usage: bench_list_reply [CALLS] [--data DIR]"));
    }

    QTemporaryDir tmp;
    if (dataDir.isEmpty()) dataDir = tmp.filePath(QStringLiteral("data"));
    const QString master = dataDir + QStringLiteral("/master");
    const QString slave = dataDir + QStringLiteral("/slave");
    QElapsedTimer gen;
    gen.start();
    demo::DemoSummary summary;
    const QString marker = dataDir + QStringLiteral("/calls-%1").arg(calls);
    if (QFileInfo::exists(marker)) {
        std::printf("reusing the data in %s\n", qPrintable(dataDir));
    } else {
        demo::DemoOptions o;
        o.outDir = dataDir;
        o.calls = calls;
        o.days = 365;
        // The simulator lists the recordings that exist; empty files are enough for
        // the client to match them.
        o.wavMode = demo::WavMode::Empty;
        o.force = true;
        try {
            summary = demo::generateDemoData(o);
        } catch (const AppError& e) {
            fail(e.message());
        }
        QFile(marker).open(QIODevice::WriteOnly);
        std::printf("generated %d calls (%d without recording) in %.1f s\n", summary.calls,
                    summary.withoutRecording, double(gen.elapsed()) / 1000.0);
    }

    sim::SimFolders folders;
    folders.master = folders.program = folders.system = folders.lost = master;
    folders.slave = slave;
    sim::SimConfig c;
    c.port = 0;
    c.folders = folders;
    c.users = sim::SimUsers::parse(QStringLiteral("bench;Bench;8191\n"));
    c.logToStderr = false;
    sim::RecorderServer server(std::move(c));
    QString error;
    if (!server.start(&error)) fail(error);

    // The bytes the client will receive, for the floor below; built before the clock
    // runs so that the server's own listing is not counted.
    QElapsedTimer listing;
    listing.start();
    const QByteArray replyBytes = sim::buildListReply(folders, sim::PathPresenter()).joined();
    const double listingSec = double(listing.elapsed()) / 1000.0;
    const double rssBefore = peakRssMiB();

    // --- over the socket ---
    NullView view;
    view.port = QString::number(server.port());
    RecorderClient client(view);
    bool armed = false; // the server has started sending the list
    bool built = false;
    QElapsedTimer wire;
    double cpuAtFirstByte = 0;
    QObject::connect(&server, &sim::RecorderServer::logged, [&](const QString& line) {
        if (line.contains(QLatin1String("> datfiles:"))) armed = true;
    });
    QObject::connect(&client, &RecorderClient::listBuilt, [&] {
        if (wire.isValid()) built = true;
    });
    client.login(QStringLiteral("bench"), false);
    if (!waitFor([&] { return client.connection().findChild<QTcpSocket*>() != nullptr; }, 20000))
        fail(QStringLiteral("no socket"));
    QTcpSocket* socket = client.connection().findChild<QTcpSocket*>();
    QObject::connect(socket, &QTcpSocket::readyRead, [&] {
        if (armed && !wire.isValid()) {
            wire.start();
            cpuAtFirstByte = cpuSeconds();
        }
    });
    if (!waitFor([&] { return built; }, 600000))
        fail(QStringLiteral("the list was not built within 10 minutes"));
    const double wireSec = double(wire.nsecsElapsed()) / 1e9;
    const double wireCpu = cpuSeconds() - cpuAtFirstByte;
    const int rows = client.callList().listedCount();
    const int missing = client.callList().deletedCount();
    const double rssSocket = peakRssMiB();
    if (!view.errors.isEmpty()) fail(view.errors.first().message());
    client.DisconnectButtonClick();
    waitFor([&] { return !client.UserConnected; }, 20000);

    // --- the floor: the same bytes, no socket ---
    NullView view2;
    RecorderClient direct(view2);
    direct.UserAccess = 8191;
    bool built2 = false;
    QObject::connect(&direct, &RecorderClient::listBuilt, [&] { built2 = true; });
    QElapsedTimer floor;
    floor.start();
    const double cpu0 = cpuSeconds();
    link::LineFramer framer;
    constexpr qsizetype kRead = 64 * 1024; // what one socket read typically brings
    for (qsizetype i = 0; i < replyBytes.size(); i += kRead)
        framer.feed(QByteArrayView(replyBytes.constData() + i, std::min(kRead, replyBytes.size() - i)));
    const double framingSec = double(floor.nsecsElapsed()) / 1e9;
    if (!framer.hasReply()) fail(QStringLiteral("the framer found no reply"));
    direct.handOverReply(framer.takeReply());
    if (!waitFor([&] { return built2; }, 600000)) fail(QStringLiteral("the direct build did not finish"));
    const double floorSec = double(floor.nsecsElapsed()) / 1e9;
    const double floorCpu = cpuSeconds() - cpu0;
    if (direct.callList().listedCount() != rows)
        fail(QStringLiteral("the direct build listed another number of rows"));

    std::printf("list reply: %d record lines, %.1f MiB (server's listing %.2f s, not counted)\n", rows * 2,
                double(replyBytes.size()) / (1024.0 * 1024.0), listingSec);
    std::printf("rows listed %d, without recording %d\n", rows, missing);
    std::printf("socket: first byte to list built and filtered  %.3f s wall, %.3f s CPU  (goal <= 2 s at 200 "
                "000 calls: %s)\n",
                wireSec, wireCpu,
                calls != 200000  ? "not judged at this size"
                : wireSec <= 2.0 ? "met"
                                 : "missed");
    std::printf("floor:  framer %.3f s; framer + processor + build + filter  %.3f s wall, %.3f s CPU\n",
                framingSec, floorSec, floorCpu);
    std::printf("peak RSS: %.0f MiB before the client, %.0f MiB after the socket run, %.0f MiB at the end\n",
                rssBefore, rssSocket, peakRssMiB());
    return 0;
}
