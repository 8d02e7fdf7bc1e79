// The front-end screens' files of the sample tree: every file the logo,
// title, renderer choice and selection screens and their two scene loaders
// read, in its size; every cell those screens draw holds a picture of its
// own, free of the colour key but for the holes of the cursor and highlight
// frames and round the marks; the portraits wear their characters' colours;
// the menu background is one grey pattern at every colour depth; and the
// two scenes load through the game's own loader with the objects the
// screens draw, each polygon on a page the scene loads and on texels that
// are not the key, placed on the screen where the screens show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_fixture.h"
#include "assets/file_formats.h"
#include "assets/sample_tree.h"
#include "assets/track.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "base/debug_log.h"
#include "display/draw_buckets.h"
#include "platform/types.h"
#include "base/tables.h"
#include "scene/place_rotation.h"

namespace tarvex::testing {
namespace {

// --- the pictures ------------------------------------------------------------------

std::vector<u8> FrontEndBytes(const std::string& gamePath) { return testing::ReadFileBytes(SampleTree::PathOf(gamePath)); }

// A raw RGB picture of the tree, `width` texels a row.
class FrontEndPicture {
 public:
  explicit FrontEndPicture(const std::string& gamePath, int width = TPageWidth)
      : bytes_(FrontEndBytes(gamePath)), width_(width) {}
  bool whole(std::size_t size) const { return bytes_.size() == size; }
  RGBPixel At(int u, int v) const {
    const std::size_t at = (static_cast<std::size_t>(v) * width_ + u) * 3;
    if (at + 3 > bytes_.size()) return RGBPixel{0, 255, 0};
    return RGBPixel{bytes_[at], bytes_[at + 1], bytes_[at + 2]};
  }
  bool Key(int u, int v) const {
    const RGBPixel p = At(u, v);
    return IsKeyColour(p.r, p.g, p.b);
  }
  // The texels of a rectangle, row by row (r, g, b packed).
  std::vector<u32> Cell(int u, int v, int w, int h) const {
    std::vector<u32> out;
    for (int y = v; y < v + h; ++y) {
      for (int x = u; x < u + w; ++x) {
        const RGBPixel p = At(x, y);
        out.push_back(u32{p.r} << 16 | u32{p.g} << 8 | p.b);
      }
    }
    return out;
  }
  int Keys(int u, int v, int w, int h) const {
    int n = 0;
    for (int y = v; y < v + h; ++y) {
      for (int x = u; x < u + w; ++x) n += Key(x, y);
    }
    return n;
  }

