// A small locked surface with sentinel borders, synthetic texture pages and
// the rasteriser's globals saved and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "display/framework.h"
#include "platform/types.h"
#include "race/cameras/cameras.h"
#include "raster/polygon_functions.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"
#include "support/saved_globals.h"

namespace tarvex::testing {

// The drawable screen is kWidth x kHeight pixels; each row is kPitch pixels
// long, so columns kWidth..kPitch-1 (which also sit just left of the next
// row's column 0) are sentinels, as are kGuard rows above and below.
inline constexpr int kWidth = 32;
inline constexpr int kHeight = 16;
inline constexpr int kPitch = 40;
inline constexpr int kGuard = 2;
inline constexpr u16 kSentinel = 0xDEAD;
inline constexpr u16 kBackground = 0x1234;

inline void SetView(s32 left, s32 top, s32 right, s32 bottom) {
  ViewClipLeft = left;
  ViewClipTop = top;
  ViewClipRight = right;
  ViewClipBottom = bottom;
  ViewClipLeftFx = left * 1024;
  ViewClipRightFx = right * 1024 + 1023;
}

// A named view, its clip columns and rows inclusive, for tables of cases.
struct ViewCase {
  const char* name;
  s32 left, top, right, bottom;
};
inline void SetView(const ViewCase& view) { SetView(view.left, view.top, view.right, view.bottom); }

// A corner: position, texel coordinates (16.16) and light (16.16, 12.0 by
// default: texels unchanged).
inline DrawVertex V(s32 x, s32 y, s32 u = 0, s32 v = 0, s32 r = 12 << 16, s32 g = 12 << 16,
                    s32 b = 12 << 16) {
  return DrawVertex{x, y, r, g, b, u, v};
}

inline DrawPoly Poly(std::initializer_list<DrawVertex> corners, u16 flags = 0, u8 page = 0) {
  DrawPoly p{};
  int i = 0;
  for (const DrawVertex& c : corners) p.corner[i++] = c;
  p.flags = static_cast<u16>(flags | (corners.size() == 4 ? POLY_QUAD : 0));
  p.tpage = page;
  return p;
}

// A sprite from its top-left and bottom-right pixels.
inline DrawPoly Sprite(DrawVertex topLeft, DrawVertex bottomRight, u16 flags = 0, u8 page = 0) {
  DrawPoly p{};
  p.corner[0] = topLeft;
  p.corner[2] = bottomRight;
  p.flags = static_cast<u16>(flags | POLY_SPRITE);
  p.tpage = page;
  return p;
}

// A texture page of its own allocation (an access past its 65536 texels is
// caught by the address sanitizer).
struct Page {
  std::vector<u16> texels = std::vector<u16>(65536);
  explicit Page(u16 fill = 0xFFFF) { texels.assign(65536, fill); }
  u16& At(int s, int t) { return texels[t * 256 + s]; }
  // texel (s, t) = t << 8 | s: the coordinates can be read off a pixel.
  static Page Coordinates() {
    Page p;
    for (int i = 0; i < 65536; ++i) p.texels[i] = static_cast<u16>(i);
    return p;
  }
};

template <class Pixel>
class Surface {
 public:
  explicit Surface(Pixel background, Pixel sentinel)
      : mem_((kHeight + 2 * kGuard) * kPitch, sentinel),
        background_(background),
        sentinel_(sentinel) {
    Fill(background);
  }
  Pixel* Origin() { return &mem_[kGuard * kPitch]; }
  Pixel& At(int x, int y) { return mem_[(kGuard + y) * kPitch + x]; }
  Pixel At(int x, int y) const { return mem_[(kGuard + y) * kPitch + x]; }
  void Fill(Pixel value) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) At(x, y) = value;
  }
  Pixel background() const { return background_; }
  // True while no pixel outside the screen changed.
  ::testing::AssertionResult SentinelsIntact() const {
    for (int i = 0; i < static_cast<int>(mem_.size()); ++i) {
      const int row = i / kPitch - kGuard, col = i % kPitch;
      const bool screen = row >= 0 && row < kHeight && col < kWidth;
      if (!screen && mem_[i] != sentinel_) {
        return ::testing::AssertionFailure() << "sentinel at row " << row << " column " << col;
      }
    }
    return ::testing::AssertionSuccess();
  }
  // '#' where the pixel differs from the background, '.' where it does not;
  // trailing '.' removed, rows below the last drawn one dropped.
  std::vector<std::string> Mask() const {
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y) {
      std::string row;
      for (int x = 0; x < kWidth; ++x) row += At(x, y) != background_ ? '#' : '.';
      row.erase(row.find_last_not_of('.') + 1);
      rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  bool operator==(const Surface& o) const { return mem_ == o.mem_; }

 private:
  std::vector<Pixel> mem_;
  Pixel background_, sentinel_;
};

using Surface16 = Surface<u16>;

// Saves the globals the members read and sets a plain 16-bit scene: the
// whole screen as the view, interlace off, translucency on, ramps built.
class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rasterKept_.KeepAll(TPageSlot, GameSettings, pRender, SBPP, TWIDTH, FadeLevel, ViewClipLeft, ViewClipTop,
                        ViewClipRight, ViewClipBottom, ViewClipLeftFx, ViewClipRightFx, DrawBuckets);
    for (void*& slot : TPageSlot) slot = nullptr;
    GameSettings.Interlace = 0;
    GameSettings.Translucency = 1;
    SetDepth(16);
    TWIDTH = kPitch;
    SetView(0, 0, kWidth - 1, kHeight - 1);
  }
  void TearDown() override {
    rasterKept_.Restore();
    MakeGouraudRamps();  // for the depth put back
    SurfacePtr = nullptr;
  }
  // Colour depth of the back buffer and ramps built for it.
  static void SetDepth(s32 bpp) {
    SBPP = bpp;
    MakeGouraudRamps();
  }
  template <class Pixel>
  static void Lock(Surface<Pixel>& s) {
    SurfacePtr = s.Origin();
  }

 private:
  SavedGlobals rasterKept_;
};

}  // namespace tarvex::testing
