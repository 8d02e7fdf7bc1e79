// The software rasteriser at 640 x 480, 15 and 16 bits per pixel: a
// screen-filling field of textured triangles drawn by each polygon member,
// on small triangles (16 x 16 pixel cells, spans of about 8 pixels) and on
// large ones (160 x 160 pixel cells), and the playfield spans over every row;
// beside them two floors, a memcpy of one frame of pixels that stays in the
// cache and one that streams from memory (a buffer larger than the last-level
// cache, copied one frame-size piece at a time).
//
// Pixels per second are screen pixels covered per frame. "writes" counts the
// pixel writes of one frame (the closed convention draws the pixels of
// shared edges twice, the half-open once, the stipple every second one), and
// "per_write" is the time per written pixel. The lit members run twice, with
// the plain span loops (/plain) and the AVX2 ones (/avx2, skipped where the
// processor lacks AVX2). On a shared machine, run with repetitions and read
// the "_min" rows: --benchmark_repetitions=5 --benchmark_report_aggregates_only.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "raster/lit_spans.h"
#include "raster/playfield_spans.h"
#include "raster/polygon_members.h"
#include "raster/spans.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"

namespace tarvex {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr std::size_t kFrameBytes = std::size_t(kW) * kH * sizeof(u16);

enum class Writes { Closed, HalfOpen, Stipple };

using Member = void (*)(DrawPoly*);

struct MemberRow {
  const char* name;
  Member at16, at15;
  Writes writes;
  bool lit;
};

const MemberRow kMembers[] = {
    {"GouraudTexPoly", PXL_GouraudTexPoly16, PXL_GouraudTexPoly15, Writes::Closed, true},
    {"GouraudTexPolyQuarter", PXL_GouraudTexPolyQuarter16, PXL_GouraudTexPolyQuarter15, Writes::HalfOpen,
     true},
    {"GouraudTexPolyHalf", PXL_GouraudTexPolyHalf16, PXL_GouraudTexPolyHalf15, Writes::HalfOpen, true},
    {"GouraudTexPolyThreeQuarter", PXL_GouraudTexPolyThreeQuarter16, PXL_GouraudTexPolyThreeQuarter15,
     Writes::HalfOpen, true},
    {"GouraudTexPolyStipple", PXL_GouraudTexPolyStipple16, PXL_GouraudTexPolyStipple15, Writes::Stipple,
     true},
    {"TexPoly", PXL_TexPoly16, PXL_TexPoly15, Writes::Closed, false},
    {"TexPolyHalf", PXL_TexPolyHalf16, PXL_TexPolyHalf15, Writes::HalfOpen, false},
    {"TexPolyAdd", PXL_TexPolyAdd16, PXL_TexPolyAdd15, Writes::Closed, false},
    {"TexPolySubtract", PXL_TexPolySubtract16, PXL_TexPolySubtract15, Writes::Closed, false},
    {"TexPolyStipple", PXL_TexPolyStipple16, PXL_TexPolyStipple15, Writes::Stipple, false},
};

// Two triangles per cell x cell square, each cell mapping a square of
// 2 x cell texels (at most the page), the light varying over the screen
// between 6.0 and 18.0.
std::vector<DrawPoly> Field(int cell) {
  const int span = std::min(2 * cell, 256);
  auto corner = [&](int x0, int y0, int x, int y) {
    DrawVertex v{};
    v.x = x;
    v.y = y;
    const int u0 = (x0 * 2) % (256 - span + 1), t0 = (y0 * 2) % (256 - span + 1);
    // The far side of a cell takes the last texel of its square.
    v.u = x == x0 ? u0 << 16 : ((u0 + span) << 16) - 1;
    v.v = y == y0 ? t0 << 16 : ((t0 + span) << 16) - 1;
    v.r = (6 << 16) + x * (12 << 16) / kW;
    v.g = (6 << 16) + y * (12 << 16) / kH;
    v.b = (18 << 16) - x * (12 << 16) / kW;
    return v;
  };
  std::vector<DrawPoly> field;
  for (int y = 0; y < kH; y += cell) {
    for (int x = 0; x < kW; x += cell) {
      DrawPoly a{}, b{};
      a.corner[0] = corner(x, y, x, y);
      a.corner[1] = corner(x, y, x + cell, y);
      a.corner[2] = corner(x, y, x + cell, y + cell);
      b.corner[0] = corner(x, y, x, y);
      b.corner[1] = corner(x, y, x + cell, y + cell);
      b.corner[2] = corner(x, y, x, y + cell);
      field.push_back(a);
      field.push_back(b);
    }
  }
  return field;
}

struct Scene {
  std::vector<u16> surface = std::vector<u16>(kW * kH);
  std::vector<u16> copy = std::vector<u16>(kW * kH);
  std::vector<u16> page16 = std::vector<u16>(65536);
  std::vector<u16> page15 = std::vector<u16>(65536);
  std::vector<DrawPoly> small = Field(16);
  std::vector<DrawPoly> large = Field(160);

