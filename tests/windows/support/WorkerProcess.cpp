#include "WorkerProcess.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvalo::test {

namespace {

std::filesystem::path testFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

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
    makePipe(childInput, _input, _input);
    makePipe(_output, childOutput, _output);

    _diagnosticsPath = (std::filesystem::temp_directory_path() /
                        ("orvalo-worker-" + std::to_string(::GetCurrentProcessId()) + ".txt"))
                           .wstring();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE diagnostics = ::CreateFileW(_diagnosticsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = diagnostics;
    PROCESS_INFORMATION process{};
    const std::wstring program = (testFolder() / "orvalo-asr-worker.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
    ::CloseHandle(diagnostics);
    if (!started)
        throw std::runtime_error("cannot start orvalo-asr-worker.exe");
    ::CloseHandle(process.hThread);
    _process = process.hProcess;
}

WorkerProcess::~WorkerProcess() {
    ::CloseHandle(_input);
    ::CloseHandle(_output);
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
