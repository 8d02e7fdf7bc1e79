// Reading a data file whole through the one read handle, and the one-line
// reports of damaged data files.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace tarvex {

enum class AssetRead {
  Missing,  // the file cannot be opened
  Read,     // bytes holds the whole file
  TooLong,  // the file holds more than maxBytes; bytes holds the first maxBytes
};

struct AssetBlock;

// The bytes of one file read by ReadAssetFile. The storage comes from a
// small pool of blocks kept for the thread and goes back to it when the
// object goes, so loading a course reuses the same few blocks instead of
// allocating (and clearing) a buffer per file; a loader that reads another
// file while it still holds one gets a second block.
class AssetBytes {
 public:
  AssetBytes();
  ~AssetBytes();
  AssetBytes(const AssetBytes&) = delete;
  AssetBytes& operator=(const AssetBytes&) = delete;

  u8* data() { return data_; }
  const u8* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  u8& operator[](std::size_t i) { return data_[i]; }
  const u8& operator[](std::size_t i) const { return data_[i]; }

  // Drops the bytes past count (count at most size()).
  void Truncate(std::size_t count) { size_ = count < size_ ? count : size_; }
  // Grows to count bytes, the new ones zero (count at least size()).
  void ZeroExtend(std::size_t count);
  // Makes room for count bytes without keeping the old ones; size() is then
  // count and the bytes are unset.
  u8* Reset(std::size_t count);

 private:
  AssetBlock* block_;
  u8* data_ = nullptr;
  std::size_t size_ = 0;
};

// Opens the game file into InFile, reads at most maxBytes of it into bytes,
// and closes it again.
AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, AssetBytes& bytes);
AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, std::vector<u8>& bytes);

// The same straight into dest (room for maxBytes), keeping only whole units
// of unit bytes: a trailing part of a unit is not written. got is what
// ReadAssetFile would have left in bytes.size(): the file's size up to
// maxBytes; the bytes written are got rounded down to a whole unit.
AssetRead ReadAssetFileInto(const char* name, u8* dest, std::size_t maxBytes, std::size_t unit,
                            std::size_t& got);

// While a source is set, ReadAssetFile and ReadAssetFileInto take each
// file's bytes from it instead of opening the game file: source(name, &data,
// &size) gives the whole file, or false when there is no such file. The
// bytes are cut to maxBytes and reported as a regular file's would be.
// Null reads files again. For programs that feed the loaders from memory.
using AssetSource = bool (*)(const char* name, const u8** data, std::size_t* size);
void SetAssetSource(AssetSource source);

// Logs each kind of fault of one file once: "<loader>: <file> <what>\n".
class AssetFaults {
 public:
  AssetFaults(const char* loader, const char* name) : loader_(loader), name_(name) {}
  // kind is a small number (0-31) naming the fault; what says it in words.
  void Report(int kind, const char* what);
  bool any() const { return logged_ != 0; }

 private:
  const char* loader_;
  const char* name_;
  u32 logged_ = 0;
};

}  // namespace tarvex
