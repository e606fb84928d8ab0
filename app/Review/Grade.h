#pragma once

#include <string>

namespace orvalo {

/// How well a phrase was recalled, in the memory model's four steps; the
/// values are the model's rating numbers, which its formulas use.
enum class Grade {
    Again = 1,
    Hard = 2,
    Good = 3,
    Easy = 4,
};

/// "Grade." and the value's name, as log lines write it.
std::string toString(Grade grade);

} // namespace orvalo
