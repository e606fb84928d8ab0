#pragma once

#include <QString>

namespace orvalo::folder_utils {

/// Makes `path` (and any missing parents) and lets only its owner read, write or
/// enter it. Throws orvalo::Exception naming the folder when either fails.
void makeOwnerOnlyFolder(const QString& path);

} // namespace orvalo::folder_utils
