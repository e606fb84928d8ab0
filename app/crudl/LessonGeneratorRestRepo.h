#pragma once

#include "LessonGeneratorRepo.h"
#include "RestClient.h"

namespace orvalo {

/// Generation on the backend: POST /generate/prepare, POST /generate/start, GET /generate/status.
/// A reply that is not of its record's shape fails with the reader's failure.
class LessonGeneratorRestRepo : public LessonGeneratorRepo {
public:
    explicit LessonGeneratorRestRepo(std::shared_ptr<RestClient> client) : _client(std::move(client)) {}

    QCoro::Task<std::shared_ptr<GenerateLessonPrepareResponse>> prepare(GenerateLessonPrepareRequest request) override;
    QCoro::Task<> start(GenerateLessonRequest request) override;
    QCoro::Task<std::shared_ptr<GenerateLessonStatus>> status() override;

private:
    std::shared_ptr<RestClient> _client;
};

} // namespace orvalo
