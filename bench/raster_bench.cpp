// The software rasteriser at 640 x 480, 16 bits per pixel: a screen-filling
// field of textured gouraud triangles, and the playfield spans over every
// row, each beside a memcpy of the same frame of pixels (the memory
// bandwidth floor). Pixels per second are screen pixels covered; the
// triangle field's "writes" counter adds the pixels its shared edges draw
// twice (closed convention).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/cameras.h"
#include "raster/playfield_spans.h"
#include "raster/polygon_members.h"
#include "raster/spans.h"
#include "shell/settings.h"
#include "shell/tables.h"
#include "softrender/draw_list.h"
#include "softrender/presentation.h"

namespace tarvex {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kCell = 16;  // triangle pairs on a 16 x 16 pixel grid

struct Scene {
  std::vector<u16> surface = std::vector<u16>(kW * kH);
  std::vector<u16> copy = std::vector<u16>(kW * kH);
  std::vector<u16> page = std::vector<u16>(65536);
  std::vector<DrawPoly> field;

  Scene() {
    SBPP = 16;
    MakeGouraudRamps();
    TWIDTH = kW;
    GameSettings.Interlace = 0;
    ViewClipLeft = 0;
    ViewClipTop = 0;
    ViewClipRight = kW - 1;
    ViewClipBottom = kH - 1;
    ViewClipLeftFx = 0;
    ViewClipRightFx = (kW - 1) * 1024 + 1023;
    SurfacePtr = surface.data();
    for (int i = 0; i < 65536; ++i) page[i] = static_cast<u16>((i * 2654435761u) >> 16);
    TPageSlot[0] = page.data();

    // Two triangles per cell, each cell mapping a 32 x 32 texel square, the
    // light varying over the screen between 6.0 and 18.0.
    auto corner = [](int x, int y) {
      DrawVertex v{};
      v.x = x;
      v.y = y;
      v.u = ((x * 2) & 255) << 16;
      v.v = ((y * 2) & 255) << 16;
      v.r = (6 << 16) + x * (12 << 16) / kW;
      v.g = (6 << 16) + y * (12 << 16) / kH;
      v.b = (18 << 16) - x * (12 << 16) / kW;
      return v;
    };
    for (int y = 0; y < kH; y += kCell) {
      for (int x = 0; x < kW; x += kCell) {
        DrawPoly a{}, b{};
        a.corner[0] = corner(x, y);
        a.corner[1] = corner(x + kCell, y);
        a.corner[2] = corner(x + kCell, y + kCell);
        b.corner[0] = corner(x, y);
        b.corner[1] = corner(x + kCell, y + kCell);
        b.corner[2] = corner(x, y + kCell);
        // Keep u inside the page: the last column of a cell may reach 256.
        for (DrawPoly* p : {&a, &b}) {
          for (DrawVertex& c : p->corner) {
            if (c.u == 0 && c.x != x) c.u = (255 << 16) | 0xFFFF;
            if (c.v == 0 && c.y != y) c.v = (255 << 16) | 0xFFFF;
          }
          p->flags = POLY_GOURAUD;
        }
        field.push_back(a);
        field.push_back(b);
      }
    }

    // A ground plane: every row spans the screen, nearer rows lower down.
    for (int i = 0; i < 65536; ++i) CourseMap[i] = static_cast<u8>(i * 7 % 120);
    for (int i = 0; i < 120 * PlayfieldTileTexels; ++i) {
      PlayfieldTiles[i] = static_cast<u16>(0x8000 | (i & 0x3FF));  // never the key
    }
  }

  void PlayfieldRows() {
    for (int y = 0; y < kH; ++y) {
      SpanRow& row = SpanTable[y];
      const float w = 0.002f + 0.998f * static_cast<float>(y) / kH;  // 1/z
      row.touched = 1;
      row.xl = 0;
      row.xr = kW - 1;
      row.wl = w;
      row.wr = w;
      row.uzl = 0.1f * w;
      row.uzr = (0.1f + 0.0003f * (kH - y)) * w;
      row.vzl = (0.05f + 0.001f * y) * w;
      row.vzr = (0.05f + 0.001f * y) * w;
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Frame(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}

void BM_GouraudTriangleField(benchmark::State& state) {
  Scene& s = TheScene();
  SurfacePtr = s.surface.data();
  // Count the pixel writes of one frame: additive 1 per write on black.
  std::vector<u16> ones(65536, 0x0001);
  std::fill(s.surface.begin(), s.surface.end(), 0);
  TPageSlot[0] = ones.data();
  for (DrawPoly p : s.field) PXL_TexPolyAdd16(&p);
  long writes = 0;
  for (u16 px : s.surface) writes += px & 31;
  TPageSlot[0] = s.page.data();
  for (auto _ : state) {
    for (DrawPoly& p : s.field) PXL_GouraudTexPoly16(&p);
    benchmark::DoNotOptimize(s.surface.data());
    benchmark::ClobberMemory();
  }
  Frame(state);
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["triangles"] = static_cast<double>(s.field.size());
}
BENCHMARK(BM_GouraudTriangleField);

void BM_PlayfieldSpans(benchmark::State& state) {
  Scene& s = TheScene();
  SurfacePtr = s.surface.data();
  s.PlayfieldRows();
  for (auto _ : state) {
    PXL_DrawPlayfieldSpans16(0, kH);
    benchmark::DoNotOptimize(s.surface.data());
    benchmark::ClobberMemory();
  }
  Frame(state);
}
BENCHMARK(BM_PlayfieldSpans);

// The floor for both: one frame of 16-bit pixels copied.
void BM_MemcpyFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.copy.data(), s.surface.data(), kW * kH * sizeof(u16));
    benchmark::DoNotOptimize(s.copy.data());
    benchmark::ClobberMemory();
  }
  Frame(state);
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
}  // namespace tarvex
