#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvalo {

/// Where the Whisper model is looked for, in this order: the folder that
/// ORVALO_MODEL_DIR names, the user's data folder (where the app installs a
/// downloaded model), the program's assets (a packaged or fetched copy).
class ModelLocations {
public:
    /// The three file names the recogniser reads: encoder, decoder, tokens.
    static const std::array<QString, 3>& fileNames();
    /// <generic data folder>/orvalo/models/sherpa-onnx-whisper-base.
    static QString userModelFolder();
    /// The release archive put by hand beside the user's model folder, installed
    /// from there instead of downloading it.
    static QString userArchive();
    /// <asset root>/assets/sherpa-onnx-whisper-base.
    static QString assetModelFolder(const QString& assetRoot);
    /// True when `folder` holds all three files, none of them empty.
    static bool isComplete(const QString& folder);
    /// ORVALO_MODEL_DIR when set (whether complete or not: it was asked for),
    /// else the user's folder when complete; nothing means "use the assets".
    static std::optional<QString> chosenFolder();
    /// One sentence naming every place looked in, for the user.
    static std::string placesText(const QString& assetRoot);
};

} // namespace orvalo
