/*
 * Checks ProgressOutbox, which keeps unsent lesson progress records on disk, one file per lesson
 * id, and reloads them when a new outbox opens the folder. keep returns a KeptProgress handle, and
 * remove takes that handle. An acknowledgment for an older save therefore leaves a newer record of
 * the same lesson in place. The tests use the shared helpers in OutboxFiles.h for listing, writing
 * and logging. They cover restart, ids shaped like paths, acknowledgment, unreadable files,
 * per-account folders and failed writes.
 */
#include "crudl/ProgressOutbox.h"
#include "Support/Exception.h"
#include "crudl/OutboxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// One question "Sky?" with one answer "blue" whose timeToAnswerWithoutHelp is timeMs, so records
// for the same lesson can be told apart by that number; the version may be absent.
LessonProgressStatus record(std::string lessonId, std::optional<std::int64_t> version, std::int64_t timeMs) {
    LessonProgressStatus made;
    made.lessonId = std::move(lessonId);
    made.version = version;
    auto answer = std::make_shared<LessonProgressAnswer>();
    answer->timeToAnswerWithoutHelp = timeMs;
    auto question = std::make_shared<LessonProgressQuestion>();
    question->answers["blue"] = answer;
    made.questions["Sky?"] = question;
    return made;
}

std::map<std::string, std::string> jsonById(const ProgressOutbox& outbox) {
    std::map<std::string, std::string> texts;
    for (const auto& [lessonId, kept] : outbox.records())
        texts[lessonId] = kept->toJson().dump();
    return texts;
}

} // namespace

// Ids come from the backend or a lesson file: none of them names a path.
TEST(ProgressOutbox, KeptRecordsAreThereAfterARestartEachInAFileOfItsOwnInsideTheFolder) {
    QTemporaryDir root;
    const QString folder = root.filePath("outbox");
    // Ids include a climb out, an absolute path, and a name with spaces, non-ASCII letters, a
    // slash and its own ".json", none of which may shape a file name.
    const std::vector<LessonProgressStatus> records{record("colours-1", 3, 1500), record("../../escape", std::nullopt, 10),
                                                    record("/etc/passwd", 1, 20), record("Ćma ż/ .json", 2, 30)};
    std::map<std::string, std::string> expected;
    {
        ProgressOutbox outbox(folder);
        for (const auto& made : records) {
            outbox.keep(made);
            expected[made.lessonId] = made.toJson().dump();
        }
        // Checked before the restart too, so the in-memory view and the reloaded one are held to
        // the same map.
        EXPECT_EQ(jsonById(outbox), expected);
    }
    const ProgressOutbox restarted(folder);
    EXPECT_EQ(jsonById(restarted), expected);
    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 4);
    for (const QString& name : files)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.json$")).match(name).hasMatch()) << name.toStdString();
    // The temporary root holds nothing but the outbox folder, so no id wrote outside it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"outbox"});
    EXPECT_TRUE(onlyItsOwnerMayEnter(folder));
}

TEST(ProgressOutbox, ARecordLeavesOnceAcknowledgedUnlessALaterOneOfItsLessonWasKept) {
    QTemporaryDir root;
    ProgressOutbox outbox(root.path());
    // Handles are kept because remove takes a KeptProgress, not a lesson id.
    const KeptProgress first = outbox.keep(record("colours-1", 3, 1500));
    const KeptProgress other = outbox.keep(record("animals-2", 1, 700));
    outbox.remove(first);
    EXPECT_EQ(jsonById(outbox).count("colours-1"), 0u);
    EXPECT_EQ(jsonById(ProgressOutbox(root.path())).count("colours-1"), 0u);
    // One file is left, the animals-2 record.
    EXPECT_EQ(filesIn(root.path()).size(), 1);

    const KeptProgress sent = outbox.keep(record("animals-2", 1, 800));
    // A newer record of the same lesson takes the place of the one being sent.
    const KeptProgress later = outbox.keep(record("animals-2", 1, 900)); // played again while the save ran
    // Acknowledging this older handle, and then the even older other handle, must leave later in
    // place in memory and on disk.
    outbox.remove(sent);
    outbox.remove(other);
    EXPECT_EQ(outbox.records().at("animals-2"), later);
    EXPECT_EQ(jsonById(ProgressOutbox(root.path())), jsonById(outbox));
    // The time 900 belongs to the later record alone, so finding it shows which one survived.
    EXPECT_NE(jsonById(outbox).at("animals-2").find("900"), std::string::npos);
}

