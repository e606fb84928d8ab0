#pragma once

#include <cstdint>

namespace orvalo {

/// What a request to the recogniser worker asks for.
enum class IsolateCommand : std::uint8_t { initialize, recognize, tts, dispose };

} // namespace orvalo
