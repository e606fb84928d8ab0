/*
 * Default refresh for states whose answers never change: finishes at once.
 */
#include "TalkState.h"

namespace orvalo {

QCoro::Task<> TalkState::reloadAnswers() { co_return; }

} // namespace orvalo
