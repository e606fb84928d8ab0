#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace orvalo::bench {

/// Lateness of a 1 ms timer's ticks, in ms beyond its period.
class StallMeter {
public:
    StallMeter() {
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const qint64 nowNs = _clock.nsecsElapsed();
            _stallsMs.push_back(std::max(0.0, (nowNs - _lastTickNs) / 1.0e6 - 1.0));
            _lastTickNs = nowNs;
        });
    }
    void start() {
        _clock.start();
        resume();
    }
    void stop() { _ticker.stop(); }
    /// Measures again after stop(), keeping what was measured; the pause itself is no stall.
    void resume() {
        if (!_clock.isValid())
            _clock.start();
        _lastTickNs = _clock.nsecsElapsed();
        _ticker.start(1);
    }
    double maxMs() const { return _stallsMs.empty() ? 0.0 : *std::max_element(_stallsMs.begin(), _stallsMs.end()); }
    double percentileMs(double fraction) const {
        if (_stallsMs.empty())
            return 0.0;
        std::vector<double> sorted = _stallsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
    }
    std::size_t ticks() const { return _stallsMs.size(); }

private:
    QTimer _ticker;
    QElapsedTimer _clock;
    qint64 _lastTickNs = 0;
    std::vector<double> _stallsMs;
};

} // namespace orvalo::bench
