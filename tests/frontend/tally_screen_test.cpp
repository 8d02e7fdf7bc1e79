// The emerald tally's timing, frame by frame on the test clock: when each
// taken gem falls and where it is drawn, the gems' animation cells, the
// labels, and when the screen fades out, with one and with two gems taken
// and racer 0 in every place. The places and cells are typed in here; each
// frame's records are compared with those of the rectangle drawer called
// alone at the places the screen should use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "frontend/results_fixture.h"
#include "frontend/screens.h"
#include "softrender/rects_2d.h"

namespace tarvex {
namespace {

class TallyScreenTest : public testing::ResultsFixture {};

// What the test reads at each frame's pad read: the frame's count and start
// time, and the records queued by the frame before it.
struct FrameSeen {
  s32 frame;
  DWORD start;
  s32 fade, track;
  std::vector<testing::QueuedRect> drawnBefore;
};

constexpr s32 LargeCells[7][2] = {{0, 0}, {0, 64}, {0, 128}, {0, 192}, {80, 0}, {80, 64}, {80, 128}};
constexpr s32 SmallCells[8][2] = {{124, 0}, {124, 48}, {124, 96}, {124, 144},
                                  {188, 0}, {188, 48}, {188, 96}, {188, 144}};
constexpr s32 GemPlaces[7][2] = {{-111, -25}, {-37, -25}, {37, -25}, {111, -25}, {-75, -75}, {0, -75}, {75, -75}};
constexpr s32 GemColours[7][3] = {{0, 1600000, 1600000}, {0, 1600000, 0},       {1600000, 0, 1600000},
                                  {1600000, 1600000, 0}, {1600000, 800000, 0}, {1600000, 0, 0},
                                  {1600000, 1600000, 1600000}};

// The tally from its entry on a whole second: each frame's start second
// counts from the entry's. Before two seconds have passed both taken gems
// rest at grid y 40 (drawn at 2y - 64); from the first frame of second 2 the
// first falls, from the first of second 3 the second: each frame its speed
// grows by 64 and its y (8.8 grid units) by the speed. A gem stands at grid
// x 182 (the first) or 272 (the second; 182 when the first was not taken),
// drawn 160 x 128 at 2x - 80 into bucket 1, its cell (frame / 2) mod 7 of
// page M + 2. After a win nothing falls, the taken gems join the small
// ones and the "not won" label is left out. The screen fades out from the
// first frame more than six seconds after its entry.
TEST_F(TallyScreenTest, EachTakenGemFallsFrameByFrameFromItsSecond) {
  struct Case {
    const char* name;
    s32 course, taken;
    s32 gems[2];  // the first and second gem shown large, -1 none
  };
  const Case cases[] = {
      {"the island's one gem", 1, 1, {0, -1}},
      {"the island with both bits", 1, 3, {0, -1}},
      {"both city gems", 2, 3, {2, 1}},
      {"the city's second gem alone", 2, 2, {-1, 1}},
      {"the factory's first gem alone", 3, 1, {5, -1}},
      {"both ruin gems", 4, 3, {3, 4}},
  };
  const s32 menu = TPageRole[TPSLOT_MENU];
  for (const Case& c : cases) {
    for (s32 place = 1; place <= 5; ++place) {
      SCOPED_TRACE(::testing::Message() << c.name << ", racer 0 in place " << place);
      const bool won = place == 1;
      InitRecordDefaults();
      SaveBlock.emeraldState[6] = 2;  // a gem kept from before
      Course = c.course;
      EmeraldTaken = c.taken;
      Players[0].place = static_cast<s16>(place);
      SkipTo((Elapsed() / 1000 + 1) * 1000);
      const DWORD entrySecond = (ClockStart + Elapsed()) / 1000;
      std::vector<FrameSeen> seen;
      Pad1([&](s32) -> PadWord {
        seen.push_back({AnimFrame, FrameStartTime, FadeState, GetCDTrack(), testing::QueuedRects()});
        return 0;
      });
      EXPECT_EQ(EmeraldTallyScreen(), 1);
      ASSERT_GT(seen.size(), 200u);
      EXPECT_EQ(seen.front().track, won ? 20 : 19);

      s32 falls[2] = {0, 0};  // frames fallen so far
      s32 fadeFrom = -1;
      for (std::size_t f = 0; f + 1 < seen.size(); ++f) {
        const FrameSeen& now = seen[f];
        ASSERT_EQ(now.frame, static_cast<s32>(f));
        const s32 second = static_cast<s32>(now.start / 1000 - entrySecond);
        if (fadeFrom < 0 && second > 6) fadeFrom = static_cast<s32>(f);
        if (!won) {
          for (s32 k = 0; k < 2; ++k) falls[k] += second >= 2 + k ? 1 : 0;
        }
        // What frame f should have queued, on its own pages.
        StartDrawing();
        for (s32 k = 0; k < 2; ++k) {
          const s32 gem = c.gems[k];
          if (gem < 0) continue;
          const s32 n = falls[k];
          const s32 y = (40 * 256 + 64 * n * (n + 1) / 2) >> 8;
          const s32 x = k == 1 && c.gems[0] < 0 ? 182 : (k == 0 ? 182 : 272);
          const s32* cell = LargeCells[(f / 2) % 7];
          PXL_AddRect2DShaded(2 * x - 80, 2 * y - 64, 1, 160, 128, menu + 2, cell[0], cell[1], 80, 64, 0x49,
                              GemColours[gem][0], GemColours[gem][1], GemColours[gem][2]);
        }
        for (s32 gem = 0; gem < 7; ++gem) {
          const bool shown = gem == 6 || (won && (gem == c.gems[0] || gem == c.gems[1]));
          if (!shown) continue;
          const s32* cell = SmallCells[(f / 2) % 8];
          PXL_AddRect2DShaded(2 * GemPlaces[gem][0] + 256, 192 - 2 * GemPlaces[gem][1], 2, 128, 96, menu + 1,
                              cell[0], cell[1], 64, 48, 0x49, GemColours[gem][0], GemColours[gem][1],
                              GemColours[gem][2]);
        }
        PXL_AddRect2D(32, 40, 32, 116, 56, menu + 1, 0, 0, 58, 28, 0);
        PXL_AddRect2D(164, 40, 32, 116, 56, menu + 1, 0, 32, 58, 28, 0);
        if (!won) PXL_AddRect2D(320, 40, 32, 96, 56, menu + 1, 0, 96, 48, 28, 0);
        PXL_AddRect2D(64, 128, 32, 512, 64, menu + 1, 0, 192, 256, 32, 0);
        std::vector<testing::QueuedRect> wanted = testing::QueuedRects();
        // The frame's own records, the background's page left out.
        std::vector<testing::QueuedRect> drawn;
        for (const testing::QueuedRect& r : seen[f + 1].drawnBefore) {
          if (r.page != menu) drawn.push_back(r);
        }
        ASSERT_EQ(drawn, wanted) << "frame " << f << ", second " << second << ", falls " << falls[0] << "/"
                                 << falls[1];
      }
      ASSERT_GE(fadeFrom, 0);
      for (std::size_t f = 0; f < seen.size(); ++f) {
        if (seen[f].frame > 40 && static_cast<s32>(f) < fadeFrom) {
          EXPECT_EQ(seen[f].fade, 0) << "frame " << f;
        }
      }
      EXPECT_EQ(seen[fadeFrom].fade, 2);
      // A gem that fell did so for every frame from its second on.
      if (!won && c.gems[0] >= 0) {
        EXPECT_GT(falls[0], falls[1]);
      }
    }
  }
}


// The Direct3D gems: a small gem at the software gem's place at depth 175,
// a large one at depth 150, each in its colour made opaque with every
// channel c turned into min(255, (c >> 13) + 64), through the frames of
// their cells.
TEST_F(TallyScreenTest, Direct3DGemsTakeTheirColourCellAndDepth) {
  testing::SavedGlobals d3d;
  d3d.KeepAll(d3dappi.TextureStatus, VerticeCount, IndexCount);
  for (auto& status : d3dappi.TextureStatus) status = D3DTEXTURE_STATUS_READY;
  const u32 colours[7] = {0xFF40FFFF, 0xFF40FF40, 0xFFFF40FF, 0xFFFFFF40, 0xFFFFA140, 0xFFFF4040, 0xFFFFFFFF};
  const s32 menu = TPageRole[TPSLOT_MENU];
  StartDrawing();
  testing::TakeQueuedQuads();
  for (s32 frame = 0; frame < 32; frame += 3) {
    for (s32 gem = 0; gem < 7; ++gem) {
      SCOPED_TRACE(::testing::Message() << "gem " << gem << ", frame " << frame);
      AnimFrame = frame;
      D3D_DrawGemSprite(gem);
      D3D_DrawLargeGemSprite(150, 70 + gem, gem);
      const std::vector<testing::QueuedQuad> drawn = testing::TakeQueuedQuads();
      ASSERT_EQ(drawn.size(), 2u);
      const s32* small = SmallCells[(frame / 2) % 8];
      const s32* large = LargeCells[(frame / 2) % 7];
      D3D_AddRect2D(2 * GemPlaces[gem][0] + 256, 192 - 2 * GemPlaces[gem][1], 175.0f, 128, 96, menu + 1, small[0],
                    small[1], 64, 48, colours[gem]);
      D3D_AddRect2D(2 * 150 - 80, 2 * (70 + gem) - 64, 150.0f, 160, 128, menu + 2, large[0], large[1], 80, 64,
                    colours[gem]);
      EXPECT_EQ(drawn, testing::TakeQueuedQuads());
    }
  }
}

}  // namespace
}  // namespace tarvex
