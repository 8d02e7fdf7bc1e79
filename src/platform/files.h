// Opening the game's files. The game writes every path relative to its folder
// with backslashes; here backslashes become slashes and, where the exact name
// is missing, each path component is matched without regard to case (data
// copied from a CD is often in capitals).
#pragma once

#include <cstdio>
#include <string>

namespace tarvex {

// The path on this system for a game path: slashes for backslashes, and each
// existing component found case-insensitively when the exact one is missing.
// Components that do not exist are kept as written (so new files get the
// game's own spelling).
std::string MapGamePath(const char* gamePath);

// fopen of the mapped path.
std::FILE* OpenGameFile(const char* gamePath, const char* mode);
// remove of the mapped path; 0 on success.
int RemoveGameFile(const char* gamePath);

}  // namespace tarvex
