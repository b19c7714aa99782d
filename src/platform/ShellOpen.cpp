/*
 * Hands a local file to the desktop's default handler and returns whether it was accepted.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace drevan {
bool shellOpen(const QString& nativeFilePath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(nativeFilePath));
}
} // namespace drevan
