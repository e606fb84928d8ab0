/*
 * Parses JSON text in two passes. A cheap scan first rejects NUL bytes and nesting deeper than
 * kMaxJsonDepth, and then nlohmann's parser runs, with its errors rethrown as orvalo::Exception.
 * The three public entry points differ only in whether comments are allowed and whether the result
 * must be an object.
 */
#include "JsonText.h"

#include "Support/Exception.h"

namespace orvalo {
namespace {

// Counts opening brackets outside strings and tracks backslash escapes, so an escaped quote does
// not end a string. For example "[[1]]" peaks at depth 2, and the 65th open bracket throws before
// anything deeper is scanned.
void requireDepthWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw Exception("JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                                " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

Json parse(std::string_view text, bool ignoreComments) {
    // The parser takes a NUL byte for the end of input and would ignore what
    // follows; JSON text never holds one (strings escape it as \u0000).
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw Exception("Invalid JSON: a NUL byte at offset " + std::to_string(nul));
    requireDepthWithinLimit(text);
    try {
        // The fourth argument makes malformed text throw instead of returning a discarded value,
        // and the fifth lets the parser skip comments.
        return Json::parse(text.begin(), text.end(), nullptr, true, ignoreComments);
    } catch (const Json::exception& failure) {
        throw Exception(std::string("Invalid JSON: ") + failure.what());
    }
}

Json requireObject(Json value) {
    if (!value.is_object())
        throw Exception(std::string("Expected a JSON object, got ") + value.type_name());
    return value;
}

} // namespace

Json parseJsonText(std::string_view text) { return parse(text, false); }

Json parseJsonObjectText(std::string_view text) { return requireObject(parse(text, false)); }

Json parseCommentedJsonObjectText(std::string_view text) { return requireObject(parse(text, true)); }

} // namespace orvalo
