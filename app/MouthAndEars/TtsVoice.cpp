#include "TtsVoice.h"

#include "LessonModel/Json.h"

namespace orvalo {

// Serialises the same two attributes that keyAttrs returns.
std::string TtsVoice::keyAttrsJson() const { return Json{{"name", name}, {"locale", locale}}.dump(); }

} // namespace orvalo
