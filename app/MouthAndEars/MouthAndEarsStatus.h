#pragma once

#include "MouthAndEarsState.h"

#include <string>

namespace orvalo {

/// What the speech status indicator shows for a controller state, busy flag
/// and input level; the view only draws it.
struct MouthAndEarsStatus {
    std::string icon;      ///< "microphone", "speaker" or "stop"
    std::string iconColor; ///< "red", "green" or "grey"
    std::string caption;
    double levelDb;        ///< −60 to 0
    double barFraction;    ///< 0 (empty) to 1 (full)
    std::string barColor;  ///< "grey", "green", "yellow" or "red"

    static MouthAndEarsStatus of(MouthAndEarsState state, bool busy, double inputLevelDb);
};

} // namespace orvalo
