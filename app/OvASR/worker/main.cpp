// orvalo-asr-worker: runs the sherpa-onnx recogniser for one owner in the app.
// It is a process rather than a thread because the library ends its process on
// some bad models and languages; the app must survive that.

#include "WorkerCommandLoop.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

int main(int argc, char** argv) {
    // Messages go out on a private copy of standard output; everything else that
    // prints (our log, the library's diagnostics) goes to standard error.
    const int protocolFd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);

    QCoreApplication application(argc, argv);
    orvalo::WorkerCommandLoop loop(STDIN_FILENO, protocolFd);
    QTimer::singleShot(0, &application, [&loop] {
        [](orvalo::WorkerCommandLoop& loop) -> QCoro::Task<> {
            auto running = loop.run();
            const int exitCode = co_await running;
            QCoreApplication::exit(exitCode);
        }(loop);
    });
    return QCoreApplication::exec();
}
