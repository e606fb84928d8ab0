#pragma once

#include "ServerHarness.h"

namespace orvalo::test {

/// A progress save and the read of the saved progress, the write and read a
/// learner's app makes most; each save raises the record's version by one.
inline ServerHarness::Call progressSave(const std::string& lessonId) {
    const Json progress{{"lessonId", lessonId}, {"questions", Json::object()}, {"version", 0}};
    return {"POST", "/progress/save", progress.dump()};
}
inline ServerHarness::Call progressRead() {
    return {"GET", "/progress/list"};
}

/// The stored version of the user's only progress record; 0 when there is none.
inline int storedProgressVersion(const ServerHarness& harness, const TestUser& user) {
    const Json items = harness.signedCall(user, progressRead()).json()["items"];
    return items.empty() ? 0 : items[0]["version"].get<int>();
}

} // namespace orvalo::test
