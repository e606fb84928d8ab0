#pragma once

#include "ProgressRepo.h"
#include "RestClient.h"

namespace orvalo {

/// Progress records on the backend: POST /progress/save and GET /progress/list.
class ProgressRestRepo : public ProgressRepo {
public:
    explicit ProgressRestRepo(std::shared_ptr<RestClient> client) : _client(std::move(client)) {}

    QCoro::Task<LessonProgressStatusPtr> save(std::shared_ptr<const LessonProgressStatus> status) override;
    QCoro::Task<std::shared_ptr<LessonProgressListResponse>> list() override;

private:
    std::shared_ptr<RestClient> _client;
};

} // namespace orvalo
