#pragma once
// The recording device behind the server: a mode and an active forwarding number per
// line (1-4) and time band (1-5), the forwarding numbers, the current time band and
// whether the master unit is connected.
#include <QString>
#include <QStringList>
#include <array>

namespace drevan::sim {

inline constexpr int kDeviceLines = 4;
inline constexpr int kTimeBands = 5;
inline constexpr int kModeCount = 6;      // "Letiltva" ... "Átlátszó"
inline constexpr int kForwardingMode = 3; // "Átirányitott"

class SimDevice {
  public:
    SimDevice();

    QStringList telNums;
    // mode[band][line], actMsd[line][band], as the client keeps them.
    std::array<std::array<int, kDeviceLines>, kTimeBands> mode{};
    std::array<std::array<int, kTimeBands>, kDeviceLines> actMsd{};
    int timeBand = 1; // 1-based; 0: none
    int masterStatus = 1;

    // "state": time band, band count, master status, a spare value.
    QStringList stateSection() const;
    // "Ldata": count, numbers, "Actmsd" block (per line: five bands), "mode" block (per
    // line: five bands).
    QStringList ldataSection() const;

    // The newmode command: line (0-based), mode, active number (0-based), for the
    // current time band. False with the reason when the device would refuse it.
    bool applyNewMode(int line, int newMode, int activeNumber, QString* why);
};

} // namespace drevan::sim
