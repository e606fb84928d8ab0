/*
 * Parses and validates one practice event from the app's JSON and writes it back out, with one
 * table giving the wire names of AnsweredBy in both directions. fromJson reads each field through
 * JsonFields and throws TypeError naming the key at the first invalid one. The anonymous helpers
 * bound text sizes, check language codes and reject negative times. toJson writes the same keys
 * back, with the progress record's time fields placed flat in the event object, and practisedAtMs
 * gives the moment in milliseconds for the store's ordering.
 */
#include "PracticeEvent.h"

#include "LessonModel/JsonFields.h"
#include "ServerClock.h"
#include "time_format.h"

#include <array>
#include <utility>

namespace orvalo {
namespace {

// Entries follow the enum's order because toWireName indexes this table by the enumerator's value.
constexpr std::array<std::pair<AnsweredBy, const char*>, 4> kWireNames{{
    {AnsweredBy::VoiceUnaided, "voiceUnaided"},
    {AnsweredBy::VoiceAfterReveal, "voiceAfterReveal"},
    {AnsweredBy::SelectedByHand, "selectedByHand"},
    {AnsweredBy::Skipped, "skipped"},
}};

// Exact, case-sensitive match against the four names; anything else throws, so "Skipped" is
// refused.
AnsweredBy answeredByOf(const std::string& wireName) {
    for (const auto& [value, name] : kWireNames) {
        if (wireName == name)
            return value;
    }
    throw TypeError("answeredBy: expected one of voiceUnaided, voiceAfterReveal, selectedByHand, skipped");
}

// Counts bytes, not characters, so a limit of 2000 admits fewer multi-byte letters; empty text is
// refused too.
std::string boundedText(const JsonFields& fields, const char* key, std::size_t maxBytes) {
    std::string text = fields.requiredString(key);
    if (text.empty() || text.size() > maxBytes)
        throw TypeError(std::string(key) + ": expected 1 to " + std::to_string(maxBytes) + " bytes");
    return text;
}

std::string languageCode(const JsonFields& fields, const char* key) {
    std::string code = fields.requiredString(key);
    if (!PracticeEvent::isLanguageCode(code))
        throw TypeError(std::string(key) + ": expected a language code of 2 to 8 lower-case letters");
    return code;
}

// Walks the record's own JSON form so every time field is checked without naming each one; a value
// of -5 throws with its key, and null passes.
void checkTimes(const LessonProgressAnswer& times) {
    const Json fields = times.toJson();
    for (const auto& [key, value] : fields.items()) {
        if (!value.is_null() && value.get<std::int64_t>() < 0)
            throw TypeError(key + ": expected null or milliseconds of at least 0");
    }
}

} // namespace

// The enumerator's underlying value (0 to 3) is the index into kWireNames.
const char* toWireName(AnsweredBy answeredBy) {
    return kWireNames[static_cast<std::size_t>(answeredBy)].second;
}

// '.' is not among the allowed characters, so the '.' that PracticeCursor::toToken uses as a
// separator never occurs inside an id.
bool PracticeEvent::isEventId(std::string_view text) {
    constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    return !text.empty() && text.size() <= kMaxEventIdBytes && text.find_first_not_of(kAllowed) == std::string_view::npos;
}

bool PracticeEvent::isLanguageCode(std::string_view text) {
    return text.size() >= 2 && text.size() <= 8 &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
}

std::shared_ptr<PracticeEvent> PracticeEvent::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto event = std::make_shared<PracticeEvent>();
    event->eventId = fields.requiredString("eventId");
    if (!isEventId(event->eventId))
        throw TypeError("eventId: expected 1 to " + std::to_string(kMaxEventIdBytes) +
                        " letters, digits, '-' or '_'");
    event->lessonId = boundedText(fields, "lessonId", kMaxLessonIdBytes);
    event->questionKey = boundedText(fields, "questionKey", kMaxKeyBytes);
    event->answeredBy = answeredByOf(fields.requiredString("answeredBy"));
    // A present answerKey is read again through boundedText so it gets the same size check as
    // questionKey.
    if (fields.optionalString("answerKey"))
        event->answerKey = boundedText(fields, "answerKey", kMaxKeyBytes);
    // Skipped means no answer was given; every other way gives one.
    if (event->answerKey.has_value() == (event->answeredBy == AnsweredBy::Skipped))
        throw TypeError(std::string("answerKey: expected ") +
                        (event->answerKey ? "null when answeredBy is skipped" : "the answer's key"));
    // The times come from the same JSON object, where they sit beside the event's own keys.
    event->times = *LessonProgressAnswer::fromJson(json);
    checkTimes(event->times);
    // An unparseable or non-UTC text gives nothing, which is refused below.
    const auto practisedAt = time_format::parseIsoUtc(fields.requiredString("practisedAt"));
    if (!practisedAt)
        throw TypeError("practisedAt: expected a UTC time like 2026-01-31T08:00:00.000Z");
    event->practisedAt = *practisedAt;
    event->learningLang = languageCode(fields, "learningLang");
    event->knownLang = languageCode(fields, "knownLang");
    return event;
}

Json PracticeEvent::toJson() const {
    Json json{{"eventId", eventId},
              {"lessonId", lessonId},
              {"questionKey", questionKey},
              {"answerKey", optionalToJson(answerKey)},
              {"answeredBy", toWireName(answeredBy)}};
    // The time fields are merged flat into the event, the same shape fromJson reads, so a stored
    // body parses back as the same event.
    const Json timeFields = times.toJson();
    for (const auto& [key, value] : timeFields.items())
        json[key] = value;
    json["practisedAt"] = time_format::isoUtc(practisedAt);
    json["learningLang"] = learningLang;
    json["knownLang"] = knownLang;
    return json;
}

std::int64_t PracticeEvent::practisedAtMs() const { return ServerClock::millisecondsOf(practisedAt); }

} // namespace orvalo
