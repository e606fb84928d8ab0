#pragma once

#include "platform/AssetBundle.h"

#include <QString>

#include <memory>

namespace orvalo {

/// Copies model assets into a local folder, because sherpa-onnx needs file paths.
class ModelAssetCopier {
public:
    /// `assetRoot` is the folder the bundle's installed files lie under; the
    /// size of an asset is taken from its file there.
    ModelAssetCopier(std::shared_ptr<const AssetBundle> bundle, QString assetRoot, QString modelFolder);

    /// <application cache>/orvalo/models.
    static QString defaultModelFolder();

    /// The local path of the asset's copy (the model folder joined with the
    /// asset's base name). Copies only when no file of the asset's size is in
    /// place; contents are not compared. Reads the asset's bytes only to copy.
    /// Throws orvalo::Exception naming the file when the asset is missing or the
    /// folder or file cannot be written.
    QCoro::Task<QString> copyAssetFile(std::string assetPath) const;

private:
    std::shared_ptr<const AssetBundle> _bundle;
    QString _assetRoot;
    QString _modelFolder;
};

} // namespace orvalo
