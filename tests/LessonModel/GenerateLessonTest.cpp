/*
 * Checks how the lesson-generation messages are encoded to and decoded from JSON: the generate
 * request, the prepare request and response, and the status. Each test either builds a record or
 * parses literal text with parseJsonText, then compares the dump or the decoded fields. Together
 * they pin the key order toJson writes, how fromJson truncates fractional numbers, which keys are
 * required, and which bad inputs surface as TypeError.
 */
#include "Support/Exception.h"
#include "LessonModel/GenerateLessonPrepareRequest.h"
#include "LessonModel/GenerateLessonPrepareResponse.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/GenerateLessonStatus.h"
#include "LessonModel/JsonText.h"

#include <gtest/gtest.h>

using namespace orvalo;

// A default request has empty strings for its text fields and counts of 5 and 3, and dump() keeps
// declaration order rather than sorting, so this literal fixes the order of keys on the wire.
TEST(GenerateLessonJson, RequestKeepsKeyOrderAndTruncatesCounts) {
    GenerateLessonRequest request;
    request.learningLang = "de";
    request.knownLang = "en";
    request.topic = "At the bakery";
    EXPECT_EQ(request.toJson().dump(),
              R"({"generateId":"","learningLang":"de","knownLang":"en","grammar":"","vocabulary":"",)"
              R"("idioms":"","topic":"At the bakery","numQuestions":5,"numAnswers":3})");

    Json json = request.toJson();
    // A fractional count is accepted and truncated, so 7.9 decodes to 7 rather than being rejected
    // or rounded to 8.
    json["numQuestions"] = 7.9;
    const auto decoded = GenerateLessonRequest::fromJson(json);
    EXPECT_EQ(decoded->numQuestions, 7);
    EXPECT_EQ(decoded->topic, "At the bakery");
    // Other string fields default to empty, yet topic is required when decoding, so erasing it
    // makes fromJson throw TypeError.
    json.erase("topic");
    EXPECT_THROW(GenerateLessonRequest::fromJson(json), TypeError);
}

TEST(GenerateLessonJson, PrepareRequestAndResponse) {
    GenerateLessonPrepareRequest prepare;
    // An empty file list is still written as an empty array, not left out.
    EXPECT_EQ(prepare.toJson().dump(), R"({"filesToUpload":[]})");
    prepare.filesToUpload = {"photo.JPG"};
    EXPECT_EQ(GenerateLessonPrepareRequest::fromJson(prepare.toJson())->filesToUpload,
              prepare.filesToUpload);

    // The input lists uploadUrls before generateId but the encoding puts generateId first, so
    // toJson uses its own fixed order rather than the order it was given.
    const auto response = GenerateLessonPrepareResponse::fromJson(
        parseJsonText(R"({"uploadUrls": ["http://u/1"], "generateId": "g1"})"));
    EXPECT_EQ(response->toJson().dump(), R"({"generateId":"g1","uploadUrls":["http://u/1"]})");
    // A missing generateId throws, and so does uploadUrls given as a single string instead of an
    // array.
    EXPECT_THROW(GenerateLessonPrepareResponse::fromJson(parseJsonText(R"({"uploadUrls": []})")),
                 TypeError);
    EXPECT_THROW(GenerateLessonPrepareResponse::fromJson(
                     parseJsonText(R"({"generateId": "g", "uploadUrls": "http://u"})")),
                 TypeError);
}

TEST(GenerateLessonJson, StatusWithAndWithoutLesson) {
    const auto status = GenerateLessonStatus::fromJson(parseJsonText(R"({
        "status": "Completed", "statusUpdatedAt": "2026-12-16T10:00:00Z",
        "remainingGenerateActions": 2.7, "canCreateLesson": true, "topic": null,
        "lesson": {"title": "T", "description": "D", "learningLang": "pl", "knownLang": "en",
                   "questions": []}})"));
    // 2.7 truncates to 2, and a JSON null topic decodes as an empty optional.
    EXPECT_EQ(status->remainingGenerateActions, 2);
    EXPECT_FALSE(status->topic.has_value());
    ASSERT_TRUE(status->lesson);
    EXPECT_EQ(status->lesson->learningLang, "pl");
    const Json encoded = status->toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    // Every key is written, even those absent from the input such as errorMessage and
    // generationAvailable, and always in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"learningLang", "knownLang", "topic", "status",
                                              "statusUpdatedAt", "lesson", "errorMessage",
                                              "remainingGenerateActions", "canCreateLesson",
                                              "generationAvailable"}));
    EXPECT_TRUE(status->generationAvailable) << "a server that does not say can generate";

    const auto failed = GenerateLessonStatus::fromJson(parseJsonText(
        R"({"status": "Failed", "statusUpdatedAt": "t", "errorMessage": "Too vague",
            "remainingGenerateActions": -1, "canCreateLesson": false})"));
    // With no lesson key the pointer is null and encodes as JSON null, and a negative count of -1
    // is kept rather than clamped to zero.
    EXPECT_EQ(failed->lesson, nullptr);
    EXPECT_TRUE(failed->toJson()["lesson"].is_null());
    EXPECT_EQ(failed->remainingGenerateActions, -1);

    // Only status is missing here, and its absence alone is enough to throw.
    EXPECT_THROW(GenerateLessonStatus::fromJson(parseJsonText(
                     R"({"statusUpdatedAt": "t", "remainingGenerateActions": 1, "canCreateLesson": true})")),
                 TypeError);
}

TEST(GenerateLessonJson, StatusSaysWhetherTheServerCanGenerate) {
    struct Case {
        const char* value;
        std::optional<bool> available;
    };
    // Each value is spliced raw after generationAvailable in the text. Null counts as available,
    // just like an absent key, while a string is rejected, and nullopt marks the rows that must
    // throw.
    const std::vector<Case> cases{{"false", false}, {"true", true}, {"null", true}, {"\"no\"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string json = std::string(R"({"status": "None", "statusUpdatedAt": "t",
            "remainingGenerateActions": 10, "canCreateLesson": true, "generationAvailable": )") + c.value + "}";
        if (!c.available) {
            EXPECT_THROW(GenerateLessonStatus::fromJson(parseJsonText(json)), TypeError);
            continue;
        }
        const auto status = GenerateLessonStatus::fromJson(parseJsonText(json));
        EXPECT_EQ(status->generationAvailable, *c.available);
        // The decoded flag is written back as a JSON boolean, so a null input comes out as true.
        EXPECT_EQ(status->toJson()["generationAvailable"], *c.available);
    }
}
