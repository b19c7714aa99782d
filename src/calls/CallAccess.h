#pragma once
// What the access mask allows of the call list. Bits 0-7 grant lines 1-8; bit 12 opens
// the call list at all.
#include <QStringView>
#include <QtGlobal>

namespace drevan::calls {

constexpr quint32 kCallListBit = 1u << 12;
constexpr quint32 kAllLines = 0xFFu;

inline bool callListAllowed(quint32 access) {
    return access & kCallListBit;
}

// A call on line 1-8 needs that line's bit. A call whose line cannot be read could be
// on any line, so only a user who holds all eight line bits sees it.
bool lineAllowed(quint32 access, QStringView port);

} // namespace drevan::calls
