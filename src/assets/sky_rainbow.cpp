#include "assets/sky_rainbow.h"

#include <cstddef>
#include <new>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "assets/course_light.h"
#include "base/play_state.h"

namespace tarvex {

namespace {

constexpr int RainbowSide = 256;  // the picture is 256 x 256

// Calls paint(skyColumn, row, sourceColumn, sourceRow) for every pixel the
// two halves cover: each an H x H square of the sky, the right one starting
// h columns right of the centre less H / 2, the left one h columns left of
// it, columns wrapping round the picture.
template <class Paint>
void CoverSky(s32 width, s32 height, Paint paint) {
  const s32 row = CourseLightRow(Course);
  if (row < 0 || width <= 0 || height <= 1) return;
  const s64 sun = ParallaxLightTable[row][0].sunX;
  const s64 centre = (sun + 1664) % 3328 * width / 3328;
  const s64 half = static_cast<s64>(width) * 448 / 3328;
  const s64 step = 0xFFFFFF / (height - 1);
  const s64 starts[2] = {centre + half - height / 2, centre - half - height / 2};
  for (int side = 0; side < 2; ++side) {
    // The square's first column wrapped into the picture once; each column
    // after it is one to the right, back to 0 past the last.
    s64 first = starts[side] % width;
    if (first < 0) first += width;
    for (s64 y = 0; y < height; ++y) {
      const s64 sourceRow = (y * step) >> 16;
      s64 column = first;
      for (s64 x = 0; x < height; ++x) {
        const s64 position = side == 0 ? x * step : 0xFFFFFF - x * step;
        paint(column, y, position >> 16, sourceRow);
        if (++column == width) column = 0;
      }
    }
  }
}

// a + b / 2 in a channel of `bits` bits, saturating.
u16 AddHalf(u16 a, u16 b, int shift, int bits) {
  const u32 mask = (1u << bits) - 1;
  u32 sum = ((a >> shift) & mask) + (((b >> shift) & mask) >> 1);
  if (sum > mask) sum = mask;
  return static_cast<u16>(sum << shift);
}

}  // namespace

void PXL_AddRainbow(void* sky, s32 width, s32 height) {
  if (sky == nullptr || (SBPP != 15 && SBPP != 16)) return;
  // The work buffer is a cleared read block of the pool: a block used before
  // is already mapped, where a fresh one is mapped and faulted in page by
  // page.
  // Without the memory for it the sky keeps no rainbow.
  AssetBytes work;
  try {
    work.ZeroExtend(static_cast<std::size_t>(RainbowSide) * RainbowSide * sizeof(u16));
  } catch (const std::bad_alloc&) {
    return;
  }
  u16* rainbow = reinterpret_cast<u16*>(work.data());
  // A picture that cannot be read leaves the buffer black: nothing is added.
  LoadTextureRAW(RainbowFile, rainbow, RainbowSide * RainbowSide);
  const int greenBits = SBPP == 16 ? 6 : 5;
  const int redShift = SBPP == 16 ? 11 : 10;
  u16* pixels = static_cast<u16*>(sky);
  CoverSky(width, height, [&](s64 column, s64 row, s64 sx, s64 sy) {
    u16& p = pixels[row * width + column];
    const u16 r = rainbow[sy * RainbowSide + sx];
    p = static_cast<u16>(AddHalf(p, r, redShift, 5) | AddHalf(p, r, 5, greenBits) | AddHalf(p, r, 0, 5));
  });
}

void D3D_AddRainbow(u8* rgb, s32 width, s32 height) {
  if (rgb == nullptr) return;
  AssetBytes rainbow;
  constexpr std::size_t Bytes = static_cast<std::size_t>(RainbowSide) * RainbowSide * 3;
  ReadAssetFile(RainbowFile, Bytes, rainbow);
  rainbow.ZeroExtend(Bytes);
  CoverSky(width, height, [&](s64 column, s64 row, s64 sx, s64 sy) {
    u8* p = rgb + (row * width + column) * 3;
    const u8* r = rainbow.data() + (sy * RainbowSide + sx) * 3;
    for (int c = 0; c < 3; ++c) {
      const int sum = p[c] + (r[c] >> 1);
      p[c] = static_cast<u8>(sum > 255 ? 255 : sum);
    }
  });
}

}  // namespace tarvex
