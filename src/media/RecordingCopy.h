#pragma once
// The copy of a recording to a file the user chose. The bytes go to a temporary file in
// the target's folder, which is renamed over the target only when everything has been
// written: a full disk, a read-only folder or a source that vanishes half-way leave an
// existing target exactly as it was.
#include "platform/Result.h"

#include <QString>

namespace drevan::media {

// The save dialog's proposal: "Copy_" and the recording's file name (split at '\', '/'
// and ':'), so D:\Rec\a.wav proposes Copy_a.wav.
QString copyProposal(const QString& recordingPath);

// Copies the native file `source` to the native path `target`, whose folder must exist.
// A failure says what could not be done and why.
Status copyRecording(const QString& source, const QString& target);

} // namespace drevan::media
