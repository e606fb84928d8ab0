/*
 * Finds the folder of the test executable and starts programs from it with redirected standard
 * handles.
 */
#include "TestPrograms.h"

namespace orvalo::test {

std::filesystem::path testFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // length is the number of characters copied, so the wstring holds only the path, without the
    // buffer's remainder.
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

HANDLE startProgram(const std::wstring& program, const std::wstring& arguments, HANDLE input, HANDLE output,
                    HANDLE error) {
    const std::wstring path = (testFolder() / program).wstring();
    // The program path is quoted so a folder with spaces survives; the arguments are appended as
    // given.
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    // Handle inheritance is on so the standard handles reach the child, and the child runs in the
    // test folder. The thread handle is not needed and is closed.
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          testFolder().wstring().c_str(), &startup, &process))
        return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

} // namespace orvalo::test
