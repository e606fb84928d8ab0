#pragma once

#include "platform/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace orvalo::test {

/// A clock that stays at one moment, in the time zone that moment carries.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime moment) : _moment(std::move(moment)) {}
    /// At `time` on 16 December 2026, local time.
    explicit FixedClock(QTime time) : _moment(QDate(2026, 12, 16), time) {}
    QDateTime now() const override { return _moment; }

private:
    QDateTime _moment;
};

} // namespace orvalo::test
