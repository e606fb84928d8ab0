/*
 * Turns a Grade into the name log lines print, with "Grade.Unknown" for any value outside the four
 * named ones.
 */
#include "Grade.h"

namespace orvalo {

std::string toString(Grade grade) {
    switch (grade) {
    case Grade::Again:
        return "Grade.Again";
    case Grade::Hard:
        return "Grade.Hard";
    case Grade::Good:
        return "Grade.Good";
    case Grade::Easy:
        return "Grade.Easy";
    }
    return "Grade.Unknown";
}

} // namespace orvalo
