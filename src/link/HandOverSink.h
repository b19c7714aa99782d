#pragma once
// A reply sink for the off-line road without a window: it keeps what a datfiles reply
// hands over for the list build and notes the build request; every other section is of
// no interest there. The command-line companion and the benchmarks use it.
#include "calls/ListBuilder.h"
#include "link/ReplySink.h"

namespace drevan::link {

class HandOverSink : public ReplySink {
  public:
    explicit HandOverSink(quint32 access) : m_access(access) {}
    calls::HandOver lists;
    bool buildRequested = false;

    quint32 userAccess() const override { return m_access; }
    QString currentUser() const override { return QString(); }
    FPathList remotePaths() const override { return FPathList(); }
    qint64 receivedBytes() const override { return 0; }
    bool accessAccepted() const override { return false; }
    void addToDisplay(const QStringList&) override {}
    void showReceivedBytes(const QString&) override {}
    void datfiles(QStringList starts, QStringList ends, QStringList wavs) override {
        appendTaken(lists.starts, std::move(starts));
        appendTaken(lists.ends, std::move(ends));
        appendTaken(lists.audioFiles, std::move(wavs));
    }
    void pathlist(const QString&, const QString&) override {}
    void access(const AccessSection&) override {}
    void lost(const LostCall&) override {}
    void ldata(const LdataSection&) override {}
    void state(const DeviceState&) override {}
    void newcall(const NewCallRow&) override {}
    void caller(const CallerSection&) override {}
    void exit() override {}
    void setServiceDisplayVisible(bool) override {}
    void convertRemotePaths(PathSection) override {}
    void requestBuildList() override { buildRequested = true; }
    void requestApplyAccess(quint32) override {}
    void requestNotice(Notice, qint64) override {}
    void requestShowTelNums() override {}

  private:
    quint32 m_access;
};

} // namespace drevan::link
