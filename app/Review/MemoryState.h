#pragma once

namespace orvalo {

/// What the memory model knows of one phrase after its last review.
struct MemoryState {
    /// Days after which the chance of recall has fallen to 90 %.
    double stability = 0;
    /// How hard the phrase is to lift, from 1 (easiest) to 10.
    double difficulty = 0;
};

} // namespace orvalo
