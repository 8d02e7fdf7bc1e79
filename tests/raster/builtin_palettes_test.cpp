// Every built-in 8-bit palette through the game's own closest-colour
// tables: black finds black (0, 0, 0), at an index of 1 or more; every grey
// finds a grey within one cell of it, and so do the greys lit at any shade
// step; no colour finds index 0, the key texel's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/palette.h"
#include "support/palette_globals.h"
#include "frontend/scene_loaders.h"
#include "raster/palette.h"

namespace tarvex {
namespace {

struct NamedBuiltInPalette {
  std::string name;
  const u8* rgb;
};

std::vector<NamedBuiltInPalette> EveryBuiltInPalette() {
  std::vector<NamedBuiltInPalette> all = {{"logo", LogoPalette.data()},     {"title", TitlePalette.data()},
                                          {"options", OptionsPalette.data()}, {"tally", TallyPalette.data()},
                                          {"credits", CreditsPalette.data()}};
  for (s32 course = 1; course <= 5; ++course) {
    for (bool snow : {false, true}) {
      all.push_back({"course " + std::to_string(course) + (snow ? " snow" : ""), CoursePalette(course, snow)});
    }
  }
  for (int k = 0; k < EndingPaletteCount; ++k) all.push_back({"ending " + std::to_string(k), EndingPalettes[k].data()});
  return all;
}

// Keeps the palette globals of the other tests and starts with no tables.
class BuiltInPaletteTables : public ::testing::Test {
 protected:
  testing::PaletteGlobalsKeeper kept_;
};

bool IsGrey(const PALETTEENTRY& e) { return e.peRed == e.peGreen && e.peGreen == e.peBlue; }

TEST_F(BuiltInPaletteTables, BlackFindsBlackAndGreysFindGreys) {
  for (const NamedBuiltInPalette& p : EveryBuiltInPalette()) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.rgb, nullptr);
    MakePaletteTables(p.rgb, PALTABLES_INVERSE | PALTABLES_SHADE);
    EXPECT_EQ(std::count(InverseColourMap, InverseColourMap + InverseColourMapBytes, 0), 0);
    const PALETTEENTRY black = BasePalette[InverseColourMap[0]];
    EXPECT_EQ(black.peRed | black.peGreen | black.peBlue, 0);
    // Grey cell c is the colour (8c, 8c, 8c).
    for (int c = 0; c < 32; ++c) {
      const PALETTEENTRY e = BasePalette[InverseColourMap[(c << 10) | (c << 5) | c]];
      EXPECT_TRUE(IsGrey(e) && std::abs(e.peRed - 8 * c) < 8)
          << "grey cell " << c << " finds " << int(e.peRed) << ", " << int(e.peGreen) << ", " << int(e.peBlue);
    }
    // A grey found for a grey, lit at the same step in every channel, is a
    // grey again.
    for (int c = 0; c < 32; ++c) {
      const int grey = InverseColourMap[(c << 10) | (c << 5) | c];
      for (int step = 0; step < 8; ++step) {
        const PALETTEENTRY e = BasePalette[ColourTables8[0][grey * 512 + step * 64 + step * 8 + step]];
        EXPECT_TRUE(IsGrey(e)) << "grey cell " << c << " at step " << step << " finds " << int(e.peRed) << ", "
                               << int(e.peGreen) << ", " << int(e.peBlue);
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
