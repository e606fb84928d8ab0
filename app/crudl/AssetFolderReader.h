#pragma once

#include "LessonModel/Json.h"
#include "platform/AssetBundle.h"

#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// Reads every asset under a folder prefix as a JSON object. A file that cannot
/// be read (no regular file, more than 16 MB, a read error) or parsed is logged
/// and left out; files holding `{}` are left out silently. The order is the
/// catalogue's.
class AssetFolderReader {
public:
    AssetFolderReader(std::shared_ptr<const AssetBundle> bundle, std::string folder);

    /// Fails only when the catalogue itself cannot be read.
    QCoro::Task<std::vector<Json>> readObjects() const;

private:
    QCoro::Task<std::string> _readOrEmpty(std::string path) const;

    std::shared_ptr<const AssetBundle> _bundle;
    std::string _folder;
};

} // namespace orvalo
