/*
 * Talks to the backend's practice endpoints. Append posts at most kMaxBatchEvents events as
 * {"events": [...]}. List requests the same `since` page after page, passing each reply's
 * nextToken, until a page has none. All pages are gathered into one vector. Any failure is passed
 * with the call's label to rethrowLoggingClientFailure.
 */
#include "PracticeRestRepo.h"

#include "LessonModel/JsonFields.h"
#include "LessonModel/JsonText.h"
#include "RestCallFailure.h"
#include "Review/PracticeEventJson.h"
#include "Support/Exception.h"

namespace orvalo {

QCoro::Task<> PracticeRestRepo::append(std::vector<PracticeEvent> events) {
    try {
        // Checked before anything is built or sent, so an oversized batch never reaches the
        // network.
        if (events.size() > kMaxBatchEvents)
            throw Exception("At most " + std::to_string(kMaxBatchEvents) + " practice events go in one append, not " +
                            std::to_string(events.size()));
        Json batch = Json::array();
        for (const PracticeEvent& event : events)
            batch.push_back(PracticeEventJson::toJson(event));
        RestBody body{QByteArray::fromStdString(Json{{"events", std::move(batch)}}.dump()),
                      "application/json; charset=utf-8"};
        // A named task: GCC 12 destroys temporaries inside a co_await expression twice.
        auto sending = _client->send("POST", "/practice/append", {}, std::move(body));
        co_await sending;
    } catch (...) {
        rethrowLoggingClientFailure("POST /practice/append", std::current_exception());
    }
}

QCoro::Task<std::vector<PracticeEvent>> PracticeRestRepo::list(PracticeMoment since) {
    try {
        std::vector<PracticeEvent> events;
        std::optional<std::string> nextToken;
        // Every page repeats `since`; only nextToken moves through the pages.
        do {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("since"), QString::fromStdString(PracticeEventJson::isoUtc(since)));
            if (nextToken)
                query.addQueryItem(QStringLiteral("nextToken"), QString::fromStdString(*nextToken));
            auto sending = _client->send("GET", "/practice/list", std::move(query));
            const RestResponse response = co_await sending;
            const Json page = parseJsonObjectText(response.body.toStdString());
            const auto items = page.find("items");
            // A page without an "items" array fails the whole listing, and events from earlier
            // pages are discarded.
            if (items == page.end() || !items->is_array())
                throw TypeError("items: expected an array");
            for (std::size_t i = 0; i < items->size(); ++i) {
                try {
                    events.push_back(PracticeEventJson::fromJson((*items)[i]));
                } catch (const TypeError& failure) {
                    // Adds the item's index in front of the reader's message. Example: a failure
                    // in the third item reads "items[2]." followed by that message.
                    throw TypeError("items[" + std::to_string(i) + "]." + failure.what());
                }
            }
            // When a page has no nextToken, it is the last page, and the loop ends.
            nextToken = JsonFields(page).optionalString("nextToken");
        } while (nextToken);
        co_return events;
    } catch (...) {
        rethrowLoggingClientFailure("GET /practice/list", std::current_exception());
    }
}

} // namespace orvalo
