/*
 * Builds recognisers and voice-activity detectors that run in a worker process. createAsr spawns
 * the worker, gets a configuration from prepareModel and sends it to the worker.
 * createVoiceActivity spawns a worker and loads the installed detector model there. prepareModel
 * uses the folder from ModelLocations::chosenFolder when there is one; otherwise it copies the
 * packaged asset files through ModelAssetCopier and uses the copies. Any failure after spawning
 * closes the worker and rethrows.
 */
#include "OvASRBuilder.h"

#include "ModelAssetCopier.h"
#include "ModelLocations.h"
#include "ModelNotInstalled.h"
#include "SherpaOnnxASRIsolateWorker.h"
#include "Support/Exception.h"
#include "platform/DirectoryAssetBundle.h"

#include <QDir>
#include <QFileInfo>

namespace orvalo {

// This order fixes which path becomes the encoder, decoder and tokens field in both branches of
// prepareModel.
const std::array<std::string, 3>& OvASRBuilder::modelAssets() {
    static const std::array<std::string, 3> assets{
        "assets/sherpa-onnx-whisper-base/base-encoder.int8.onnx",
        "assets/sherpa-onnx-whisper-base/base-decoder.int8.onnx",
        "assets/sherpa-onnx-whisper-base/base-tokens.txt",
    };
    return assets;
}

// Only each asset's file name is kept and looked up in `folder`, so the asset subfolder does not
// matter here. A missing regular file throws with the ORVALO_MODEL_DIR hint, whichever folder was
// chosen.
OvSherpaOnnxASRConfig OvASRBuilder::_modelFromFolder(std::string language, const QString& folder) {
    std::array<std::string, 3> paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString name = QFileInfo(QString::fromStdString(modelAssets()[i])).fileName();
        const QFileInfo file(QDir(folder).filePath(name));
        if (!file.isFile())
            throw Exception("Model file not found: " + file.filePath().toStdString() + " (ORVALO_MODEL_DIR)");
        paths[i] = file.absoluteFilePath().toStdString();
    }
    return {std::move(language), paths[0], paths[1], paths[2]};
}

QCoro::Task<OvSherpaOnnxASRConfig> OvASRBuilder::prepareModel(std::string language) {
    // chosenFolder returns the override even when it is incomplete, so a bad ORVALO_MODEL_DIR
    // fails in _modelFromFolder instead of falling back to the assets.
    if (const std::optional<QString> folder = ModelLocations::chosenFolder())
        co_return _modelFromFolder(std::move(language), *folder);

    const QString assetRoot = DirectoryAssetBundle::installedRoot();
    // Checked before anything is copied, so an absent model gives ModelNotInstalled naming every
    // place looked in.
    if (!ModelLocations::isComplete(ModelLocations::assetModelFolder(assetRoot)))
        throw ModelNotInstalled(ModelLocations::placesText(assetRoot));
    const ModelAssetCopier copier(std::make_shared<DirectoryAssetBundle>(assetRoot), assetRoot,
                                  ModelAssetCopier::defaultModelFolder());
    // One after the other, each awaited; named tasks, as GCC 12 mis-destroys
    // temporaries inside co_await.
    std::array<std::string, 3> paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto copying = copier.copyAssetFile(modelAssets()[i]);
        // Each path is the location of the copy, not of the installed asset.
        paths[i] = (co_await copying).toStdString();
    }
    co_return OvSherpaOnnxASRConfig{std::move(language), paths[0], paths[1], paths[2]};
}

QCoro::Task<std::shared_ptr<OvVoiceActivityInterface>> OvASRBuilder::createVoiceActivity() {
    // The asset is a plain file here, so it is loaded where it is installed.
    const std::string modelPath =
        QDir(DirectoryAssetBundle::installedRoot()).filePath(kVoiceActivityAsset).toStdString();
    auto spawning = SherpaOnnxASRIsolateWorker::spawn();
    std::shared_ptr<SherpaOnnxASRIsolateWorker> worker = co_await spawning;
    try {
        // This also checks the file's SHA-256 here before any request reaches the worker.
        auto initializing = worker->initializeVoiceActivity(modelPath);
        co_await initializing;
    } catch (...) {
        worker->close();
        throw;
    }
    co_return worker;
}

QCoro::Task<std::shared_ptr<OvASRInterface>> OvASRBuilder::createAsr(std::string language) {
    auto spawning = SherpaOnnxASRIsolateWorker::spawn();
    std::shared_ptr<SherpaOnnxASRIsolateWorker> worker = co_await spawning;
    // The worker is spawned before the model is prepared, so a ModelNotInstalled from prepareModel
    // also closes it.
    try {
        auto preparing = prepareModel(std::move(language));
        OvSherpaOnnxASRConfig config = co_await preparing;
        auto initializing = worker->initialize(std::move(config));
        co_await initializing;
    } catch (...) {
        // Nothing outlives its owner: a worker that cannot serve is ended.
        worker->close();
        throw;
    }
    co_return worker;
}

} // namespace orvalo
