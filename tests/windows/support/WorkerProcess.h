#pragma once

#include "OvASR/FrameBuffer.h"
#include "OvASR/WorkerProtocol.h"

#include <windows.h>

#include <optional>
#include <string>

namespace orvalo::test {

/// orvalo-asr-worker.exe from this test's folder, spoken to through its
/// standard input and output as the app does; its standard error is kept.
class WorkerProcess {
public:
    WorkerProcess();
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    void send(const CommandChannelMessage& message);
    /// The next message, or nothing once the worker has closed its output.
    std::optional<ResponseChannelMessage> receive();
    /// Waits for the worker to end and gives its exit status.
    DWORD exitStatus();
    /// What the worker wrote to standard error (after it ended).
    std::string diagnostics();

private:
    HANDLE _process = nullptr;
    HANDLE _input = nullptr;
    HANDLE _output = nullptr;
    std::wstring _diagnosticsPath;
    FrameBuffer _frames;
};

} // namespace orvalo::test
