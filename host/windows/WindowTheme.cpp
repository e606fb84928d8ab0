/*
 * Reads the current user's AppsUseLightTheme registry value and asks the stored setter for a dark
 * frame when the value is 0 and a light frame for any other value. The default setter sets the DWM
 * immersive dark mode attribute.
 */
#include "WindowTheme.h"

#include <dwmapi.h>

namespace orvalo {

namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// Older SDK headers lack the name; the value is fixed since Windows 10 20H1.
constexpr DWORD kUseImmersiveDarkMode = 20;

void setDarkFrameWithDwm(HWND window, bool dark) {
    const BOOL enabled = dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enabled, sizeof enabled);
}

} // namespace

WindowTheme::WindowTheme() : WindowTheme(setDarkFrameWithDwm) {}

WindowTheme::WindowTheme(DarkFrameSetter setDarkFrame) : _setDarkFrame(std::move(setDarkFrame)) {}

void WindowTheme::apply(HWND window) const {
    // When the value cannot be read, for instance because it is missing or is not a DWORD, the
    // setter is not called at all.
    if (const auto lightTheme = appsUseLightTheme())
        _setDarkFrame(window, *lightTheme == 0);
}

std::optional<DWORD> WindowTheme::appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                       nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace orvalo
