// Reading a data file whole: what each read leaves for files of every size
// around the limit, the read straight into a destination (whole units only,
// so a part pixel at the end never reaches a page), and read blocks that stay
// a loader's own while it reads another file. The reads are made of files
// and, through a memory source, of the same bytes held in memory.
#include "assets/asset_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "base/settings.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::NoiseBytes;
using testing::WriteGameFile;

class AssetsAssetFiles : public AssetTest {};

// The files of the memory source, by the name a loader asks for.
std::map<std::string, std::vector<u8>> MemoryFiles;

bool MemoryFile(const char* name, const u8** data, std::size_t* size) {
  const auto found = MemoryFiles.find(name);
  if (found == MemoryFiles.end()) return false;
  *data = found->second.data();
  *size = found->second.size();
  return true;
}

// Reads from files, or, while `memory` holds, from MemoryFiles alone.
class FileSource {
 public:
  explicit FileSource(bool memory) : memory_(memory) {
    MemoryFiles.clear();
    if (memory_) SetAssetSource(MemoryFile);
  }
  ~FileSource() {
    SetAssetSource(nullptr);
    MemoryFiles.clear();
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  void Put(const char* name, const std::vector<u8>& bytes) const {
    if (memory_) {
      MemoryFiles[name] = bytes;
    } else {
      WriteGameFile(name, bytes);
    }
  }

 private:
  bool memory_;
};

TEST_F(AssetsAssetFiles, ReadsUpToTheLimitAndSaysWhenTheFileHoldsMore) {
  constexpr std::size_t kMax = 100;
  struct Case {
    std::size_t size;
    AssetRead result;
    std::size_t kept;
  } cases[] = {
      {0, AssetRead::Read, 0},           {5, AssetRead::Read, 5},
      {kMax - 1, AssetRead::Read, 99},   {kMax, AssetRead::Read, kMax},
      {kMax + 1, AssetRead::TooLong, kMax}, {3 * kMax, AssetRead::TooLong, kMax},
  };
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "from memory" : "from files");
    const FileSource source(memory);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.size);
      const std::vector<u8> file = NoiseBytes(c.size, static_cast<u32>(c.size) + 1);
      source.Put("data\\file.bin", file);
      const std::vector<u8> expected(file.begin(), file.begin() + static_cast<long>(c.kept));

      AssetBytes bytes;
      EXPECT_EQ(ReadAssetFile("data\\file.bin", kMax, bytes), c.result);
      EXPECT_EQ(std::vector<u8>(bytes.data(), bytes.data() + bytes.size()), expected);
      std::vector<u8> vector;
      EXPECT_EQ(ReadAssetFile("data\\file.bin", kMax, vector), c.result);
      EXPECT_EQ(vector, expected);
      EXPECT_EQ(InFile, nullptr);
    }
    AssetBytes bytes;
    EXPECT_EQ(ReadAssetFile("data\\missing.bin", kMax, bytes), AssetRead::Missing);
    EXPECT_EQ(bytes.size(), 0u);
  }
  // With a memory source, a file only on disk is missing.
  WriteGameFile("data\\disk.bin", std::vector<u8>(5, 1));
  const FileSource source(true);
  std::vector<u8> vector;
  EXPECT_EQ(ReadAssetFile("data\\disk.bin", 100, vector), AssetRead::Missing);
  EXPECT_TRUE(vector.empty());
}

TEST_F(AssetsAssetFiles, ReadIntoADestinationKeepsOnlyWholeUnits) {
  struct Case {
    std::size_t size;
    AssetRead result;
    std::size_t got, written;
  } cases[] = {
      {9, AssetRead::Read, 9, 9},  {7, AssetRead::Read, 7, 6},        {2, AssetRead::Read, 2, 0},
      {0, AssetRead::Read, 0, 0},  {12, AssetRead::TooLong, 9, 9},
  };
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "from memory" : "from files");
    const FileSource source(memory);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.size);
      const std::vector<u8> file = NoiseBytes(c.size, static_cast<u32>(c.size) + 7);
      source.Put("pixels.raw", file);
      std::vector<u8> dest(9, 0xEE);
      std::size_t got = 99;
      EXPECT_EQ(ReadAssetFileInto("pixels.raw", dest.data(), 9, 3, got), c.result);
      EXPECT_EQ(got, c.got);
      std::vector<u8> expected(9, 0xEE);
      if (c.written != 0) std::memcpy(expected.data(), file.data(), c.written);
      EXPECT_EQ(dest, expected);
    }
    std::vector<u8> dest(9, 0xEE);
    std::size_t got = 99;
    EXPECT_EQ(ReadAssetFileInto("missing.raw", dest.data(), 9, 3, got), AssetRead::Missing);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(dest, std::vector<u8>(9, 0xEE));
  }
}

TEST_F(AssetsAssetFiles, BytesHeldStayWhileAnotherFileIsRead) {
  WriteGameFile("a.bin", std::vector<u8>(4000, 0xA1));
  WriteGameFile("b.bin", std::vector<u8>(9000, 0xB2));
  AssetBytes outer;
  ASSERT_EQ(ReadAssetFile("a.bin", 1 << 20, outer), AssetRead::Read);
  for (int round = 0; round < 3; ++round) {
    AssetBytes inner;
    ASSERT_EQ(ReadAssetFile("b.bin", 1 << 20, inner), AssetRead::Read);
    EXPECT_EQ(inner.size(), 9000u);
    EXPECT_EQ(inner[8999], 0xB2);
  }
  EXPECT_EQ(std::vector<u8>(outer.data(), outer.data() + outer.size()), std::vector<u8>(4000, 0xA1));

  // Growing keeps the bytes held and zeroes the new ones; cutting keeps the
  // first ones.
  outer.ZeroExtend(4005);
  EXPECT_EQ(outer.size(), 4005u);
  EXPECT_EQ(outer[3999], 0xA1);
  EXPECT_EQ(outer[4004], 0);
  outer.Truncate(10);
  EXPECT_EQ(outer.size(), 10u);
}

}  // namespace
}  // namespace tarvex
