/*
 * Keeps the worker's text as the message and the stack text alongside.
 */
#include "WorkerError.h"

namespace orvalo {

WorkerError::WorkerError(const std::string& text, std::string stack)
    : Exception(text), _stack(std::move(stack)) {}

} // namespace orvalo
