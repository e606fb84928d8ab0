/*
 * Runs each test in a suite once per database backend, each with its own server. harness() builds
 * its ServerHarness on first use from GetParam() and config(). ORVALO_ON_EVERY_BACKEND
 * instantiates a suite for Sqlite and Postgres, naming each instance through backendName.
 */
#pragma once

#include "ServerHarness.h"

#include <gtest/gtest.h>

namespace orvalo::test {

/// A test run once on SQLite and once on PostgreSQL, each with its own server.
class BackendTest : public ::testing::TestWithParam<TestBackend::Kind> {
protected:
    ServerHarness& harness() {
        if (!_harness)
            _harness = std::make_unique<ServerHarness>(GetParam(), config());
        return *_harness;
    }
    // Read only once, at the first harness() call of a test; overriding it is how a suite changes
    // its server's settings.
    virtual ServerHarness::Config config() const { return {}; }

private:
    std::unique_ptr<ServerHarness> _harness;
};

inline std::string backendName(const ::testing::TestParamInfo<TestBackend::Kind>& info) {
    return TestBackend::name(info.param);
}

} // namespace orvalo::test

#define ORVALO_ON_EVERY_BACKEND(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                \
                             ::testing::Values(orvalo::test::TestBackend::Kind::Sqlite,                      \
                                               orvalo::test::TestBackend::Kind::Postgres),                   \
                             orvalo::test::backendName)
