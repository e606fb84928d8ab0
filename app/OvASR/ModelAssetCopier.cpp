/*
 * Makes a bundled model asset available as a real file. copyAssetFile() checks that the installed
 * asset exists under the asset root. It skips copying when a file of the same size already sits in
 * the model folder. Otherwise it reads the bytes from the bundle and writes them on a worker
 * thread through QSaveFile. The caller gets the local path either way, or an exception.
 */
#include "ModelAssetCopier.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace orvalo {
namespace {

// An ONNX file without external data cannot be larger (a protobuf limit).
constexpr std::size_t kMaxModelFileBytes = std::size_t{2} << 30;

} // namespace

ModelAssetCopier::ModelAssetCopier(std::shared_ptr<const AssetBundle> bundle, QString assetRoot,
                                   QString modelFolder)
    : _bundle(std::move(bundle)), _assetRoot(std::move(assetRoot)), _modelFolder(std::move(modelFolder)) {}

QString ModelAssetCopier::defaultModelFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(cache).filePath(QStringLiteral("orvalo/models"));
}

// assetPath is taken by value because the coroutine keeps using it after co_await, when a
// reference to the caller's argument could dangle.
QCoro::Task<QString> ModelAssetCopier::copyAssetFile(std::string assetPath) const {
    // mkpath also succeeds when the folder already exists, so this runs on every call.
    if (!QDir().mkpath(_modelFolder))
        throw Exception("Cannot create the model folder " + _modelFolder.toStdString());
    const QString asset = QString::fromStdString(assetPath);
    const QString target = QDir(_modelFolder).filePath(QFileInfo(asset).fileName());
    log("checking file " + target.toStdString() + "...");

    // The size compared below comes from the installed file under the asset root, not from the
    // bundle's bytes.
    const QFileInfo installed(QDir(_assetRoot).filePath(asset));
    if (!installed.isFile())
        throw Exception("Model asset not found: " + installed.filePath().toStdString());
    const QFileInfo existing(target);
    // Only sizes are compared, so a file of the same size with other contents is kept.
    if (existing.isFile() && existing.size() == installed.size())
        co_return target;

    log("Copying file " + assetPath + " -> " + target.toStdString());
    auto reading = _bundle->readText(assetPath, kMaxModelFileBytes);
    std::string bytes = co_await reading;
    // Written beside the target and renamed, so a cut-short copy never passes
    // for the model; off the calling thread, as a model is large.
    auto writing = QtConcurrent::run([target, bytes = std::move(bytes)]() -> QString {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
            !file.commit())
            return file.errorString();
        return {};
    });
    // The bytes were moved into the task rather than copied.
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw Exception("Cannot write the model file " + target.toStdString() + ": " + failure.toStdString());
    co_return target;
}

} // namespace orvalo
