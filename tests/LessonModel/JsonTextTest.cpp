/*
 * Tests the entry points that turn text into JSON, and the Exception helpers that render failures.
 * failureOf runs parseJsonObjectText and returns the caught message, or "parsed", so each check
 * compares a single string. The cases cover the nesting limit checked before parsing, wrong
 * top-level types, syntax errors, trailing content, NUL bytes, where comments are allowed, and how
 * messages and stack traces are shown.
 */
#include "LessonModel/JsonText.h"
#include "Support/Exception.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Only Exception and its subclasses are caught here; any other exception type escapes and fails
// the test.
std::string failureOf(const std::string& text) {
    try {
        parseJsonObjectText(text);
    } catch (const Exception& failure) {
        return failure.message();
    }
    return "parsed";
}

} // namespace

TEST(JsonText, RefusesDeepNestingBeforeParsing) {
    // The enclosing object counts as one level, so kMaxJsonDepth - 1 brackets inside it reach
    // exactly the limit and still parse, while kMaxJsonDepth brackets go one level over.
    const std::string atLimit = std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']');
    EXPECT_EQ(failureOf("{\"a\":" + atLimit + "}"), "parsed");
    const std::string tooDeep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_EQ(failureOf("{\"a\":" + tooDeep + "}"), "JSON nested deeper than 64 levels");
    // A hostile document far beyond any stack: refused, not crashed.
    EXPECT_EQ(failureOf(std::string(1'000'000, '[')), "JSON nested deeper than 64 levels");
    // Brackets inside strings, including after escaped quotes, do not count.
    EXPECT_EQ(failureOf("{\"a\":\"" + std::string(200, '[') + "\\\"[[\"}"), "parsed");
}

TEST(JsonText, NamesWhatIsWrong) {
    EXPECT_EQ(failureOf("[]"), "Expected a JSON object, got array");
    EXPECT_EQ(failureOf("\"text\""), "Expected a JSON object, got string");
    // Syntax errors keep the parser's own wording after the prefix, so only the prefix is
    // compared; rfind at position 0 tests for a prefix.
    EXPECT_EQ(failureOf("a note, not JSON").rfind("Invalid JSON: ", 0), 0u);
    EXPECT_EQ(failureOf("").rfind("Invalid JSON: ", 0), 0u);
    EXPECT_EQ(failureOf("{\"a\": \"\xff\xfe\"}").rfind("Invalid JSON: ", 0), 0u); // invalid UTF-8
}

TEST(JsonText, RefusesAnythingButWhitespaceAfterTheDocument) {
    EXPECT_EQ(failureOf("{\"a\":1} \r\n\t"), "parsed");
    EXPECT_EQ(failureOf("{\"a\":1} x").rfind("Invalid JSON: ", 0), 0u);
    EXPECT_EQ(failureOf("{\"a\":1}{}").rfind("Invalid JSON: ", 0), 0u);
    // The explicit length keeps the embedded NUL inside the string. Offset 7 is the byte just
    // after the closing brace in the first text and inside the string value in the second, so a
    // NUL is refused wherever it sits.
    EXPECT_EQ(failureOf(std::string("{\"a\":1}\0junk", 12)), "Invalid JSON: a NUL byte at offset 7");
    EXPECT_EQ(failureOf(std::string("{\"a\":\"b\0\"}", 10)), "Invalid JSON: a NUL byte at offset 7");
}

TEST(JsonText, CommentsOnlyWhereAllowed) {
    struct Case {
        std::string text;
        Json parsed;
        bool plainJson;
    };
    const std::vector<Case> cases{
        {"// settings\n{\"a\": 1 /* one */}", Json{{"a", 1}}, false},
        {"{\"url\": \"http://h/p\" // the address\n}", Json{{"url", "http://h/p"}}, false},
        {"{\"text\": \"/* kept */ // kept\"}", Json{{"text", "/* kept */ // kept"}}, true},
    };
    // Each text is parsed twice. The commented parser must give the expected object, and the plain
    // parser must accept the text only when plainJson is set, so comment-like text inside a string
    // value survives both parsers.
    for (const auto& [text, parsed, plainJson] : cases) {
        EXPECT_EQ(parseCommentedJsonObjectText(text), parsed) << text;
        EXPECT_EQ(failureOf(text) == "parsed", plainJson) << text;
    }
    // An unterminated block comment fails, and so does a text that holds only a comment and no
    // object.
    EXPECT_THROW(parseCommentedJsonObjectText("{\"a\": 1 /* open"), Exception);
    EXPECT_THROW(parseCommentedJsonObjectText("// only a comment"), Exception);
}

TEST(Exception, RendersForDialogsAndCarriesAStackTrace) {
    const Exception failure("Can't upload files.");
    EXPECT_EQ(failure.toString(), "Exception: Can't upload files.");
    EXPECT_EQ(describeFailure(failure), "Exception: Can't upload files.");
    // The stack trace starts with a frame numbered #0, while a std::runtime_error carries no trace
    // and renders as its bare what() text.
    EXPECT_EQ(failure.stackTrace().rfind("#0 ", 0), 0u);
    EXPECT_EQ(describeFailure(std::runtime_error("plain")), "plain");
    EXPECT_EQ(stackTraceOf(std::runtime_error("plain")), "(no stack trace)");
}

TEST(Exception, ItsMessageAloneIsForAScreensOwnWords) {
    // failureMessage returns the bare message, without the "Exception: " prefix that toString and
    // describeFailure add.
    EXPECT_EQ(failureMessage(Exception("Configuration lacks auth")), "Configuration lacks auth");
    EXPECT_EQ(failureMessage(TypeError("title: expected a string")), "title: expected a string");
    EXPECT_EQ(failureMessage(std::runtime_error("plain")), "plain");
}
