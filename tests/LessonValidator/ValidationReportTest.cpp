/*
 * Tests ValidationReport::saveToCsv, which writes a header of counts and percentage, a
 * column-title row, then one semicolon-separated, fully quoted row per entry. Each test writes
 * into a temporary directory and reads the file back as text.
 */
#include "LessonValidator/ValidationReport.h"
#include "Support/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// An unreadable or absent file yields "<missing>", so the comparison fails instead of the read
// throwing.
std::string fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// The first correct entries are marked correct and the rest failed, each with an empty recognised
// text and no closest variant.
ValidationReport reportOf(int correct, int failed) {
    ValidationReport report;
    for (int i = 0; i < correct + failed; ++i)
        report.entries.push_back({"a" + std::to_string(i), "", i < correct, {}});
    return report;
}

} // namespace

// The percentage has two decimals, and with no entries it is 0.00% rather than a division by zero.
// Saving also recounts correct and failed from the entries.
TEST(ValidationReport, HeaderCountsAndPercentage) {
    struct Case {
        int correct;
        int failed;
        const char* header;
    };
    for (const Case& c : {Case{0, 0, R"("Total: 0";"Failed: 0";"Correct: 0";"Correct: 0.00%")"},
                          Case{2, 1, R"("Total: 3";"Failed: 1";"Correct: 2";"Correct: 66.67%")"},
                          Case{1, 7, R"("Total: 8";"Failed: 7";"Correct: 1";"Correct: 12.50%")"},
                          Case{1, 1, R"("Total: 2";"Failed: 1";"Correct: 1";"Correct: 50.00%")"},
                          Case{4, 0, R"("Total: 4";"Failed: 0";"Correct: 4";"Correct: 100.00%")"}}) {
        QTemporaryDir dir;
        ValidationReport report = reportOf(c.correct, c.failed);
        const QString path = dir.filePath("report.csv");
        report.saveToCsv(path.toStdString());
        const std::string text = fileText(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.header);
        EXPECT_EQ(report.correct, c.correct) << "recounted from the entries";
        EXPECT_EQ(report.failed, c.failed);
    }
}

// Every field is quoted with inner quotes doubled, so a recognised text of "" becomes six quote
// characters. Fields are joined by ';' and rows end with a bare LF. A closest variant prints as
// its wording plus the distance to two decimals (1/9 shows as 0.11); an absent one prints as an
// empty field.
TEST(ValidationReport, WritesEveryFieldQuotedWithLfAndInnerQuotesDoubled) {
    QTemporaryDir dir;
    ValidationReport report;
    report.failed = 99; // stale counts are recounted
    report.entries = {{"It's blue", " it's blue", true, {}},
                      {R"(He said "hi"; bye)", R"("")", false, {}},
                      {"Dzień dobry", "dzien", false, ClosestVariant{nullptr, "Dzień dobry", 0.5, {}}},
                      {"Voy a Madrid", "boy a madrid", false, ClosestVariant{nullptr, "Voy a Madrid", 1.0 / 9, {}}}};
    // A file name with spaces, in the same form the command line produces.
    const QString path = dir.filePath("Validation_report_en_At the airport.csv");
    report.saveToCsv(path.toStdString());
    EXPECT_EQ(fileText(path), "\"Total: 4\";\"Failed: 3\";\"Correct: 1\";\"Correct: 25.00%\"\n"
                              "\"Original Text\";\"Recognized Text\";\"Is Correct\";\"Closest Variant\"\n"
                              "\"It's blue\";\" it's blue\";\"true\";\"\"\n"
                              "\"He said \"\"hi\"\"; bye\";\"\"\"\"\"\";\"false\";\"\"\n"
                              "\"Dzień dobry\";\"dzien\";\"false\";\"Dzień dobry (0.50)\"\n"
                              "\"Voy a Madrid\";\"boy a madrid\";\"false\";\"Voy a Madrid (0.11)\"\n");
}

// A missing parent folder makes saveToCsv throw an Exception whose message contains the path, and
// nothing is left in the directory.
TEST(ValidationReport, AnUnwritablePathFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    ValidationReport report = reportOf(1, 0);
    const QString path = dir.filePath("no-such-folder/report.csv");
    try {
        report.saveToCsv(path.toStdString());
        ADD_FAILURE() << "no failure";
    } catch (const Exception& failure) {
        EXPECT_NE(failure.message().find(path.toStdString()), std::string::npos) << failure.message();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
