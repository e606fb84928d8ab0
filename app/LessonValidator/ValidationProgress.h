#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace orvalo {

/// Reports how far a validator run is, every `interval` while it lives:
/// checks done of the total and an estimate of the time left.
class ValidationProgress {
public:
    using CountDone = std::function<std::size_t()>;
    using Print = std::function<void(const std::string& line)>;

    /// Starts reporting at once. `print` defaults to a line on standard error.
    ValidationProgress(std::size_t total, CountDone done,
                       std::chrono::milliseconds interval = std::chrono::seconds(1), Print print = {});

    /// "Progress: 12/180 checked, about 1 min 5 s left"; without a check done
    /// yet there is no estimate: "Progress: 0/180 checked".
    static std::string line(std::size_t done, std::size_t total, std::chrono::milliseconds elapsed);

private:
    std::size_t _total;
    CountDone _done;
    Print _print;
    QElapsedTimer _clock;
    QTimer _timer;
};

} // namespace orvalo