 private:
  std::vector<u8> bytes_;
  int width_;
};

const FrontEndPicture& FrontEndPage(const std::string& gamePath) {
  static std::map<std::string, FrontEndPicture> pages;
  auto it = pages.find(gamePath);
  if (it == pages.end()) it = pages.emplace(gamePath, FrontEndPicture(gamePath)).first;
  return it->second;
}

// The pages the options scene loads, by page number.
const char* const FrontEndMenuPages[17] = {
    "ruin\\ruin00.raw",     "ruin\\ruin03.raw",     "ruin\\ruin01.raw",    "factory\\fact00.raw",
    "factory\\fact01.raw",  "factory\\fact02.raw",  "island\\island01.raw", "island\\island04.raw",
    "island\\island03.raw", "island\\island02.raw", "city\\city02.raw",    "city\\city00.raw",
    "emerald\\cas00.raw",   "bin\\option\\option00.raw", "general\\player00.raw", "general\\player01.raw",
    "general\\icon01.raw"};
// The title scene's pages 0-3.
const char* const FrontEndTitlePages[4] = {"bin\\titles\\titles00.raw", "general\\icon01.raw",
                                           "general\\player00.raw", "general\\player01.raw"};

TEST(MkDataFrontEnd, WritesEveryFileTheScreensReadInItsSize) {
  ASSERT_FALSE(SampleTree::Root().empty());
  const long page = long(TPageRGBBytes), wallpaper = long(WallpaperWidth * WallpaperHeight * 3);
  std::vector<std::pair<std::string, long>> files = {
      {"bin\\titles\\orvilogo.raw", wallpaper}, {"bin\\titles\\qhlogo.raw", wallpaper},
      {"bin\\titles\\titles.raw", wallpaper},   {"bin\\titles\\titles00.raw", page},
      {"bin\\emap\\tarvex.raw", long(EmblemWidth * EmblemHeight * 3)},
      {"general\\switch00.raw", page},          {"general\\tarvex.raw", page},
      {"general\\tarvex.bit", page},            {"general\\tarvex.256", long(Page256Bytes)},
      {"bin\\option\\option00.256", long(Page256Bytes)},
      {"bin\\option\\smode00.raw", page},       {"bin\\option\\stamod00.raw", page},
      {"bin\\option\\smpmod00.raw", page},      {"bin\\option\\mp00.raw", page},
      {"bin\\option\\schar00.raw", page},       {"bin\\option\\scrse00.raw", page},
      {"bin\\option\\scrse01.raw", page},       {"bin\\option\\load00.raw", page},
      {"bin\\option\\rank00.raw", page},        {"save\\r03.sav", 2216},
      {"bin\\option\\net00.raw", page},
  };
  for (const char* name : FrontEndMenuPages) files.emplace_back(name, page);
  for (const char* scene : {"bin\\titles\\titles3.bin", "bin\\option\\option3.bin"}) files.emplace_back(scene, -2);
  for (const auto& [name, size] : files) {
    std::error_code e;
    const auto n = std::filesystem::file_size(SampleTree::PathOf(name), e);
    ASSERT_FALSE(e) << name << " is missing";
    if (size == -2) {
      EXPECT_GT(n, 0u) << name;
    } else {
      EXPECT_EQ(long(n), size) << name;
    }
  }
}

TEST(MkDataFrontEnd, WallpapersAndTheProductsEmblemAreWholePicturesWithoutTheKey) {
  ASSERT_FALSE(SampleTree::Root().empty());
  struct Whole {
    const char* name;
    int w, h;
  };
  const Whole pictures[] = {{"bin\\titles\\orvilogo.raw", WallpaperWidth, WallpaperHeight},
                            {"bin\\titles\\qhlogo.raw", WallpaperWidth, WallpaperHeight},
                            {"bin\\titles\\titles.raw", WallpaperWidth, WallpaperHeight},
                            {"bin\\emap\\tarvex.raw", EmblemWidth, EmblemHeight},
                            {"bin\\emap\\no1.raw", EmblemWidth, EmblemHeight}};
  std::vector<std::vector<u32>> seen;
  for (const Whole& p : pictures) {
    SCOPED_TRACE(p.name);
    const FrontEndPicture picture(p.name, p.w);
    ASSERT_TRUE(picture.whole(std::size_t(p.w) * p.h * 3));
    EXPECT_EQ(picture.Keys(0, 0, p.w, p.h), 0);
    const std::vector<u32> texels = picture.Cell(0, 0, std::min(p.w, 128), std::min(p.h, 128));
    for (const std::vector<u32>& other : seen) EXPECT_NE(texels, other);
    seen.push_back(texels);
  }
}

// --- the cells ------------------------------------------------------------------

struct FrontEndCell {
  const char* file;
  int u, v, w, h;
};
enum class FrontEndCellKind {
  Picture,  // no key texel, and not one flat colour
  Mark,     // drawn over something: the key round it, a picture in it
};
struct FrontEndCells {
  const char* what;
  FrontEndCellKind kind;
  bool distinct;  // every cell of the group differs from the others
  std::vector<FrontEndCell> cells;
};

// `count` cells of w x h from (u, v), stepping by (du, dv).
std::vector<FrontEndCell> FrontEndRun(const char* file, int u, int v, int w, int h, int count, int du, int dv) {
  std::vector<FrontEndCell> out;
  for (int i = 0; i < count; ++i) out.push_back({file, u + i * du, v + i * dv, w, h});
  return out;
}

std::vector<FrontEndCell> FrontEndTitleStrips() {
  std::vector<FrontEndCell> out;
  for (const char* file : {"bin\\option\\smode00.raw", "bin\\option\\stamod00.raw", "bin\\option\\smpmod00.raw",
                           "bin\\option\\mp00.raw", "bin\\option\\schar00.raw", "bin\\option\\scrse00.raw",
                           "bin\\option\\load00.raw"}) {
    out.push_back({file, 0, 0, 160, 32});
    out.push_back({file, 0, 32, 160, 32});
  }
  return out;
}

TEST(MkDataFrontEnd, EveryCellTheScreensDrawHoldsAPictureOfItsOwnWithoutTheKey) {
  ASSERT_FALSE(SampleTree::Root().empty());
  using K = FrontEndCellKind;
  const char* const smode = "bin\\option\\smode00.raw";
  const char* const stamod = "bin\\option\\stamod00.raw";
  const char* const smpmod = "bin\\option\\smpmod00.raw";
  const char* const mp = "bin\\option\\mp00.raw";
  const char* const schar = "bin\\option\\schar00.raw";
  const char* const scrse = "bin\\option\\scrse00.raw";
  const char* const load = "bin\\option\\load00.raw";
  const char* const rank = "bin\\option\\rank00.raw";
  const FrontEndCells table[] = {
      {"the title strips of the six selection screens", K::Picture, true, FrontEndTitleStrips()},
      {"the renderer choices", K::Picture, true, FrontEndRun("general\\switch00.raw", 0, 0, 224, 34, 2, 0, 34)},
      {"the renderer choice panel", K::Picture, true, {{"general\\switch00.raw", 0, 110, 226, 146}}},
      {"the mode captions", K::Picture, true, FrontEndRun(smode, 0, 64, 192, 16, 5, 0, 16)},
      {"the mode items", K::Picture, true,
       {{smode, 0, 160, 56, 48}, {smode, 56, 160, 56, 48}, {smode, 112, 160, 56, 48}, {smode, 56, 208, 56, 48},
        {smode, 0, 208, 56, 48}}},
      {"the time-attack captions", K::Picture, true, FrontEndRun(stamod, 64, 64, 192, 16, 4, 0, 16)},
      {"the time-attack items", K::Picture, true, FrontEndRun(stamod, 0, 64, 64, 48, 4, 0, 48)},
      {"the multiplayer captions", K::Picture, true, FrontEndRun(smpmod, 64, 64, 192, 16, 2, 0, 16)},
      {"the multiplayer items", K::Picture, true, FrontEndRun(smpmod, 0, 64, 64, 48, 2, 0, 48)},
      {"the joined players' names", K::Picture, true, FrontEndRun(mp, 0, 136, 128, 18, 4, 0, 18)},
      {"the pad labels", K::Picture, true, FrontEndRun(mp, 128, 64, 128, 18, 6, 0, 18)},
      {"the countdown digits of the icon page", K::Picture, true,
       FrontEndRun("general\\icon01.raw", 86, 136, 8, 16, 10, 8, 0)},
      {"the portraits", K::Picture, true,
       {{schar, 172, 0, 28, 40}, {schar, 172, 40, 28, 40}, {schar, 172, 80, 28, 40}, {schar, 172, 120, 28, 40},
        {schar, 172, 160, 28, 40}, {schar, 200, 0, 28, 40}, {schar, 200, 40, 28, 40}, {schar, 200, 80, 28, 40},
        {schar, 200, 120, 28, 40}, {schar, 200, 160, 28, 40}}},
      {"the silhouettes of characters 5-8", K::Picture, true, FrontEndRun(schar, 228, 0, 28, 40, 4, 0, 40)},
      {"the locked marks", K::Mark, false, {{schar, 200, 200, 28, 40}, {schar, 228, 160, 28, 40}, {schar, 228, 200, 28, 40}}},
      {"the course captions", K::Picture, true, FrontEndRun(scrse, 0, 64, 192, 16, 5, 0, 16)},
      {"the course icons", K::Picture, true, FrontEndRun(scrse, 200, 0, 56, 48, 5, 0, 48)},
      {"the locked course's mark", K::Mark, false, {{scrse, 144, 192, 56, 48}}},
      {"the title card", K::Picture, true, {{"bin\\titles\\titles00.raw", 0, 200, 224, 56}}},
      {"the load and save actions", K::Picture, true, FrontEndRun(load, 0, 96, 70, 20, 3, 70, 0)},
      {"the load and save questions and answers", K::Picture, true,
       {{load, 76, 116, 180, 25}, {load, 0, 72, 180, 24}, {load, 160, 27, 70, 20}, {load, 160, 47, 70, 20}}},
      {"the action bar and the slot panel", K::Picture, true, {{load, 255, 0, 1, 33}, {load, 0, 220, 232, 36}}},
      {"the emerald icons and the empty socket", K::Picture, true, FrontEndRun(load, 86, 165, 19, 15, 8, 19, 0)},
      {"the slot's character icons and the locked one", K::Picture, true,
       FrontEndRun(load, 86, 141, 24, 24, 6, 24, 0)},
      {"the empty slot's marks", K::Picture, false, FrontEndRun(load, 160, 0, 16, 16, 2, 16, 0)},
      {"the ranking's row labels", K::Picture, true, FrontEndRun(rank, 0, 0, 112, 16, 6, 0, 16)},
      {"the ranking's blended arrows", K::Picture, true, FrontEndRun(rank, 128, 0, 24, 24, 4, 24, 0)},
      {"the ranking's plain arrows", K::Mark, true, FrontEndRun(rank, 112, 232, 24, 24, 4, 24, 0)},
      {"the emblem picture of the icon page", K::Picture, true, {{"general\\icon01.raw", 0, 0, 128, 128}}},
  };
  std::vector<FrontEndCells> all(std::begin(table), std::end(table));
  std::vector<FrontEndCell> won;
  for (int f = 0; f < 32; ++f) won.push_back({"bin\\option\\scrse01.raw", (f & 7) * 32, (f >> 3) * 40, 32, 40});
  all.push_back({"the won course's animation", K::Mark, true, won});

  for (const FrontEndCells& group : all) {
    SCOPED_TRACE(group.what);
    std::vector<std::vector<u32>> seen;
    for (const FrontEndCell& c : group.cells) {
      SCOPED_TRACE(std::string(c.file) + " (" + std::to_string(c.u) + ", " + std::to_string(c.v) + ")");
      const FrontEndPicture& page = FrontEndPage(c.file);
      ASSERT_TRUE(page.whole(TPageRGBBytes));
      const std::vector<u32> texels = page.Cell(c.u, c.v, c.w, c.h);
      const int keys = page.Keys(c.u, c.v, c.w, c.h), area = c.w * c.h;
      if (group.kind == K::Picture) {
        EXPECT_EQ(keys, 0);
        EXPECT_GE(std::set<u32>(texels.begin(), texels.end()).size(), 2u) << "a flat cell";
      } else {
        EXPECT_GT(keys, 0) << "no hole round the mark";
        EXPECT_GT(area - keys, area / 8) << "the mark is nearly empty";
      }
      if (group.distinct) {
        for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_NE(texels, seen[k]) << "the same as cell " << k;
      }
      seen.push_back(texels);
    }
  }
}

// A frame drawn round something: its cell, where it is drawn and where what
// it frames is drawn (640 x 480 layout). The hole over what it frames is the
// key; the rest of the cell is not.
struct FrontEndFrame {
  const char* what;
  const char* file;
  int u, v, w, h;
  int x, y, dw, dh;  // the frame as drawn
  int ix, iy, iw, ih;  // what it frames
};

TEST(MkDataFrontEnd, CursorsAndTheHighlightAreFramesWithTheKeyOverWhatTheyFrame) {
  ASSERT_FALSE(SampleTree::Root().empty());
  const FrontEndFrame frames[] = {
      {"mode menu cursor", "bin\\option\\smode00.raw", 192, 192, 64, 64, -8, 332, 128, 128, 0, 356, 112, 96},
      {"time-attack cursor", "bin\\option\\stamod00.raw", 160, 0, 72, 64, -8, 332, 144, 128, 0, 356, 128, 96},
      {"multiplayer cursor", "bin\\option\\smpmod00.raw", 160, 0, 72, 64, -8, 332, 144, 128, 0, 356, 128, 96},
      {"course cursor", "bin\\option\\scrse00.raw", 0, 192, 64, 64, -8, 336, 128, 128, 0, 360, 112, 96},
      {"player 1 cursor", "bin\\option\\schar00.raw", 0, 64, 34, 72, -6, 328, 68, 144, 0, 360, 56, 80},
      {"player 2 cursor", "bin\\option\\schar00.raw", 34, 64, 34, 72, -6, 328, 68, 144, 0, 360, 56, 80},
      {"player 3 cursor", "bin\\option\\schar00.raw", 68, 64, 34, 72, -6, 328, 68, 144, 0, 360, 56, 80},
      {"player 4 cursor", "bin\\option\\schar00.raw", 102, 64, 34, 72, -6, 328, 68, 144, 0, 360, 56, 80},
      {"renderer highlight", "general\\switch00.raw", 0, 68, 232, 42, 204, 314, 232, 42, 208, 318, 224, 34},
      {"load and save cursor", "bin\\option\\load00.raw", 180, 67, 72, 22, 248, 396, 144, 44, 250, 398, 140, 40},
      {"slot frame", "bin\\option\\load00.raw", 0, 180, 238, 40, 82, 200, 476, 80, 88, 204, 464, 72},
  };
  std::vector<std::vector<u32>> cursors;
  for (const FrontEndFrame& f : frames) {
    SCOPED_TRACE(f.what);
    const FrontEndPicture& page = FrontEndPage(f.file);
    // The hole in texels of the cell.
    const int left = (f.ix - f.x) * f.w / f.dw, top = (f.iy - f.y) * f.h / f.dh;
    const int right = (f.ix + f.iw - f.x) * f.w / f.dw, bottom = (f.iy + f.ih - f.y) * f.h / f.dh;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    int holeKeys = 0, frameKeys = 0;
    for (int y = 0; y < f.h; ++y) {
      for (int x = 0; x < f.w; ++x) {
        const bool hole = x >= left && x < right && y >= top && y < bottom;
        if (hole) {
          holeKeys += page.Key(f.u + x, f.v + y);
        } else {
          frameKeys += page.Key(f.u + x, f.v + y);
        }
      }
    }
    EXPECT_EQ(holeKeys, (right - left) * (bottom - top)) << "what it frames would be covered";
    EXPECT_EQ(frameKeys, 0) << "the frame has holes";
    if (std::string(f.what).find("player") == 0) cursors.push_back(page.Cell(f.u, f.v, f.w, f.h));
  }
  // Each player's cursor is its own.
  for (std::size_t a = 0; a < cursors.size(); ++a) {
    for (std::size_t b = a + 1; b < cursors.size(); ++b) EXPECT_NE(cursors[a], cursors[b]) << a << ", " << b;
  }
}

// --- the portraits ----------------------------------------------------------------

// The texel colours a character model's polygons show (the texel at each
// polygon's middle, on the character page its page byte names).
std::set<u32> FrontEndModelColours(int model) {
  std::set<u32> colours;
  const std::vector<u8> bytes = FrontEndBytes(CharacterFiles[model].model);
  ByteReader in(bytes.data(), bytes.size());
  auto take = [&](const u8* uv, int corners, u16 pageWord) {
    int u = 0, v = 0;
    for (int c = 0; c < corners; ++c) u += uv[2 * c], v += uv[2 * c + 1];
    const FrontEndPicture& page = FrontEndPage((pageWord & 0xFF) == 0 ? "general\\player00.raw" : "general\\player01.raw");
    const RGBPixel p = page.At(u / corners, v / corners);
    colours.insert(u32{p.r} << 16 | u32{p.g} << 8 | p.b);
  };
  for (;;) {
    s32 n = 0;
    if (!in.S32(n) || n == ModelFileTerminator || n < 0) break;
    for (s32 i = 0; i < n; ++i) {
      ModelFileVertex v{};
      if (!v.Read(in)) return colours;
    }
    if (!in.S32(n) || n < 0) break;
    for (s32 i = 0; i < n; ++i) {
      GeoTriangle t{};
      if (!t.Read(in)) return colours;
      take(t.uv, 3, t.page);
    }
    if (!in.S32(n) || n < 0) break;
    for (s32 i = 0; i < n; ++i) {
      GeoQuad q{};
      if (!q.Read(in)) return colours;
      take(q.uv, 4, q.page);
    }
  }
  return colours;
}

// The title's sparks: software adds its cells (u 128) to the picture, so
// their ground is black; Direct3D blends its cells (u 192), so their ground
// is the key. A spark cell on any other ground draws as a box.
TEST(MkDataFrontEnd, TitleSparksLieOnBlackForSoftwareAndOnTheKeyForDirect3D) {
  const FrontEndPicture page("bin\\titles\\titles00.raw");
  const auto brightness = [](RGBPixel p) { return p.r + p.g + p.b; };
  for (int a = 0; a < 4; ++a) {
    SCOPED_TRACE(a);
    const int soft = 128 + 16 * a, d3d = 192 + 16 * a;
    for (const auto& [u, v] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}}) {
      const RGBPixel ground = page.At(soft + u, 176 + v);
      EXPECT_EQ(brightness(ground), 0);
      EXPECT_TRUE(page.Key(d3d + u, 176 + v));
    }
    EXPECT_GT(brightness(page.At(soft + 8, 184)), 400);
    EXPECT_FALSE(page.Key(d3d + 8, 184));
    EXPECT_EQ(brightness(page.At(d3d + 8, 184)), brightness(page.At(soft + 8, 184)));
  }
}

