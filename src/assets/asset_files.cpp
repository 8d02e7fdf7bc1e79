#include "assets/asset_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

// ---------------------------------------------------------------------------
// The pool of read blocks

struct AssetBlock {
  std::unique_ptr<u8[]> data;
  std::size_t capacity = 0;
  // Under AddressSanitizer: the first `usable` bytes are addressable, the
  // rest of the block not (all of a block just allocated is addressable).
  std::size_t usable = 0;
};

namespace {

// A block is reused for files of every size, so the bytes past those of the
// file last read into it are stale but allocated. Under AddressSanitizer
// they are marked unaddressable, so that a loader reading past the end of a
// short file is caught as it would be in a block of the file's own size.
#if defined(__SANITIZE_ADDRESS__)
#define TARVEX_POISON_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_POISON_BLOCKS 1
#endif
#endif

#ifdef TARVEX_POISON_BLOCKS
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size);
#endif

// Leaves the block's first `count` bytes usable and the rest of it not
// (Reset and ZeroExtend; a read's room is the file's size). Only the bytes
// between the old and the new mark change, so a small read into a big
// block marks little.
void MarkUsed(AssetBlock* block, std::size_t count) {
#ifdef TARVEX_POISON_BLOCKS
  if (block->data == nullptr) return;
  u8* const data = block->data.get();
  if (count > block->usable) __asan_unpoison_memory_region(data + block->usable, count - block->usable);
  if (count < block->usable) __asan_poison_memory_region(data + count, block->usable - count);
  block->usable = count;
#else
  (void)block;
  (void)count;
#endif
}

// Frees the block's bytes (usable again first, for the allocator).
void FreeBlockData(AssetBlock* block) {
  MarkUsed(block, block->capacity);
  block->data.reset();
  block->capacity = 0;
  block->usable = 0;
}

// A block bigger than this is not kept once its bytes are given back.
constexpr std::size_t kKeptBlockBytes = std::size_t{8} << 20;

class BlockPool {
 public:
  ~BlockPool() {
    for (int i = 0; i < count_; ++i) {
      FreeBlockData(free_[i]);
      delete free_[i];
    }
  }
  AssetBlock* Take() {
    if (count_ == 0) return new AssetBlock;
    return free_[--count_];
  }
  void Give(AssetBlock* block) {
    if (block->capacity > kKeptBlockBytes) FreeBlockData(block);
    if (count_ == kMaxFree) {
      FreeBlockData(block);
      delete block;
      return;
    }
    free_[count_++] = block;
  }

 private:
  static constexpr int kMaxFree = 8;
  AssetBlock* free_[kMaxFree] = {};
  int count_ = 0;
};

BlockPool& Pool() {
  thread_local BlockPool pool;
  return pool;
}

}  // namespace

AssetBytes::AssetBytes() : block_(Pool().Take()) { data_ = block_->data.get(); }

AssetBytes::~AssetBytes() { Pool().Give(block_); }

u8* AssetBytes::Reset(std::size_t count) {
  if (block_->capacity < count) {
    FreeBlockData(block_);
    block_->data.reset(new u8[count]);
    block_->capacity = count;
    block_->usable = count;
  }
  data_ = block_->data.get();
  size_ = count;
  MarkUsed(block_, size_);
  return data_;
}

