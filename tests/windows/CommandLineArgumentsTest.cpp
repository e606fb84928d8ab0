/*
 * CommandLineArguments::toUtf8 turns UTF-16 text into UTF-8, including surrogate pairs. Any
 * unpaired surrogate makes the whole result empty: "x", a lone high surrogate, "y" gives "", not
 * "xy".
 */
#include "CommandLineArguments.h"

#include <gtest/gtest.h>

namespace orvalo {
namespace {

TEST(CommandLineArgumentsTest, ConvertsUtf16ToUtf8AndInvalidTextToEmpty) {
    const struct {
        std::wstring utf16;
        std::string utf8;
    } cases[] = {
        {L"all", "all"},
        {L"", ""},
        {L"\u0141\u00D3D\u0179", "\xC5\x81\xC3\x93" "D" "\xC5\xB9"}, // ŁÓDŹ
        {L"A\u00E7\u00E3o", "A\xC3\xA7\xC3\xA3o"},                   // Ação
        {L"\U0001F600", "\xF0\x9F\x98\x80"},                          // a surrogate pair
        {std::wstring(L"x") + wchar_t(0xD800) + L"y", ""},            // unpaired high surrogate
        {std::wstring(1, wchar_t(0xDC00)), ""},                       // unpaired low surrogate
    };
    // The expected UTF-8 is attached to each failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineArguments::toUtf8(c.utf16), c.utf8) << c.utf8;
}

} // namespace
} // namespace orvalo
