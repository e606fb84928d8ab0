/*
 * Starts orvalo-asr-worker.exe with one anonymous pipe for its standard input, another for its
 * standard output, and a temporary file for its standard error. send frames each encoded command;
 * receive reads chunks into a FrameBuffer until a whole frame is there. The destructor closes our
 * pipe ends first, so the worker sees its input end and can exit before the wait.
 */
#include "WorkerProcess.h"

#include "TestPrograms.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvalo::test {

namespace {

// A pipe whose `ours` end the worker does not inherit.
void makePipe(HANDLE& readEnd, HANDLE& writeEnd, HANDLE& ours) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        throw std::runtime_error("cannot make a pipe");
    ::SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

WorkerProcess::WorkerProcess() {
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    // The worker reads childInput, and we keep the write end _input.
    makePipe(childInput, _input, _input);
    makePipe(_output, childOutput, _output);

    // The name carries this process id, so test processes running side by side use separate files.
    _diagnosticsPath = (std::filesystem::temp_directory_path() /
                        ("orvalo-worker-" + std::to_string(::GetCurrentProcessId()) + ".txt"))
                           .wstring();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE diagnostics = ::CreateFileW(_diagnosticsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    // Our copies of the worker's handles are closed once it has started, so when the worker exits,
    // ReadFile on _output reports the end.
    _process = startProgram(L"orvalo-asr-worker.exe", L"", childInput, childOutput, diagnostics);
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
    ::CloseHandle(diagnostics);
    if (!_process)
        throw std::runtime_error("cannot start orvalo-asr-worker.exe");
}

WorkerProcess::~WorkerProcess() {
    ::CloseHandle(_input);
    ::CloseHandle(_output);
    // The worker gets 10 s to exit on its own, and is then ended with status 1.
    if (::WaitForSingleObject(_process, 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(_process, 1);
    ::CloseHandle(_process);
    ::DeleteFileW(_diagnosticsPath.c_str());
}

void WorkerProcess::send(const CommandChannelMessage& message) {
    const std::string bytes = FrameBuffer::frame(WorkerProtocol::encode(message));
    DWORD written = 0;
    if (!::WriteFile(_input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write to the worker");
}

// Buffered frames are returned first, since one read can carry several frames or only part of one.
// A failed read, as on a broken pipe, or a read of 0 bytes gives nullopt.
std::optional<ResponseChannelMessage> WorkerProcess::receive() {
    char buffer[64 * 1024];
    for (;;) {
        if (auto frame = _frames.next())
            return WorkerProtocol::decodeResponse(*frame);
        DWORD count = 0;
        if (!::ReadFile(_output, buffer, sizeof buffer, &count, nullptr) || count == 0)
            return std::nullopt;
        _frames.append(std::string_view(buffer, count));
    }
}

// Blocks until the worker ends, with no timeout.
DWORD WorkerProcess::exitStatus() {
    ::WaitForSingleObject(_process, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(_process, &status);
    return status;
}

std::string WorkerProcess::diagnostics() {
    std::ifstream file(std::filesystem::path(_diagnosticsPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace orvalo::test
