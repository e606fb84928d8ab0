#pragma once

#include <string>

namespace orvalo::test {

/// The stand-in engine's record: one line per thing the host asked, appended
/// to the file named by ORVALO_STANDIN_RECORD (nothing when it is unset).
class StandInRecord {
public:
    static void write(const std::string& line);
    /// Whether ORVALO_STANDIN_FAIL (comma-separated) holds `token`.
    static bool failing(const std::string& token);
};

} // namespace orvalo::test

namespace orvalo::test {

/// How the record writes bytes (such as an argument's UTF-8): lower-case hex.
inline std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

/// A top-level window message the stand-in engine handles itself, and its answer.
constexpr unsigned kEngineHandledMessage = 0x8000 + 0x4F; // WM_APP + 0x4F
constexpr long long kEngineHandledResult = 0x4F2A;

} // namespace orvalo::test
