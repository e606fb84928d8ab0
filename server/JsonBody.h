#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "RequestJson.h"
#include "Support/Exception.h"

#include <memory>

namespace orvalo {

/// The record a request body holds; nothing (and the 400 answer naming `what`
/// and the problem in `refusal`) when it does not hold one.
template <class Record>
std::shared_ptr<Record> decodeJsonBody(const ApiRequest& request, const char* what, ApiResponse& refusal) {
    try {
        return Record::fromJson(parseRequestJson(request.http.body));
    } catch (const std::exception& failure) {
        refusal = ApiResponse::message(400, std::string("Invalid ") + what + ": " + describeFailure(failure));
        return nullptr;
    }
}

} // namespace orvalo
