/*
 * LessonTool::run sends the first argument to check, lint, normalize or match, writing results to
 * _out and usage errors, with the usage text, to _err. The exit status is 0 on success, 1 for
 * undecodable files or lint warnings, and 2 for usage errors. check and lint share decodeFiles,
 * which catches each file's std::exception and turns it into a failure text.
 */
#include "LessonTool.h"

#include "LessonModel/JsonText.h"
#include "LessonModel/Lesson.h"
#include "LessonModel/LessonLint.h"
#include "LessonModel/LessonOperations.h"
#include "Support/Exception.h"
#include "Support/file_utils.h"

namespace orvalo {
namespace {

constexpr const char* kUsage = R"(Usage: orvalo-lesson COMMAND [ARGUMENTS]

Checks and inspects Orvalo lesson files.

Commands:
  check FILE...            decode each file as a lesson; prints "FILE: ok" or
                           "FILE: " and the reason; exit status 1 if any failed.
                           Only regular files up to 16 MB are read
  lint FILE...             warn about what makes lessons hard to use by voice:
                           empty texts, repeated questions, answers an earlier
                           answer always wins over, titles containing another
                           title of the same pair, unknown languages; exit
                           status 1 if there is any warning or undecodable file
  normalize TEXT           print TEXT as answers are compared: Latin accents
                           folded, lower case, . , ? ! ¡ ¿ ' " - and line feeds removed
  match TEXT VARIANT...    print the 0-based index of the first VARIANT that occurs
                           in TEXT after normalisation, or -1
  --help                   show this text
  --version                show the version
)";

// Either lesson is set and failure is empty, or lesson is null and failure holds the reason.
struct DecodedFile {
    std::string path;
    LessonPtr lesson;
    std::string failure;
};

// Keeps the order of the paths. The message of the project's Exception is preferred over what(),
// and only std::exception is caught.
std::vector<DecodedFile> decodeFiles(const std::vector<std::string>& paths) {
    std::vector<DecodedFile> decoded;
    for (const auto& path : paths) {
        try {
            decoded.push_back({path, Lesson::fromJson(parseJsonObjectText(
                                   file_utils::readRegularFile(path, file_utils::kMaxLessonFileBytes))), {}});
        } catch (const std::exception& failure) {
            const auto* ours = dynamic_cast<const Exception*>(&failure);
            decoded.push_back({path, nullptr, ours ? ours->message() : failure.what()});
        }
    }
    return decoded;
}

} // namespace

int LessonTool::run(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return _usageError("missing command");
    const std::string& command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Help takes three spellings and always exits 0.
    if (command == "--help" || command == "-h" || command == "help") {
        _out << kUsage;
        return 0;
    }
    if (command == "--version") {
        _out << "orvalo-lesson " << ORVALO_VERSION << "\n";
        return 0;
    }
    if (command == "check")
        return _check(rest);
    if (command == "lint")
        return _lint(rest);
    if (command == "normalize")
        return _normalize(rest);
    if (command == "match")
        return _match(rest);
    return _usageError("unknown command '" + command + "'");
}

int LessonTool::_usageError(const std::string& problem) {
    _err << "orvalo-lesson: " << problem << "\n" << kUsage;
    return 2;
}

int LessonTool::_check(const std::vector<std::string>& files) {
    if (files.empty())
        return _usageError("check needs at least one FILE");
    int status = 0;
    // Prints one line per file, such as "a.json: ok". Any failure sets the status to 1, yet the
    // remaining files are still checked.
    for (const auto& file : decodeFiles(files)) {
        _out << file.path << ": " << (file.lesson ? "ok" : file.failure) << "\n";
        if (!file.lesson)
            status = 1;
    }
    return status;
}

int LessonTool::_lint(const std::vector<std::string>& files) {
    if (files.empty())
        return _usageError("lint needs at least one FILE");
    int status = 0;
    std::vector<std::string> lessonPaths;
    std::vector<LessonPtr> lessons;
    // Failed files are printed and left out, so warning.lessonIndex counts only the decoded
    // lessons. lessonPaths runs parallel to lessons to map it back: with files a (bad), b and c,
    // index 1 is c.
    for (auto& file : decodeFiles(files)) {
        if (!file.lesson) {
            _out << file.path << ": " << file.failure << "\n";
            status = 1;
            continue;
        }
        lessonPaths.push_back(file.path);
        lessons.push_back(std::move(file.lesson));
    }
    // Any warning makes the status 1, even when every file decoded.
    for (const auto& warning : LessonLint::check(lessons)) {
        _out << lessonPaths[warning.lessonIndex] << ": " << warning.message << "\n";
        status = 1;
    }
    return status;
}

int LessonTool::_normalize(const std::vector<std::string>& texts) {
    if (texts.size() != 1)
        return _usageError("normalize needs exactly one TEXT");
    _out << LessonOperations::normalizeText(texts.front()) << "\n";
    return 0;
}

// Each VARIANT becomes an Answer holding only that text. The one selectAnswerFromList returns is
// found by pointer identity, so if it returns the second answer, 1 is printed; null prints -1.
int LessonTool::_match(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2)
        return _usageError("match needs a TEXT and at least one VARIANT");
    std::vector<AnswerPtr> answers;
    for (auto variant = arguments.begin() + 1; variant != arguments.end(); ++variant) {
        auto answer = std::make_shared<Answer>();
        answer->learningLang.push_back(*variant);
        answers.push_back(std::move(answer));
    }
    const AnswerPtr matched = LessonOperations::selectAnswerFromList(answers, arguments.front());
    long index = -1;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] == matched)
            index = static_cast<long>(i);
    }
    _out << index << "\n";
    return 0;
}

} // namespace orvalo