  Scene() {
    TWIDTH = kW;
    GameSettings.Interlace = 0;
    ViewClipLeft = 0;
    ViewClipTop = 0;
    ViewClipRight = kW - 1;
    ViewClipBottom = kH - 1;
    ViewClipLeftFx = 0;
    ViewClipRightFx = (kW - 1) * 1024 + 1023;
    SurfacePtr = surface.data();
    for (int i = 0; i < 65536; ++i) {
      page16[i] = static_cast<u16>((i * 2654435761u) >> 16);
      page15[i] = page16[i] & 0x7FFF;
    }

    // A ground plane: every row spans the screen, nearer rows lower down.
    for (int i = 0; i < 65536; ++i) CourseMap[i] = static_cast<u8>(i * 7 % 120);
    for (int i = 0; i < 120 * PlayfieldTileTexels; ++i) {
      PlayfieldTiles[i] = static_cast<u16>(0x8000 | (i & 0x3FF));  // never the key
    }
  }

  void Depth(s32 bpp) {
    SBPP = bpp;
    MakeGouraudRamps();
    TPageSlot[0] = bpp == 16 ? page16.data() : page15.data();
    SurfacePtr = surface.data();
  }

  // The pixel writes one frame of the field makes under a convention,
  // counted with the additive member (texel 1 on black: 1 per write;
  // closed) or a level member (white on black; half-open: a field of
  // polygons sharing edges writes each pixel at most once).
  long CountWrites(const std::vector<DrawPoly>& field, Writes writes) {
    std::vector<u16> texels(65536, writes == Writes::HalfOpen ? 0xFFFF : 0x0001);
    std::fill(surface.begin(), surface.end(), 0);
    SBPP = 16;
    TPageSlot[0] = texels.data();
    SurfacePtr = surface.data();
    long n = 0;
    if (writes == Writes::HalfOpen) {
      for (DrawPoly p : field) PXL_TexPolyHalf16(&p);
      for (u16 px : surface) n += px != 0;
    } else {
      for (DrawPoly p : field) PXL_TexPolyAdd16(&p);
      for (int i = 0; i < kW * kH; ++i) {
        if (writes == Writes::Closed || ((i % kW + i / kW) & 1) == 0) n += surface[i] & 31;
      }
    }
    TPageSlot[0] = nullptr;
    return n;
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

// The least time of the repetitions (--benchmark_repetitions=N): on a shared
// machine the least disturbed run.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Frame(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

void TriangleField(benchmark::State& state, const MemberRow& m, s32 bpp, bool small, bool avx2) {
  if (raster::UseLitSpansAVX2(avx2) != avx2) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  Scene& s = TheScene();
  const std::vector<DrawPoly>& field = small ? s.small : s.large;
  const long writes = s.CountWrites(field, m.writes);
  std::vector<DrawPoly> polys = field;
  s.Depth(bpp);
  // A mid-grey screen, so that the blends and the subtraction do real work.
  std::fill(s.surface.begin(), s.surface.end(), bpp == 16 ? 0x8410 : 0x4210);
  const Member member = bpp == 16 ? m.at16 : m.at15;
  for (auto _ : state) {
    for (DrawPoly& p : polys) member(&p);
    benchmark::DoNotOptimize(s.surface.data());
    benchmark::ClobberMemory();
  }
  raster::UseLitSpansAVX2(raster::HaveLitSpansAVX2());
  Frame(state);
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["triangles"] = static_cast<double>(field.size());
  state.counters["per_write"] = benchmark::Counter(static_cast<double>(writes),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The playfield over every row, with the plain row loop (0) and the AVX2
// one (1, skipped where the processor lacks AVX2).
void BM_PlayfieldSpans(benchmark::State& state) {
  const bool avx2 = state.range(0) != 0;
  if (raster::UsePlayfieldSpansAVX2(avx2) != avx2) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  Scene& s = TheScene();
  s.Depth(16);
  s.PlayfieldRows();
  for (auto _ : state) {
    PXL_DrawPlayfieldSpans16(0, kH);
    benchmark::DoNotOptimize(s.surface.data());
    benchmark::ClobberMemory();
  }
  raster::UsePlayfieldSpansAVX2(raster::HavePlayfieldSpansAVX2());
  Frame(state);
}
BENCHMARK(BM_PlayfieldSpans)->Arg(0)->Arg(1)->ComputeStatistics("min", Least);

// The floor in the cache: one frame of 16-bit pixels copied, source and
// destination staying in the cache from one copy to the next.
void BM_MemcpyFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.copy.data(), s.surface.data(), kFrameBytes);
    benchmark::DoNotOptimize(s.copy.data());
    benchmark::ClobberMemory();
  }
  Frame(state);
}
BENCHMARK(BM_MemcpyFrame)->ComputeStatistics("min", Least);

// The floor from memory: each copy of frame-size bytes takes the next piece
// of a source and a destination each at least as large as the last-level
// cache, so no piece is still cached when its turn comes again.
struct Streams {
  std::size_t pieces;
  std::vector<u8> from, to;  // every page touched before any timing

