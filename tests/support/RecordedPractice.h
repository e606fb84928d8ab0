#pragma once

#include "Review/PracticeLog.h"

#include <vector>

namespace orvalo::test {

/// A practice history held in memory: the events it starts with, then those
/// recorded, in the order they came.
class RecordedPractice : public PracticeLog {
public:
    RecordedPractice() = default;
    explicit RecordedPractice(std::vector<PracticeEvent> events) : recorded(std::move(events)) {}

    std::vector<PracticeEvent> recorded;

    void record(PracticeEvent event) override { recorded.push_back(std::move(event)); }
    std::span<const PracticeEvent> events() const override { return recorded; }
};

} // namespace orvalo::test
