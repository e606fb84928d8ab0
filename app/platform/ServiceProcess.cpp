/*
 * Runs one child program under QProcess, splits its merged output into lines for the log, and lets
 * a coroutine wait for a line matching a pattern or for the program to end. Output collects in
 * _partialLine. _readLines cuts it into lines, and _takeLine logs each one, remembers the last and
 * tests it against the pattern lineMatching set. _ended records the first way the process ended. A
 * match and an end both wake waiters through _changes, which is also the context object of every
 * connection. stop terminates, waits and then kills, blocking the calling thread.
 */
#include "ServiceProcess.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvalo {
namespace {

// A longer line is passed on in pieces: a program that never ends its line
// cannot make the buffer grow without bound.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

// For example, 5000 ms gives "5" and 1500 ms gives "1.5".
std::string secondsText(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0).toStdString();
}

} // namespace

ServiceProcess::ServiceProcess(std::string name)
    : _name(std::move(name)), _process(std::make_unique<QProcess>()) {
    // Standard error joins standard output, so both reach _readLines as one stream.
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->setStandardInputFile(QProcess::nullDevice());
    // Every connection uses _changes as its context, so no lambda runs once _changes is destroyed.
    QObject::connect(_process.get(), &QProcess::readyReadStandardOutput, &_changes, [this] { _readLines(); });
    QObject::connect(_process.get(), &QProcess::finished, &_changes,
                     [this](int exitCode, QProcess::ExitStatus status) {
                         // Buffered output is read first and an unterminated last line is passed
                         // on, so _lastLine is current when the end is described.
                         _readLines();
                         if (!_partialLine.isEmpty())
                             _takeLine(std::exchange(_partialLine, {}));
                         // A death by signal counts as a crash unless stop() sent that signal.
                         if (status == QProcess::NormalExit)
                             _ended("exit code " + std::to_string(exitCode));
                         else
                             _ended(_stopping ? "ended by a signal" : "crashed");
                     });
    QObject::connect(_process.get(), &QProcess::errorOccurred, &_changes, [this](QProcess::ProcessError error) {
        // Only a failed start is treated as an end here, because no finished signal follows it.
        if (error == QProcess::FailedToStart)
            _ended("could not be started: " + _process->errorString().toStdString());
    });
}

ServiceProcess::~ServiceProcess() { stop(kStopGrace); }

void ServiceProcess::start(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    _process->setProgram(program);
    _process->setArguments(arguments);
    _process->setProcessEnvironment(environment);
    // The app's pid is read in the parent, so the child can compare it with its own parent.
    const pid_t app = ::getpid();
    _process->setChildProcessModifier([app] {
        // What it writes is the user's alone, and it ends with the app even
        // when the app is killed and cannot stop it.
        ::umask(077);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the app died before PR_SET_PDEATHSIG took effect, the child has a new parent and
        // would never get the signal, so it exits at once.
        if (::getppid() != app)
            ::_exit(1);
    });
    // Opened read-only because standard input is already the null device.
    _process->start(QIODevice::ReadOnly);
}

QCoro::Task<QRegularExpressionMatch> ServiceProcess::lineMatching(QRegularExpression pattern,
                                                                  std::chrono::milliseconds timeout) {
    _wanted = std::move(pattern);
    // A match left from an earlier wait is dropped, so only lines taken after this call count.
    _match.reset();
    // Named: GCC 12 mis-destroys temporaries inside co_await expressions.
    auto matchedOrEnded = _changes.waitUntil([this] { return _match || _end; }, timeout);
    co_await matchedOrEnded;
    // Cleared so that lines after the wait are no longer tested.
    _wanted.reset();
    // A match wins over an end that arrives in the same wake-up; only when neither is set has the
    // timeout passed.
    if (_match)
        co_return *std::exchange(_match, std::nullopt);
    if (_end)
        throw Exception(_endSentence());
    throw Exception(_name + " was not ready within " + secondsText(timeout) + " s");
}

bool ServiceProcess::isRunning() const { return _process->state() != QProcess::NotRunning; }

qint64 ServiceProcess::processId() const { return _process->processId(); }

std::string ServiceProcess::endDescription() const {
    if (!_end)
        return {};
    // Without any output line only the end is given, e.g. "crashed".
    return _lastLine.empty() ? *_end : *_end + ": " + _lastLine;
}

void ServiceProcess::stop(std::chrono::milliseconds grace) {
    // A process that is still starting is waited on first, since only a running process is
    // terminated below.
    if (_process->state() == QProcess::Starting)
        _process->waitForStarted(static_cast<int>(grace.count()));
    if (_process->state() != QProcess::Running)
        return;
    // Set before terminate so that the finished handler words the end as stopped rather than
    // crashed.
    _stopping = true;
    _process->terminate();
    // grace applies to the start wait, to the wait after terminate and to the wait after kill, so
    // stop can block for up to about three times grace.
    if (_process->waitForFinished(static_cast<int>(grace.count())))
        return;
    log(_name + " did not end within " + secondsText(grace) + " s of being asked to; killing it");
    _process->kill();
    _process->waitForFinished(static_cast<int>(grace.count()));
}

void ServiceProcess::_readLines() {
    _partialLine += _process->readAllStandardOutput();
    qsizetype end = -1;
    // Each complete line is taken without its newline; the rest waits for the next read.
    while ((end = _partialLine.indexOf('\n')) >= 0) {
        _takeLine(_partialLine.left(end));
        _partialLine.remove(0, end + 1);
    }
    // With no newline in more than kMaxLineBytes, the whole buffer is taken as one line; e.g. 70
    // KiB without a newline becomes one line, and later bytes start a new one.
    if (_partialLine.size() > kMaxLineBytes)
        _takeLine(std::exchange(_partialLine, {}));
}

void ServiceProcess::_takeLine(const QByteArray& bytes) {
    // fromUtf8 replaces invalid UTF-8 rather than refusing it; blank lines are dropped and do not
    // replace _lastLine.
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (line.isEmpty())
        return;
    log(_name + ": " + line.toStdString());
    _lastLine = line.toStdString();
    // Only the first matching line is kept until lineMatching takes it; later lines are logged but
    // not tested.
    if (_wanted && !_match) {
        QRegularExpressionMatch match = _wanted->match(line);
        if (match.hasMatch()) {
            _match = std::move(match);
            _changes.notify();
        }
    }
}

void ServiceProcess::_ended(std::string description) {
    // The first description wins; later calls neither log nor notify.
    if (_end)
        return;
    _end = std::move(description);
    log(_endSentence());
    _changes.notify();
}

std::string ServiceProcess::_endSentence() const {
    // A stop gives only the end reason, a failed start reads as one phrase, and any other end adds
    // the last line.
    if (_stopping)
        return _name + " stopped (" + *_end + ")";
    if (_process->error() == QProcess::FailedToStart)
        return _name + " " + *_end;
    return _name + " ended (" + endDescription() + ")";
}

} // namespace orvalo
