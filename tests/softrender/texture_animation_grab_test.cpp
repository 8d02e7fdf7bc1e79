// An animated texture cycles in a sequence of grabs: a one-racer time
// attack on each course, drawn in the software renderer at 16 bits from
// the end of the start countdown on and grabbed as the runner grabs its
// frames. The sign over the track past the start line shows row 0's frames,
// each in a colour of its own: in daylight (courses 1-4, with the sign's
// own vertices given the light of a course without a course light, which
// leaves a texel's colour as it is) every grab shows the frame the row is
// on (many pixels of its colour, next to none of the others') and a run of
// grabs shows all four frames; on every course the picture changes on the
// frames the row changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "assets/sample_tree.h"
#include "assets/track.h"
#include "assets/texture_pages.h"
#include "frame_grab.h"
#include "grab_game_fixture.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/race_state.h"
#include "race/courses/texture_animation.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

using testing::ReadFileText;

namespace fs = std::filesystem;

constexpr int TextureAnimationGrabScreenWidth = 640;
constexpr int TextureAnimationGrabScreenHeight = 480;
// The start countdown ends on frame 60; the chase camera has settled.
constexpr s64 TextureAnimationGrabFirstGrab = 64;
constexpr s64 TextureAnimationGrabGrabs = 20;

struct TextureAnimationGrabRgb {
  u8 r, g, b;
  bool operator==(const TextureAnimationGrabRgb&) const = default;
};

// A 16-bit pixel (5-6-5) as the grab writes it.
TextureAnimationGrabRgb TextureAnimationGrabScreenRgb(u16 c) {
  return {static_cast<u8>((c >> 11) << 3), static_cast<u8>((c >> 5 & 0x3F) << 2), static_cast<u8>((c & 0x1F) << 3)};
}

// The vertices of row 0's polygons as a course without a course light
// leaves them: the sample tree's neutral light (96) with the half unit the
// tint adds.
void UntintRowZeroPolygons() {
  constexpr s32 kUntinted = 96 * 8192 + 4096;
  for (s32 e = 0; e < TexAnimCount; ++e) {
    const TexAnimEntry& entry = TexAnimEntries[e];
    if (entry.row != &TexAnimRows[0] || entry.polygon == nullptr) continue;
    for (u16 v : entry.polygon->vertex) {
      ASSERT_LT(v, TrackVertexCount);
      TrackVertices[v].r = TrackVertices[v].g = TrackVertices[v].b = kUntinted;
    }
  }
}

class TextureAnimationGrabTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() {
    StartGame(16, "texanim");
  }

};

TEST_F(TextureAnimationGrabTest, RowZeroCyclesThroughItsFramesOnTheSignOnEveryCourse) {
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    racerun::Options o;
    o.course = course;
    o.mode = 2;
    o.racers = 1;
    o.players = 1;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = 0;
    o.timeOfDay = 1;
    racerun::PadScript script;
    std::string error;
    racerun::HeadlessRace race(o, script);
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < TextureAnimationGrabFirstGrab) race.Advance();
    SkipFrames = 0;
    ASSERT_TRUE(race.Running()) << race.Reason();
    if (course != 5) UntintRowZeroPolygons();

    // The colour of each of row 0's frames: a texel of its background on
    // the scenery page (the number and the moving bar leave its first
    // columns of rows 5 to 7 alone).
    const TexAnimRow& row = TexAnimRows[0];
    const u16* page = static_cast<const u16*>(TPageSlot[row.page]);
    ASSERT_NE(page, nullptr);
    std::array<TextureAnimationGrabRgb, 4> colours{};
    for (int k = 0; k < 4; ++k) {
      const s32 u = row.frames[k].u / 65536 + 1, v = row.frames[k].v / 65536 + 6;
      colours[static_cast<std::size_t>(k)] = TextureAnimationGrabScreenRgb(page[v * 256 + u]);
    }
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) ASSERT_FALSE(colours[a] == colours[b]) << a << " " << b;
    }

    std::vector<int> shown;
    std::string previous;
    for (s64 n = TextureAnimationGrabFirstGrab; n < TextureAnimationGrabFirstGrab + TextureAnimationGrabGrabs && race.Running(); ++n) {
      race.Advance();
      ASSERT_TRUE(racerun::GrabPresentedFrame(grabs_, n, &error)) << error;
      const std::string raw = ReadFileText(fs::path(grabs_) / ("frame" + std::to_string(n) + ".raw"));
      ASSERT_EQ(raw.size(), std::size_t{TextureAnimationGrabScreenWidth} * TextureAnimationGrabScreenHeight * 3);
      std::array<int, 4> count{};
      for (std::size_t i = 0; i < raw.size(); i += 3) {
        const TextureAnimationGrabRgb seen{static_cast<u8>(raw[i]), static_cast<u8>(raw[i + 1]), static_cast<u8>(raw[i + 2])};
        for (int k = 0; k < 4; ++k) count[static_cast<std::size_t>(k)] += seen == colours[static_cast<std::size_t>(k)];
      }
      const int now = *row.sequence;
      SCOPED_TRACE("frame " + std::to_string(n) + ", row 0 on frame number " + std::to_string(now));
      // A change of the row changes the picture.
      if (row.changed != 0 && !previous.empty()) {
        EXPECT_NE(raw, previous);
      }
      previous = raw;
      shown.push_back(now);
      // The emerald course is lit at night: its colours are not the texels'.
      if (course == 5) continue;
      EXPECT_GE(count[static_cast<std::size_t>(now)], 200);
      for (int k = 0; k < 4; ++k) {
        if (k != now) {
          EXPECT_LE(count[static_cast<std::size_t>(k)] * 20, count[static_cast<std::size_t>(now)]) << k;
        }
      }
    }
    for (int k = 0; k < 4; ++k) EXPECT_NE(std::find(shown.begin(), shown.end(), k), shown.end()) << k;
  }
}

}  // namespace
}  // namespace tarvex
