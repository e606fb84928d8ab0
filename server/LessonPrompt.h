#pragma once

#include "LessonModel/GenerateLessonRequest.h"

#include <string>

namespace orvalo {

/// What the chat model is told: the lesson JSON form and the rules that make a
/// lesson work by voice (system text), and the author's request (user text).
class LessonPrompt {
public:
    static std::string systemText();
    /// `withPicture`: the author sent a picture the lesson should draw on.
    static std::string userText(const GenerateLessonRequest& request, bool withPicture);
    /// Said after a reply that could not be used, with the reason.
    static std::string correction(const std::string& reason);
};

} // namespace orvalo
