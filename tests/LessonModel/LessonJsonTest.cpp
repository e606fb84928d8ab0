/*
 * Tests how a Lesson, with its questions and answers, decodes from and encodes to JSON, and how
 * LessonGetResponse wraps a list of lessons. Each test starts from the fixed lesson text, which
 * has no id or version, then damages or extends a parsed copy. It checks the decoded fields, the
 * order of encoded keys, a lossless round trip, truncation of version, path-qualified TypeError
 * messages, makeUniqueId, and that records compare by pointer identity.
 */
#include "Support/Exception.h"
#include "LessonModel/JsonText.h"
#include "LessonModel/LessonGetResponse.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Each answer holds an array of accepted variants in the learning language but only one
// translation string, and the second question has no answers at all.
constexpr const char* kLessonWithoutIdJson = R"({
  "title": "Café", "description": "At the café", "learningLang": "es", "knownLang": "en",
  "questions": [
    {"ask": {"learningLang": "¿Qué quieres?", "knownLang": "What do you want?"},
     "answers": [{"learningLang": ["Un café", "un café, por favor"], "knownLang": "A coffee"}]},
    {"ask": {"learningLang": "¿Algo más?", "knownLang": "Anything else?"}, "answers": []}
  ]
})";

Json lessonJson() { return parseJsonText(kLessonWithoutIdJson); }

// Returns the TypeError message, or "decoded" when fromJson succeeds, so each failure case
// compares one string; other exception types are not caught.
std::string decodeFailure(const Json& json) {
    try {
        Lesson::fromJson(json);
    } catch (const TypeError& failure) {
        return failure.message();
    }
    return "decoded";
}

} // namespace

TEST(LessonJson, DecodesWithoutIdAndEncodesEveryKeyInOrder) {
    const auto lesson = Lesson::fromJson(lessonJson());
    EXPECT_FALSE(lesson->id.has_value());
    EXPECT_FALSE(lesson->version.has_value());
    ASSERT_EQ(lesson->questions.size(), 2u);
    EXPECT_EQ(lesson->questions[0]->answers[0]->learningLang[1], "un café, por favor");
    EXPECT_TRUE(lesson->questions[1]->answers.empty());

    const Json encoded = lesson->toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    // Optional keys are still written, as null, and the keys come out in this fixed order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "version", "title", "description",
                                              "learningLang", "knownLang", "questions"}));
    EXPECT_TRUE(encoded["id"].is_null());
    EXPECT_TRUE(encoded["version"].is_null());
    // The dump is searched for the raw accented and inverted characters, so non-ASCII text is
    // written as literal UTF-8 rather than escaped.
    EXPECT_NE(encoded.dump().find(R"("ask":{"learningLang":"¿Qué quieres?","knownLang")"),
              std::string::npos);
}

TEST(LessonJson, RoundTripIsLossless) {
    Json json = lessonJson();
    json["id"] = "abc";
    json["version"] = 7;
    const Json encoded = Lesson::fromJson(json)->toJson();
    // Encoding a second time gives the same text as the first pass, so decoding and re-encoding
    // loses and reorders nothing.
    EXPECT_EQ(Lesson::fromJson(encoded)->toJson().dump(), encoded.dump());
    EXPECT_EQ(encoded["version"], 7);
}

TEST(LessonJson, VersionIsTruncatedTowardZero) {
    // Truncation is toward zero for negatives too, so -1.5 becomes -1, not the -2 that flooring
    // would give.
    const std::vector<std::pair<double, std::int64_t>> cases{{3.7, 3}, {2.0, 2}, {2.9, 2},
                                                             {-1.5, -1}, {0.0, 0}};
    for (const auto& [sent, expected] : cases) {
        Json json = lessonJson();
        json["version"] = sent;
        EXPECT_EQ(Lesson::fromJson(json)->version, expected) << sent;
    }
}

TEST(LessonJson, NullIdAndVersionMeanAbsentAndUnknownKeysAreIgnored) {
    Json json = lessonJson();
    json["id"] = nullptr;
    json["version"] = nullptr;
    // An unknown key is skipped when decoding and is never written back.
    json["extra"] = {1, 2};
    const auto lesson = Lesson::fromJson(json);
    EXPECT_FALSE(lesson->id.has_value());
    EXPECT_FALSE(lesson->version.has_value());
    EXPECT_FALSE(lesson->toJson().contains("extra"));
}