  Streams() {
    const long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const std::size_t floorBytes = std::size_t(64) << 20;
    const std::size_t capBytes = std::size_t(1) << 30;
    const std::size_t bytes = std::clamp(llc > 0 ? static_cast<std::size_t>(llc) : 0, floorBytes, capBytes);
    pieces = (bytes + kFrameBytes - 1) / kFrameBytes;
    from.assign(pieces * kFrameBytes, 0x5A);
    to.assign(pieces * kFrameBytes, 0);
  }
};

void BM_MemcpyFrameFromMemory(benchmark::State& state) {
  static Streams s;
  std::size_t piece = 0;
  for (auto _ : state) {
    std::memcpy(s.to.data() + piece * kFrameBytes, s.from.data() + piece * kFrameBytes, kFrameBytes);
    benchmark::DoNotOptimize(s.to.data());
    benchmark::ClobberMemory();
    if (++piece == s.pieces) piece = 0;
  }
  Frame(state);
  state.counters["buffer_MiB"] = static_cast<double>((s.pieces * kFrameBytes) >> 20);
}
BENCHMARK(BM_MemcpyFrameFromMemory)->ComputeStatistics("min", Least);

// One benchmark per member, depth and triangle size, named
// BM_TriangleField/<member>/<depth>/<small|large>, the lit members twice:
// with the plain span loop (/plain) and the AVX2 one (/avx2).
[[maybe_unused]] const bool kRegistered = [] {
  for (const MemberRow& m : kMembers) {
    for (s32 bpp : {16, 15}) {
      for (bool small : {true, false}) {
        for (bool avx2 : {false, true}) {
          if (avx2 && !m.lit) continue;
          const std::string name = std::string("BM_TriangleField/") + m.name + "/" + std::to_string(bpp) +
                                   (small ? "/small" : "/large") + (m.lit ? (avx2 ? "/avx2" : "/plain") : "");
          benchmark::RegisterBenchmark(name.c_str(), [&m, bpp, small, avx2](benchmark::State& state) {
            TriangleField(state, m, bpp, small, avx2);
          })->ComputeStatistics("min", Least);
        }
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace tarvex
