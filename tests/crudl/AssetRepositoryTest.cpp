/*
 * Checks how AssetRepository turns the text files of an asset bundle into lessons, and how
 * DirectoryAssetBundle lists and reads a real folder. FakeAssetBundle serves text held in memory
 * in a fixed catalogue order. loadLessons runs a repository over the "assets/lessons/" prefix to
 * completion while capturing stdout, so each test can compare both the lessons that came out and
 * the log lines written for the files that were skipped. The DirectoryAssetBundle tests build
 * folders, a named pipe and sparse files in a temporary directory, then check the catalogue order
 * and each read failure message.
 */
#include "crudl/AssetRepository.h"

#include "LessonModel/Lesson.h"
#include "platform/DirectoryAssetBundle.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

using namespace orvalo;

namespace {

constexpr const char* kLessonTemplate =
    R"({"title":"%1","description":"d","learningLang":"en","knownLang":"de","questions":[]})";

// QString::arg drops the title into the template as it is, without JSON escaping, so a title
// holding a quote or backslash would give invalid JSON; lessonText("First") yields
// {"title":"First",...}.
std::string lessonText(const char* title) {
    return QString(kLessonTemplate).arg(title).toStdString();
}

/// Assets held in memory; a path mapped to std::nullopt cannot be read.
class FakeAssetBundle : public AssetBundle {
public:
    // A vector rather than a map, so catalogue() returns paths in the order the test wrote them,
    // which the expected title order depends on; an entry with no text is listed but fails to
    // read.
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    bool catalogueFails = false;

    // Throwing here, before any path is listed, lets a test check that a catalogue failure reaches
    // the caller instead of being logged per file.
    QCoro::Task<std::vector<std::string>> catalogue() const override {
        if (catalogueFails)
            throw Exception("catalogue unavailable");
        std::vector<std::string> paths;
        for (const auto& [path, text] : files)
            paths.push_back(path);
        co_return paths;
    }

    // The size limit is ignored; the first entry with this path and some text is returned, and a
    // path that is absent or mapped to std::nullopt throws "cannot open <path>".
    QCoro::Task<std::string> readText(std::string path, std::size_t) const override {
        for (const auto& [known, text] : files) {
            if (known == path && text)
                co_return *text;
        }
        throw Exception("cannot open " + path);
    }
};

struct Loaded {
    std::vector<std::string> titles;
    std::vector<std::string> logLines;
};

// Capture starts before the task runs, so every line the repository prints while loading lands in
// logLines; the captured text is split at newlines, one entry per line.
Loaded loadLessons(std::shared_ptr<const AssetBundle> bundle) {
    const AssetRepository<Lesson> repository(std::move(bundle), "assets/lessons/", &Lesson::fromJson);
    testing::internal::CaptureStdout();
    const auto lessons = orvalo::test::runTask(repository.getItems());
    std::istringstream output(testing::internal::GetCapturedStdout());
    Loaded loaded;
    for (const auto& lesson : lessons)
        loaded.titles.push_back(lesson->title);
    for (std::string line; std::getline(output, line);)
        loaded.logLines.push_back(line);
    return loaded;
}

} // namespace

// Only entries under the exact folder prefix count. lessons-old and images are left out because
// the prefix ends in a slash, while sub/g.json in a nested folder and d.txt without a .json ending
// are both taken in, as the two Invalid JSON lines (from d.txt and the unreadable f.json) show.
TEST(AssetRepository, SkipsBadFilesWithTheirLogLinesAndKeepsCatalogueOrder) {
    auto bundle = std::make_shared<FakeAssetBundle>();
    bundle->files = {
        {"assets/lessons/a.json", lessonText("First")},
        {"assets/lessons/b.json", "{}"},
        {"assets/lessons/c.json", "[]"},
        {"assets/lessons/d.txt", "a note, not JSON"},
        {"assets/lessons/e.json", R"({"description":"d","learningLang":"en","knownLang":"de","questions":[]})"},
        {"assets/lessons/f.json", std::nullopt},
        {"assets/lessons/sub/g.json", lessonText("Nested")},
        {"assets/lessons-old/h.json", lessonText("Sibling")},
        {"assets/images/x.png", "not a lesson"},
        {"assets/lessons/z.json", lessonText("Last")},
    };
    const auto loaded = loadLessons(bundle);
    // Titles follow catalogue order, a before sub/g before z, and each failing file is dropped
    // from the list rather than failing the whole load.
    EXPECT_EQ(loaded.titles, (std::vector<std::string>{"First", "Nested", "Last"}));
    // Lines are grouped by stage, not by path: the read failure of f.json comes first although
    // c.json precedes it in the catalogue, then the decoding failures, then the one
    // object-creation failure.
    ASSERT_EQ(loaded.logLines.size(), 5u);
    // rfind(prefix, 0) == 0 is a starts-with check; the line goes on past the checked text, so
    // only its start is compared.
    EXPECT_EQ(loaded.logLines[0].rfind("Error loading asset assets/lessons/f.json: "
                                       "Exception: cannot open assets/lessons/f.json: #0 ",
                                       0),
              0u);
    EXPECT_EQ(loaded.logLines[1], "Error decoding JSON: Exception: Expected a JSON object, got array");
    EXPECT_EQ(loaded.logLines[2].rfind("Error decoding JSON: Exception: Invalid JSON: ", 0), 0u);
    EXPECT_EQ(loaded.logLines[3].rfind("Error decoding JSON: Exception: Invalid JSON: ", 0), 0u);
    // Of the two objects without a title, b.json's {} and e.json, the expected five lines hold
    // just this one creation failure.
    EXPECT_EQ(loaded.logLines[4],
              "Error creating object: TypeError: title: missing, expected a string");
}

