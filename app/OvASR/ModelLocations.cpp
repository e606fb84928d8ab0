/*
 * Computes the model's folder and archive paths and chooses the folder to load from. The choice is
 * an environment override, else the user's data folder when complete, else nothing, so callers
 * fall back to the packaged assets. Completeness is judged only by the three file names existing
 * as non-empty regular files.
 */
#include "ModelLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace orvalo {

const std::array<QString, 3>& ModelLocations::fileNames() {
    static const std::array<QString, 3> names{QStringLiteral("base-encoder.int8.onnx"),
                                              QStringLiteral("base-decoder.int8.onnx"),
                                              QStringLiteral("base-tokens.txt")};
    return names;
}

QString ModelLocations::userModelFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("orvalo/models/sherpa-onnx-whisper-base"));
}

QString ModelLocations::userArchive() {
    // The archive sits in the parent of the model folder:
    // <data>/orvalo/models/sherpa-onnx-whisper-base.tar.bz2.
    return QFileInfo(userModelFolder()).dir().filePath(QStringLiteral("sherpa-onnx-whisper-base.tar.bz2"));
}

QString ModelLocations::assetModelFolder(const QString& assetRoot) {
    return QDir(assetRoot).filePath(QStringLiteral("assets/sherpa-onnx-whisper-base"));
}

bool ModelLocations::isComplete(const QString& folder) {
    const QDir dir(folder);
    // all_of stops at the first missing or empty file; a folder that does not exist gives false.
    return std::ranges::all_of(fileNames(), [&dir](const QString& name) {
        const QFileInfo file(dir.filePath(name));
        return file.isFile() && file.size() > 0;
    });
}

std::optional<QString> ModelLocations::chosenFolder() {
    // An empty variable counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("ORVALO_MODEL_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (isComplete(userModelFolder()))
        return userModelFolder();
    return std::nullopt;
}

std::string ModelLocations::placesText(const QString& assetRoot) {
    return "The speech recognition model is not installed: looked in " + userModelFolder().toStdString() +
           " and " + assetModelFolder(assetRoot).toStdString() + ".";
}

} // namespace orvalo
