/*
 * Tests WindowTheme with a setter that records requests instead of calling DWM, while
 * RegistryValue sets AppsUseLightTheme under the current user and restores it afterwards.
 */
#include "WindowTheme.h"
#include "Win32Window.h"
#include "support/RegistryValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvalo {
namespace {

using test::RegistryValue;

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

struct DarkFrameRequest {
    HWND window;
    bool dark;
};

// Stands in for the DWM call, which Wine may not draw.
struct RecordingSetter {
    std::vector<DarkFrameRequest>* requests;
    void operator()(HWND window, bool dark) const { requests->push_back({window, dark}); }
};

TEST(WindowThemeTest, AppModeChoosesTheFrameAndAnUnsetValueLeavesItAlone) {
    const struct {
        std::optional<DWORD> appsUseLightTheme;
        std::optional<bool> darkFrame;
    } cases[] = {{0, true}, {1, false}, {std::nullopt, std::nullopt}};
    // The recording setter only stores this handle, so it need not name a real window.
    HWND someWindow = reinterpret_cast<HWND>(0x1234);
    for (const auto& c : cases) {
        // Scoped to one iteration, so each case restores the setting before the next one sets it.
        const RegistryValue setting(kPersonalize, L"AppsUseLightTheme", c.appsUseLightTheme);
        std::vector<DarkFrameRequest> requests;
        WindowTheme(RecordingSetter{&requests}).apply(someWindow);
        if (!c.darkFrame) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].window, someWindow);
        EXPECT_EQ(requests[0].dark, *c.darkFrame);
    }
}

TEST(WindowThemeTest, WindowFollowsASettingChangedWhileItRuns) {
    std::vector<DarkFrameRequest> requests;
    const RegistryValue dark(kPersonalize, L"AppsUseLightTheme", 0);
    // Creating the window must apply the theme once, with the real handle.
    Win32Window window{WindowTheme(RecordingSetter{&requests})};
    ASSERT_TRUE(window.create(L"theme test", {10, 10}, {320, 200}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, window.handle());
    EXPECT_TRUE(requests[0].dark);

    // Overrides the dark value while the first guard still lives; the guards are destroyed in
    // reverse order, so the original value comes back last.
    const RegistryValue light(kPersonalize, L"AppsUseLightTheme", 1);
    ::SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].dark);
}

} // namespace
} // namespace orvalo
