/*
 * runHost sets the environment variables the engine reads, so the child inherits them. It starts
 * orvalo_team.exe with standard output and error going to one temporary file, and polls for its
 * visible top-level window. It hands that window to `user`, then waits for the program to end.
 * Last, it reads the record and the output as lines and deletes both temporary files.
 */
#include "HostProcess.h"

#include "TestPrograms.h"
#include "Win32Window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvalo::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kShowTimeout = std::chrono::seconds(30);
constexpr DWORD kExitTimeoutMs = 30000;
constexpr DWORD kPollMs = 100;

std::wstring temporaryFile() {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // With a unique number of 0 the call creates the file, so the name is reserved and the file
    // starts empty.
    if (!::GetTempFileNameW(folder, L"orv", 0, path))
        throw std::runtime_error("cannot make a temporary file");
    return path;
}

std::string readFile(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A trailing \r is dropped so CRLF and LF output compare alike. A last line without a newline is
// still kept, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> split;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        split.push_back(line);
    }
    return split;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK matchVisibleHostWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    // Returning FALSE stops EnumWindows at the first visible window of the host class owned by the
    // process.
    if (processId == search->processId && std::wstring(className) == Win32Window::className() &&
        ::IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible host window of the process, or null once it has ended or timed out.
HWND waitForVisibleWindow(HANDLE process) {
    const auto deadline = Clock::now() + kShowTimeout;
    while (Clock::now() < deadline) {
        WindowSearch search{::GetProcessId(process), nullptr};
        ::EnumWindows(matchVisibleHostWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        // Each pass waits up to 100 ms on the process, so a program that ends without showing a
        // window returns null at once instead of after 30 s.
        if (::WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

} // namespace

void closeWindow(HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }

HostRun runHost(const std::wstring& arguments, const std::string& fail,
                const std::function<void(HWND window)>& user) {
    const std::wstring recordPath = temporaryFile();
    const std::wstring outputPath = temporaryFile();
    ::SetEnvironmentVariableW(L"ORVALO_STANDIN_RECORD", recordPath.c_str());
    ::SetEnvironmentVariableA("ORVALO_STANDIN_FAIL", fail.c_str());

    // The handle is inheritable so the child can use it for both output streams. Ours is closed
    // right after the start, because the child has its own copy.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE process = startProgram(L"orvalo_team.exe", arguments, nullptr, output, output);
    ::CloseHandle(output);
    if (!process)
        throw std::runtime_error("cannot start orvalo_team.exe");

    HostRun run;
    // `user` runs only when a window was found, and windowShown records that it did.
    if (HWND window = waitForVisibleWindow(process)) {
        run.windowShown = true;
        user(window);
    }
    // A program still running after 30 s is ended with STILL_ACTIVE as its exit code. The second
    // wait makes sure it has really ended before its status is read.
    if (::WaitForSingleObject(process, kExitTimeoutMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process, STILL_ACTIVE);
    ::WaitForSingleObject(process, INFINITE);
    ::GetExitCodeProcess(process, &run.exitStatus);
    ::CloseHandle(process);

    run.record = lines(readFile(recordPath));
    run.output = lines(readFile(outputPath));
    ::DeleteFileW(recordPath.c_str());
    ::DeleteFileW(outputPath.c_str());
    return run;
}

} // namespace orvalo::test
