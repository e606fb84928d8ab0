/*
 * Checks how PracticeEvent is read from and written to JSON. A complete event is parsed field by
 * field and written back identically, and each AnswerWay maps to its wire name in both directions.
 * A missing or wrong value is refused with a TypeError whose message begins with the offending
 * key. Timestamps are written in UTC with three-digit milliseconds and a Z suffix. When read back,
 * a missing fraction is accepted, and any other shape gives std::nullopt. Each test parses
 * kListedEvent afresh and changes its own copy.
 */
#include "LessonModel/JsonText.h"
#include "Review/PracticeEventJson.h"
#include "Support/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvalo;
using namespace std::chrono;

namespace {

// The backend's own example of an event, as it lists it.
constexpr auto kListedEvent = R"({"eventId":"6f1c0b52-8f0e-4f7e-9a37-0c2b7c1d9e10","lessonId":"starter-cafe-es-en",)"
                              R"("questionKey":"¿Qué quieres tomar?","answerKey":"Un café, por favor.",)"
                              R"("answeredBy":"voiceAfterReveal","timeToAnswerWithoutHelp":null,)"
                              R"("timeToAnswerWithHelp":5100,"timeToShowHelpPressed":2500,"timeToSayPressed":3900,)"
                              R"("timeToSelectPressed":null,"practisedAt":"2026-03-01T08:00:00.000Z",)"
                              R"("learningLang":"es","knownLang":"en"})";

// Builds a moment as midnight of the given civil day, taken as UTC by sys_days, plus the time of
// day as durations.
PracticeMoment at(int y, unsigned m, unsigned d, int hour, int minute, int second, int millis) {
    return PracticeMoment(sys_days(year{y} / month{m} / day{d})) + hours(hour) + minutes(minute) + seconds(second) +
           milliseconds(millis);
}

} // namespace

TEST(PracticeEventJson, AListedEventIsReadAndWrittenBackUnchanged) {
    // JSON nulls in the listed event must come back as std::nullopt rather than zero.
    const PracticeEvent event = PracticeEventJson::fromJson(parseJsonObjectText(kListedEvent));
    EXPECT_EQ(event.eventId, "6f1c0b52-8f0e-4f7e-9a37-0c2b7c1d9e10");
    EXPECT_EQ(event.lessonId, "starter-cafe-es-en");
    EXPECT_EQ(event.questionKey, "¿Qué quieres tomar?");
    EXPECT_EQ(event.answerKey, "Un café, por favor.");
    EXPECT_EQ(event.way, AnswerWay::VoiceAfterReveal);
    EXPECT_EQ(event.timeToAnswerWithoutHelp, std::nullopt);
    EXPECT_EQ(event.timeToAnswerWithHelp, 5100);
    EXPECT_EQ(event.timeToShowHelpPressed, 2500);
    EXPECT_EQ(event.timeToSayPressed, 3900);
    EXPECT_EQ(event.timeToSelectPressed, std::nullopt);
    EXPECT_EQ(event.moment, at(2026, 3, 1, 8, 0, 0, 0));
    EXPECT_EQ(event.learningLang, "es");
    EXPECT_EQ(event.knownLang, "en");
    // Both sides are dumped from parsed values, so the literal's layout does not matter; the null
    // fields must be written back as null, not left out, or the dumps differ.
    EXPECT_EQ(PracticeEventJson::toJson(event).dump(), parseJsonObjectText(kListedEvent).dump());
}

TEST(PracticeEventJson, EachWayHasItsWireName) {
    const std::vector<std::pair<AnswerWay, const char*>> ways{{AnswerWay::VoiceUnaided, "voiceUnaided"},
                                                              {AnswerWay::VoiceAfterReveal, "voiceAfterReveal"},
                                                              {AnswerWay::SelectedByHand, "selectedByHand"},
                                                              {AnswerWay::Skipped, "skipped"}};
    for (const auto& [way, wireName] : ways) {
        // Each way starts again from the listed event, so a change from the previous iteration
        // cannot carry over.
        PracticeEvent event = PracticeEventJson::fromJson(parseJsonObjectText(kListedEvent));
        event.way = way;
        // A skipped event may not hold an answer key; without this reset the fromJson below would
        // throw.
        if (way == AnswerWay::Skipped)
            event.answerKey.reset();
        const Json json = PracticeEventJson::toJson(event);
        EXPECT_EQ(json["answeredBy"], wireName);
        EXPECT_EQ(PracticeEventJson::fromJson(json).way, way) << wireName;
    }
}

