/*
 * Keeps lessons in memory behind the LessonRepository coroutine interface so that tests can drive
 * code that lists, creates, updates and deletes lessons without a backend. Tests set the public
 * fields before or between calls: `stored` is the data, the failure strings make the next matching
 * call throw, and `listDelays` makes lists finish late. Each call first appends to `calls`, even
 * when it then throws, so tests can check the order of requests as well as the outcome.
 */
#pragma once

#include "FakeScreenDialogs.h"
#include "Support/Exception.h"
#include "crudl/LessonCrud.h"
#include "crudl/RestErrors.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace orvalo::test {

/// A lesson store in memory that behaves like the backend: create gives an id
/// and version 1, update needs the stored version and bumps it (409 otherwise),
/// every reply is a copy. `calls` records "list", "create", "update <id> v<version>"
/// and "delete <id>".
class FakeLessonService : public LessonRepository {
public:
    // The lessons as the backend holds them. Replies never hand these pointers out, so a caller
    // that edits a reply leaves this unchanged.
    std::vector<LessonPtr> stored;
    // Copied into every list response as canCreateItems.
    bool canCreate = true;
    /// Delays of the next lists, in order; none: at once.
    std::deque<std::chrono::milliseconds> listDelays;
    // Empty means lists succeed; otherwise each list throws an Exception with this text, after any
    // delay.
    std::string listFailure;
    // Non-empty makes both create and update throw before anything is stored or changed.
    std::string saveFailure;
    // Non-empty makes delete throw before anything is erased.
    std::string deleteFailure;
    std::vector<std::string> calls;

    // A round trip through JSON gives a separate object that shares no state with the source.
    static LessonPtr copy(const Lesson& lesson) { return Lesson::fromJson(lesson.toJson()); }

    // The snapshot of `stored`, canCreate and listFailure is taken before the delay. A change made
    // while a list is waiting affects only the next list, which lets tests race a slow reply
    // against a later edit.
    QCoro::Task<std::shared_ptr<LessonGetResponse>> getItems() override {
        calls.push_back("list");
        auto response = std::make_shared<LessonGetResponse>();
        for (const LessonPtr& lesson : stored)
            response->items.push_back(copy(*lesson));
        response->canCreateItems = canCreate;
        const std::string failure = listFailure;
        // Each list uses up one delay from the front. With an empty deque the reply is ready at
        // once.
        if (!listDelays.empty()) {
            const auto delay = listDelays.front();
            listDelays.pop_front();
            co_await QCoro::sleepFor(delay);
        }
        if (!failure.empty())
            throw Exception(failure);
        co_return response;
    }
    // Any id or version on the incoming lesson is replaced. Ids come from a counter that never
    // goes back, so the first create gives "lesson-1", the second "lesson-2", and an id is not
    // reused after a delete.
    QCoro::Task<LessonPtr> createItem(LessonPtr lesson) override {
        calls.push_back("create");
        if (!saveFailure.empty())
            throw Exception(saveFailure);
        LessonPtr kept = copy(*lesson);
        kept->id = "lesson-" + std::to_string(++_created);
        kept->version = 1;
        stored.push_back(kept);
        co_return copy(*kept);
    }
    // The call is recorded with "null" and v0 for a missing id or version, so a lesson that was
    // never saved appears as "update null v0".
    QCoro::Task<LessonPtr> updateItem(LessonPtr lesson) override {
        calls.push_back("update " + lesson->id.value_or("null") + " v" + std::to_string(lesson->version.value_or(0)));
        if (!saveFailure.empty())
            throw Exception(saveFailure);
        for (LessonPtr& kept : stored) {
            if (kept->id != lesson->id)
                continue;
            // Optimistic locking: the sent version must equal the stored one. After an update
            // stored at v2, a second update that still sends v1 gets 409.
            if (kept->version != lesson->version)
                throw RestHttpStatusException(409, "Lesson " + *lesson->id + " changed since version " +
                                                       std::to_string(lesson->version.value_or(0)) + " was read");
            // The stored copy takes every field from the request and then the next version, so
            // sending v1 stores and returns v2.
            kept = copy(*lesson);
            kept->version = *lesson->version + 1;
            co_return copy(*kept);
        }
        // Reached only when no stored lesson has this id.
        throw RestHttpStatusException(404, "No lesson " + lesson->id.value_or("") + ".");
    }
    QCoro::Task<> deleteItem(std::string id) override {
        calls.push_back("delete " + id);
        if (!deleteFailure.empty())
            throw Exception(deleteFailure);
        // Removes every lesson with this id. An unknown id changes nothing and does not throw.
        std::erase_if(stored, [&](const LessonPtr& lesson) { return lesson->id == id; });
        co_return;
    }

private:
    // Counts creates, including those whose lessons were later deleted.
    int _created = 0;
};

} // namespace orvalo::test
