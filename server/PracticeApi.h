#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "PracticeEventStore.h"
#include "UserRecord.h"

namespace orvalo {

/// POST /practice/append and GET /practice/list for the signed-in user.
class PracticeApi {
public:
    /// Events per append; a longer outbox is sent in several batches.
    static constexpr std::size_t kMaxBatchEvents = 200;
    /// Events per page of a list, and the page size when none is asked for.
    static constexpr std::size_t kMaxPageEvents = 5000;

    explicit PracticeApi(PracticeEventStore& events) : _events(events) {}

    /// Body `{"events": [...]}`; answers `{"added": N, "alreadyStored": M}`.
    /// Every event is checked before any is stored.
    ApiResponse append(const UserRecord& user, const ApiRequest& request);
    /// Query `since` (UTC, ISO 8601; default: the first event), `learningLang`
    /// and `knownLang` (together or not at all), `limit` (1 to kMaxPageEvents)
    /// and `nextToken` (from the previous page); answers `{"items": [...],
    /// "nextToken": T}`, T null on the last page.
    ApiResponse list(const UserRecord& user, const ApiRequest& request);

private:
    /// The list query the request asks for, or nothing with `refusal` set.
    static std::optional<PracticeEventStore::Query> _listQuery(const ApiRequest& request, ApiResponse& refusal);

    PracticeEventStore& _events;
};

} // namespace orvalo
