#include "MouthAndEarsState.h"

namespace orvalo {

// Maps each state to its qualified name. A value outside the enum, such as one cast from an
// integer, falls through to the Unknown name.
std::string toString(MouthAndEarsState state) {
    switch (state) {
    case MouthAndEarsState::Initializing:
        return "MouthAndEarsState.Initializing";
    case MouthAndEarsState::Stopped:
        return "MouthAndEarsState.Stopped";
    case MouthAndEarsState::Listening:
        return "MouthAndEarsState.Listening";
    case MouthAndEarsState::Speaking:
        return "MouthAndEarsState.Speaking";
    }
    return "MouthAndEarsState.Unknown";
}

} // namespace orvalo
