// The RGB-to-texel conversion: the plain loop gives each form's formula for
// every RGB triple, and the AVX2 version gives the same texels as the plain
// one for every triple, every run length (the steps of 16 and the parts
// after them) and unaligned starts, without writing past its run.
#include "assets/texel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/texture_pages.h"

namespace tarvex {
namespace {

struct FormCase {
  TexelForm form;
  const char* name;
  u16 (*formula)(u8, u8, u8);
  u16 keyBits;  // the bits of a key-class pixel's texel that are fixed...
  u16 key;      // ...and their value
};

u16 Formula15(u8 r, u8 g, u8 b) { return RGBTo15(r, g, b); }
u16 Formula16(u8 r, u8 g, u8 b) { return RGBTo16(r, g, b); }
u16 Formula565(u8 r, u8 g, u8 b) { return RGBTo565(r, g, b); }

const FormCase kForms[] = {
    {TexelForm::RGB15, "15 bits", Formula15, 0xFFFF, 0x03E0},
    {TexelForm::RGB16, "16 bits (pages)", Formula16, 0xFFFF, 0x07C0},
    // Six bits of green: the lowest follows G's bit 2.
    {TexelForm::RGB565, "16 bits (565)", Formula565, 0xFFDF, 0x07C0},
};

// Every (G, B) for one R, pixel g * 256 + b.
std::vector<u8> PlaneOfRed(int r) {
  std::vector<u8> rgb(65536 * 3);
  for (int i = 0; i < 65536; ++i) {
    rgb[i * 3] = static_cast<u8>(r);
    rgb[i * 3 + 1] = static_cast<u8>(i >> 8);
    rgb[i * 3 + 2] = static_cast<u8>(i);
  }
  return rgb;
}

TEST(AssetsTexelConversion, PlainLoopGivesEachFormulaForEveryTriple) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    std::vector<u16> out(65536);
    int wrong = 0;
    for (int r = 0; r < 256; ++r) {
      const std::vector<u8> rgb = PlaneOfRed(r);
      ConvertRGBToTexelsPlain(c.form, rgb.data(), 65536, out.data());
      for (int i = 0; i < 65536; ++i) {
        if (out[i] != c.formula(static_cast<u8>(r), static_cast<u8>(i >> 8), static_cast<u8>(i))) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(AssetsTexelConversion, TheColourKeyConvertsLikeAnyColour) {
  // Pure green and the whole key class (R, B below 8, G at least 248); a
  // red of 8 is no longer the key.
  const u8 pixels[] = {0, 255, 0, 7, 248, 7, 3, 250, 5, 8, 255, 0};
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    u16 plain[4], fast[4];
    ConvertRGBToTexelsPlain(c.form, pixels, 4, plain);
    ConvertRGBToTexels(c.form, pixels, 4, fast);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plain[i] & c.keyBits, c.key) << i;
    EXPECT_NE(plain[3] & c.keyBits, c.key);
    EXPECT_EQ(std::memcmp(plain, fast, sizeof plain), 0);
  }
}

class AssetsTexelConversionAVX2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTexelConversionAVX2()) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

TEST_F(AssetsTexelConversionAVX2, SameTexelsAsThePlainLoopForEveryTriple) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    std::vector<u16> plain(65536), fast(65536);
    int differing = 0;
    for (int r = 0; r < 256; ++r) {
      const std::vector<u8> rgb = PlaneOfRed(r);
      ConvertRGBToTexelsPlain(c.form, rgb.data(), 65536, plain.data());
      ConvertRGBToTexelsAVX2(c.form, rgb.data(), 65536, fast.data());
      if (plain != fast) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(AssetsTexelConversionAVX2, EveryRunLengthAndStartWithoutWritingPastTheRun) {
  // Bytes of a small generator of their own; each run is copied to a block
  // of exactly its size, so a read past it is a sanitizer finding.
  std::vector<u8> source(3 * 200 + 8);
  u32 state = 12345;
  for (u8& b : source) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<u8>(state >> 24);
  }
  constexpr u16 kGuard = 0xA55A;
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    for (std::size_t start = 0; start < 4; ++start) {
      for (std::size_t count = 0; count <= 70; ++count) {
        std::vector<u8> rgb(source.begin() + static_cast<long>(start), source.begin() + static_cast<long>(start + 3 * count));
        std::vector<u16> plain(count + 1, kGuard), fast(count + 1, kGuard);
        ConvertRGBToTexelsPlain(c.form, rgb.data(), count, plain.data());
        ConvertRGBToTexelsAVX2(c.form, rgb.data(), count, fast.data());
        EXPECT_EQ(plain, fast) << "start " << start << ", count " << count;
        EXPECT_EQ(fast[count], kGuard) << "count " << count;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
