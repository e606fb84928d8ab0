#include "ConsoleAttachment.h"

#include "OrvaloEngine.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace orvalo {

namespace {

// A GUI program starts without standard streams unless its parent handed it
// some (a pipe, a file); those are kept.
bool hasStream(FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return false;
    const intptr_t handle = _get_osfhandle(descriptor);
    return handle != -1 && handle != -2;
}

void openOnConsole(FILE* stream) {
    if (hasStream(stream))
        return;
    FILE* reopened = nullptr;
    if (::freopen_s(&reopened, "CONOUT$", "w", stream) == 0)
        std::setvbuf(stream, nullptr, _IONBF, 0);
}

} // namespace

void ConsoleAttachment::attach() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && !(::IsDebuggerPresent() && ::AllocConsole()))
        return;
    openOnConsole(stdout);
    openOnConsole(stderr);
    std::ios::sync_with_stdio();
    OrvaloEngineResyncOutputStreams();
}

} // namespace orvalo
