#pragma once

#include "LessonModel/LessonProgressListResponse.h"

#include <QCoro/QCoroTask>

namespace orvalo {

/// The signed-in learner's progress records on the backend.
class ProgressRepo {
public:
    virtual ~ProgressRepo() = default;

    /// Stores one record; returns it as the backend stored it (owner, version, dates).
    virtual QCoro::Task<LessonProgressStatusPtr> save(std::shared_ptr<const LessonProgressStatus> status) = 0;
    virtual QCoro::Task<std::shared_ptr<LessonProgressListResponse>> list() = 0;
};

} // namespace orvalo
