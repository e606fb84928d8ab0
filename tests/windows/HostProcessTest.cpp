// orvalo_team.exe run for real under Wine with the stand-in engine: the test
// acts on its window like a user and reads what the engine was asked.

#include "StandInEngine/StandInRecord.h"
#include "support/HostProcess.h"
#include "support/RegistryValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvalo::test {
namespace {

// The registry key whose LogPixels value each case sets to choose the DPI the host sees.
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Width by height, so a 1280 by 720 client area gives "1280x720".
std::string sizeText(const RECT& rect) {
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// Each of `expected` is a line of `record`, in this order (other lines between).
void expectInOrder(const std::vector<std::string>& record, const std::vector<std::string>& expected) {
    // Each search starts just after the previous match. The expected lines have to appear in
    // order, and a line expected twice needs two records.
    auto next = record.begin();
    for (const std::string& line : expected) {
        next = std::find(next, record.end(), line);
        if (next == record.end()) {
            std::string all;
            for (const std::string& recorded : record)
                all += "\n  " + recorded;
            ADD_FAILURE() << "missing, or out of order: \"" << line << "\"; the record:" << all;
            // Stops at the first missing line, after printing the whole record once.
            return;
        }
        ++next;
    }
}

// True when any line starts with `prefix`.
bool recorded(const std::vector<std::string>& record, const std::string& prefix) {
    return std::any_of(record.begin(), record.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// The six services in the order the host registers them. Tests pick entries by index.
const std::vector<std::string> kAllServicesRegistered = {
    "register local_database with the registrar of local_database",
    "register connectivity with the registrar of connectivity",
    "register file_selector with the registrar of file_selector",
    "register speech_synthesis with the registrar of speech_synthesis",
    "register audio_recorder with the registrar of audio_recorder",
    "register url_launcher with the registrar of url_launcher",
};

TEST(HostProcessTest, HiddenUntilTheFirstFrameSizedForTheMonitorDpiAndClosedWithStatus0) {
    const struct {
        DWORD dpi;
        std::string origin;
        std::string size;
    } cases[] = {{96, "10,10", "1280x720"}, {144, "15,15", "1920x1080"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("DPI " + std::to_string(c.dpi));
        const RegistryValue dpi(kDesktopKey, L"LogPixels", c.dpi);
        RECT client{};
        // The callback gets the host's window. It reads the client size and then closes the
        // window.
        const HostRun run = runHost(L"", "", [&](HWND window) {
            ::GetClientRect(window, &client);
            closeWindow(window);
        });
        EXPECT_EQ(run.exitStatus, 0u);
        ASSERT_TRUE(run.windowShown);
        std::vector<std::string> expected = {
            "engine assets=data\\assets icu=data\\icudtl.dat app=data\\app.so arguments=0",
            "controller " + sizeText(client)};
        expected.insert(expected.end(), kAllServicesRegistered.begin(), kAllServicesRegistered.end());
        // The window is still hidden when the first frame is drawn and visible once the frame
        // callback has returned.
        expected.push_back("frame 1 drawn: host visible=0 origin=" + c.origin + " size=" + c.size);
        expected.push_back("after the frame callback: host visible=1 origin=" + c.origin +
                           " size=" + c.size);
        expected.push_back("controller destroyed");
        expectInOrder(run.record, expected);
    }
}

TEST(HostProcessTest, ResizeReachesTheViewFontChangesReachTheEngineAndTheEngineAnswersFirst) {
    RECT resizedClient{};
    LRESULT engineAnswer = 0;
    // 900x640 sets the outer window size. The view has to receive the smaller client size read
    // just afterwards.
    const HostRun run = runHost(L"", "", [&](HWND window) {
        ::SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER);
        ::GetClientRect(window, &resizedClient);
        ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
        // The host has to return the engine's own result for a message the engine handles.
        engineAnswer = ::SendMessageW(window, kEngineHandledMessage, 0, 0);
        closeWindow(window);
    });
    EXPECT_EQ(run.exitStatus, 0u);
    ASSERT_TRUE(run.windowShown);
    EXPECT_EQ(engineAnswer, kEngineHandledResult);
    expectInOrder(run.record, {"view size " + sizeText(resizedClient), "system fonts reloaded",
                               "controller destroyed"});
}

TEST(HostProcessTest, ArgumentsReachTheEngineInUtf8AndAnInvalidOneAsEmpty) {
    const std::wstring unpairedSurrogate = std::wstring(L"x") + wchar_t(0xD800) + L"y";
    // Five arguments: "plain", a quoted empty string, two accented words, and one with an unpaired
    // surrogate.
    const HostRun run = runHost(L"plain \"\" \u0141\u00D3D\u0179 A\u00E7\u00E3o " + unpairedSurrogate,
                                "", closeWindow);
    EXPECT_EQ(run.exitStatus, 0u);
    expectInOrder(run.record, {
                                  "engine assets=data\\assets icu=data\\icudtl.dat app=data\\app.so arguments=5",
                                  "argument 0 " + hexOf("plain"),
                                  "argument 1 ",
                                  "argument 2 " + hexOf("\xC5\x81\xC3\x93" "D" "\xC5\xB9"),
                                  "argument 3 " + hexOf("A\xC3\xA7\xC3\xA3o"),
                                  "argument 4 ",
                              });
}

TEST(HostProcessTest, EngineThatCannotBeCreatedGivesStatus1AndNoWindow) {
    // The failure spec "engine" makes the engine's creation fail, so the host stops before it
    // creates a controller or draws a frame.
    const HostRun run = runHost(L"", "engine", closeWindow);
    EXPECT_EQ(run.exitStatus, 1u);
    EXPECT_FALSE(run.windowShown);
    EXPECT_TRUE(recorded(run.record, "engine assets="));
    EXPECT_FALSE(recorded(run.record, "controller"));
    EXPECT_FALSE(recorded(run.record, "frame"));
}

TEST(HostProcessTest, ServiceThatFailsToRegisterIsLoggedAndTheStartGoesOn) {
    // Two different failures: connectivity has no registrar, and url_launcher's registration
    // itself fails. Each one logs a line and the start goes on.
    const HostRun run = runHost(L"", "registrar:connectivity,register:url_launcher", closeWindow);
    EXPECT_EQ(run.exitStatus, 0u);
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.output,
              (std::vector<std::string>{
                  "Native service network connectivity not registered: the engine has no registrar for it",
                  "Native service URL launching not registered: its registration failed"}));
    // url_launcher appears in the record although its registration failed. It was tried.
    expectInOrder(run.record, {kAllServicesRegistered[0], kAllServicesRegistered[2],
                               kAllServicesRegistered[3], kAllServicesRegistered[4],
                               kAllServicesRegistered[5], "controller destroyed"});
    // Connectivity is never tried, because the engine had no registrar for it.
    EXPECT_FALSE(recorded(run.record, kAllServicesRegistered[1]));
}

} // namespace
} // namespace orvalo::test
