/*
 * Implements ReplySink for the link tests. The getters return public fields that a test sets
 * beforehand. Most callbacks append one formatted line to log, so a test can compare log with the
 * calls a reply produced, in order. pathlist and access also rewrite remote (and access also
 * rewrites user), so later sections of the same reply read the updated values through the getters.
 * addToDisplay and showReceivedBytes only keep their latest argument and write nothing to log.
 */
#pragma once
// A reply sink that writes every call down as one line of text, so that tests can
// compare what a reply asked for, in order.
#include "link/ReplySink.h"

#include <QStringList>

namespace drevan::link::test {

class RecordingSink : public ReplySink {
  public:
    // All 32 bits are set unless a test narrows the mask.
    quint32 mask = 0xFFFFFFFFu;
    QString user;
    FPathList remote;
    qint64 bytes = 0;
    // Access counts as accepted unless a test sets this to false.
    bool accepted = true;
    QStringList log;
    QStringList lastDisplay;
    QString lastBytesText;

    quint32 userAccess() const override { return mask; }
    QString currentUser() const override { return user; }
    FPathList remotePaths() const override { return remote; }
    qint64 receivedBytes() const override { return bytes; }
    bool accessAccepted() const override { return accepted; }

    void addToDisplay(const QStringList& reply) override { lastDisplay = reply; }
    void showReceivedBytes(const QString& text) override { lastBytesText = text; }

    // Each list is joined with ';' inside brackets, so an empty list shows as [] and the three
    // lists stay apart.
    void datfiles(QStringList starts, QStringList ends, QStringList wavs) override {
        log << QStringLiteral("datfiles [%1] [%2] [%3]")
                   .arg(starts.join(QLatin1Char(';')), ends.join(QLatin1Char(';')),
                        wavs.join(QLatin1Char(';')));
    }
    // Besides logging, this stores both paths and calls deriveRecordPaths, so remotePaths returns
    // the new values from here on.
    void pathlist(const QString& master, const QString& slave) override {
        log << QStringLiteral("pathlist %1 %2").arg(master, slave);
        remote.PathMaster = master;
        remote.PathSlave = slave;
        remote.deriveRecordPaths();
    }
    // The mask and six texts are logged in a fixed order; then the user is taken and the section
    // applies itself to remote.
    void access(const AccessSection& s) override {
        log << QStringLiteral("access %1 %2 %3 %4 %5 %6 %7")
                   .arg(QString::number(s.mask), s.user, s.progPath, s.systemDir, s.pathMaster, s.pathSlave,
                        s.lostCalls);
        user = s.user;
        s.applyTo(remote);
    }
    void lost(const LostCall& c) override {
        log << QStringLiteral("lost %1 %2 %3 %4 lookUp=%5")
                   .arg(c.date, c.time, c.number, c.line)
                   .arg(c.lookUpName);
    }
    void ldata(const LdataSection& s) override {
        QStringList a, m;
        for (const auto& row : s.actMsdRows) {
            QStringList v;
            for (int x : row)
                v << QString::number(x);
            a << v.join(QLatin1Char(' '));
        }
        for (const auto& row : s.modeRows) {
            QStringList v;
            for (int x : row)
                v << QString::number(x);
            m << v.join(QLatin1Char(' '));
        }
        log << QStringLiteral("ldata [%1] actmsd[%2] mode[%3]")
                   .arg(s.telNums.join(QLatin1Char(';')), a.join(QLatin1Char(';')), m.join(QLatin1Char(';')));
    }
    // The two texts are quoted, so an empty one shows as '' and cannot be lost.
    void state(const DeviceState& s) override {
        log << QStringLiteral("state tz=%1 dev=%2 '%3' '%4'")
                   .arg(s.currentTz())
                   .arg(s.devStatus())
                   .arg(s.timeBandText(), s.masterStatusText());
    }
    // The fields are separated by '|', so empty fields still leave their separators in the line.
    void newcall(const NewCallRow& r) override {
        log << QStringLiteral("newcall %1|%2|%3|%4|%5|%6|%7 book=%8")
                   .arg(r.date, r.time, r.number, r.operatorExt, r.direction, r.port, r.filePath)
                   .arg(r.mayAddToPhoneBook);
    }
    void caller(const CallerSection& c) override {
        log << QStringLiteral("caller %1 %2 notify=%3").arg(c.msd).arg(c.line).arg(c.notify);
    }
    void exit() override { log << QStringLiteral("exit"); }
    void setServiceDisplayVisible(bool visible) override {
        log << QStringLiteral("display %1").arg(visible ? "true" : "false");
    }
    void convertRemotePaths(PathSection section) override {
        log << QStringLiteral("convert %1").arg(section == PathSection::Access ? "access" : "pathlist");
    }
    // Each request is prefixed with "post", which sets it apart from section callbacks in log.
    void requestBuildList() override { log << QStringLiteral("post build"); }
    void requestApplyAccess(quint32 mask) override { log << QStringLiteral("post apply %1").arg(mask); }
    void requestNotice(Notice code, qint64 param) override {
        log << QStringLiteral("post notice %1 %2").arg(int(code)).arg(param);
    }
    void requestShowTelNums() override { log << QStringLiteral("post telnums"); }
};

} // namespace drevan::link::test
