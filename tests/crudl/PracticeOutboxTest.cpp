/*
 * Checks PracticeOutbox, which keeps unsent practice events on disk, one file per event, and reads
 * them back when a new outbox opens the same folder. Tests compare outboxes through jsonById, the
 * serialized form of each kept event by id, so equality covers every field. They cover restart,
 * removal, files that cannot be read, per-account folders under "unsent-practice", and an event
 * whose file cannot be written.
 */
#include "crudl/PracticeOutbox.h"
#include "Review/PracticeEventJson.h"
#include "Support/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// The lesson id holds "../" and non-ASCII text, so any use of ids in file names would show up; a
// skipped answer carries no answerKey.
PracticeEvent event(std::string eventId, AnswerWay way, std::int64_t momentMs) {
    PracticeEvent made;
    made.eventId = std::move(eventId);
    made.lessonId = "../colours ż/1";
    made.questionKey = "What colour is the sky?";
    if (way != AnswerWay::Skipped)
        made.answerKey = "blue";
    made.way = way;
    made.timeToShowHelpPressed = 900;
    made.timeToAnswerWithHelp = 2100;
    made.moment = PracticeMoment(std::chrono::milliseconds(momentMs));
    made.learningLang = "en";
    made.knownLang = "pl";
    return made;
}

// Dumped JSON per id lets two outboxes be compared with one map equality, and std::map keeps the
// ids sorted.
std::map<std::string, std::string> jsonById(const PracticeOutbox& outbox) {
    std::map<std::string, std::string> texts;
    for (const auto& [eventId, kept] : outbox.events())
        texts[eventId] = PracticeEventJson::toJson(kept).dump();
    return texts;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(PracticeOutbox, KeptEventsAreThereAfterARestartEachInAnOwnerOnlyFileUntilRemoved) {
    QTemporaryDir root;
    const QString folder = root.filePath("outbox");
    std::map<std::string, std::string> expected;
    {
        // The inner scope ends this outbox before the second one reads the folder, so only what
        // reached the disk can come back.
        PracticeOutbox outbox(folder);
        // The id "../../b" would climb out of the folder if it were used as a path.
        for (const auto& made : {event("a-1", AnswerWay::VoiceAfterReveal, 1'767'225'600'123),
                                 event("../../b", AnswerWay::Skipped, 1'767'225'700'000),
                                 event("c-3", AnswerWay::SelectedByHand, 1'767'225'800'000)}) {
            outbox.keep(made);
            expected[made.eventId] = PracticeEventJson::toJson(made).dump();
        }
    }
    PracticeOutbox restarted(folder);
    EXPECT_EQ(jsonById(restarted), expected);
    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 3);
    // Every file name is 64 lowercase hex digits plus ".json", whatever the event id, so "../../b"
    // ends up inside the folder like the rest.
    for (const QString& name : files)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.json$")).match(name).hasMatch()) << name.toStdString();
    // No group or other permission bits may be set on the folder.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    restarted.remove("../../b");
    // Removing an id that was never kept is expected to pass without a throw.
    restarted.remove("never-kept");
    expected.erase("../../b");
    EXPECT_EQ(jsonById(restarted), expected);
    // A fresh outbox over the same folder agrees, so remove also deleted the file.
    EXPECT_EQ(jsonById(PracticeOutbox(folder)), expected);
}

TEST(PracticeOutbox, AFileThatCannotBeReadIsLoggedAndLeftAndTheOthersAreRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const QByteArray otherEvent =
        QByteArray::fromStdString(PracticeEventJson::toJson(event("other", AnswerWay::VoiceUnaided, 5)).dump());
    // Swapping the way for "humming" keeps valid JSON, so the failure comes from reading the
    // answer way. A sound event under a name that is not its own is rejected. The last case is
    // 65537 bytes, one over the 65536-byte limit.
    for (const Case& row : std::vector<Case>{
             {"not JSON", "{\"eventId\": \"a-", "skipped: Exception: "},
             {"an unknown way", QByteArray(otherEvent).replace("voiceUnaided", "humming"), "answeredBy"},
             {"another event's file", otherEvent, "skipped: Exception: it holds another event"},
             {"too large", QByteArray(64 * 1024 + 1, ' '), "larger than 65536 bytes"},
         }) {
        // Each case puts one bad file beside two good ones and expects only the good ones back,
        // plus a log line that starts by naming the file and contains the reason.
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        std::map<std::string, std::string> good;
        {
            PracticeOutbox outbox(root.path());
            outbox.keep(event("a-1", AnswerWay::VoiceUnaided, 1000));
            outbox.keep(event("b-2", AnswerWay::Skipped, 2000));
            good = jsonById(outbox);
        }
        // Sixty-four 'b's plus ".json" has the shape of real file names, so the outbox tries to
        // read it.
        const QString badName = QStringLiteral("%1.json").arg(QString(64, u'b'));
        writeFile(root.filePath(badName), row.bytes);
        testing::internal::CaptureStdout();
        const PracticeOutbox restarted(root.path());
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(jsonById(restarted), good);
        EXPECT_TRUE(logged.starts_with("Unsent practice in " + badName.toStdString() + " skipped: ")) << logged;
        EXPECT_NE(logged.find(row.reason), std::string::npos) << logged;
        EXPECT_TRUE(QFile::exists(root.filePath(badName))) << "the user's file stays for a look";
    }
}

TEST(PracticeOutbox, EachAccountHasAFolderOfItsOwn) {
    QTemporaryDir data;
    // Both ids contain a slash, and the second tries to climb out; each must still land in a
    // folder directly inside "unsent-practice".
    const auto ada = PracticeOutbox::forAccount(data.path(), "eu-west-1_pool/sub-ada");
    const auto escaping = PracticeOutbox::forAccount(data.path(), "../../sub-eve");
    ada->keep(event("a-1", AnswerWay::VoiceUnaided, 1000));
    // A second account sees none of the first one's events, while reopening the first account's
    // outbox finds its single event.
    EXPECT_TRUE(PracticeOutbox::forAccount(data.path(), "eu-west-1_pool/sub-bob")->empty());
    EXPECT_EQ(PracticeOutbox::forAccount(data.path(), "eu-west-1_pool/sub-ada")->events().size(), 1u);
    for (const auto& outbox : {ada, escaping})
        EXPECT_EQ(QFileInfo(outbox->folder()).dir().absolutePath(), QDir(data.filePath("unsent-practice")).absolutePath());
    // An empty account id or an empty data path is refused with an Exception.
    EXPECT_THROW(PracticeOutbox::forAccount(data.path(), ""), Exception);
    EXPECT_THROW(PracticeOutbox::forAccount(QString(), "eu-west-1_pool/sub-ada"), Exception);
}

TEST(PracticeOutbox, AnEventThatCannotBeWrittenStaysListedAndTheFailureIsThrown) {
    QTemporaryDir root;
    const QString notAFolder = root.filePath("file");
    writeFile(notAFolder, "x");
    // The outbox folder path names an existing file, so writing an event there must fail.
    PracticeOutbox outbox(notAFolder);
    EXPECT_THROW(outbox.keep(event("a-1", AnswerWay::VoiceUnaided, 1000)), Exception);
    // The event whose write failed still counts in events(), so it is not lost from memory.
    EXPECT_EQ(outbox.events().size(), 1u);
}
