#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

namespace orvalo::test {

/// Nine in the morning when made (so a talking screen greets with "Good
/// morning."), running at the real pace from then on.
class MorningClock : public Clock {
public:
    MorningClock() { _sinceStart.start(); }
    QDateTime now() const override {
        return QDateTime(QDate::currentDate(), QTime(9, 0)).addMSecs(_sinceStart.elapsed());
    }

private:
    QElapsedTimer _sinceStart;
};

} // namespace orvalo::test
