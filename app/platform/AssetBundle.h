#pragma once

#include <QCoro/QCoroTask>

#include <cstddef>
#include <string>
#include <vector>

namespace orvalo {

/// The assets packaged with the app. Paths are relative to the asset root and
/// use "/" between folder names, e.g. "assets/lessons/de-en/cafe.json".
class AssetBundle {
public:
    virtual ~AssetBundle() = default;

    /// Every asset path. Throws orvalo::Exception when the catalogue cannot be read.
    virtual QCoro::Task<std::vector<std::string>> catalogue() const = 0;
    /// The asset's bytes (UTF-8 text for text assets). Throws orvalo::Exception
    /// naming the path when the asset is no regular file, holds more than
    /// `maxBytes`, or cannot be read.
    virtual QCoro::Task<std::string> readText(std::string path, std::size_t maxBytes) const = 0;
};

} // namespace orvalo
