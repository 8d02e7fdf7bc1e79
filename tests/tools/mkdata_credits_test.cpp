// The ending's and the credits' files of the sample tree: each at its size;
// on the credits page every glyph the fonts name is inked, free of the
// colour key and unlike every other glyph of its font, and the logos are
// pictures; the views pictures and the twelve ending pictures are each
// unlike the others.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/sample_tree.h"
#include "frontend/credits_cells.h"
#include "platform/types.h"
#include "support/files.h"

namespace tarvex::testing {
namespace {

std::vector<u8> CreditsTreeBytes(const std::string& gamePath) { return ReadFileBytes(SampleTree::PathOf(gamePath)); }

// The texels of a cell of a 256-texel-wide picture, as "ink" (not the
// black ground) or not, row by row; and whether any is the colour key.
struct CreditsCellInk {
  std::vector<bool> ink;
  int inked = 0;
  bool key = false;
  std::set<u32> colours;
};

CreditsCellInk CreditsCell(const std::vector<u8>& page, int u, int v, int w, int h) {
  CreditsCellInk out;
  for (int y = v; y < v + h; ++y) {
    for (int x = u; x < u + w; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * TPageWidth + x) * 3;
      const u8 r = page[at], g = page[at + 1], b = page[at + 2];
      const bool ink = r + g + b > 60;
      out.ink.push_back(ink);
      out.inked += ink;
      out.key = out.key || IsKeyColour(r, g, b);
      out.colours.insert(u32{r} << 16 | u32{g} << 8 | b);
    }
  }
  return out;
}

TEST(MkdataCreditsTest, EveryGlyphIsInkedAndUnlikeTheOthersOfItsFont) {
  const std::vector<u8> page = CreditsTreeBytes("bin\\credits\\credit00.raw");
  ASSERT_EQ(page.size(), 196608u);
  std::map<std::vector<bool>, std::string> seen[3];
  for (int row = 0; row < CreditsRowCount; ++row) {
    const CreditsCellRow& r = CreditsRows[row];
    const int font = CreditsRowFont[row];
    for (int i = 0; r.chars[i] != '\0'; ++i) {
      const std::string name = std::string("font ") + std::to_string(font) + " '" + r.chars[i] + "'";
      const CreditsCellInk cell = CreditsCell(page, r.cells[i][0], r.v, r.cells[i][1], CreditsCellHeight[font]);
      EXPECT_GT(cell.inked, 0) << name;
      EXPECT_FALSE(cell.key) << name;
      // The same bitmap (of the same width) would read as the same letter.
      const auto [at, added] = seen[font].emplace(cell.ink, name);
      EXPECT_TRUE(added || cell.ink.size() != at->first.size()) << name << " looks like " << at->second;
    }
  }
  for (int f = 0; f < 3; ++f) {
    const CreditsCellInk space = CreditsCell(page, CreditsSpace[f].u, 0, CreditsSpace[f].width, CreditsCellHeight[f]);
    EXPECT_EQ(space.inked, 0) << "font " << f;
  }
  for (int kind = 1; kind <= 3; ++kind) {
    const CreditsLogoCell& c = CreditsLogoCells[kind];
    const CreditsCellInk logo = CreditsCell(page, c.u, c.v, c.width, c.height);
    EXPECT_FALSE(logo.key) << "logo " << kind;
    EXPECT_GT(logo.colours.size(), 3u) << "logo " << kind;
  }
}

TEST(MkdataCreditsTest, ViewsAndEndingPicturesAreEachTheirOwn) {
  std::set<std::vector<bool>> views;
  for (int n = 0; n <= 10; ++n) {
    const std::vector<u8> page = CreditsTreeBytes("bin\\credits\\views0" + std::to_string(n / 4) + ".raw");
    ASSERT_EQ(page.size(), 196608u) << n;
    const CreditsCellInk cell = CreditsCell(page, 128 * (n % 2), 128 * ((n % 4) / 2), 128, 128);
    EXPECT_FALSE(cell.key) << n;
    EXPECT_TRUE(views.insert(cell.ink).second) << "views picture " << n;
  }
  const char* const files[12] = {"emeralds", "brisko", "fenwy", "grubbin", "lorra",   "drumvald",
                                 "mbrisko",  "dfenwy", "mgrubb", "mdrumv", "sbrisko", "the_end"};
  std::set<std::vector<u8>> pictures;
  for (const char* file : files) {
    const std::vector<u8> picture = CreditsTreeBytes(std::string("bin\\end\\") + file + ".raw");
    EXPECT_EQ(picture.size(), 921600u) << file;
    EXPECT_TRUE(pictures.insert(picture).second) << file;
  }
}

}  // namespace
}  // namespace tarvex::testing
