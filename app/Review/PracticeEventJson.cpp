/*
 * Converts practice events to and from the backend's JSON. Each field is read through JsonFields,
 * answeredBy passes through a single table of wire names in both directions, and practisedAt goes
 * through isoUtc and parseIsoUtc, which handle only the UTC form. fromJson also rejects an
 * answerKey whose presence does not fit the answer way.
 */
#include "PracticeEventJson.h"

#include "LessonModel/JsonFields.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace orvalo {
namespace {

// One table serves both reading and writing, so a name added here works in both directions.
constexpr std::array<std::pair<AnswerWay, const char*>, 4> kWireNames{{
    {AnswerWay::VoiceUnaided, "voiceUnaided"},
    {AnswerWay::VoiceAfterReveal, "voiceAfterReveal"},
    {AnswerWay::SelectedByHand, "selectedByHand"},
    {AnswerWay::Skipped, "skipped"},
}};

const char* wireNameOf(AnswerWay way) {
    for (const auto& [value, name] : kWireNames) {
        if (value == way)
            return name;
    }
    // Reached only for a value outside the four enumerators, such as an integer cast into
    // AnswerWay.
    throw TypeError("answeredBy: no wire name for " + toString(way));
}

AnswerWay wayOf(const std::string& wireName) {
    for (const auto& [value, name] : kWireNames) {
        if (wireName == name)
            return value;
    }
    // The match is exact, so "Skipped" or "voiceunaided" is rejected.
    throw TypeError("answeredBy: expected one of voiceUnaided, voiceAfterReveal, selectedByHand, skipped, got \"" +
                    wireName + "\"");
}

} // namespace

PracticeEvent PracticeEventJson::fromJson(const Json& json) {
    const JsonFields fields(json);
    PracticeEvent event;
    event.eventId = fields.requiredString("eventId");
    event.lessonId = fields.requiredString("lessonId");
    event.questionKey = fields.requiredString("questionKey");
    event.answerKey = fields.optionalString("answerKey");
    event.way = wayOf(fields.requiredString("answeredBy"));
    // The backend refuses any other pairing, and with it the whole batch.
    if (event.answerKey.has_value() == (event.way == AnswerWay::Skipped))
        throw TypeError(event.answerKey ? "answerKey: expected null when answeredBy is skipped"
                                        : "answerKey: expected the answer's key");
    event.timeToAnswerWithoutHelp = fields.optionalInteger("timeToAnswerWithoutHelp");
    event.timeToAnswerWithHelp = fields.optionalInteger("timeToAnswerWithHelp");
    event.timeToShowHelpPressed = fields.optionalInteger("timeToShowHelpPressed");
    event.timeToSayPressed = fields.optionalInteger("timeToSayPressed");
    event.timeToSelectPressed = fields.optionalInteger("timeToSelectPressed");
    // Only parseIsoUtc's exact form is accepted, so an ISO time with an offset such as "+01:00"
    // fails here.
    const auto moment = parseIsoUtc(fields.requiredString("practisedAt"));
    if (!moment)
        throw TypeError("practisedAt: expected a UTC time like 2026-01-31T08:00:00.000Z");
    event.moment = *moment;
    event.learningLang = fields.requiredString("learningLang");
    event.knownLang = fields.requiredString("knownLang");
    return event;
}

Json PracticeEventJson::toJson(const PracticeEvent& event) {
    return Json{{"eventId", event.eventId},
                {"lessonId", event.lessonId},
                {"questionKey", event.questionKey},
                {"answerKey", optionalToJson(event.answerKey)},
                {"answeredBy", wireNameOf(event.way)},
                {"timeToAnswerWithoutHelp", optionalToJson(event.timeToAnswerWithoutHelp)},
                {"timeToAnswerWithHelp", optionalToJson(event.timeToAnswerWithHelp)},
                {"timeToShowHelpPressed", optionalToJson(event.timeToShowHelpPressed)},
                {"timeToSayPressed", optionalToJson(event.timeToSayPressed)},
                {"timeToSelectPressed", optionalToJson(event.timeToSelectPressed)},
                {"practisedAt", isoUtc(event.moment)},
                {"learningLang", event.learningLang},
                {"knownLang", event.knownLang}};
}

std::string PracticeEventJson::isoUtc(PracticeMoment moment) {
    using namespace std::chrono;
    // floor rather than truncation keeps the time of day non-negative for moments before 1970.
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss time(moment - day);
    // Room for the 24 characters and the terminator, and for years wider than four digits;
    // snprintf cuts off anything longer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::optional<PracticeMoment> PracticeEventJson::parseIsoUtc(std::string_view text) {
    using namespace std::chrono;
    // "YYYY-MM-DDTHH:MM:SS.mmmZ" as the backend writes it, or without the milliseconds.
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd.dddZ";
    // Only two lengths are accepted: 24 characters with milliseconds, or 20 without them.
    const bool withMillis = text.size() == kPattern.size();
    if (!withMillis && text.size() != kPattern.size() - 4)
        return std::nullopt;
    // The loop stops before the last character, because in the 20-character form the pattern holds
    // '.' at that position; the trailing 'Z' is checked on its own.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return std::nullopt;
    }
    if (text.back() != 'Z')
        return std::nullopt;
    // Called only on positions already checked to be digits, and on at most four of them, so the
    // value cannot overflow.
    const auto number = [text](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // date.ok() below rejects impossible dates, so "2026-02-30" or month 13 yields nothing.
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // A seconds value of 60 is refused, so leap seconds cannot be read.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return PracticeMoment(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second) +
           milliseconds(withMillis ? number(20, 3) : 0);
}

} // namespace orvalo
