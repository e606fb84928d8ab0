/*
 * One function-local mutex serializes every call. Each line is flushed at once, so it appears even
 * if the process dies right after.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace orvalo {

void log(std::string_view line) {
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace orvalo
