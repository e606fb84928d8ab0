// Reads the resources back from the built orvalo_team.exe with Windows' own
// version and resource functions.

#include "resource.h"
#include "support/TestPrograms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The built program is expected in the test folder.
std::wstring programPath() { return (orvalo::test::testFolder() / "orvalo_team.exe").wstring(); }

class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // A size of 0 means the program has no version resource to read.
        const DWORD size = ::GetFileVersionInfoSizeW(programPath().c_str(), nullptr);
        ASSERT_GT(size, 0u) << "orvalo_team.exe has no version information";
        _versionInfo.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(programPath().c_str(), 0, size, _versionInfo.data()));
    }

    std::wstring versionString(const std::wstring& name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        // Reads only this one string table, so a value stored under any other language or code
        // page reads as "(missing)".
        const std::wstring path = L"\\StringFileInfo\\040904e4\\" + name;
        if (!::VerQueryValueW(_versionInfo.data(), path.c_str(), reinterpret_cast<void**>(&value),
                              &length))
            return L"(missing)";
        // The length counts the terminating NUL, which is left out here. A length of 0 gives an
        // empty string.
        return std::wstring(value, length > 0 ? length - 1 : 0);
    }

    std::vector<char> _versionInfo;
};

TEST_F(ResourcesTest, VersionIsNumerically0_5_14_0) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(_versionInfo.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG(low, high): MS = MAKELONG(5, 0) means major 0, minor 5, and LS = MAKELONG(0, 14)
    // means build 14, revision 0, which gives 0.5.14.0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 0));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 14));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 0));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 14));
}

TEST_F(ResourcesTest, VersionEntriesInUsEnglishWithCodePage1252) {
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } entries[] = {
        {L"FileVersion", L"0.5.14"},          {L"ProductVersion", L"0.5.14"},
        {L"FileDescription", L"orvalo_team"}, {L"InternalName", L"orvalo_team"},
        {L"ProductName", L"orvalo_team"},     {L"OriginalFilename", L"orvalo_team.exe"},
    };
    for (const auto& entry : entries)
        EXPECT_EQ(versionString(entry.name), entry.value) << std::string(entry.name, entry.name + wcslen(entry.name));
    // These two entries only need to be present. Their text is not checked.
    EXPECT_NE(versionString(L"CompanyName"), L"(missing)");
    EXPECT_NE(versionString(L"LegalCopyright"), L"(missing)");

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(_versionInfo.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length));
    // Exactly one language and code page pair.
    ASSERT_EQ(length, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        // Loaded only for its resources, so none of the program's code runs.
        _module = ::LoadLibraryExW(programPath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(_module, nullptr);
    }
    void TearDown() override {
        if (_module)
            ::FreeLibrary(_module);
    }

    // Returns empty when the resource is absent. Otherwise it copies the resource's bytes.
    std::string resourceBytes(const wchar_t* type, int id) {
        HRSRC found = ::FindResourceW(_module, MAKEINTRESOURCEW(id), type);
        if (!found)
            return {};
        HGLOBAL loaded = ::LoadResource(_module, found);
        return std::string(static_cast<const char*>(::LockResource(loaded)),
                           ::SizeofResource(_module, found));
    }

    HMODULE _module = nullptr;
};

TEST_F(ProgramResources, ManifestRunsAsInvokerPerMonitorV2OnWindows10) {
    const std::string manifest = resourceBytes(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty()) << "no application manifest";
    // Each fragment is searched for as exact text, so any change in attribute order, quoting or
    // spacing fails the test.
    for (const char* expected :
         {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          ">PerMonitorV2</dpiAwareness>",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
}

TEST_F(ProgramResources, Icon101HoldsTheAppIconInEverySize) {
    const std::string group = resourceBytes(RT_GROUP_ICON, IDI_APP_ICON);
    // An icon group starts with three WORDs, the count being the third one at offset 4. Fewer than
    // 6 bytes means the resource is missing.
    ASSERT_GE(group.size(), 6u) << "no icon resource 101";
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    EXPECT_EQ(count, 6);
    // Checks that the largest size, 256 by 256, loads. The handle is destroyed afterwards.
    HICON large = static_cast<HICON>(
        ::LoadImageW(_module, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 256, 256, 0));
    EXPECT_NE(large, nullptr);
    if (large)
        ::DestroyIcon(large);
}

} // namespace
