/*
 * Derives what the status indicator draws from the state, the busy flag and the input level. The
 * level is shown only while listening; otherwise the bar rests at the quietest value.
 */
#include "MouthAndEarsStatus.h"

#include <algorithm>
#include <cmath>

namespace orvalo {
namespace {

constexpr double kQuietestDb = -60.0;

std::string barColorFor(double levelDb) {
    if (levelDb < -40)
        return "grey";
    if (levelDb < -20)
        return "green";
    if (levelDb < -3)
        return "yellow";
    return "red";
}

} // namespace

MouthAndEarsStatus MouthAndEarsStatus::of(MouthAndEarsState state, bool busy, double inputLevelDb) {
    const bool listening = state == MouthAndEarsState::Listening;
    // A NaN or infinite level counts as silence. Example: −15 dB while listening gives a bar
    // fraction of (−15 + 60) / 60 = 0.75 and a yellow bar.
    const double level =
        listening && std::isfinite(inputLevelDb) ? std::clamp(inputLevelDb, kQuietestDb, 0.0) : kQuietestDb;
    // Starts from the stopped look, which Initializing and Stopped keep; only Listening and
    // Speaking replace the icon, its colour and the caption.
    MouthAndEarsStatus status{"stop", "grey", "Stopped", level, (level - kQuietestDb) / -kQuietestDb,
                              barColorFor(level)};
    if (listening) {
        status.icon = "microphone";
        status.iconColor = busy ? "red" : "green";
        status.caption = busy ? "Busy" : "Listening";
    } else if (state == MouthAndEarsState::Speaking) {
        status.icon = "speaker";
        status.iconColor = "green";
        status.caption = "Speaking";
    }
    return status;
}

} // namespace orvalo
