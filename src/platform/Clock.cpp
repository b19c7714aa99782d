/*
 * Returns the pinned time when one is set, and the system's local time otherwise.
 */
#include "platform/Clock.h"

namespace drevan {
namespace {
QDateTime& fixedNow() {
    static QDateTime value;
    return value;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedNow();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& when) {
    fixedNow() = when;
}
bool Clock::isFixed() {
    return fixedNow().isValid();
}

} // namespace drevan
