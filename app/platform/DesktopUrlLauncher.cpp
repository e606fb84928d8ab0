/*
 * Hands the address to QDesktopServices and returns its success flag.
 */
#include "DesktopUrlLauncher.h"

#include <QDesktopServices>

namespace orvalo {

bool DesktopUrlLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace orvalo
