#pragma once

#include "LessonModel/Json.h"
#include "PracticeEvent.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// The JSON form of a practice event, as the backend's practice endpoints and
/// the app's outbox of unsent events write it: `eventId`, `lessonId`,
/// `questionKey`, `answerKey` (null when skipped), `answeredBy`
/// ("voiceUnaided", "voiceAfterReveal", "selectedByHand", "skipped"), the five
/// times in milliseconds (null when the action did not happen), `practisedAt`
/// (UTC, "2026-01-31T08:00:00.000Z"), `learningLang` and `knownLang`.
class PracticeEventJson {
public:
    /// Throws TypeError naming the key on a missing, mistyped or unknown value.
    static PracticeEvent fromJson(const Json& json);
    static Json toJson(const PracticeEvent& event);

    /// "2026-01-31T08:00:00.000Z".
    static std::string isoUtc(PracticeMoment moment);
    /// Reads isoUtc's form; nothing when malformed or not a real date.
    static std::optional<PracticeMoment> parseIsoUtc(std::string_view text);
};

} // namespace orvalo
