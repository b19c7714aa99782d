#pragma once
#include <QString>

namespace testsupport {

// Why no sound server can be reached (an empty text when one can). The tests that play
// through one fail with this reason: scripts/test.sh starts a private PulseAudio daemon
// with a null sink for them; by hand, `ctest -LE audio` leaves them out.
QString soundServerProblem();

// Forbids PulseAudio to start a server of its own behind the test's back (a client
// configuration in `scratchDir`). Call before the application object exists.
void forbidSoundServerStart(const QString& scratchDir);

// Points PulseAudio at a server that does not exist under `scratchDir` and forbids
// starting one behind the test's back. Call before the application object exists.
void cutOffSoundServer(const QString& scratchDir);

} // namespace testsupport
