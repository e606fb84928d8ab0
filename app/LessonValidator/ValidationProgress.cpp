/*
 * Prints a progress line on a timer while a validation run goes on. The constructor starts a
 * QElapsedTimer and a QTimer; on each tick it asks the CountDone callback how many checks are done
 * and passes that, the total and the elapsed time to line. Reporting stops when the object is
 * destroyed, because the QTimer goes with it.
 */
#include "ValidationProgress.h"

#include <cstdio>

namespace orvalo {

namespace {

void printToStandardError(const std::string& line) {
    // The newline is added here, so callers pass bare lines.
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// 70 s splits into 1 minute and 10 s, giving "1 min 10 s"; under a minute only seconds are shown.
std::string duration(std::chrono::seconds time) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(time);
    const auto seconds = time - minutes;
    if (minutes.count() == 0)
        return std::to_string(seconds.count()) + " s";
    return std::to_string(minutes.count()) + " min " + std::to_string(seconds.count()) + " s";
}

} // namespace

ValidationProgress::ValidationProgress(std::size_t total, CountDone done, std::chrono::milliseconds interval,
                                       Print print)
    : _total(total), _done(std::move(done)), _print(print ? std::move(print) : Print(&printToStandardError)) {
    _clock.start();
    _timer.setInterval(interval);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        // The lambda captures this, so the timer must not outlive the object; as a member it never
        // does.
        _print(line(_done(), _total, std::chrono::milliseconds(_clock.elapsed())));
    });
    _timer.start();
}

std::string ValidationProgress::line(std::size_t done, std::size_t total, std::chrono::milliseconds elapsed) {
    std::string text = "Progress: " + std::to_string(done) + "/" + std::to_string(total) + " checked";
    // With nothing done there is no rate to extrapolate from, and once done reaches total nothing
    // is left.
    if (done == 0 || done >= total)
        return text;
    // The time left assumes a constant rate: 12 of 180 done in 5 s gives 5000 ms × 168 / 12 =
    // 70000 ms, so about 1 min 10 s.
    const auto left = std::chrono::round<std::chrono::seconds>(elapsed * double(total - done) / double(done));
    return text + ", about " + duration(left) + " left";
}

} // namespace orvalo
