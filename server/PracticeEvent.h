#pragma once

#include "LessonModel/LessonProgressAnswer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// How the learner gave the answer of a practised question.
enum class AnsweredBy { VoiceUnaided, VoiceAfterReveal, SelectedByHand, Skipped };

/// The wire name: "voiceUnaided", "voiceAfterReveal", "selectedByHand", "skipped".
const char* toWireName(AnsweredBy answeredBy);

/// One finished question of one learner, as the app reports it: a fact kept as
/// sent, from which schedules and statistics are derived.
///
/// JSON: `eventId` (the client's id, unique per user: a resent event is the
/// same event), `lessonId`, `questionKey` and `answerKey` (the progress
/// record's keys; `answerKey` null exactly when skipped), `answeredBy`, the
/// progress record's five times in milliseconds (each null or at least 0),
/// `practisedAt` (UTC, ISO 8601), `learningLang` and `knownLang`.
class PracticeEvent {
public:
    static constexpr std::size_t kMaxEventIdBytes = 64;
    static constexpr std::size_t kMaxLessonIdBytes = 256;
    /// Question and answer texts; with the batch bound this keeps every valid
    /// batch under the server's body limit.
    static constexpr std::size_t kMaxKeyBytes = 2000;

    std::string eventId;
    std::string lessonId;
    std::string questionKey;
    std::optional<std::string> answerKey;
    AnsweredBy answeredBy = AnsweredBy::Skipped;
    LessonProgressAnswer times;
    std::chrono::system_clock::time_point practisedAt;
    std::string learningLang;
    std::string knownLang;

    /// Throws TypeError naming the key on a missing, mistyped or invalid field.
    static std::shared_ptr<PracticeEvent> fromJson(const Json& json);
    /// `practisedAt` in the server's form, with milliseconds.
    Json toJson() const;
    std::int64_t practisedAtMs() const;

    /// 1 to kMaxEventIdBytes of A-Z, a-z, 0-9, '-' and '_' (a UUID fits).
    static bool isEventId(std::string_view text);
    /// 2 to 8 lower-case ASCII letters, like "es".
    static bool isLanguageCode(std::string_view text);
};

using PracticeEventPtr = std::shared_ptr<PracticeEvent>;

} // namespace orvalo
