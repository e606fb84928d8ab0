/*
 * Keeps the value found at construction, writes the requested one, and writes the kept one back in
 * the destructor. A value that was absent is kept as nullopt, so restoring it deletes whatever the
 * test added.
 */
#include "RegistryValue.h"

#include <stdexcept>

namespace orvalo::test {

RegistryValue::RegistryValue(std::wstring key, std::wstring name, std::optional<DWORD> value)
    : _key(std::move(key)), _name(std::move(name)), _previous(_read(_key, _name)) {
    _write(_key, _name, value);
}

RegistryValue::~RegistryValue() { _write(_key, _name, _previous); }

std::optional<DWORD> RegistryValue::_read(const std::wstring& key, const std::wstring& name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD limits the read to DWORD data, so a missing value, or one of another type,
    // reads as nullopt.
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                       &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void RegistryValue::_write(const std::wstring& key, const std::wstring& name,
                           std::optional<DWORD> value) {
    HKEY opened = nullptr;
    // The key is created when it is missing, so a value can be set under a fresh prefix.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &opened, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open a registry key of the current user");
    // nullopt removes the value, so "unset" can be both set and restored.
    if (value)
        ::RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                         sizeof(DWORD));
    else
        ::RegDeleteValueW(opened, name.c_str());
    ::RegCloseKey(opened);
}

} // namespace orvalo::test
