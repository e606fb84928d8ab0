#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvalo {

/// The orvalo-lesson command line: `check`, `lint`, `normalize`, `match`, `--help`.
/// Writes results to `out`, usage errors to `err`, and returns the exit status.
class LessonTool {
public:
    LessonTool(std::ostream& out, std::ostream& err) : _out(out), _err(err) {}

    int run(const std::vector<std::string>& arguments);

private:
    int _check(const std::vector<std::string>& files);
    int _lint(const std::vector<std::string>& files);
    int _normalize(const std::vector<std::string>& texts);
    int _match(const std::vector<std::string>& arguments);
    int _usageError(const std::string& problem);

    std::ostream& _out;
    std::ostream& _err;
};

} // namespace orvalo
