/*
 * Collects the catalogue's paths under the folder prefix and starts a read for each. It then
 * awaits the reads in catalogue order and parses each text into a JSON object, logging and
 * skipping any that fail.
 */
#include "AssetFolderReader.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Support/file_utils.h"

namespace orvalo {

AssetFolderReader::AssetFolderReader(std::shared_ptr<const AssetBundle> bundle, std::string folder)
    : _bundle(std::move(bundle)), _folder(std::move(folder)) {}

// Logs a failed read and turns it into an empty text, so one read failure does not stop the other
// files.
QCoro::Task<std::string> AssetFolderReader::_readOrEmpty(std::string path) const {
    try {
        co_return co_await _bundle->readText(path, file_utils::kMaxLessonFileBytes);
    } catch (const std::exception& failure) {
        log("Error loading asset " + path + ": " + describeFailure(failure) + ": " +
            stackTraceOf(failure));
        co_return std::string();
    }
}

QCoro::Task<std::vector<Json>> AssetFolderReader::readObjects() const {
    std::vector<QCoro::Task<std::string>> reads;
    for (auto& path : co_await _bundle->catalogue()) {
        // A plain string prefix test on the catalogue path.
        if (path.starts_with(_folder))
            reads.push_back(_readOrEmpty(std::move(path)));
    }
    std::vector<Json> objects;
    for (auto& read : reads) {
        const std::string text = co_await read;
        try {
            Json object = parseJsonObjectText(text);
            // An empty object is dropped without any log line.
            if (!object.empty())
                objects.push_back(std::move(object));
        } catch (const std::exception& failure) {
            log("Error decoding JSON: " + describeFailure(failure));
        }
    }
    co_return objects;
}

} // namespace orvalo
