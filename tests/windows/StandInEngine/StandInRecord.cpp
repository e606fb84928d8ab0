/*
 * Reads both environment variables again on every call, so a test can change them between runs.
 * write opens the file, appends one line and closes it each time.
 */
#include "StandInRecord.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace orvalo::test {

void StandInRecord::write(const std::string& line) {
    const char* path = std::getenv("ORVALO_STANDIN_RECORD");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool StandInRecord::failing(const std::string& token) {
    const char* fail = std::getenv("ORVALO_STANDIN_FAIL");
    // Tokens must match whole: "a,b" holds "b" but not " b", and an unset variable holds nothing.
    std::istringstream tokens(fail ? fail : "");
    for (std::string item; std::getline(tokens, item, ',');)
        if (item == token)
            return true;
    return false;
}

} // namespace orvalo::test
