#pragma once

#include "MemoryState.h"
#include "PhraseKey.h"
#include "PracticeEvent.h"

#include <string>

namespace orvalo {

/// One phrase's memory state and next review, as its events leave them.
struct PhraseSchedule {
    PhraseKey key;
    MemoryState memory;
    PracticeMoment lastReview{};
    PracticeMoment due{};
    std::string learningLang;
    std::string knownLang;
};

} // namespace orvalo