TEST(ProgressOutbox, AFileThatCannotBeReadIsLoggedAndSkippedAndTheOthersAreRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const QByteArray otherLesson = QByteArray::fromStdString(record("animals-2", 1, 5).toJson().dump());
    // A well-formed animals-2 record under a name that is not its own is rejected. The last case
    // is one byte over the 4194304-byte limit.
    for (const Case& row : std::vector<Case>{
             {"not JSON", "{\"lessonId\": \"colours-", "skipped: Exception: "},
             {"no lesson id", R"({"questions":{}})", "lessonId"},
             {"another lesson's file", otherLesson, "skipped: Exception: it holds the record of another lesson"},
             {"too large", QByteArray(4 * 1024 * 1024 + 1, ' '), "larger than 4194304 bytes"},
         }) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        std::map<std::string, std::string> good;
        {
            ProgressOutbox outbox(root.path());
            outbox.keep(record("colours-1", 3, 1500));
            outbox.keep(record("birds-3", std::nullopt, 40));
            good = jsonById(outbox);
        }
        // Same shape as the real names, so the outbox tries to read it.
        const QString badName = QStringLiteral("%1.json").arg(QString(64, u'b'));
        // Held in an optional so the outbox can be built inside the logged re-read and still be
        // inspected afterwards.
        std::optional<ProgressOutbox> restarted;
        const std::string logged =
            logOfRereadingBeside(root.path(), row.bytes, badName, [&] { restarted.emplace(root.path()); });
        EXPECT_EQ(jsonById(*restarted), good);
        EXPECT_TRUE(logged.starts_with("Unsent progress in " + badName.toStdString() + " skipped: ")) << logged;
        EXPECT_NE(logged.find(row.reason), std::string::npos) << logged;
    }
}

TEST(ProgressOutbox, EachAccountHasAFolderOfItsOwn) {
    QTemporaryDir data;
    const auto ada = ProgressOutbox::forAccount(data.path(), "eu-west-1_pool/sub-ada");
    // bob is made too, so the check below can tell that two accounts in one pool get different
    // folders.
    const auto bob = ProgressOutbox::forAccount(data.path(), "eu-west-1_pool/sub-bob");
    const auto escaping = ProgressOutbox::forAccount(data.path(), "../../sub-eve");
    ada->keep(record("colours-1", 3, 1500));
    EXPECT_TRUE(ProgressOutbox::forAccount(data.path(), "eu-west-1_pool/sub-bob")->empty());
    EXPECT_EQ(ProgressOutbox::forAccount(data.path(), "eu-west-1_pool/sub-ada")->records().size(), 1u);
    for (const auto& outbox : {ada, bob, escaping})
        EXPECT_EQ(QFileInfo(outbox->folder()).dir().absolutePath(), QDir(data.filePath("unsent-progress")).absolutePath());
    // All three share one parent folder, yet each account gets a name of its own.
    EXPECT_NE(ada->folder(), bob->folder());
    EXPECT_THROW(ProgressOutbox::forAccount(data.path(), ""), Exception);
    EXPECT_THROW(ProgressOutbox::forAccount(QString(), "eu-west-1_pool/sub-ada"), Exception);
}

TEST(ProgressOutbox, ARecordThatCannotBeWrittenStaysListedAndTheFailureIsThrown) {
    QTemporaryDir root;
    const QString notAFolder = root.filePath("file");
    writeFile(notAFolder, "x");
    // The outbox folder path names an existing file, so the write in keep must fail.
    ProgressOutbox outbox(notAFolder);
    EXPECT_THROW(outbox.keep(record("colours-1", 3, 1500)), Exception);
    // The record whose write failed still counts in records().
    EXPECT_EQ(outbox.records().size(), 1u);
}
