#pragma once

#include "LessonModel/GenerateLessonPrepareRequest.h"
#include "LessonModel/GenerateLessonPrepareResponse.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/GenerateLessonStatus.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvalo {

/// The signed-in author's lesson generation on the backend.
class LessonGeneratorRepo {
public:
    virtual ~LessonGeneratorRepo() = default;

    /// A job id and one upload address per file named.
    virtual QCoro::Task<std::shared_ptr<GenerateLessonPrepareResponse>>
    prepare(GenerateLessonPrepareRequest request) = 0;
    /// Starts the prepared job `request.generateId`.
    virtual QCoro::Task<> start(GenerateLessonRequest request) = 0;
    /// The author's latest job and remaining generations.
    virtual QCoro::Task<std::shared_ptr<GenerateLessonStatus>> status() = 0;
};

} // namespace orvalo
