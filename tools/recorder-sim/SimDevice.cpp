/*
 * Holds the simulated recorder's line settings, renders them as the "state" and "Ldata" reply
 * sections, and changes them through applyNewMode, which always acts on the current time band.
 * Mode is stored band-first and the active number line-first, so each method indexes the two
 * arrays in opposite order.
 */
#include "SimDevice.h"

namespace drevan::sim {

SimDevice::SimDevice() {
    telNums = {QStringLiteral("0612345678"), QStringLiteral("06301234567"), QStringLiteral("06209876543")};
    for (auto& band : mode)
        band.fill(1); // "Normál"
    // A little variety, so that a client shows more than one mode.
    mode[1][2] = 3;
    mode[4][3] = 4;
    for (auto& line : actMsd)
        line.fill(0);
    actMsd[2][1] = 1;
}

QStringList SimDevice::stateSection() const {
    return {QStringLiteral("state"), QString::number(timeBand), QString::number(kTimeBands),
            QString::number(masterStatus), QStringLiteral("0")};
}

QStringList SimDevice::ldataSection() const {
    QStringList s{QStringLiteral("Ldata"), QString::number(telNums.size())};
    s += telNums;
    s += QStringLiteral("Actmsd");
    for (int l = 0; l < kDeviceLines; ++l) {
        QStringList v;
        for (int b = 0; b < kTimeBands; ++b)
            v += QString::number(actMsd[size_t(l)][size_t(b)]);
        s += v.join(QLatin1Char(' '));
    }
    s += QStringLiteral("mode");
    for (int l = 0; l < kDeviceLines; ++l) {
        QStringList v;
        for (int b = 0; b < kTimeBands; ++b)
            v += QString::number(mode[size_t(b)][size_t(l)]);
        s += v.join(QLatin1Char(' '));
    }
    return s;
}

bool SimDevice::applyNewMode(int line, int newMode, int activeNumber, QString* why) {
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (masterStatus == 0) return refuse(QStringLiteral("the master unit is not connected"));
    if (timeBand < 1 || timeBand > kTimeBands) return refuse(QStringLiteral("no current time band"));
    if (line < 0 || line >= kDeviceLines)
        return refuse(QStringLiteral("line %1 is not a device line").arg(line));
    if (newMode < 0 || newMode >= kModeCount)
        return refuse(QStringLiteral("mode %1 does not exist").arg(newMode));
    const bool numberExists = activeNumber >= 0 && activeNumber < telNums.size();
    // Only forwarding needs a number; the others keep the one set before.
    if (newMode == kForwardingMode && !numberExists)
        return refuse(QStringLiteral("forwarding number %1 does not exist").arg(activeNumber));
    mode[size_t(timeBand - 1)][size_t(line)] = newMode;
    // Any other mode with a valid number still stores that number; with an out-of-range number the
    // previous one stays.
    if (numberExists) actMsd[size_t(line)][size_t(timeBand - 1)] = activeNumber;
    return true;
}

} // namespace drevan::sim