TEST(MkDataFrontEnd, PortraitsWearTheColoursOfTheirCharactersModels) {
  ASSERT_FALSE(SampleTree::Root().empty());
  // The portrait of character c on the character screen's page.
  static const int PortraitU[10] = {172, 172, 172, 172, 200, 200, 200, 200, 200, 172};
  static const int PortraitV[10] = {0, 80, 120, 160, 0, 40, 80, 120, 160, 40};
  const FrontEndPicture& page = FrontEndPage("bin\\option\\schar00.raw");
  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE("character " + std::to_string(c));
    const std::set<u32> worn = FrontEndModelColours(c);
    ASSERT_GE(worn.size(), 2u);
    std::set<u32> shared;
    int texels = 0;
    for (u32 t : page.Cell(PortraitU[c], PortraitV[c], 28, 40)) {
      if (worn.count(t) != 0) {
        shared.insert(t);
        ++texels;
      }
    }
    // The body and the face at least, over a good part of the picture.
    EXPECT_GE(shared.size(), 2u);
    EXPECT_GE(texels, 28 * 40 / 8);
  }
}

// --- the menu background ----------------------------------------------------------

TEST(MkDataFrontEnd, MenuBackgroundIsOneGreyPatternInTheLevelsOfTheMask) {
  ASSERT_FALSE(SampleTree::Root().empty());
  const FrontEndPicture raw("general\\tarvex.raw"), mask("general\\tarvex.bit");
  ASSERT_TRUE(raw.whole(TPageRGBBytes));
  ASSERT_TRUE(mask.whole(TPageRGBBytes));
  std::map<int, int> levels;
  int grey = 0, same = 0;
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      const RGBPixel p = raw.At(u, v), m = mask.At(u, v);
      grey += p.r == p.g && p.g == p.b;
      same += p.b == m.b;
      ++levels[p.b];
    }
  }
  // Grey: at 15 and 16 bits only the blue field carries the brightness the
  // tint colours, and the Direct3D tint reads the blue byte.
  EXPECT_EQ(grey, TPagePixels);
  // The 8-bit page (the mask's levels) shows the same pattern.
  EXPECT_EQ(same, TPagePixels);
  EXPECT_EQ(levels.size(), 3u);
  for (u8 level : {BlueScaleLevel1, BlueScaleLevel2, BlueScaleLevel3}) {
    EXPECT_GT(levels[level], 1000) << int(level);
  }
}

