#pragma once

#include <string>

namespace orvalo {

/// The installed app's version, three dot-separated numbers such as "0.5.14".
class AppVersion {
public:
    virtual ~AppVersion() = default;
    virtual std::string installedVersion() const = 0;
};

/// The version the app was built as.
class BuildAppVersion : public AppVersion {
public:
    std::string installedVersion() const override { return ORVALO_VERSION; }
};

} // namespace orvalo
