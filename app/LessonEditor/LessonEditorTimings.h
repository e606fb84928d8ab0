#pragma once

#include <chrono>

namespace orvalo {

/// The pauses of the lesson editor; tests shorten them.
struct LessonEditorTimings {
    /// How long "Lesson saved." stays on the screen.
    std::chrono::milliseconds savedMessage{2000};
    /// How long the answer heard stays highlighted.
    std::chrono::milliseconds highlight{3000};
};

} // namespace orvalo
