// Game paths to paths on this system: backslashes become slashes, and each
// component missing under its exact name is looked for without regard to
// case in the folder the path has reached so far. Opening tries the path as
// written first (the usual case), and walks its components only when that
// fails.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii_case.h"

namespace tarvex {

namespace {

bool SameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return i == b.size();
}

// Backslashes to slashes, nothing else.
std::string Slashed(const char* gamePath) {
  std::string path(gamePath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder that matches name without regard to case (the
// smallest by byte order when several do, so the choice does not depend on
// the directory's order), or "" when none does.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, name) && (best.empty() || best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  closedir(dir);
  return best;
}

}  // namespace

std::string MapGamePath(const char* gamePath) {
  if (gamePath == nullptr) return {};
  const std::string path = Slashed(gamePath);

  std::vector<std::string> components;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    components.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }

  // result holds the mapped prefix; after the first component that cannot
  // be found, the rest is kept as written.
  std::string result;
  bool searching = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) result += '/';
    const std::string& part = components[i];
    if (!searching || part.empty() || part == "." || part == "..") {
      result += part;
      continue;
    }
    if (Exists(result + part)) {
      result += part;
      continue;
    }
    std::string found = FindIgnoringCase(result, part);
    if (found.empty()) {
      searching = false;
      result += part;
    } else {
      result += found;
    }
  }
  return result;
}

namespace {
std::vector<GameFileOpen>* FileTrace = nullptr;
}  // namespace

void SetGameFileTrace(std::vector<GameFileOpen>* trace) { FileTrace = trace; }

std::FILE* OpenGameFile(const char* gamePath, const char* mode) {
  if (gamePath == nullptr || mode == nullptr) return nullptr;
  // When the path exists as written, MapGamePath gives it back unchanged, so
  // opening it straight away opens the same file. A mode that creates the
  // file must not create it under the written name while another spelling
  // exists, so there the written path is used only when it exists.
  const std::string path = Slashed(gamePath);
  const bool creates = mode[0] == 'w' || mode[0] == 'a';
  std::FILE* file = nullptr;
  if (!creates || Exists(path)) file = std::fopen(path.c_str(), mode);
  if (file == nullptr) file = std::fopen(MapGamePath(gamePath).c_str(), mode);
  if (FileTrace != nullptr) FileTrace->push_back({gamePath, mode, file != nullptr});
  return file;
}

int RemoveGameFile(const char* gamePath) {
  if (gamePath == nullptr) return -1;
  return std::remove(MapGamePath(gamePath).c_str());
}

bool ReplaceGameFile(const char* gamePath, const void* data, std::size_t size, bool makeFolders) {
  if (gamePath == nullptr || (data == nullptr && size != 0)) return false;
  namespace fs = std::filesystem;
  // Folders that exist under another spelling are used as they are; the
  // missing ones are made with the game's own spelling.
  const fs::path path = MapGamePath(gamePath);
  std::error_code error;
  if (makeFolders && path.has_parent_path()) {
    fs::create_directories(path.parent_path(), error);
    if (error) return false;
  }
  const std::string temp = path.string() + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
  ok = std::fflush(out) == 0 && ok;
  ok = ::fsync(::fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  if (ok) {
    fs::rename(temp, path, error);
    ok = !error;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool WorkingFolderWritable() { return ::access(".", W_OK) == 0; }

}  // namespace tarvex
