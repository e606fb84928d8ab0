#include "LessonTool.h"

#include "LessonModel/JsonText.h"
#include "LessonModel/Lesson.h"
#include "LessonModel/LessonOperations.h"
#include "Support/Exception.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvalo {
namespace {

constexpr const char* kUsage = R"(Usage: orvalo-lesson COMMAND [ARGUMENTS]

Checks and inspects Orvalo lesson files.

Commands:
  check FILE...            decode each file as a lesson; prints "FILE: ok" or
                           "FILE: " and the reason; exit status 1 if any failed
  normalize TEXT           print TEXT as answers are compared: Latin accents
                           folded, lower case, . , ? ! ¡ ¿ ' " - and line feeds removed
  match TEXT VARIANT...    print the 0-based index of the first VARIANT that occurs
                           in TEXT after normalisation, or -1
  --help                   show this text
)";

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Exception("cannot read file (" + std::string(std::strerror(errno)) + ")");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad())
        throw Exception("cannot read file (" + std::string(std::strerror(errno)) + ")");
    return bytes.str();
}

} // namespace

int LessonTool::run(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return _usageError("missing command");
    const std::string& command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "--help" || command == "-h" || command == "help") {
        _out << kUsage;
        return 0;
    }
    if (command == "check")
        return _check(rest);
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
    for (const auto& path : files) {
        try {
            Lesson::fromJson(parseJsonObjectText(readFile(path)));
            _out << path << ": ok\n";
        } catch (const std::exception& failure) {
            const auto* ours = dynamic_cast<const Exception*>(&failure);
            _out << path << ": " << (ours ? ours->message() : failure.what()) << "\n";
            status = 1;
        }
    }
    return status;
}

int LessonTool::_normalize(const std::vector<std::string>& texts) {
    if (texts.size() != 1)
        return _usageError("normalize needs exactly one TEXT");
    _out << LessonOperations::normalizeText(texts.front()) << "\n";
    return 0;
}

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
