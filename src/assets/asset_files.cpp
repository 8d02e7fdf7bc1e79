#include "assets/asset_files.h"

#include <cstdio>

#include "platform/files.h"
#include "shell/debug_log.h"
#include "shell/settings.h"

namespace tarvex {

AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, std::vector<u8>& bytes) {
  bytes.clear();
  InFile = OpenGameFile(name, "rb");
  if (InFile == nullptr) return AssetRead::Missing;
  AssetRead result = AssetRead::Read;
  // One read of the whole file when its size is known, else chunk by chunk.
  long size = -1;
  if (std::fseek(InFile, 0, SEEK_END) == 0) size = std::ftell(InFile);
  if (size < 0 || std::fseek(InFile, 0, SEEK_SET) != 0) {
    size = -1;
    std::clearerr(InFile);
  }
  if (size >= 0) {
    const std::size_t want = static_cast<std::size_t>(size) < maxBytes ? static_cast<std::size_t>(size) : maxBytes;
    bytes.resize(want);
    bytes.resize(std::fread(bytes.data(), 1, want, InFile));
  }
  constexpr std::size_t kChunk = 1 << 16;
  const bool sized = size >= 0 && bytes.size() < maxBytes;
  while (!sized) {
    const std::size_t have = bytes.size();
    if (have == maxBytes) {
      if (std::fgetc(InFile) != EOF) result = AssetRead::TooLong;
      break;
    }
    const std::size_t want = maxBytes - have < kChunk ? maxBytes - have : kChunk;
    bytes.resize(have + want);
    const std::size_t got = std::fread(bytes.data() + have, 1, want, InFile);
    bytes.resize(have + got);
    if (got < want) break;
  }
  std::fclose(InFile);
  InFile = nullptr;
  return result;
}

void AssetFaults::Report(int kind, const char* what) {
  const u32 bit = 1u << (kind & 31);
  if ((logged_ & bit) != 0) return;
  logged_ |= bit;
  DebugLog("%s: %s %s\n", loader_, name_ != nullptr ? name_ : "(null)", what);
}

}  // namespace tarvex
