#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "ServerClock.h"
#include "GenerationJobStore.h"
#include "UserRecord.h"

#include <functional>

namespace orvalo {

/// /generate/prepare, /generate/start and /generate/status for the signed-in
/// user, and the unsigned picture upload whose addresses prepare hands out:
/// each carries a random single-use token, good for 15 minutes, of which the
/// server keeps only the hash.
class GenerationApi {
public:
    static constexpr const char* kUploadPath = "/generate/upload";
    static constexpr std::int64_t kUploadLifetimeSeconds = 15 * 60;

    struct Settings {
        /// Scheme, host and port the app reaches this server at; empty: taken
        /// from the Host header of the prepare request.
        std::string publicUrl;
        std::string stagePath;
        /// Whether this server has a lesson generator, reported with the
        /// status so that the app need not start a job to find out.
        bool generationAvailable = false;
    };

    GenerationApi(GenerationJobStore& jobs, const ServerClock& clock, Settings settings, std::function<void()> jobQueued)
        : _jobs(jobs), _clock(clock), _settings(std::move(settings)), _jobQueued(std::move(jobQueued)) {}

    ApiResponse prepare(const UserRecord& user, const ApiRequest& request);
    ApiResponse upload(const ApiRequest& request);
    ApiResponse start(const UserRecord& user, const ApiRequest& request);
    ApiResponse status(const UserRecord& user);

private:
    std::string _uploadAddress(const ApiRequest& request, const std::string& token) const;

    GenerationJobStore& _jobs;
    const ServerClock& _clock;
    Settings _settings;
    std::function<void()> _jobQueued;
};

} // namespace orvalo
