/*
 * Drives LessonTool in process through run(), capturing the exit status and both output streams
 * instead of starting a program. A fixture writes test files into a fresh temporary folder and
 * deletes it afterwards. The tests cover per-file reports from check and lint, refusal of files
 * that are not regular or are too large, the normalize and match commands, and usage errors.
 */
#include "LessonTool.h"

#include "Support/file_utils.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace orvalo;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Each call builds a new tool with new streams, so no output carries over from one run to the
// next.
Outcome runTool(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    LessonTool tool(out, err);
    const int status = tool.run(arguments);
    return {status, out.str(), err.str()};
}

class LessonToolCheck : public testing::Test {
protected:
    // Binary mode, so the bytes, including NULs, are written exactly as given.
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = _dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // mkdtemp replaces the XXXXXX in place, which gives each test its own folder. data() can be
    // written to here.
    std::filesystem::path _dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lesson-tool-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
};

} // namespace

TEST_F(LessonToolCheck, ReportsEachFileAndFailsWhenAnyFails) {
    const std::string valid = std::string(ORVALO_SOURCE_DIR) + "/tests/fixtures/lessons/valid.json";
    const std::string noTitle = write("no-title.json", R"({"description":"d","learningLang":"en",
        "knownLang":"pl","questions":[]})");
    const std::string notJson = write("note.json", "remember to add lessons");
    // A NUL, a 0xff byte and a brace: the explicit length of 3 keeps the NUL in the string.
    const std::string binary = write("binary.json", std::string("\0\xff{", 3));
    const std::string missing = (_dir / "missing.json").string();
    std::ifstream validFile(valid, std::ios::binary);
    const std::string validText{std::istreambuf_iterator<char>(validFile), {}};
    // Valid JSON followed by a NUL and junk, to show that the tool reads past a NUL and rejects
    // trailing bytes.
    const std::string trailing = write("trailing.json", validText + std::string("\0junk", 5));

    const auto outcome = runTool({"check", valid, noTitle, notJson, binary, missing, trailing});
    // One failed file is enough to make the whole run return 1.
    EXPECT_EQ(outcome.status, 1);
    std::istringstream lines(outcome.out);
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);)
        printed.push_back(line);
    // One line per argument, printed in argument order.
    ASSERT_EQ(printed.size(), 6u);
    EXPECT_EQ(printed[0], valid + ": ok");
    EXPECT_EQ(printed[1], noTitle + ": title: missing, expected a string");
    // rfind(x, 0) == 0 checks for a prefix, because the text of the parser error is not fixed.
    EXPECT_EQ(printed[2].rfind(notJson + ": Invalid JSON: ", 0), 0u);
    EXPECT_EQ(printed[3].rfind(binary + ": Invalid JSON: ", 0), 0u);
    // The reason after "cannot open" is the system's error text for a missing file.
    EXPECT_EQ(printed[4], missing + ": cannot open: No such file or directory");
    EXPECT_EQ(printed[5].rfind(trailing + ": Invalid JSON: ", 0), 0u) << printed[5];

    EXPECT_EQ(runTool({"check", valid}).status, 0);
}

TEST_F(LessonToolCheck, ReadsOnlyRegularFilesUpToTheLimit) {
    const auto folder = _dir / "folder.json";
    std::filesystem::create_directory(folder);
    const auto pipe = _dir / "pipe.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Sparse: takes no room on disk, but reading it whole would take its size in memory.
    const auto huge = _dir / "huge.json";
    std::ofstream(huge).close();
    // 4 << 30 is 4294967296 bytes, which is the size the expected message quotes.
    std::filesystem::resize_file(huge, std::uintmax_t{4} << 30);
    const auto atLimit = _dir / "at-limit.json";
    std::ofstream(atLimit).close();
    std::filesystem::resize_file(atLimit, file_utils::kMaxLessonFileBytes);

    const std::vector<std::pair<std::string, std::string>> cases{
        {folder.string(), "not a regular file (a folder)"},
        {pipe.string(), "not a regular file (a named pipe)"},
        {"/dev/zero", "not a regular file (a device)"},
        {huge.string(), "too large: 4294967296 bytes, the limit is 16777216 bytes"},
        {atLimit.string(), "Invalid JSON: "},
    };
    // Both commands go through the same file checks.
    for (const auto& command : {"check", "lint"}) {
        for (const auto& [path, reason] : cases) {
            const auto outcome = runTool({command, path});
            EXPECT_EQ(outcome.status, 1) << command << " " << path;
            EXPECT_EQ(outcome.out.rfind(path + ": " + reason, 0), 0u) << outcome.out;
        }
    }
}

TEST_F(LessonToolCheck, LintNamesTheFileOfEachWarning) {
    const std::string valid = std::string(ORVALO_SOURCE_DIR) + "/tests/fixtures/lessons/valid.json";
    const std::string sameTitle = write("same-title.json", R"({"title":"Colours!","description":"d",
        "learningLang":"en","knownLang":"pl","questions":[]})");
    const std::string broken = write("broken.json", "{");

    // One file alone gives lint nothing to compare, so it prints nothing and returns 0.
    EXPECT_EQ(runTool({"lint", valid}).out, "");
    EXPECT_EQ(runTool({"lint", valid}).status, 0);
    const auto outcome = runTool({"lint", valid, sameTitle, broken});
    EXPECT_EQ(outcome.status, 1);
    // The warning is printed once for each file in the pair, each time naming that file's own
    // title first.
    EXPECT_NE(outcome.out.find(valid + ": title \"Colours\" contains the title \"Colours!\""),
              std::string::npos);
    EXPECT_NE(outcome.out.find(sameTitle + ": title \"Colours!\" contains the title \"Colours\""),
              std::string::npos);
    // A file that does not parse is reported among the warnings, and it also makes the status 1.
    EXPECT_NE(outcome.out.find(broken + ": Invalid JSON: "), std::string::npos);
}

// match prints the zero-based index of the chosen candidate, or -1, and returns 0 either way.
TEST(LessonTool, NormalizeAndMatch) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"normalize", "¿Cómo estás?"}, "como estas\n"},
        {{"match", "tak proszę", "tak", "tak, proszę"}, "0\n"},
        {{"match", "tak proszę", "nie", "tak, proszę"}, "1\n"},
        {{"match", "nie wiem", "tak"}, "-1\n"},
        {{"match", "yesterday", "No", "Yes"}, "-1\n"},
        {{"match", "I don't know", "No", "Yes"}, "-1\n"},
        {{"match", "well, yes", "No", "Yes"}, "1\n"},
    };
    for (const auto& [arguments, printed] : cases) {
        const auto outcome = runTool(arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, printed) << arguments[1];
    }
}

// Status 2 covers no command, an unknown command, check without files, and normalize or match with
// the wrong number of arguments.
TEST(LessonTool, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases{
        {}, {"frobnicate"}, {"check"}, {"normalize"}, {"normalize", "a", "b"}, {"match", "text"}};
    for (const auto& arguments : cases) {
        const auto outcome = runTool(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Usage: orvalo-lesson"), std::string::npos);
    }
    const auto help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check FILE..."), std::string::npos);
    const auto version = runTool({"--version"});
    EXPECT_EQ(version.status, 0);
    // ORVALO_VERSION is a string literal, so it joins the surrounding literals at compile time.
    EXPECT_EQ(version.out, "orvalo-lesson " ORVALO_VERSION "\n");
}