// One refused input: the key to overwrite, the value put there, and how the error message must
// begin.
struct RefusedCase {
    const char* key;
    Json value;
    const char* messageStart;
};

TEST(PracticeEventJson, AMissingOrWrongValueIsRefusedNamingItsKey) {
    // Cases cover null, a wrong JSON type, an unknown wire name, a non-ISO time, a day that does
    // not exist, hour 24 and an offset other than Z. The last two tie answerKey to the way: null
    // is refused for a spoken answer, and a key left in place for a skipped one is refused naming
    // answerKey, not answeredBy.
    const std::vector<RefusedCase> cases{
        {"eventId", nullptr, "eventId"},
        {"lessonId", 7, "lessonId"},
        {"answeredBy", "byVoice", "answeredBy"},
        {"timeToSayPressed", "soon", "timeToSayPressed"},
        {"practisedAt", "2026-03-01 08:00:00", "practisedAt"},
        {"practisedAt", "2026-02-30T08:00:00.000Z", "practisedAt"},
        {"practisedAt", "2026-03-01T24:00:00.000Z", "practisedAt"},
        {"practisedAt", "2026-03-01T08:00:00.000+01:00", "practisedAt"},
        {"knownLang", nullptr, "knownLang"},
        {"answerKey", nullptr, "answerKey"},
        {"answeredBy", "skipped", "answerKey"},
    };
    for (const auto& row : cases) {
        Json json = parseJsonObjectText(kListedEvent);
        // Assigning keeps the key present, so the null cases test a key holding null rather than
        // an absent one.
        json[row.key] = row.value;
        // Only TypeError is caught: any other exception fails the test, and no exception at all is
        // reported by ADD_FAILURE.
        try {
            PracticeEventJson::fromJson(json);
            ADD_FAILURE() << row.key << " = " << row.value.dump() << " was read";
        } catch (const TypeError& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with(row.messageStart)) << failure.what();
        }
    }
}

TEST(PracticeEventJson, MomentsAreWrittenInUtcWithMillisecondsAndReadBack) {
    // A leap day with 999 ms tests the upper ends of the fields, and 7 ms at the epoch checks
    // zero-padding to three digits.
    const std::vector<std::pair<PracticeMoment, std::string>> cases{
        {at(2026, 3, 1, 8, 0, 0, 0), "2026-03-01T08:00:00.000Z"},
        {at(2024, 2, 29, 23, 59, 59, 999), "2024-02-29T23:59:59.999Z"},
        {at(1970, 1, 1, 0, 0, 0, 7), "1970-01-01T00:00:00.007Z"},
    };
    for (const auto& [moment, text] : cases) {
        EXPECT_EQ(PracticeEventJson::isoUtc(moment), text);
        EXPECT_EQ(PracticeEventJson::parseIsoUtc(text), moment) << text;
    }
    // Text without a fraction is accepted and reads as zero milliseconds.
    EXPECT_EQ(PracticeEventJson::parseIsoUtc("2026-03-01T08:00:05Z"), at(2026, 3, 1, 8, 0, 5, 0));
    // Refused: a two-digit fraction, no Z, a one-digit month, the 29th of February in a year that
    // is not a leap year, minute 60, and empty text.
    for (const char* malformed : {"2026-03-01T08:00:00.00Z", "2026-03-01T08:00:00.000", "2026-3-01T08:00:00.000Z",
                                  "2025-02-29T08:00:00.000Z", "2026-03-01T08:60:00.000Z", ""})
        EXPECT_EQ(PracticeEventJson::parseIsoUtc(malformed), std::nullopt) << malformed;
}
