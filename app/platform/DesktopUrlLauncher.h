#pragma once

#include "UrlLauncher.h"

namespace orvalo {

/// Opens addresses through QDesktopServices (on Linux: xdg-open and the desktop's defaults).
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace orvalo
