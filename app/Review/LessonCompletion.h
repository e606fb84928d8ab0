#pragma once

#include <cstddef>
#include <string>

namespace orvalo {

/// How far the learner has come in one lesson, counted over its distinct question keys.
struct LessonCompletion {
    std::string lessonId;
    std::string title;
    std::size_t questionCount = 0;
    /// Questions answered by voice (with or without revealing) at least once.
    std::size_t answeredByVoice = 0;
    /// Questions the memory model expects the learner to recall now.
    std::size_t remembered = 0;

    /// The share of the questions ever answered by voice, 0 to 1; 0 for a lesson without questions.
    double completion() const { return share(answeredByVoice); }
    /// The share of the questions predicted to be remembered, 0 to 1.
    double rememberedShare() const { return share(remembered); }

private:
    double share(std::size_t count) const {
        return questionCount == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(questionCount);
    }
};

} // namespace orvalo
