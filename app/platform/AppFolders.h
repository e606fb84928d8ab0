#pragma once

#include <QString>

namespace orvalo {

/// Where the app keeps caches, temporary files and the user's own data.
class AppFolders {
public:
    virtual ~AppFolders() = default;
    virtual QString cachePath() const = 0;
    virtual QString temporaryPath() const = 0;
    /// What must outlive the run and is not a setting, e.g. progress not yet on the backend.
    virtual QString dataPath() const = 0;
};

} // namespace orvalo
