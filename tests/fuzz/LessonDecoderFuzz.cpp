#include "LessonModel/JsonText.h"
#include "LessonModel/Lesson.h"
#include "LessonModel/LessonOperations.h"
#include "Support/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any bytes must either decode to a lesson that re-encodes, or fail with one of our exceptions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto lesson = orvalo::Lesson::fromJson(orvalo::parseJsonObjectText(text));
        (void)lesson->toJson().dump();
        (void)lesson->makeUniqueId();
        for (const auto& question : lesson->questions)
            (void)orvalo::LessonOperations::selectAnswerFromList(question->answers, lesson->title);
    } catch (const orvalo::Exception&) {
    }
    return 0;
}
