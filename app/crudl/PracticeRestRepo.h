#pragma once

#include "PracticeRepo.h"
#include "RestClient.h"

namespace orvalo {

/// Practice events on the backend: POST /practice/append and GET /practice/list,
/// the latter page by page until the last.
class PracticeRestRepo : public PracticeRepo {
public:
    explicit PracticeRestRepo(std::shared_ptr<RestClient> client) : _client(std::move(client)) {}

    /// Throws orvalo::Exception for more than kMaxBatchEvents events.
    QCoro::Task<> append(std::vector<PracticeEvent> events) override;
    QCoro::Task<std::vector<PracticeEvent>> list(PracticeMoment since) override;

private:
    std::shared_ptr<RestClient> _client;
};

} // namespace orvalo
