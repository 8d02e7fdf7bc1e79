// Opening the game's files. The game writes every path relative to its folder
// with backslashes; here backslashes become slashes and, where the exact name
// is missing, each path component is matched without regard to case (data
// copied from a CD is often in capitals).
#pragma once

#include <cstddef>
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

// Whether files can be made in the working folder.
bool WorkingFolderWritable();

// Writes `size` bytes as the file at gamePath so that a failure at any point
// leaves the file that was there before: the folders of the path are made
// when missing (unless makeFolders is false: a missing folder is then a
// failure), the bytes go to a temporary file beside it, are flushed to the
// disc, and the temporary file is then renamed over the old one. False when
// any step failed (nothing but the old file is left then).
bool ReplaceGameFile(const char* gamePath, const void* data, std::size_t size,
                     bool makeFolders = true);

}  // namespace tarvex
