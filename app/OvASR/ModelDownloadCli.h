#pragma once

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace orvalo {

/// `orvalo_team --download-model [FOLDER]`: the app's model download from the
/// command line, for packagers and administrators, with a text progress line on
/// standard error.
class ModelDownloadCli {
public:
    static const char* usage();
    /// `arguments` are those after "--download-model". Returns the exit status:
    /// 0 when the model is installed (or was already), 1 when the download
    /// failed (the reason on standard error), 2 for wrong arguments.
    static QCoro::Task<int> run(std::vector<std::string> arguments);
};

} // namespace orvalo
