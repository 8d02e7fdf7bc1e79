// The race HUD in a grabbed race frame at 16 bits, as the runner draws it:
// a race on course 1 run to frame 64, then one paused frame drawn with a
// worked HUD state (the racer at the world's origin, a race time of 3723
// ticks, the pause cursor on its second item). Each glyph is told by
// comparing the pixels of its rectangle with the texels of the page cell it
// should show; the other digits' cells must match worse.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "frame_grab.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "frontend/function_keys.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "softrender/grab_game_fixture.h"

namespace tarvex {
namespace {

constexpr int HudGrabWidth = 640;
constexpr s64 HudGrabFrame = 64;

struct HudGrabRgb {
  u8 r, g, b;
  bool operator==(const HudGrabRgb&) const = default;
};

// A 5-6-5 pixel as the grab writes it.
HudGrabRgb HudGrabScreenRgb(u16 c) {
  return {static_cast<u8>((c >> 11) << 3), static_cast<u8>((c >> 5 & 0x3F) << 2), static_cast<u8>((c & 0x1F) << 3)};
}

struct HudGrabShot {
  std::string rgb;             // the grabbed frame, R G B row by row
  std::vector<u16> icons, hud;  // the icon and HUD pages as drawn from
  bool interlaced = false;      // odd rows left as they were
  HudGrabRgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * HudGrabWidth + x) * 3;
    return {static_cast<u8>(rgb[i]), static_cast<u8>(rgb[i + 1]), static_cast<u8>(rgb[i + 2])};
  }
};

// The share of the rectangle's pixels over opaque texels that show the
// texel of the cell (u, v, tw, th) stretched over it (with `slack`, or a
// texel beside it); with interlace on only the even rows are drawn.
double HudGrabCellShown(const HudGrabShot& shot, const std::vector<u16>& page, int x, int y, int w, int h, int u,
                        int v, int tw, int th, bool slack = false) {
  int opaque = 0, shown = 0;
  for (int j = 0; j < h; ++j) {
    if (shot.interlaced && ((y + j) & 1) != 0) continue;
    for (int i = 0; i < w; ++i) {
      const u16 texel = page[static_cast<std::size_t>(v + j * th / h) * 256 + u + i * tw / w];
      if (texel == 0x07C0) continue;  // the colour key
      ++opaque;
      bool match = shot.At(x + i, y + j) == HudGrabScreenRgb(texel);
      // A stretch by a fraction may round each way: the texels beside.
      for (int du = -1; slack && !match && du <= 1; ++du) {
        for (int dv = -1; !match && dv <= 1; ++dv) {
          const int tu = std::clamp(i * tw / w + du, 0, tw - 1), tv = std::clamp(j * th / h + dv, 0, th - 1);
          match = shot.At(x + i, y + j) == HudGrabScreenRgb(page[static_cast<std::size_t>(v + tv) * 256 + u + tu]);
        }
      }
      shown += match ? 1 : 0;
    }
  }
  return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
}

std::vector<u16> HudGrabPage(s32 slot) {
  const s32 page = TPageRole[slot];
  const u16* texels = page >= 0 && page < TPageSlotCount ? static_cast<const u16*>(TPageSlot[page]) : nullptr;
  return texels == nullptr ? std::vector<u16>{} : std::vector<u16>(texels, texels + 256 * 256);
}

