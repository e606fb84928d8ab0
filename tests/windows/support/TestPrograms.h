#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace orvalo::test {

/// The folder of this test program, where the programs under test are built.
std::filesystem::path testFolder();

/// Starts `program` from the test folder with `arguments` (a command line
/// without the program) and the given standard handles, which it inherits.
/// Null when it cannot start; otherwise the caller owns the process handle.
HANDLE startProgram(const std::wstring& program, const std::wstring& arguments, HANDLE input, HANDLE output,
                    HANDLE error);

} // namespace orvalo::test
