/*
 * Checks digest_utils against fixed expected values: HMAC-SHA256 over a table of key and data
 * pairs, and SHA-256 and MD5 over three inputs. hmacCases builds the table, and hmacHexes
 * recomputes every entry in table order. The HMAC test therefore compares the same results twice
 * on this thread and once on a new thread, matching each against the expected hex by index.
 */
#include "Support/digest_utils.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvalo;

namespace {

// One HMAC check: the key and message as raw bytes, and the expected digest as hex text, compared
// as a string with toHex's output.
struct HmacCase {
    std::string key;
    std::string data;
    std::string hex;
};

// RFC 4231 test cases 1, 2, 4 and 6 (a key longer than the block is hashed
// first), plus the empty key, whose value Python's hmac module gives.
std::vector<HmacCase> hmacCases() {
    // Bytes 0x01 through 0x19 in order. The loop stops when byte reaches 26, so the key is 25
    // bytes long.
    std::string case4Key;
    for (char byte = 1; byte <= 25; ++byte)
        case4Key += byte;
    return {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {case4Key, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
}

std::vector<std::string> hmacHexes() {
    std::vector<std::string> hexes;
    for (const auto& testCase : hmacCases())
        hexes.push_back(digest_utils::toHex(digest_utils::hmacSha256(testCase.key, testCase.data)));
    return hexes;
}

} // namespace

// The contexts are reused, so each case runs after another key was set: no key
// or state carries over from the call before, on any thread.
TEST(DigestUtils, HmacSha256MatchesTheKnownValuesWhateverCameBefore) {
    const auto cases = hmacCases();
    for (int round = 0; round < 2; ++round) {
        // Fresh digests each round, so the second round starts after the last key of the first
        // round, the empty one.
        const auto hexes = hmacHexes();
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(hexes[i], cases[i].hex) << "case " << i << " round " << round;
    }
    std::vector<std::string> otherThread;
    // join returns before the comparison below, so otherThread is filled when it is read.
    std::thread([&] { otherThread = hmacHexes(); }).join();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(otherThread[i], cases[i].hex) << "case " << i << " on another thread";
}

TEST(DigestUtils, DigestsMatchTheKnownValues) {
    struct Case {
        std::string data;
        std::string sha256;
        std::string md5;
    };
    const std::vector<Case> cases{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "900150983cd24fb0d6963f7d28e17f72"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", "8215ef0796a20bcaaae116d3876c664a"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(digest_utils::sha256Hex(testCase.data), testCase.sha256) << testCase.data;
        EXPECT_EQ(digest_utils::md5Hex(testCase.data), testCase.md5) << testCase.data;
    }
}
