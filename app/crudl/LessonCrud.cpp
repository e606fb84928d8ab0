/*
 * Lessons as the app sees them: list, create, update and delete go to the backend's "lesson"
 * resource through the REST repository. Only listing also reads the lessons shipped in the asset
 * bundle, parsed by Lesson::fromJson.
 */
#include "LessonCrud.h"

namespace orvalo {

LessonCrud::LessonCrud(std::shared_ptr<RestClient> client, std::shared_ptr<const AppVersion> appVersion,
                       std::shared_ptr<const AssetBundle> assets)
    : _rest(std::move(client), "lesson", std::move(appVersion)),
      _assets(std::move(assets), "assets/lessons/", &Lesson::fromJson) {}

QCoro::Task<std::shared_ptr<LessonGetResponse>> LessonCrud::getItems() {
    auto response = co_await _rest.getItems();
    // Runs only after the backend answered, so a backend failure throws before the assets are
    // read.
    const auto shipped = co_await _assets.getItems();
    // Shipped lessons always come after the backend's lessons. Example: backend [a, b] and shipped
    // [s] give [a, b, s].
    response->items.insert(response->items.end(), shipped.begin(), shipped.end());
    co_return response;
}

// Shipped lessons cannot be created, changed or deleted; these three calls reach the backend only.
QCoro::Task<LessonPtr> LessonCrud::createItem(LessonPtr lesson) {
    co_return co_await _rest.createItem(std::move(lesson));
}

QCoro::Task<LessonPtr> LessonCrud::updateItem(LessonPtr lesson) {
    co_return co_await _rest.updateItem(std::move(lesson));
}

QCoro::Task<> LessonCrud::deleteItem(std::string id) { co_await _rest.deleteItem(std::move(id)); }

} // namespace orvalo
