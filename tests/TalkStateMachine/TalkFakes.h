/*
 * In-memory fakes for the talk tests: a lesson repository that serves a set list, a progress
 * repository that keeps versioned copies the way a backend would, and temporaryOutbox(), which
 * ties an outbox to a temporary folder that lives exactly as long as the outbox.
 */
#pragma once

#include "TalkStateMachine/LessonSelectionTalkState.h"
#include "crudl/ProgressOutbox.h"
#include "Support/Exception.h"
#include "support/FixedClock.h"
#include "support/RecordedPractice.h"

#include <QTemporaryDir>
#include <QTimeZone>

namespace orvalo::test {

/// Lessons held in memory; `failure` makes listing fail.
class FakeLessonRepository : public LessonRepository {
public:
    std::vector<LessonPtr> lessons;
    // Empty means getItems() succeeds; any other text is the message of the exception it throws.
    std::string failure;

    QCoro::Task<std::shared_ptr<LessonGetResponse>> getItems() override {
        if (!failure.empty())
            throw Exception(failure);
        auto response = std::make_shared<LessonGetResponse>();
        response->items = lessons;
        // Always reports that items can be created.
        response->canCreateItems = true;
        co_return response;
    }
    // These three are ordinary functions, not coroutines, so each throws as soon as it is called.
    QCoro::Task<LessonPtr> createItem(LessonPtr) override { throw Exception("not offered"); }
    QCoro::Task<LessonPtr> updateItem(LessonPtr) override { throw Exception("not offered"); }
    QCoro::Task<> deleteItem(std::string) override { throw Exception("not offered"); }
};

/// Progress records held in memory; saving stores a copy with the next version
/// in `stored`, listing gives copies of `stored`, as a backend would.
class FakeProgressRepo : public ProgressRepo {
public:
    std::vector<LessonProgressStatusPtr> stored;
    std::vector<std::string> savedJson;
    std::string saveFailure;

    QCoro::Task<LessonProgressStatusPtr> save(std::shared_ptr<const LessonProgressStatus> status) override {
        if (!saveFailure.empty())
            throw Exception(saveFailure);
        // Keeps the JSON of each save, in order, for tests to inspect.
        savedJson.push_back(status->toJson().dump());
        // The JSON round trip makes a copy that shares nothing with the caller's record.
        auto copy = LessonProgressStatus::fromJson(status->toJson());
        // A record with no version is stored as version 1; otherwise the version goes up by one.
        copy->version = copy->version.value_or(0) + 1;
        copy->owner = "learner";
        // Replaces any earlier record for the same lesson, so stored holds at most one record per
        // lesson.
        std::erase_if(stored, [&](const auto& record) { return record->lessonId == copy->lessonId; });
        stored.push_back(copy);
        // Returns a further copy, so changes the caller makes never reach stored.
        co_return copyOf(copy);
    }

    QCoro::Task<std::shared_ptr<LessonProgressListResponse>> list() override {
        auto response = std::make_shared<LessonProgressListResponse>();
        for (const auto& record : stored)
            response->items.push_back(copyOf(record));
        co_return response;
    }

private:
    static LessonProgressStatusPtr copyOf(const LessonProgressStatusPtr& record) {
        return LessonProgressStatus::fromJson(record->toJson());
    }
};

/// An outbox in a temporary folder of its own, removed when the outbox goes.
inline std::shared_ptr<ProgressOutbox> temporaryOutbox() {
    auto folder = std::make_shared<QTemporaryDir>();
    auto outbox = std::make_shared<ProgressOutbox>(folder->path());
    ProgressOutbox* const raw = outbox.get();
    // The returned pointer owns nothing itself; its deleter holds the real owners and releases the
    // outbox before the folder, so the outbox is gone before its folder is removed.
    return std::shared_ptr<ProgressOutbox>(raw, [outbox = std::move(outbox), folder = std::move(folder)](ProgressOutbox*) mutable {
        outbox.reset();
        folder.reset();
    });
}

} // namespace orvalo::test
