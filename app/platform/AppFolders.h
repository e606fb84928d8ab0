#pragma once

#include <QString>

namespace orvalo {

/// Where the app keeps caches and temporary files.
class AppFolders {
public:
    virtual ~AppFolders() = default;
    virtual QString cachePath() const = 0;
    virtual QString temporaryPath() const = 0;
};

} // namespace orvalo
