#include "ChatCompletionsClient.h"
#include "GenerationFailure.h"
#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

class SecretsInLog : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.postgresPassword = "db-pass-hunter2";
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(SecretsInLog);

} // namespace

TEST_P(SecretsInLog, NeitherTheDatabaseNorTheGeneratorPasswordIsLogged) {
    ::testing::internal::CaptureStdout();
    harness();
    GenerationSettings generator;
    generator.apiBaseUrl =
        "http://llm-user:llm-pass-hunter2@127.0.0.1:1/v1?api_key=llm-key-hunter2";
    generator.model = "m";
    const std::atomic<bool> stopping{false};
    EXPECT_THROW(ChatCompletionsClient(generator, stopping).complete("s", "u", std::nullopt),
                 GenerationFailure);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("event=listening"), std::string::npos) << logged;
    EXPECT_NE(logged.find("event=generator_unreachable url=http://llm-user:***@127.0.0.1:1/v1"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
}
