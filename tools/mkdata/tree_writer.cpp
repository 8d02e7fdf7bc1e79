/*
 * Turns game paths into host paths and writes whole files there. WritePage goes through
 * WritePicture and WriteTreeFile, so folder making and failure messages sit in one place.
 */
#include "tree_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarvex::mkdata {

std::string TreePath(const std::string& root, const std::string& gamePath) {
  std::string path = root;
  // An empty root gets no slash, which would make the path absolute.
  if (!path.empty() && path.back() != '/') path += '/';
  for (char c : gamePath) path += c == '\\' ? '/' : c;
  return path;
}

bool WriteTreeFile(const std::string& root, const std::string& gamePath,
                   const std::vector<u8>& bytes) {
  const std::string path = TreePath(root, gamePath);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "mkdata: cannot make folder %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // An empty vector's data() may be null, so fwrite is skipped; the empty file still gets created.
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  const bool closed = std::fclose(file) == 0;
  if (written != bytes.size() || !closed) {
    std::fprintf(stderr, "mkdata: short write of %s\n", path.c_str());
    return false;
  }
  return true;
}

bool WritePicture(const std::string& root, const std::string& gamePath, const Canvas& picture) {
  return WriteTreeFile(root, gamePath, WriteRawPicture(picture.ToRaw()));
}

bool WritePage(const std::string& root, const std::string& gamePath, const Canvas& page) {
  bool ok = WritePicture(root, gamePath, page);
  for (const Page256Replacement& r : Page256Replacements) {
    // The match is exact, so gamePath must be spelt as in the table. After a failure, ok
    // short-circuits and no twin is written.
    if (gamePath == r.raw) ok = ok && WriteTreeFile(root, r.page256, WritePage256File(ToPage256(page)));
  }
  return ok;
}

}  // namespace tarvex::mkdata
