#pragma once

#include <string>

namespace orvalo {

/// What the speech controller is doing; it never speaks and listens at once.
enum class MouthAndEarsState { Initializing, Stopped, Listening, Speaking };

/// "MouthAndEarsState." followed by the value's name.
std::string toString(MouthAndEarsState state);

} // namespace orvalo
