#pragma once

#include "AssetRepository.h"
#include "CrudlRestRepository.h"
#include "LessonModel/LessonGetResponse.h"

namespace orvalo {

using LessonRepository = CrudlRepository<Lesson, LessonGetResponse>;

/// Lessons: the backend's resource "lesson", with the lessons shipped under
/// "assets/lessons/" appended to every list. Each screen makes its own.
class LessonCrud : public CrudlRepository<Lesson, LessonGetResponse> {
public:
    LessonCrud(std::shared_ptr<RestClient> client, std::shared_ptr<const AppVersion> appVersion,
               std::shared_ptr<const AssetBundle> assets);

    /// The backend's lessons followed by the shipped ones; fails when either fails.
    QCoro::Task<std::shared_ptr<LessonGetResponse>> getItems() override;
    QCoro::Task<LessonPtr> createItem(LessonPtr lesson) override;
    QCoro::Task<LessonPtr> updateItem(LessonPtr lesson) override;
    QCoro::Task<> deleteItem(std::string id) override;

private:
    CrudlRestRepository<Lesson, LessonGetResponse> _rest;
    AssetRepository<Lesson> _assets;
};

} // namespace orvalo
