#pragma once

#include "Json.h"

#include <string_view>

namespace orvalo {

/// Deepest nesting of arrays and objects a document may have.
inline constexpr int kMaxJsonDepth = 64;

/// Parses UTF-8 JSON text. Throws orvalo::Exception naming the problem for
/// malformed text (anything but whitespace after the value, a NUL byte
/// included), invalid UTF-8 or nesting deeper than kMaxJsonDepth; the depth
/// is checked before parsing so hostile input cannot exhaust the stack.
Json parseJsonText(std::string_view text);

/// Parses text that must hold a JSON object.
Json parseJsonObjectText(std::string_view text);

/// The same, allowing // and /* */ comments, as in hand-written settings files.
Json parseCommentedJsonObjectText(std::string_view text);

} // namespace orvalo