TEST(LessonJson, DecodeFailuresNameTheKeyAndTheExpectedType) {
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
        std::string message;
    };
    // Each message gives the path from the root, with dots and bracketed indices. It says
    // "missing" for an absent key and otherwise names the expected and the actual JSON type.
    const std::vector<Case> cases{
        {"missing title", [](Json& j) { j.erase("title"); }, "title: missing, expected a string"},
        {"numeric description", [](Json& j) { j["description"] = 5; },
         "description: expected a string, got number"},
        {"id not a string", [](Json& j) { j["id"] = 12; }, "id: expected a string or null, got number"},
        {"version not a number", [](Json& j) { j["version"] = "2"; },
         "version: expected a number, got string"},
        {"version out of range", [](Json& j) { j["version"] = 1e300; }, "version: number out of range"},
        {"questions not an array", [](Json& j) { j["questions"] = Json::object(); },
         "questions: expected an array, got object"},
        {"question not an object", [](Json& j) { j["questions"][1] = 3; },
         "questions[1]: expected an object, got number"},
        {"ask missing", [](Json& j) { j["questions"][0].erase("ask"); },
         "questions[0].ask: missing, expected an object"},
        {"answer variants as plain string",
         [](Json& j) { j["questions"][0]["answers"][0]["learningLang"] = "Un café"; },
         "questions[0].answers[0].learningLang: expected an array of strings, got string"},
        {"answer variant not a string",
         [](Json& j) { j["questions"][0]["answers"][0]["learningLang"][1] = nullptr; },
         "questions[0].answers[0].learningLang[1]: expected a string, got null"},
        {"ask translation missing", [](Json& j) { j["questions"][1]["ask"].erase("knownLang"); },
         "questions[1].ask.knownLang: missing, expected a string"},
    };
    for (const auto& testCase : cases) {
        Json json = lessonJson();
        testCase.damage(json);
        EXPECT_EQ(decodeFailure(json), testCase.message) << testCase.name;
    }
    // A non-object at the root has no path, so the message has no key prefix.
    EXPECT_EQ(decodeFailure(Json::array()), "expected an object, got array");
}

TEST(LessonJson, MakeUniqueId) {
    auto lesson = Lesson::fromJson(lessonJson());
    lesson->title = "ab";
    lesson->description = "c";
    auto other = Lesson::fromJson(lessonJson());
    other->title = "a";
    other->description = "bc";
    // The id hashes title and description joined with no separator, so "ab" plus "c" and "a" plus
    // "bc" give the same id.
    EXPECT_EQ(lesson->makeUniqueId(), other->makeUniqueId());
    EXPECT_EQ(lesson->makeUniqueId(), "900150983cd24fb0d6963f7d28e17f72"); // MD5("abc")

    lesson->title = "Café";
    lesson->description = "";
    EXPECT_EQ(lesson->makeUniqueId(), "4655bd14eebfaf444e5b33d6851dbbd0"); // MD5 of UTF-8 "Café"

    // Once id is set it is returned as it is, even when empty, and the title no longer affects the
    // result.
    lesson->id = "";
    EXPECT_EQ(lesson->makeUniqueId(), "");
    lesson->id = "backend-7";
    lesson->title = "Anything else";
    EXPECT_EQ(lesson->makeUniqueId(), "backend-7");
}

TEST(LessonGetResponseJson, DecodesItemsAndRequiresCanCreateItems) {
    Json json{{"items", Json::array({lessonJson()})}, {"canCreateItems", true}};
    const auto response = LessonGetResponse::fromJson(json);
    ASSERT_EQ(response->items.size(), 1u);
    EXPECT_TRUE(response->canCreateItems);
    // items is the first encoded key and canCreateItems the last, holding true.
    EXPECT_EQ(response->toJson().begin().key(), "items");
    EXPECT_EQ(response->toJson().back(), true);

    // canCreateItems must be a JSON boolean, so the string "yes" throws.
    json["canCreateItems"] = "yes";
    EXPECT_THROW(LessonGetResponse::fromJson(json), TypeError);
    json["canCreateItems"] = false;
    json["items"][0].erase("questions");
    try {
        LessonGetResponse::fromJson(json);
        FAIL() << "decoded a lesson without questions";
    } catch (const TypeError& failure) {
        // A failure inside a lesson prefixes the lesson's own path with items and its index.
        EXPECT_EQ(failure.message(), "items[0].questions: missing, expected an array");
    }
}

TEST(LessonRecords, EqualityIsIdentity) {
    const auto first = Answer::fromJson(parseJsonText(R"({"learningLang":["a"],"knownLang":"b"})"));
    const auto second = Answer::fromJson(first->toJson());
    // Two answers with equal contents are still two distinct shared pointers, so they compare
    // unequal and form two map keys. Equality here is by pointer, not by value.
    EXPECT_NE(first, second);
    std::map<AnswerPtr, int> byAnswer{{first, 1}, {second, 2}};
    EXPECT_EQ(byAnswer.size(), 2u);
}
