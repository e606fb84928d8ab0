#pragma once

#include "Async/ChangeNotifier.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvalo {

/// A background program the app runs for as long as it needs it, such as its
/// own server. Its output lines (standard output and error) go to the log led
/// by its name; the files it makes are its owner's alone (umask 077); it ends
/// with the app, also when the app itself is killed; it is stopped through its
/// process: asked to end, then killed after a grace time.
/// Lives on the thread that made it.
class ServiceProcess {
public:
    /// `name` leads its log lines and the failures it reports, e.g. "orvalo-server".
    explicit ServiceProcess(std::string name);
    /// Stops it (see stop) with kStopGrace.
    ~ServiceProcess();

    static constexpr std::chrono::milliseconds kStopGrace{5000};

    /// Starts `program` with `arguments` and exactly `environment`, standard
    /// input empty. A program that cannot be started shows in lineMatching.
    void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    /// The first output line written after this call that `pattern` matches.
    /// Throws orvalo::Exception saying why when the program ends or cannot be
    /// started first (its exit and its last line), or after `timeout`.
    QCoro::Task<QRegularExpressionMatch> lineMatching(QRegularExpression pattern,
                                                      std::chrono::milliseconds timeout);
    bool isRunning() const;
    /// 0 once it has ended.
    qint64 processId() const;
    /// Why it is no longer running and its last line, e.g. "exit code 1: cannot
    /// open the database"; empty while it runs.
    std::string endDescription() const;
    /// Asks it to end (SIGTERM) and waits at most `grace`, then kills it. Blocks,
    /// as the app's end does; nothing when it is not running.
    void stop(std::chrono::milliseconds grace);

private:
    void _readLines();
    void _takeLine(const QByteArray& bytes);
    void _ended(std::string description);
    /// "orvalo-server ended (exit code 1: …)" and the like, once it has ended.
    std::string _endSentence() const;

    std::string _name;
    std::unique_ptr<QProcess> _process;
    ChangeNotifier _changes;
    QByteArray _partialLine;
    std::string _lastLine;
    std::optional<std::string> _end;
    bool _stopping = false;
    std::optional<QRegularExpression> _wanted;
    std::optional<QRegularExpressionMatch> _match;
};

} // namespace orvalo
