/*
 * Serves assets from a folder on disk. installedRoot picks the folder. catalogue lists every file
 * under its assets folder as sorted paths relative to the root, and readText reads one file with a
 * size limit. Listing and reading both run on a QtConcurrent worker, and the coroutine resumes
 * with the result once the worker finishes.
 */
#include "DirectoryAssetBundle.h"

#include "Support/Exception.h"
#include "Support/file_utils.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <variant>

namespace orvalo {

DirectoryAssetBundle::DirectoryAssetBundle(QString root) : _root(std::move(root)) {}

QString DirectoryAssetBundle::installedRoot() {
    // A variable that is set but empty counts as unset.
    const QString configured = qEnvironmentVariable("ORVALO_ASSETS_DIR");
    if (!configured.isEmpty())
        return configured;
    // A build keeps the assets beside the program; an installation under share/orvalo.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed = programDir.filePath(QStringLiteral("../../share/orvalo"));
    // The program folder is used when it has assets itself or when the installed location has
    // none; in that case catalogue reports the missing folder under the program folder.
    return programDir.exists(QStringLiteral("assets")) || !QDir(installed).exists(QStringLiteral("assets"))
               ? programDir.path()
               : QDir::cleanPath(installed);
}

QCoro::Task<std::vector<std::string>> DirectoryAssetBundle::catalogue() const {
    const QDir root(_root);
    if (!root.exists(QStringLiteral("assets")))
        throw Exception("Asset folder not found: " + root.filePath("assets").toStdString());
    // The future is named: GCC 12 mis-destroys temporaries inside co_await expressions.
    auto listing = QtConcurrent::run([root] {
        std::vector<std::string> found;
        QDirIterator files(root.filePath(QStringLiteral("assets")), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            found.push_back(root.relativeFilePath(files.next()).toStdString());
        std::sort(found.begin(), found.end());
        return found;
    });
    co_return co_await listing;
}

QCoro::Task<std::string> DirectoryAssetBundle::readText(std::string path, std::size_t maxBytes) const {
    const std::string filePath = QDir(_root).filePath(QString::fromStdString(path)).toStdString();
    using Outcome = std::variant<std::string, Exception>;
    auto reading = QtConcurrent::run([filePath, maxBytes]() -> Outcome {
        try {
            return file_utils::readRegularFile(filePath, maxBytes);
        } catch (const Exception& failure) {
            return failure;
        }
    });
    const Outcome outcome = co_await reading;
    if (const auto* failure = std::get_if<Exception>(&outcome))
        throw Exception("Cannot read asset " + path + ": " + failure->message());
    co_return std::get<std::string>(outcome);
}

} // namespace orvalo