// --- the scenes ---------------------------------------------------------------------

class MkDataFrontEndScene : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    // The loader's counts go back with the arrays the fixture puts back.
    saved_.KeepAll(VisObjCount, TrackVertexCount, TrackPolygonCount, TrackPointCount, PathList, PathCount,
                   TrackPathLength, FirstLogMessage);
    ASSERT_FALSE(SampleTree::Root().empty());
    std::filesystem::current_path(SampleTree::Root());
    InitSinTables();
    Course = 0;  // as the scene loaders load them
  }

  // Loads the scene and checks that the loader reported nothing.
  void LoadScene(const char* name) {
    FirstLogMessage = 1;
    LoadTrack3(name);
    EXPECT_EQ(Log().find("LoadTrack3:"), std::string::npos) << Log();
  }

  // Every polygon of the object on a page of `pages` (count of them) and
  // over texels that are not the key; the pages it uses.
  static std::set<int> ExpectPagesAndTexels(s32 index, const char* const* pages, int count) {
    std::set<int> used;
    const TrackObject& o = VisObj[index];
    for (u32 k = 0; k < o.polygonCount; ++k) {
      const TrackPolygon& p = TrackPolygons[o.firstPolygon + k];
      if (p.page >= count) {
        ADD_FAILURE() << "object " << index << " polygon " << k << " on page " << int(p.page);
        continue;
      }
      used.insert(p.page);
      const int corners = (p.flags & POLY_QUAD) ? 4 : 3;
      int u0 = 255, u1 = 0, v0 = 255, v1 = 0;
      for (int c = 0; c < corners; ++c) {
        u0 = std::min(u0, p.uv[c].u >> 16), u1 = std::max(u1, p.uv[c].u >> 16);
        v0 = std::min(v0, p.uv[c].v >> 16), v1 = std::max(v1, p.uv[c].v >> 16);
      }
      const int keys = FrontEndPage(pages[p.page]).Keys(u0, v0, u1 - u0 + 1, v1 - v0 + 1);
      EXPECT_EQ(keys, 0) << "object " << index << " polygon " << k << " shows the key: " << pages[p.page] << " ("
                         << u0 << ", " << v0 << ")-(" << u1 << ", " << v1 << ")";
    }
    return used;
  }

  // The screen box (640 x 480 game view) of an object drawn at camera-space
  // (x, y, z) with the three angles, as the screens' model drawers place it.
  struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool behind = false;
  };
  static Box ScreenBox(s32 index, s32 x, s32 y, s32 z, s32 ax, s32 ay, s32 az) {
    Box box;
    const TrackObject& o = VisObj[index];
    const PlaceRotation r = MakePlaceRotation(ax, ay, az);
    for (u32 k = 0; k < o.vertexCount; ++k) {
      const TrackVertex& v = TrackVertices[o.firstVertex + k];
      const ViewSpacePoint t = Turn(r, v.x, v.y, v.z);
      const double cz = z + t.z;
      if (cz < 1) {
        box.behind = true;
        continue;
      }
      const double sx = 320 + (x + t.x) * 512.0 / cz, sy = 240 - (y + t.y) * 512.0 / cz;
      box.x0 = std::min(box.x0, sx), box.x1 = std::max(box.x1, sx);
      box.y0 = std::min(box.y0, sy), box.y1 = std::max(box.y1, sy);
    }
    return box;
  }

 private:
  SavedGlobals saved_;
};

