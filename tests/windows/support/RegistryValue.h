#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace orvalo::test {

/// Sets (or removes) a DWORD value under HKEY_CURRENT_USER for the life of
/// the object, then puts back what was there. The tests' Wine prefix is their
/// own, so this never touches a real user's settings.
class RegistryValue {
public:
    RegistryValue(std::wstring key, std::wstring name, std::optional<DWORD> value);
    ~RegistryValue();
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

private:
    static std::optional<DWORD> _read(const std::wstring& key, const std::wstring& name);
    static void _write(const std::wstring& key, const std::wstring& name, std::optional<DWORD> value);

    std::wstring _key;
    std::wstring _name;
    std::optional<DWORD> _previous;
};

} // namespace orvalo::test
