#pragma once

#include "AppFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace orvalo {

class StandardAppFolders : public AppFolders {
public:
    QString cachePath() const override { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }
    QString temporaryPath() const override { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }
    /// Beside the user's speech model and the local server's data; empty when the system names no data folder.
    QString dataPath() const override {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("orvalo"));
    }
};

} // namespace orvalo