TEST_F(MkDataFrontEndScene, TitleSceneLoadsWithItsFiveLettersAlongTheTop) {
  LoadScene("bin\\titles\\titles3.bin");
  ASSERT_GE(VisObjCount, 6);
  // The title shows objects 2, 3, 4, 5, 0 in this order at these x, y 300,
  // swaying up to 512 either way and at depths 960 to 1088.
  static const s32 Order[5] = {2, 3, 4, 5, 0}, X[5] = {-500, -350, -200, -100, 0};
  double rightOfLast = -1e9;
  for (int i = 0; i < 5; ++i) {
    const s32 k = Order[i];
    SCOPED_TRACE("object " + std::to_string(k));
    ASSERT_GT(VisObj[k].polygonCount, 0);
    ExpectPagesAndTexels(k, FrontEndTitlePages, 4);
    for (s32 z : {960, 1088}) {
      for (s32 sway : {-512, 0, 512}) {
        const Box b = ScreenBox(k, X[i], 300, z, 0, sway & 4095, 0);
        EXPECT_FALSE(b.behind);
        // On the screen, above the emblem (its middle at y 187).
        EXPECT_GE(b.x0, 0);
        EXPECT_LT(b.x1, 640);
        EXPECT_GE(b.y0, 0);
        EXPECT_LT(b.y1, 187);
      }
    }
    // Unturned, each letter stands clear of the one before it.
    const Box b = ScreenBox(k, X[i], 300, 1024, 0, 0, 0);
    EXPECT_GT(b.x0, rightOfLast);
    rightOfLast = b.x1;
  }
}

