// The results and emerald tally screens run in-process on the test clock
// with scripted pads (frontend/front_screen_fixture.h): a single race on
// the island by default, five racers of characters 0-4 in places 1-5 with no
// lap done, and the globals the two screens read and write put back after
// each test. The helpers read what the last frame queued in the software
// draw list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/menu_vars.h"
#include "frontend/results_screen.h"
#include "frontend/screen_loop.h"
#include "frontend/view_reset.h"
#include "base/save_block.h"
#include "net/network.h"
#include "race/courses/texture_animation.h"
#include "race/items/collectables.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "shell/loops.h"

namespace tarvex::testing {

// One queued rectangle: the bucket it is linked into, its page, its screen
// corners (top left and bottom right) and its texel corners.
struct QueuedRect {
  s32 bucket, page;
  s32 x0, y0, x1, y1;
  s32 u0, v0, u1, v1;
  u16 flags;
  auto Key() const { return std::tie(bucket, page, y0, x0, x1, y1, u0, v0, u1, v1, flags); }
  bool operator==(const QueuedRect& o) const { return Key() == o.Key(); }
  bool operator<(const QueuedRect& o) const { return Key() < o.Key(); }
};

inline std::ostream& operator<<(std::ostream& os, const QueuedRect& r) {
  return os << "(bucket " << r.bucket << " page " << r.page << " at " << r.x0 << "," << r.y0 << "-" << r.x1
            << "," << r.y1 << " texels " << r.u0 << "," << r.v0 << "-" << r.u1 << "," << r.v1 << ")";
}

// Every record of the current view's buckets, sorted. Only records of the
// list's filled part are followed: heads left by a frame before the list was
// last emptied lead nowhere.
inline std::vector<QueuedRect> QueuedRects() {
  std::vector<QueuedRect> out;
  if (DrawBuckets == nullptr || DrawList == nullptr) return out;
  auto filled = [](const DrawPoly* p) {
    const std::less<const DrawPoly*> before;
    return !before(p, DrawList) && before(p, DrawList + DrawPolyCount);
  };
  for (s32 b = 0; b < DrawBucketsPerView; ++b) {
    s32 steps = 0;
    for (const DrawPoly* p = DrawBuckets[b]; p != nullptr && filled(p) && steps < DrawPolyCount;
         p = p->next, ++steps) {
      out.push_back({b, p->tpage, p->corner[0].x, p->corner[0].y, p->corner[2].x, p->corner[2].y,
                     p->corner[0].u >> 16, p->corner[0].v >> 16, p->corner[2].u >> 16, p->corner[2].v >> 16,
                     p->flags});
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// One quad waiting in the Direct3D buckets: its page and its four corners
// (screen x, y, depth, colour and texel coordinates).
struct QueuedQuad {
  s32 page;
  std::vector<std::tuple<float, float, float, u32, float, float>> corners;
  bool operator==(const QueuedQuad& o) const { return std::tie(page, corners) == std::tie(o.page, o.corners); }
  bool operator<(const QueuedQuad& o) const { return std::tie(page, corners) < std::tie(o.page, o.corners); }
};

inline std::ostream& operator<<(std::ostream& os, const QueuedQuad& q) {
  os << "(page " << q.page;
  for (const auto& [x, y, z, colour, u, v] : q.corners) {
    os << " [" << x << "," << y << " z " << z << " colour " << std::hex << colour << std::dec << " " << u << ","
       << v << "]";
  }
  return os << ")";
}

// Every quad of the Direct3D buckets, sorted; the buckets emptied.
inline std::vector<QueuedQuad> TakeQueuedQuads() {
  std::vector<QueuedQuad> out;
  for (s32 page = 0; page < D3DBucketCount; ++page) {
    for (s32 b = 0; b + 4 <= VerticeCount[page]; b += 4) {
      QueuedQuad q{page, {}};
      for (s32 k = 0; k < 4; ++k) {
        const D3DTLVERTEX& v = Vertice[page][b + k];
        q.corners.push_back({v.sx, v.sy, v.sz, v.color, v.tu, v.tv});
      }
      out.push_back(q);
    }
    VerticeCount[page] = 0;
    IndexCount[page] = 0;
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ResultsFixture : public FrontScreenTest {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    if (HasFatalFailure()) return;
    results_.KeepAll(LastRaceWasNetwork, PaletteDirty, ResultLapTimes, ResultTotals, CourseRecordFlags,
                     CharacterRecordFlags, AllComplete, ReplayResult, GhostVerdict, GemResult,
                     EmeraldTaken, PlayState, Weather, CollectedMarkers, PickupMarkers, TexAnimCount,
                     SurfaceEntryCount);
    // No course is loaded: its texture animations (whatever an earlier race
    // left) are not stepped.
    TexAnimCount = 0;
    SurfaceEntryCount = 0;
    GameMode = 0;
    SubMode = 0;
    PlayerCount = 1;
    RacerCount = 5;
    Course = 1;
    PlayState = 0;
    Weather = 0;
    LastRaceWasNetwork = 0;
    PaletteDirty = 0;
    GhostVerdict = 0;
    EmeraldTaken = 0;
    TPageRole[TPSLOT_EMBLEM] = 16;
    for (s32 i = 0; i < 5; ++i) {
      Racer& r = Players[i];
      r.type = static_cast<s16>(i);
      r.lap = 0;
      r.place = static_cast<s16>(i + 1);
      r.balloons = 0;
      for (u32& t : r.lapTime) t = 0;
    }
  }
  void TearDown() override {
    results_.Restore();
    FrontScreenTest::TearDown();
  }

  // Confirms whatever the cursor rests on once the screen takes input.
  void ConfirmOnceFaded() {
    Pad1([](s32) -> PadWord { return FadeState == 0 && AnimFrame > 8 ? PAD_A : 0; });
  }

  // An empty draw list over the game view, for the drawers run alone.
  static void StartDrawing() {
    ResetView();
    ClearScreenBuckets();
  }

  SavedGlobals results_;
};

}  // namespace tarvex::testing
