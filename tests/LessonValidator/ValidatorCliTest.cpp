// The command-line path end to end: the real orvalo_team and recogniser worker
// with the tiny test model, on the fixture lessons. With --silent the
// validator's synthesis gives 16 silent samples, which the model hears as the
// empty text; the fixture answers "?", "!" and "¡!" normalise to the empty
// text and so match.

#include "../OvASR/ModelFixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace orvalo;
using testing::HasSubstr;

namespace {

// exitCode stays -1 unless the program exited normally, for example when it crashed.
struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors;
    // Every file left in the working directory, keyed by name, with its contents; the report is
    // the only file any run is expected to write.
    std::map<std::string, std::string> files;
};

// Runs the built orvalo_team in a fresh temporary directory, so the report it writes can be
// collected and no run sees another's files.
Outcome runProgram(const QStringList& arguments, const QString& modelDir = test::tinyModelDir()) {
    QTemporaryDir workDir;
    QProcess program;
    program.setWorkingDirectory(workDir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lessons come from the validator fixtures and the model from modelDir, so tests can swap in
    // an absent or edited model.
    environment.insert("ORVALO_ASSETS_DIR", ORVALO_SOURCE_DIR "/tests/fixtures/validator");
    environment.insert("ORVALO_MODEL_DIR", modelDir);
    program.setProcessEnvironment(environment);
    program.start(ORVALO_BINARY_DIR "/bin/orvalo_team", arguments);
    // Waits at most 120 s for the run to finish.
    program.waitForFinished(120000);

    Outcome outcome;
    // A crash is reported as -1, so it never passes for a real exit code such as 0, 1 or 2.
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    // Empty pieces are dropped, including the one after the final newline.
    for (const QByteArray& line : program.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            outcome.lines.push_back(line.toStdString());
    outcome.errors = program.readAllStandardError().toStdString();
    for (const QString& name : QDir(workDir.path()).entryList(QDir::Files))
        outcome.files[name.toStdString()] = test::readAll(workDir.filePath(name)).toStdString();
    return outcome;
}

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

} // namespace

// With --silent every check here fails with the empty text. The option may stand anywhere among
// the arguments, and KNOWN precedes LEARNING. "all" validates every lesson for the pair and prints
// a cumulative score after each lesson (4, then 8 checks), and arguments after the title are
// ignored. Learning es has no fixture lessons, so its report holds only the header and the column
// row.
TEST(ValidatorCli, SilentWritesTheReportAndPrintsEveryCheck) {
    struct Case {
        QStringList arguments;
        Lines lines;
        Files files;
    };
    const std::vector<Case> cases = {
        {{"--silent", "de", "en", "Small talk"},
         {"Arguments: [--silent, de, en, Small talk]", "Validating Small talk...", "       Answer didn't match: .",
          "Validating ?...", "       Answer didn't match: .", "Validating !...",
          "       Answer didn't match: .", "0 % correct (0 correct, 3 failed, 3 total)",
          "Saving report to Validation_report_en_Small talk.csv..."},
         {{"Validation_report_en_Small talk.csv", "\"Total: 3\";\"Failed: 3\";\"Correct: 0\";\"Correct: 0.00%\"\n"
                                                  "\"Original Text\";\"Recognized Text\";\"Is Correct\";"
                                                  "\"Closest Variant\"\n"
                                                  "\"Small talk\";\"\";\"false\";\"\"\n"
                                                  "\"?\";\"\";\"false\";\"\"\n"
                                                  "\"!\";\"\";\"false\";\"\"\n"}}},
        {{"pl", "en", "all", "ignored", "--silent"},
         {"Arguments: [pl, en, all, ignored, --silent]", "Validating Colours...", "       Answer didn't match: .",
          "Validating ¡!...", "       Answer didn't match: .", "Validating It's blue...",
          "       Answer didn't match: .",
          "Validating He said \"hi\"; bye...", "       Answer didn't match: .",
          "0 % correct (0 correct, 4 failed, 4 total)", "Validating Either/or...", "       Answer didn't match: .",
          "Validating Tea...", "       Answer didn't match: .", "Validating Coffee...", "       Answer didn't match: .",
          "Validating Neither...", "       Answer didn't match: .", "0 % correct (0 correct, 8 failed, 8 total)",
          "Saving report to Validation_report_en_all.csv..."},
         {{"Validation_report_en_all.csv", "\"Total: 8\";\"Failed: 8\";\"Correct: 0\";\"Correct: 0.00%\"\n"
                                           "\"Original Text\";\"Recognized Text\";\"Is Correct\";"
                                           "\"Closest Variant\"\n"
                                           "\"Colours\";\"\";\"false\";\"\"\n"
                                           "\"¡!\";\"\";\"false\";\"\"\n"
                                           "\"It's blue\";\"\";\"false\";\"\"\n"
                                           "\"He said \"\"hi\"\"; bye\";\"\";\"false\";\"\"\n"
                                           "\"Either/or\";\"\";\"false\";\"\"\n"
                                           "\"Tea\";\"\";\"false\";\"\"\n"
                                           "\"Coffee\";\"\";\"false\";\"\"\n"
                                           "\"Neither\";\"\";\"false\";\"\"\n"}}},
        {{"es", "--silent", "en", "all"},
         {"Arguments: [es, --silent, en, all]", "Saving report to Validation_report_en_all.csv..."},
         {{"Validation_report_en_all.csv", "\"Total: 0\";\"Failed: 0\";\"Correct: 0\";\"Correct: 0.00%\"\n"
                                           "\"Original Text\";\"Recognized Text\";\"Is Correct\";"
                                           "\"Closest Variant\"\n"}}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runProgram(c.arguments);
        // Each case is named by its joined arguments.
        const std::string name = c.arguments.join(' ').toStdString();
        // Standard error is appended, so a failing run shows its reason.
        EXPECT_EQ(outcome.exitCode, 0) << name << "\n" << outcome.errors;
        EXPECT_EQ(outcome.lines, c.lines) << name;
        EXPECT_EQ(outcome.files, c.files) << name;
    }
}

// Without --silent the checks are spoken, so recognition results vary. The test therefore checks
// only the order of checks, the report's row count and each row's first column.
TEST(ValidatorCli, SpeaksEveryCheckByDefault) {
    const Outcome outcome = runProgram({"de", "en", "Small talk"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    // The absence of this message on standard error shows synthesis was enabled.
    EXPECT_THAT(outcome.errors, testing::Not(HasSubstr("TTS not enabled.")));
    const std::vector<std::string> checked = {"Small talk", "?", "!"};
    std::vector<std::string> validating;
    for (const std::string& line : outcome.lines)
        if (line.starts_with("Validating "))
            validating.push_back(line);
    EXPECT_EQ(validating, (Lines{"Validating Small talk...", "Validating ?...", "Validating !..."}));
    EXPECT_EQ(outcome.lines.back(), "Saving report to Validation_report_en_Small talk.csv...");
    ASSERT_EQ(outcome.files.size(), 1u);
    QList<QByteArray> rows = QByteArray::fromStdString(outcome.files.begin()->second).split('\n');
    // Drops the empty piece after the final LF, leaving the header, the column row and one row per
    // check.
    rows.removeAll(QByteArray());
    ASSERT_EQ(rows.size(), 2 + qsizetype(checked.size())) << outcome.files.begin()->second;
    EXPECT_TRUE(rows[0].startsWith("\"Total: 3\";")) << rows[0].toStdString();
    for (std::size_t i = 0; i < checked.size(); ++i)
        EXPECT_TRUE(rows[qsizetype(i) + 2].startsWith(QByteArray::fromStdString("\"" + checked[i] + "\";")))
            << rows[qsizetype(i) + 2].toStdString();
}

// --help and --version print and exit 0; an unknown option exits 2 and names the option on
// standard error. None of them writes a report.
TEST(ValidatorCli, AnswersHelpVersionAndUnknownOptions) {
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string printed;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: orvalo_team [--silent] KNOWN LEARNING TITLE|all", ""},
        {{"--version"}, 0, "orvalo_team " ORVALO_VERSION, ""},
        {{"--quiet", "de", "en", "all"}, 2, "", "Unknown option --quiet"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runProgram(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        std::string printed;
        for (const std::string& line : outcome.lines)
            printed += line + "\n";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << name;
        EXPECT_THAT(printed, HasSubstr(c.printed)) << name;
        EXPECT_THAT(outcome.errors, HasSubstr(c.errors)) << name;
        EXPECT_EQ(outcome.files, Files{}) << name;
    }
}

// Exit code 1 marks a run that started and failed: unknown title, unsupported or wrongly cased
// language, absent model, or a model that does not list the learning language. Exit code 2 marks
// too few arguments and prints the usage. No case leaves a report.
TEST(ValidatorCli, AFailedRunSaysWhyAndWritesNoReport) {
    // Left empty, so no model file is found there.
    QTemporaryDir withoutModel;
    QTemporaryDir withoutEnglish;
    // Copies the model with the encoder's language list edited so it no longer names en, making en
    // invalid for that copy.
    test::copyModelWithEdit(withoutEnglish.path(), test::kEncoderName,
                            [](QByteArray& bytes) { bytes.replace("en,es,de,pt,pl", "xx,es,de,pt,pl"); });
    struct Case {
        QStringList arguments;
        QString modelDir;
        int exitCode;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"de", "en", "Nothing"}, test::tinyModelDir(), 1, "No lesson titled \"Nothing\" for learning en and known de"},
        {{"en", "xx", "all"}, test::tinyModelDir(), 1, "Unsupported language code: xx"},
        {{"EN", "en", "all"}, test::tinyModelDir(), 1, "Unsupported language code: EN"},
        {{"de", "en", "Small talk"}, withoutModel.path(), 1, "Model file not found"},
        {{"de", "en", "Small talk"}, withoutEnglish.path(), 1, "Invalid language: en"},
        {{"en", "de"}, test::tinyModelDir(), 2, "Usage: orvalo_team [--silent] KNOWN LEARNING TITLE|all"},
        {{"en"}, test::tinyModelDir(), 2, "Usage: orvalo_team [--silent] KNOWN LEARNING TITLE|all"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runProgram(c.arguments, c.modelDir);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << name << "\n" << outcome.errors;
        EXPECT_THAT(outcome.errors, HasSubstr(c.reason)) << name;
        EXPECT_EQ(outcome.files, Files{}) << name;
        // The echo of the arguments is printed first even when the run fails.
        if (!c.arguments.isEmpty()) {
            ASSERT_FALSE(outcome.lines.empty()) << name;
            EXPECT_EQ(outcome.lines.front(), "Arguments: [" + c.arguments.join(", ").toStdString() + "]") << name;
        }
    }
}

// The title contains '/', so the report path points into a folder that does not exist. The run
// fails with exit 1 before validating anything, printing only the arguments line and the exact
// reason on standard error.
TEST(ValidatorCli, AReportThatCannotBeWrittenFailsTheRunBeforeItStarts) {
    const Outcome outcome = runProgram({"pl", "en", "Either/or"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors,
              "Validation failed: Cannot write the report Validation_report_en_Either/or.csv: No such file or directory\n");
    EXPECT_EQ(outcome.lines, Lines{"Arguments: [pl, en, Either/or]"});
    EXPECT_EQ(outcome.files, Files{});
}