class HudGrab16Test : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() { StartGame(16, "hud"); }
  void SetUp() override {
    GrabGameTest::SetUp();
    ShowHud(true);
  }

  // Runs a one-player race on course 1 to the grabbed frame, then `worked` sets the HUD's state and one paused frame is drawn and
  // grabbed (a paused frame simulates nothing, so the state stays as set).
  static bool Grab(const std::function<void()>& worked, HudGrabShot* shot) {
    racerun::Options o;
    o.course = 1;
    o.racers = 5;
    o.players = 1;
    o.views = 1;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = 0;
    o.timeOfDay = 1;
    racerun::PadScript script;
    std::string error;
    bool grabbed = false;
    {
      racerun::HeadlessRace race(o, script);
      // The last frames before it are drawn, as a player sees them (the
      // first drawn frames of a race clear the interlace rows).
      SkipFrames = 0x3FFFFFFF;
      while (race.Running() && race.RaceFrames() < HudGrabFrame - 3) race.Advance();
      SkipFrames = 0;
      while (race.Running() && race.RaceFrames() < HudGrabFrame) race.Advance();
      worked();
      race.Advance();
      Paused = 0;
      PauseCursor = 0;
      grabbed = race.Running() && racerun::GrabPresentedFrame(grabs_, HudGrabFrame, &error);
      shot->interlaced = GameSettings.Interlace != 0;
      shot->icons = HudGrabPage(TPSLOT_ICONS);
      shot->hud = HudGrabPage(TPSLOT_HUD);
    }
    EXPECT_TRUE(grabbed) << error;
    shot->rgb = testing::ReadFileText(std::filesystem::path(grabs_) / ("frame" + std::to_string(HudGrabFrame) + ".raw"));
    return grabbed && shot->rgb.size() == std::size_t{640} * 480 * 3 && shot->icons.size() == 65536 &&
           shot->hud.size() == 65536;
  }
};

TEST_F(HudGrab16Test, WorkedTimeMiniMapDotAndPauseMenuShowAtTheirCells) {
  testing::SavedGlobals saved;
  saved.Keep(ShowMiniMap);
  HudGrabShot shot;
  ASSERT_TRUE(Grab(
      [] {
        Players[0].lapTime[0] = 3723;
        Players[0].lapTime[1] = 0;
        Players[0].lapTime[2] = 0;
        Players[0].x = 0;
        Players[0].z = 0;
        ShowMiniMap = 1;
        Paused = 1;
        PauseCursor = 1;
      },
      &shot));
  // 3723 ticks: 0 1 : 0 2 . 0 5 at x offsets 0 16 34 40 56 74 80 96 from
  // (512, 16); one unit is one pixel in a 640 x 480 view.
  const int digitX[6] = {0, 16, 40, 56, 80, 96}, digits[6] = {0, 1, 0, 2, 0, 5};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(::testing::Message() << "digit at +" << digitX[i]);
    const double own = HudGrabCellShown(shot, shot.icons, 512 + digitX[i], 16, 16, 32, 8 * digits[i], 136, 8, 16);
    EXPECT_GE(own, 0.95);
    for (int d = 0; d < 10; ++d) {
      if (d == digits[i]) continue;
      EXPECT_LT(HudGrabCellShown(shot, shot.icons, 512 + digitX[i], 16, 16, 32, 8 * d, 136, 8, 16), own) << d;
    }
  }
  for (int x : {34, 74}) EXPECT_GE(HudGrabCellShown(shot, shot.icons, 512 + x, 16, 6, 32, 80, 136, 3, 16), 0.95) << x;

  // The racer at world (0, 0) on course 1: its 20 x 20 dot centred on
  // (531, 394), in character 0's cell and not in another's.
  const double dot = HudGrabCellShown(shot, shot.icons, 521, 384, 20, 20, 128, 80, 16, 16, true);
  EXPECT_GE(dot, 0.8);
  EXPECT_LT(HudGrabCellShown(shot, shot.icons, 521, 384, 20, 20, 128 + 16, 80, 16, 16, true), 0.5);
  EXPECT_LT(HudGrabCellShown(shot, shot.icons, 519, 382, 20, 20, 128, 80, 16, 16, true), dot);

  // The pause menu: its title, the second item in its selected form and
  // the others in their plain form.
  EXPECT_GE(HudGrabCellShown(shot, shot.hud, 266, 180, 108, 26, 120, 194, 54, 13), 0.95);
  EXPECT_GE(HudGrabCellShown(shot, shot.hud, 254, 220, 132, 22, 50, 50, 66, 11), 0.95);
  EXPECT_GE(HudGrabCellShown(shot, shot.hud, 254, 244, 132, 22, 116, 61, 66, 11), 0.95);
  EXPECT_LT(HudGrabCellShown(shot, shot.hud, 254, 244, 132, 22, 116, 50, 66, 11), 0.5);
  EXPECT_GE(HudGrabCellShown(shot, shot.hud, 254, 268, 132, 22, 182, 50, 66, 11), 0.95);
}

}  // namespace
}  // namespace tarvex
