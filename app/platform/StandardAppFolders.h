#pragma once

#include "AppFolders.h"

#include <QStandardPaths>

namespace orvalo {

class StandardAppFolders : public AppFolders {
public:
    QString cachePath() const override { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }
    QString temporaryPath() const override { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }
};

} // namespace orvalo