TEST(AssetRepository, EmptyFolderGivesNothingAndLogsNothing) {
    auto bundle = std::make_shared<FakeAssetBundle>();
    bundle->files = {{"assets/images/a.png", "x"}};
    const auto loaded = loadLessons(bundle);
    EXPECT_TRUE(loaded.titles.empty());
    EXPECT_TRUE(loaded.logLines.empty());
}

// Unlike a single unreadable file, a catalogue that cannot be read makes getItems throw instead of
// yielding an empty list.
TEST(AssetRepository, FailsWhenTheCatalogueCannotBeRead) {
    auto bundle = std::make_shared<FakeAssetBundle>();
    bundle->catalogueFails = true;
    const AssetRepository<Lesson> repository(bundle, "assets/lessons/", &Lesson::fromJson);
    EXPECT_THROW(orvalo::test::runTask(repository.getItems()), Exception);
}

TEST(DirectoryAssetBundle, ListsInstalledAssetsInSortedPathOrder) {
    QTemporaryDir root;
    // outside.json sits beside the assets folder and is expected to be missing from the listing.
    for (const char* path : {"assets/lessons/b.json", "assets/lessons/a/z.json",
                             "assets/images/p.png", "assets/lessons/A.json", "outside.json"}) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file's content is its own path, so a successful read can be checked against the
        // path it came from.
        file.write(path);
    }
    const DirectoryAssetBundle bundle(root.path());
    // The order is byte-wise on the whole path: "A.json" sorts before "a/z.json" because uppercase
    // letters come first, and "a/z.json" sorts before "b.json".
    EXPECT_EQ(orvalo::test::runTask(bundle.catalogue()),
              (std::vector<std::string>{"assets/images/p.png", "assets/lessons/A.json",
                                        "assets/lessons/a/z.json", "assets/lessons/b.json"}));
    EXPECT_EQ(orvalo::test::runTask(bundle.readText("assets/lessons/a/z.json", 100)), "assets/lessons/a/z.json");
    EXPECT_THROW(orvalo::test::runTask(bundle.readText("assets/lessons/none.json", 100)), Exception);

    // A root that does not exist makes the catalogue itself throw rather than return an empty
    // list.
    const DirectoryAssetBundle missing(root.filePath("nowhere"));
    EXPECT_THROW(orvalo::test::runTask(missing.catalogue()), Exception);
}

// Four ways a read can fail, each checked for its exact message, which names the asset path before
// the reason.
TEST(DirectoryAssetBundle, ReadsOnlyRegularFilesUpToTheLimitNamingTheAsset) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("assets/lessons/folder.json");
    // mkfifo makes a POSIX named pipe, which has a path but is not a regular file, so it has to be
    // refused by its type.
    ASSERT_EQ(mkfifo(QFile::encodeName(root.filePath("assets/lessons/pipe.json")).constData(), 0600), 0);
    QFile large(root.filePath("assets/lessons/large.json"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // One byte over the limit of 100 passed to readText below, so the size check is hit exactly at
    // its edge.
    ASSERT_TRUE(large.resize(101));
    large.close();
    const DirectoryAssetBundle bundle(root.path());

    const std::vector<std::pair<std::string, std::string>> cases{
        {"assets/lessons/folder.json", "not a regular file (a folder)"},
        {"assets/lessons/pipe.json", "not a regular file (a named pipe)"},
        {"assets/lessons/large.json", "too large: 101 bytes, the limit is 100 bytes"},
        {"assets/lessons/none.json", "cannot open: No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        try {
            orvalo::test::runTask(bundle.readText(path, 100));
            // Reached only if the read unexpectedly succeeds.
            ADD_FAILURE() << path << " was read";
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.message(), "Cannot read asset " + path + ": " + reason);
        }
    }
}

TEST(DirectoryAssetBundle, TheLessonLoaderSkipsAnOversizedLessonWithALogLine) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("assets/lessons");
    QFile lesson(root.filePath("assets/lessons/a.json"));
    ASSERT_TRUE(lesson.open(QIODevice::WriteOnly));
    lesson.write(QByteArray::fromStdString(lessonText("Small")));
    lesson.close();
    // Sparse: no room on disk, yet far beyond what a lesson may hold.
    QFile huge(root.filePath("assets/lessons/huge.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The qint64 operand keeps the shift out of int, where 4 << 30 would overflow; the result is
    // 4294967296 bytes.
    ASSERT_TRUE(huge.resize(qint64{4} << 30));
    huge.close();

    // Here the repository picks the size limit itself; the log shows it as 16777216 bytes, so
    // huge.json is refused while a.json loads.
    const auto loaded = loadLessons(std::make_shared<DirectoryAssetBundle>(root.path()));
    EXPECT_EQ(loaded.titles, std::vector<std::string>{"Small"});
    // A failed read decodes as the empty text, which has a line of its own.
    ASSERT_EQ(loaded.logLines.size(), 2u);
    // The trailing << prints the whole line when the prefix check fails.
    EXPECT_EQ(loaded.logLines[0].rfind("Error loading asset assets/lessons/huge.json: Exception: Cannot read asset "
                                       "assets/lessons/huge.json: too large: 4294967296 bytes, the limit is "
                                       "16777216 bytes",
                                       0),
              0u)
        << loaded.logLines[0];
    EXPECT_EQ(loaded.logLines[1].rfind("Error decoding JSON: ", 0), 0u);
}
