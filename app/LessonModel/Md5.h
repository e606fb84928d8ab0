#pragma once

#include <string>
#include <string_view>

namespace orvalo {

/// Lower-case hexadecimal MD5 digest (32 characters) of the given bytes.
std::string md5Hex(std::string_view bytes);

} // namespace orvalo
