// The screen's device context and the system palette it reports.
#include <gtest/gtest.h>

#include "platform/gdi.h"

namespace tarvex {
namespace {

// The fields are compared one by one because PALETTEENTRY is a plain struct with no equality
// operator. The flags count as well, so an entry with the right colour but other flags is a
// mismatch.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

TEST(PlatformGdi, SystemPaletteHoldsTheStaticColoursAtBothEnds) {
  const HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  PALETTEENTRY entries[256];
  // The filler 1, 2, 3, 4 equals none of the expected entries below, so an entry the call leaves
  // unwritten fails its comparison instead of passing by chance.
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{1, 2, 3, 4};
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  struct Case {
    int index;
    PALETTEENTRY entry;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},         {1, {128, 0, 0, 0}},       {7, {192, 192, 192, 0}},
      {9, {166, 202, 240, 0}},   {10, {0, 0, 0, 0}},        {128, {0, 0, 0, 0}},
      {245, {0, 0, 0, 0}},       {246, {255, 251, 240, 0}}, {248, {128, 128, 128, 0}},
      {255, {255, 255, 255, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(entries[c.index], c.entry)) << "entry " << c.index;
  for (int i = 10; i <= 245; ++i) EXPECT_TRUE(Same(entries[i], PALETTEENTRY{0, 0, 0, 0})) << i;
}

TEST(PlatformGdi, PartialReadsStopAtThePalettesEnd) {
  const HDC screen = GetDC(nullptr);
  PALETTEENTRY entries[12];
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{1, 2, 3, 4};
  // Entries 250-255 only: the rest of the caller's array is not written.
  EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 10, entries), 6u);
  // Reading starts at 250, so entries[0] is palette entry 250 and entries[5] is 255. Ten were
  // asked for, but 256 - 250 leaves six.
  EXPECT_TRUE(Same(entries[0], PALETTEENTRY{0, 255, 0, 0}));
  EXPECT_TRUE(Same(entries[5], PALETTEENTRY{255, 255, 255, 0}));
  for (int i = 6; i < 12; ++i) EXPECT_TRUE(Same(entries[i], PALETTEENTRY{1, 2, 3, 4})) << i;
  EXPECT_EQ(GetSystemPaletteEntries(screen, 300, 4, entries), 0u);
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass a plain check of start plus count
  // against 256. The result must still be 0, with the array untouched.
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0xFFFFFFF0u, 0x20u, entries), 0u);
  EXPECT_TRUE(Same(entries[0], PALETTEENTRY{0, 255, 0, 0}));
  // Without entries to fill: the palette's size. An unknown context gives nothing.
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, nullptr), 256u);
  EXPECT_EQ(GetSystemPaletteEntries(nullptr, 0, 12, entries), 0u);
  EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace tarvex
