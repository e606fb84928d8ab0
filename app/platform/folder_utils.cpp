/*
 * Creates a folder with any missing parents, then leaves it only the owner's read, write and enter
 * permissions.
 */
#include "folder_utils.h"

#include "Support/Exception.h"

#include <QDir>
#include <QFile>

namespace orvalo::folder_utils {

void makeOwnerOnlyFolder(const QString& path) {
    // mkpath also returns true for a folder that already exists, and setPermissions is only tried
    // once mkpath has succeeded.
    if (!QDir().mkpath(path) ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw Exception("Cannot make the owner-only folder " + path.toStdString());
}

} // namespace orvalo::folder_utils
