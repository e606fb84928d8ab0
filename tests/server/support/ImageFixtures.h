#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace orvalo::test {

/// The bytes of a picture in tests/fixtures/images/.
inline std::string imageFixture(const char* name) {
    std::ifstream file(std::string(ORVALO_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace orvalo::test
