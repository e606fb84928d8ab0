#pragma once

#include "LessonValidator.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace orvalo {

/// The program's command-line mode: validates shipped lessons and writes
/// Validation_report_<learning>_<selector>.csv into the current folder.
class ValidatorCli {
public:
    /// Logs "Arguments: [...]" and runs the validator with the first three
    /// arguments that are not options (known code, learning code, lesson title
    /// or "all"); "--silent" validates with the recogniser's silent synthesis
    /// instead of espeak-ng. Gives the exit status: 0 after a run, 2 with usage
    /// on standard error for fewer than three arguments or an unknown option, 1
    /// with the reason on standard error (and no report) when the run fails.
    static QCoro::Task<int> run(std::vector<std::string> arguments);

    /// Checks that the report can be written, loads the lessons under assets/lessons/, selects those of the pair (all,
    /// or the first with the exact title), validates them and saves the report.
    /// Reports progress on standard error. Throws orvalo::Exception with the cause.
    static QCoro::Task<> runValidator(std::string known, std::string learning, std::string selector,
                                      ValidatorSpeech speech = ValidatorSpeech::espeak);

    /// The command line's usage text.
    static const char* usage();

    static std::string reportFileName(const std::string& learning, const std::string& selector);
};

} // namespace orvalo
