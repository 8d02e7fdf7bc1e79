// The registry values the game keeps, stood in for by a small file of named
// values in the user's configuration folder ($XDG_CONFIG_HOME/tarvex/registry,
// else ~/.config/tarvex/registry). Every key opens; a value is absent until it
// has been written.
#pragma once

#include <string>

#include "platform/win32.h"

namespace tarvex {

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;

extern const HKEY HKEY_CURRENT_USER;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_BINARY = 3;

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, DWORD access, HKEY* result);
// Reads a value into data (size in *dataSize, updated to the value's size).
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
// Writes the key's values to the file.
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

// While text is set, the registry file's text is *text instead of the
// file: keys read their values from it when they are opened and flushes
// replace it, as they do the file. Null puts the file back. For programs
// that drive the registry without touching the user's configuration.
void SetRegistryText(std::string* text);

}  // namespace tarvex
