// The wave file reader and the RIFF chunk walk under it, on good files and
// on damaged ones: every damage gives its error code, and nothing is read
// outside the file or the read buffer (the sanitizers watch).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/audio_fixtures.h"
#include "devices/sound.h"
#include "platform/mmio.h"
#include "support/files.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

using testing::FormatBody;
using testing::PutChunk;
using testing::PutLE;
using testing::RiffWave;
using testing::WriteFileBytes;

struct Loaded {
  s32 result = -1;
  DWORD size = 0;
  WAVEFORMATEX format{};
  std::vector<u8> extra;
  std::vector<u8> data;
};

Loaded Load(const std::vector<u8>& file) {
  WriteFileBytes("test.wav", file);
  Loaded out;
  WAVEFORMATEX* format = nullptr;
  u8* data = nullptr;
  out.result = WavLoad("test.wav", &out.size, &format, &data);
  if (out.result == 0) {
    out.format = *format;
    const u8* extra = WaveFormatExtra(format);
    out.extra.assign(extra, extra + format->cbSize);
    out.data.assign(data, data + out.size);
  } else {
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(out.size, 0u);
  }
  FreeWaveBlock(format);
  FreeWaveBlock(data);
  return out;
}

// 20000 bytes of samples: more than one read buffer of the file.
std::vector<u8> Samples() {
  std::vector<u8> data(20000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 7 + i / 251);
  return data;
}

// A stereo 16-bit file with an odd-sized chunk before the format and a list
// chunk between the format and the data, which the walk must step over.
std::vector<u8> GoodFile() {
  std::vector<u8> chunks;
  PutChunk(chunks, "junk", {1, 2, 3});
  PutChunk(chunks, "fmt ", FormatBody(1, 2, 22050, 16));
  std::vector<u8> list;
  PutLE(list, 0x4F464E49u, 4);  // "INFO"
  PutChunk(list, "ISFT", {'t', 'v', 'x', 0});
  PutChunk(chunks, "LIST", list);
  PutChunk(chunks, "data", Samples());
  return RiffWave(chunks);
}

