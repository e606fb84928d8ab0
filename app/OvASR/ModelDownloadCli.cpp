/*
 * Implements the command-line model download. It checks the arguments, picks the target folder,
 * and stops early when the model is already complete there. Otherwise it runs a ModelDownload
 * whose progress callback feeds a ProgressPrinter that writes to standard error. progressLine
 * turns one progress report into text, and ProgressPrinter decides whether to rewrite a single
 * terminal line or print separate lines. The printer is finished before any closing message, so a
 * rewritten terminal line is ended first.
 */
#include "ModelDownloadCli.h"

#include "ModelDownload.h"
#include "ModelLocations.h"

#include <QDir>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace orvalo {
namespace {

// Decimal megabytes (1e6 bytes) with one decimal place: 1234567 bytes gives "1.2 MB".
std::string megabytes(qint64 bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

// Checking and Installing print fixed text, and every other stage is reported as downloading. The
// total is added only when known (not negative), and the remaining time only when timeLeft yields
// a value.
std::string progressLine(const ModelDownloadProgress& progress) {
    using Stage = ModelDownloadProgress::Stage;
    if (progress.stage == Stage::Checking)
        return "Checking the archive";
    if (progress.stage == Stage::Installing)
        return "Installing the model";
    std::string line = "Downloading " + megabytes(progress.bytesDone);
    if (progress.bytesTotal >= 0)
        line += " of " + megabytes(progress.bytesTotal);
    // The rate is truncated to whole bytes per second before it is formatted.
    line += " at " + megabytes(static_cast<qint64>(progress.bytesPerSecond)) + "/s";
    if (const auto left = progress.timeLeft())
        line += ", " + std::to_string(left->count()) + " s left";
    return line;
}

// On a terminal one line rewritten in place; otherwise a line per stage and per 10 %.
class ProgressPrinter {
public:
    void operator()(const ModelDownloadProgress& progress) {
        // Tenths of the total reached, from 0 to 10: 45 MB of 200 MB gives 450/200 = 2. An unknown
        // or zero total stays at 0, so off a terminal only stage changes produce lines.
        const int tenth = progress.bytesTotal > 0 ? static_cast<int>(progress.bytesDone * 10 / progress.bytesTotal) : 0;
        const bool newStage = progress.stage != _stage;
        _stage = progress.stage;
        if (_terminal) {
            // "\r" returns to the start of the line and "\033[K" clears to its end, so each report
            // overwrites the previous one.
            std::fprintf(stderr, "\r\033[K%s", progressLine(progress).c_str());
        } else if (newStage || tenth != _tenth) {
            std::fprintf(stderr, "%s\n", progressLine(progress).c_str());
        }
        // Kept up to date on a terminal too, although only the non-terminal branch reads it.
        _tenth = tenth;
        std::fflush(stderr);
    }
    // Only the rewritten terminal line lacks its newline; plain output lines are already ended.
    void finish() const {
        if (_terminal)
            std::fputs("\n", stderr);
    }

private:
    // Decided once, when the printer is created.
    bool _terminal = isatty(STDERR_FILENO) == 1;
    ModelDownloadProgress::Stage _stage = ModelDownloadProgress::Stage::Checking;
    // -1 differs from any tenth of non-negative progress, so the first report off a terminal is
    // printed even though _stage already matches Checking.
    int _tenth = -1;
};

} // namespace

const char* ModelDownloadCli::usage() {
    return "Usage: orvalo_team --download-model [FOLDER]\n"
           "  Downloads the speech recognition model (Whisper base, about 200 MB) and installs\n"
           "  it into FOLDER (default: the user's model folder, where the window looks for it).\n"
           "  An interrupted download is resumed by the next run. Settings: ORVALO_MODEL_URL\n"
           "  (another address of the same archive), ORVALO_MODEL_SHA256 (the archive's\n"
           "  expected SHA-256).\n";
}

// More than one argument, or one starting with "-", is a usage error. A given folder is made
// absolute against the current directory.
QCoro::Task<int> ModelDownloadCli::run(std::vector<std::string> arguments) {
    if (arguments.size() > 1 || (!arguments.empty() && arguments[0].starts_with("-"))) {
        std::fputs(usage(), stderr);
        co_return 2;
    }
    const QString folder = arguments.empty() ? ModelLocations::userModelFolder()
                                             : QDir(QString::fromStdString(arguments[0])).absolutePath();
    // A complete folder means nothing is downloaded, and the run still succeeds.
    if (ModelLocations::isComplete(folder)) {
        std::fprintf(stderr, "The model is already installed in %s\n", folder.toLocal8Bit().constData());
        co_return 0;
    }
    // Shared, so the callback stored in ModelDownload and this coroutine reach the same printer
    // and its stage and tenth state.
    auto printer = std::make_shared<ProgressPrinter>();
    const auto download = std::make_shared<ModelDownload>(
        ModelDownload::defaultSource(), folder, [printer](const ModelDownloadProgress& progress) { (*printer)(progress); });
    // Any std::exception from the download ends the progress line, is printed and gives exit
    // status 1.
    try {
        auto running = download->run();
        co_await running;
    } catch (const std::exception& failure) {
        printer->finish();
        std::fprintf(stderr, "The model download failed: %s\n", failure.what());
        co_return 1;
    }
    printer->finish();
    std::fprintf(stderr, "The model is installed in %s\n", folder.toLocal8Bit().constData());
    co_return 0;
}

} // namespace orvalo
