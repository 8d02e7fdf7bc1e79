// The samples a sound buffer hands OpenAL, on a little- and on a big-endian
// host: a buffer holds a wave file's bytes (16-bit samples little-endian),
// and OpenAL reads AL_FORMAT_MONO16 / STEREO16 samples as integers of the
// host's order, so what it is handed, read that way, must be the file's
// sample values on either host. 8-bit samples are single bytes and pass as
// they are. The values are worked out by hand from the file's bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dsound.h"

namespace tarvex {
namespace {
// A namespace of its own: the test sources are compiled in unity batches.
namespace audio_sample_order {

s16 HostSample(const u8* at, ByteOrder host) {
  const u32 v = host == ByteOrder::Little ? (at[0] | at[1] << 8) : (at[0] << 8 | at[1]);
  return static_cast<s16>(static_cast<u16>(v));
}

// Four samples of a wave file's data chunk: 0x1234, -32768, 32767, -2.
const std::vector<u8> kFileBytes = {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0xFE, 0xFF};
const s16 kFileSamples[] = {0x1234, -32768, 32767, -2};

TEST(AudioSampleOrder, SixteenBitSamplesReachOpenAlAsTheFilesValuesOnEitherHost) {
  for (ByteOrder host : {ByteOrder::Little, ByteOrder::Big}) {
    SCOPED_TRACE(host == ByteOrder::Little ? "little-endian" : "big-endian");
    std::vector<u8> scratch;
    const u8* handed = SamplesForOpenAl(kFileBytes.data(), kFileBytes.size(), 16, host, scratch);
    ASSERT_NE(handed, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(HostSample(handed + 2 * i, host), kFileSamples[i]) << "sample " << i;
    // A little-endian host needs no copy.
    if (host == ByteOrder::Little) {
      EXPECT_EQ(handed, kFileBytes.data());
    }
  }
}

TEST(AudioSampleOrder, OnlyTheSizeGivenIsHandedAndEightBitSamplesPassAsTheyAre) {
  std::vector<u8> scratch;
  // Three whole 16-bit samples of the four.
  const u8* handed = SamplesForOpenAl(kFileBytes.data(), 6, 16, ByteOrder::Big, scratch);
  EXPECT_EQ(std::vector<u8>(handed, handed + 6), (std::vector<u8>{0x12, 0x34, 0x80, 0x00, 0x7F, 0xFF}));
  for (ByteOrder host : {ByteOrder::Little, ByteOrder::Big}) {
    std::vector<u8> unused;
    EXPECT_EQ(SamplesForOpenAl(kFileBytes.data(), kFileBytes.size(), 8, host, unused), kFileBytes.data());
  }
}

}  // namespace audio_sample_order
}  // namespace
}  // namespace tarvex