TEST(AudioWaveFile, GoodFileGivesItsFormatAndEveryDataByte) {
  testing::ScratchFolder folder;
  const Loaded loaded = Load(GoodFile());
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(loaded.format.nChannels, 2);
  EXPECT_EQ(loaded.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(loaded.format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(loaded.format.nBlockAlign, 4);
  EXPECT_EQ(loaded.format.wBitsPerSample, 16);
  EXPECT_EQ(loaded.format.cbSize, 0);
  EXPECT_EQ(loaded.size, 20000u);
  EXPECT_EQ(loaded.data, Samples());
}

TEST(AudioWaveFile, FormatOtherThanPcmKeepsItsExtraBytes) {
  testing::ScratchFolder folder;
  std::vector<u8> fmt = FormatBody(2, 1, 11025, 4);
  PutLE(fmt, 4, 2);
  fmt.insert(fmt.end(), {0xA1, 0xB2, 0xC3, 0xD4});
  std::vector<u8> chunks;
  PutChunk(chunks, "fmt ", fmt);
  PutChunk(chunks, "data", {9, 8, 7, 6, 5});
  const Loaded loaded = Load(RiffWave(chunks));
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.format.wFormatTag, 2);
  EXPECT_EQ(loaded.format.cbSize, 4);
  EXPECT_EQ(loaded.extra, (std::vector<u8>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(loaded.data, (std::vector<u8>{9, 8, 7, 6, 5}));
}

TEST(AudioWaveFile, DamagedFilesGiveTheirErrors) {
  testing::ScratchFolder folder;
  const std::vector<u8> fmt = FormatBody(1, 1, 22050, 16);
  auto file = [](std::initializer_list<std::pair<const char*, std::vector<u8>>> chunks) {
    std::vector<u8> body;
    for (const auto& [id, bytes] : chunks) PutChunk(body, id, bytes);
    return RiffWave(body);
  };
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    s32 result;
  };
  std::vector<Case> cases = {
      {"empty file", {}, static_cast<s32>(MMIOERR_CHUNKNOTFOUND)},
      {"no format chunk", file({{"data", {1, 2}}}), static_cast<s32>(MMIOERR_CHUNKNOTFOUND)},
      {"no data chunk", file({{"fmt ", fmt}}), static_cast<s32>(MMIOERR_CHUNKNOTFOUND)},
      {"format of 14 bytes", file({{"fmt ", {fmt.begin(), fmt.begin() + 14}}, {"data", {1, 2}}}),
       WAVE_ERROR_FORMAT},
  };
  {
    std::vector<u8> b = file({{"fmt ", fmt}, {"data", {1, 2}}});
    std::memcpy(b.data(), "RIFX", 4);
    cases.push_back({"not a RIFF chunk", b, WAVE_ERROR_FORMAT});
    b = file({{"fmt ", fmt}, {"data", {1, 2}}});
    std::memcpy(b.data() + 8, "AVI ", 4);
    cases.push_back({"not of form WAVE", b, WAVE_ERROR_FORMAT});
  }
  {
    // The data chunk says more than the file holds: a little, and nearly 4 GB.
    for (u32 stated : {12u, 0xFFFFFFF0u}) {
      std::vector<u8> body;
      PutChunk(body, "fmt ", fmt);
      PutChunk(body, "data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, stated);
      cases.push_back({"data size past the file", RiffWave(body), WAVE_ERROR_SHORT});
    }
  }
  {
    // The format's extra bytes run past the end of the file.
    std::vector<u8> odd = FormatBody(2, 1, 22050, 4);
    PutLE(odd, 500, 2);
    cases.push_back({"extra format bytes past the file", file({{"fmt ", odd}}), WAVE_ERROR_FORMAT});
    // A format chunk of 16 bytes at the very end: no extra count to read.
    cases.push_back({"extra count past the file", file({{"fmt ", FormatBody(2, 1, 22050, 4)}}),
                     WAVE_ERROR_READ});
  }
  {
    // A format size past the file: the walk back to the data chunk steps over
    // it and finds nothing, without reading beyond the file.
    std::vector<u8> body;
    PutChunk(body, "fmt ", fmt, 0x7FFFFFF0u);
    PutChunk(body, "data", {1, 2});
    cases.push_back({"format size past the file", RiffWave(body),
                     static_cast<s32>(MMIOERR_CHUNKNOTFOUND)});
    // The RIFF chunk ends before the data chunk: the data is outside it.
    std::vector<u8> b = file({{"fmt ", fmt}, {"data", {1, 2}}});
    b[4] = 4 + 8 + 16;
    b[5] = b[6] = b[7] = 0;
    cases.push_back({"data after the end of the RIFF chunk", b,
                     static_cast<s32>(MMIOERR_CHUNKNOTFOUND)});
  }
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes).result, c.result) << c.what;

  WAVEFORMATEX* format = nullptr;
  u8* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(WavLoad("missing.wav", &size, &format, &data), WAVE_ERROR_OPEN);
}

TEST(AudioWaveFile, EveryTruncationFailsCleanly) {
  testing::ScratchFolder folder;
  const std::vector<u8> good = GoodFile();
  for (std::size_t length = 0; length < good.size(); length += length < 200 ? 1 : 997) {
    const Loaded loaded = Load({good.begin(), good.begin() + static_cast<long>(length)});
    EXPECT_NE(loaded.result, 0) << length;
  }
  EXPECT_EQ(Load(good).result, 0);
}

TEST(AudioWaveFile, BufferAccessFollowsTheFileAcrossRefills) {
  testing::ScratchFolder folder;
  std::vector<u8> bytes(3 * MMIO_DEFAULTBUFFER + 123);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i % 253);
  WriteFileBytes("plain.bin", bytes);
  HMMIO h = mmioOpenA("plain.bin", nullptr, MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  // Seek into the middle, read a little the ordinary way, then the rest out
  // of the buffer directly.
  ASSERT_EQ(mmioSeek(h, 5000, SEEK_SET), 5000);
  char head[10];
  ASSERT_EQ(mmioRead(h, head, 10), 10);
  EXPECT_EQ(static_cast<u8>(head[0]), bytes[5000]);
  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  std::vector<u8> rest;
  for (;;) {
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      if (info.pchNext == info.pchEndRead) break;
    }
    ASSERT_LE(info.pchEndRead - info.pchBuffer, info.cchBuffer);
    rest.push_back(static_cast<u8>(*info.pchNext++));
  }
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(rest, std::vector<u8>(bytes.begin() + 5010, bytes.end()));
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(bytes.size()));
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(mmioRead(h, head, 10), 0);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);

  MMIOINFO why{};
  EXPECT_EQ(mmioOpenA("absent.bin", &why, MMIO_ALLOCBUF), nullptr);
  EXPECT_EQ(why.wErrorRet, MMIOERR_FILENOTFOUND);
}

}  // namespace
}  // namespace tarvex