void AssetBytes::ZeroExtend(std::size_t count) {
  if (count <= size_) return;
  if (block_->capacity < count) {
    std::unique_ptr<u8[]> grown(new u8[count]);
    if (size_ != 0) std::memcpy(grown.get(), data_, size_);
    FreeBlockData(block_);
    block_->data = std::move(grown);
    block_->capacity = count;
    block_->usable = count;
    data_ = block_->data.get();
  }
  MarkUsed(block_, count);
  std::memset(data_ + size_, 0, count - size_);
  size_ = count;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Reads up to count bytes from fd into out; the number read (short at the
// end of the file or on an error).
std::size_t ReadFully(int fd, u8* out, std::size_t count) {
  std::size_t have = 0;
  while (have < count) {
    const ssize_t got = ::read(fd, out + have, count - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have;
}

// Whether fd has at least one more byte to read.
bool MoreToRead(int fd) {
  u8 byte;
  return ReadFully(fd, &byte, 1) == 1;
}

// Where the bytes of a file go: room(n) gives space for n bytes at the start
// of the destination.
struct Destination {
  virtual ~Destination() = default;
  virtual u8* Room(std::size_t count) = 0;
};

// Reads the open file: a regular file in one read of its size (bounded by
// maxBytes), anything else (a pipe, a device) chunk by chunk to its end.
// got is the number of bytes read.
AssetRead ReadOpenFile(std::FILE* file, std::size_t maxBytes, Destination& out, std::size_t& got) {
  const int fd = fileno(file);
  struct stat info;
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    const std::size_t want = size < maxBytes ? size : maxBytes;
    got = ReadFully(fd, out.Room(want), want);
    if (got < want) return AssetRead::Read;  // shorter than it said
    if (size > maxBytes) return AssetRead::TooLong;
    if (size == maxBytes && MoreToRead(fd)) return AssetRead::TooLong;  // it grew
    return AssetRead::Read;
  }
  // Size unknown: chunk by chunk into a growing buffer, then once into out.
  std::vector<u8> bytes;
  constexpr std::size_t kChunk = 1 << 16;
  AssetRead result = AssetRead::Read;
  for (;;) {
    const std::size_t have = bytes.size();
    if (have == maxBytes) {
      if (fd >= 0 && MoreToRead(fd)) result = AssetRead::TooLong;
      break;
    }
    const std::size_t want = maxBytes - have < kChunk ? maxBytes - have : kChunk;
    bytes.resize(have + want);
    const std::size_t n = fd >= 0 ? ReadFully(fd, bytes.data() + have, want) : 0;
    bytes.resize(have + n);
    if (n < want) break;
  }
  got = bytes.size();
  if (got != 0) std::memcpy(out.Room(got), bytes.data(), got);
  return result;
}

AssetSource Source = nullptr;

// A file of the source, read as ReadOpenFile reads a regular file.
AssetRead ReadSourceFile(const u8* data, std::size_t size, std::size_t maxBytes, Destination& out,
                         std::size_t& got) {
  got = size < maxBytes ? size : maxBytes;
  u8* room = out.Room(got);
  if (got != 0) std::memcpy(room, data, got);
  return size > maxBytes ? AssetRead::TooLong : AssetRead::Read;
}

AssetRead ReadGameFile(const char* name, std::size_t maxBytes, Destination& out, std::size_t& got) {
  got = 0;
  if (Source != nullptr) {
    const u8* data = nullptr;
    std::size_t size = 0;
    if (name == nullptr || !Source(name, &data, &size)) return AssetRead::Missing;
    return ReadSourceFile(data, size, maxBytes, out, got);
  }
  InFile = OpenGameFile(name, "rb");
  if (InFile == nullptr) return AssetRead::Missing;
  const AssetRead result = ReadOpenFile(InFile, maxBytes, out, got);
  std::fclose(InFile);
  InFile = nullptr;
  return result;
}

struct IntoAssetBytes : Destination {
  explicit IntoAssetBytes(AssetBytes& b) : bytes(b) {}
  u8* Room(std::size_t count) override { return bytes.Reset(count); }
  AssetBytes& bytes;
};

struct IntoVector : Destination {
  explicit IntoVector(std::vector<u8>& b) : bytes(b) {}
  u8* Room(std::size_t count) override {
    bytes.resize(count);
    return bytes.data();
  }
  std::vector<u8>& bytes;
};

}  // namespace

void SetAssetSource(AssetSource source) { Source = source; }

AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, AssetBytes& bytes) {
  bytes.Reset(0);
  IntoAssetBytes out(bytes);
  std::size_t got = 0;
  const AssetRead result = ReadGameFile(name, maxBytes, out, got);
  bytes.Truncate(got);
  return result;
}

AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, std::vector<u8>& bytes) {
  bytes.clear();
  IntoVector out(bytes);
  std::size_t got = 0;
  const AssetRead result = ReadGameFile(name, maxBytes, out, got);
  bytes.resize(got);
  return result;
}

AssetRead ReadAssetFileInto(const char* name, u8* dest, std::size_t maxBytes, std::size_t unit,
                            std::size_t& got) {
  // Whole units go straight into dest; the bytes of a trailing part unit go
  // to a scratch tail so that dest keeps what it held there.
  struct IntoDest : Destination {
    IntoDest(u8* d, std::size_t u) : dest(d), unit(u) {}
    u8* Room(std::size_t count) override {
      whole = unit == 0 ? count : count / unit * unit;
      if (whole == count) return dest;
      scratch.Reset(count);
      return scratch.data();
    }
    u8* dest;
    std::size_t unit;
    std::size_t whole = 0;
    AssetBytes scratch;
  } out(dest, unit);
  const AssetRead result = ReadGameFile(name, maxBytes, out, got);
  if (out.scratch.size() != 0) {
    const std::size_t keep = unit == 0 ? got : got / unit * unit;
    if (keep != 0) std::memcpy(dest, out.scratch.data(), keep);
  }
  return result;
}

void AssetFaults::Report(int kind, const char* what) {
  const u32 bit = 1u << (kind & 31);
  if ((logged_ & bit) != 0) return;
  logged_ |= bit;
  DebugLog("%s: %s %s\n", loader_, name_ != nullptr ? name_ : "(null)", what);
}

}  // namespace tarvex