TEST_F(MkDataFrontEndScene, MenuSceneLoadsWithEveryModelTheMenusShowOnAPageItLoads) {
  LoadScene("bin\\option\\option3.bin");
  ASSERT_GE(VisObjCount, 24);
  // The models of the mode, time-attack and multiplayer menus stand at
  // camera-space (0, 0, 1024) turning about the vertical: through the whole
  // turn between the title strips (down to y 96) and the caption (from
  // y 288).
  for (s32 k : {5, 6, 7, 8, 9, 10, 21, 22, 23}) {
    SCOPED_TRACE("menu model " + std::to_string(k));
    ASSERT_GT(VisObj[k].polygonCount, 0);
    ExpectPagesAndTexels(k, FrontEndMenuPages, 17);
    for (s32 turn = 0; turn < 4096; turn += 128) {
      const Box b = ScreenBox(k, 0, 0, 1024, 0, turn, 0);
      EXPECT_FALSE(b.behind) << turn;
      EXPECT_GE(b.x0, 0) << turn;
      EXPECT_LT(b.x1, 640) << turn;
      EXPECT_GT(b.y0, 96) << turn;
      EXPECT_LT(b.y1, 288) << turn;
    }
  }
  // The course previews (objects 0-4: ruin, factory, island, city, emerald)
  // on their course's own pages, shown at the course screen's first pitch:
  // through the whole turn on the screen above the course icons (y 360).
  const std::set<int> coursePages[5] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}, {10, 11}, {12}};
  const s32 d = 256;
  const s32 y = SinTable[(3 * d) & 4095] >> 7, z = CosTable[d & 4095] >> 4;
  for (s32 k = 0; k < 5; ++k) {
    SCOPED_TRACE("course preview " + std::to_string(k));
    ASSERT_GT(VisObj[k].polygonCount, 0);
    const std::set<int> used = ExpectPagesAndTexels(k, FrontEndMenuPages, 17);
    int own = 0;
    for (int page : used) {
      own += coursePages[k].count(page) != 0;
      EXPECT_TRUE(coursePages[k].count(page) != 0 || page == 13) << "page " << page << " is another course's";
    }
    EXPECT_GT(own, 0) << "none of the course's own pages";
    for (s32 turn = 0; turn < 4096; turn += 128) {
      const Box b = ScreenBox(k, 0, y, z, 4096 - d, turn, 0);
      EXPECT_FALSE(b.behind) << turn;
      EXPECT_GE(b.x0, 0) << turn;
      EXPECT_LT(b.x1, 640) << turn;
      EXPECT_GT(b.y0, 96) << turn;
      EXPECT_LT(b.y1, 360) << turn;
    }
  }
}

}  // namespace
}  // namespace tarvex::testing
