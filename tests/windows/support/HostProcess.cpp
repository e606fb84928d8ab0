#include "HostProcess.h"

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

std::wstring testFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring temporaryFile() {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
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
    if (processId == search->processId && std::wstring(className) == L"OrvaloTeamWindow" &&
        ::IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible host window of the process, or null once it has ended or timed out.
HWND waitForVisibleWindow(const PROCESS_INFORMATION& process) {
    const auto deadline = Clock::now() + kShowTimeout;
    while (Clock::now() < deadline) {
        WindowSearch search{process.dwProcessId, nullptr};
        ::EnumWindows(matchVisibleHostWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (::WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

} // namespace

void closeWindow(HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }

HostRun runHost(const std::wstring& arguments, const std::string& fail,
                const std::function<void(HWND window)>& user) {
    const std::wstring folder = testFolder();
    const std::wstring recordPath = temporaryFile();
    const std::wstring outputPath = temporaryFile();
    ::SetEnvironmentVariableW(L"ORVALO_STANDIN_RECORD", recordPath.c_str());
    ::SetEnvironmentVariableA("ORVALO_STANDIN_FAIL", fail.c_str());

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    const std::wstring program = folder + L"\\orvalo_team.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          0, nullptr, folder.c_str(), &startup, &process);
    ::CloseHandle(output);
    if (!started)
        throw std::runtime_error("cannot start orvalo_team.exe");

    HostRun run;
    if (HWND window = waitForVisibleWindow(process)) {
        run.windowShown = true;
        user(window);
    }
    if (::WaitForSingleObject(process.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, STILL_ACTIVE);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.exitStatus);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    run.record = lines(readFile(recordPath));
    run.output = lines(readFile(outputPath));
    ::DeleteFileW(recordPath.c_str());
    ::DeleteFileW(outputPath.c_str());
    return run;
}

} // namespace orvalo::test
