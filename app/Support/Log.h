#pragma once

#include <string_view>

namespace orvalo {

/// Writes one line to standard output and flushes it. Safe from any thread;
/// lines from different threads never interleave. Never pass a secret.
void log(std::string_view line);

} // namespace orvalo
