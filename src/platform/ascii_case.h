// Case folding of the platform layer's names (file names, registry key and
// value names, the locale's language): only the ASCII letters change, the
// same in every locale.
#pragma once

namespace tarvex {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace tarvex
