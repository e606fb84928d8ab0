#pragma once

#include <QUrl>

namespace orvalo {

/// Opens addresses with the system's programs, e.g. a mailto address with the mail program.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    /// False when no program could open `url`.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace orvalo
