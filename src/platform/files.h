// Opening the game's files. The game writes every path relative to its folder
// with backslashes; here backslashes become slashes and, where the exact name
// is missing, each path component is matched without regard to case (data
// copied from a CD is often in capitals).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tarvex {

// The path on this system for a game path: slashes for backslashes, and each
// existing component found case-insensitively when the exact one is missing.
// Components that do not exist are kept as written (so new files get the
// game's own spelling).
std::string MapGamePath(const char* gamePath);

// fopen of the mapped path.
std::FILE* OpenGameFile(const char* gamePath, const char* mode);
// A test hook: while a trace is set, every call of OpenGameFile appends the
// game path as the caller wrote it, the mode and whether the file opened, in
// call order. Null stops the recording.
struct GameFileOpen {
  std::string path;
  std::string mode;
  bool opened;
};
void SetGameFileTrace(std::vector<GameFileOpen>* trace);

// remove of the mapped path; 0 on success.
int RemoveGameFile(const char* gamePath);

}  // namespace tarvex
