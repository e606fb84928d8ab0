// orvalo-asr-worker: runs the sherpa-onnx recogniser for one owner in the app.
// It is a process rather than a thread because the library ends its process on
// some bad models and languages; the app must survive that.

#include "WorkerCommandLoop.h"

#include <cstdio>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

namespace {

#ifdef _WIN32
// The library's uncaught exceptions end the worker at once, with a line for
// the app to report, instead of a crash dialog nobody is there to answer.
LONG WINAPI endOnUncaughtException(EXCEPTION_POINTERS* exception) {
    std::fprintf(stderr, "orvalo-asr-worker: ended by an uncaught exception 0x%08lX\n",
                 exception->ExceptionRecord->ExceptionCode);
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

} // namespace

int main() {
#ifdef _WIN32
    ::SetUnhandledExceptionFilter(endOnUncaughtException);
    // The messages are bytes: no line-end translation on the pipes.
    _setmode(STDIN_FILENO, _O_BINARY);
    _setmode(STDOUT_FILENO, _O_BINARY);
#endif
    // Messages go out on a private copy of standard output; everything else that
    // prints (our log, the library's diagnostics) goes to standard error.
    const int protocolFd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);

    orvalo::WorkerCommandLoop loop(STDIN_FILENO, protocolFd);
    return loop.run();
}
