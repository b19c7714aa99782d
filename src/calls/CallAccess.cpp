/*
 * Decides from the access mask's line bits whether a call on a given port may be listed.
 */
#include "calls/CallAccess.h"

#include "calls/CallDate.h"

namespace drevan::calls {

bool lineAllowed(quint32 access, QStringView port) {
    const auto line = readInteger(port);
    if (line && *line >= 1 && *line <= 8) return access & (1u << (*line - 1));
    return (access & kAllLines) == kAllLines;
}

} // namespace drevan::calls
