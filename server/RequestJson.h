#pragma once

#include "LessonModel/Json.h"

#include <string_view>

namespace orvalo {

/// Parses a request body that must hold a JSON object whose keys and strings
/// are free of U+0000. PostgreSQL cuts text at that character while SQLite
/// keeps it, so storing such text would make the two databases disagree (and
/// let "ID\u0000junk" reach the row "ID"). Throws orvalo::Exception naming the
/// problem and, for U+0000, where it is (a JSON pointer).
Json parseRequestJson(std::string_view body);

/// True when `text` holds U+0000 (a NUL byte).
bool holdsNul(std::string_view text);

} // namespace orvalo
