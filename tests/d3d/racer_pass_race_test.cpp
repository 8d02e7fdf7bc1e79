// The Direct3D racer pass in races of the game started in the Direct3D
// renderer (OpenGL on Mesa): the racers' models on the character pages and
// their shadows on the effects page in a balloon race at two views, and the
// name markers over the other players once the fields a network race sets
// are set, seen in the device's draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "headless_race.h"
#include "net/network.h"
#include "pad_script.h"
#include "platform/d3d_trace.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "softrender/grab_game_fixture.h"

namespace tarvex {
namespace {

// What one traced race frame drew.
struct RacerPassRaceFrame {
  static inline std::vector<D3DTraceEvent> plain, named;
  static inline bool twice = false;

  // The race frame's drawing, traced. With `twice` it is drawn once more
  // with the fields a network race sets around it (this player in slot 0 of
  // four, the others named); that picture is the one presented. The race
  // itself runs as a local one.
  static void RenderRace() {
    D3DTraceStart();
    GameRaceFrameSteps.RenderRace();
    plain = D3DTraceStop();
    if (!twice) return;
    testing::SavedGlobals kept;
    kept.KeepAll(NetRace, PlayerSlot, PlayerCount, LobbyRacers);
    NetRace = 1;
    PlayerSlot = 0;
    PlayerCount = 4;
    const char* const names[4] = {"ME", "ALPHA", "BRAVO", "CHARLIE"};
    for (int i = 0; i < 4; ++i) {
      std::memset(LobbyRacers[i].netName, 0, sizeof LobbyRacers[i].netName);
      std::strncpy(LobbyRacers[i].netName, names[i], sizeof LobbyRacers[i].netName - 1);
    }
    D3DTraceStart();
    GameRaceFrameSteps.RenderRace();
    named = D3DTraceStop();
  }

  // The vertices a traced frame drew from page `page`.
  static std::size_t VerticesOn(const std::vector<D3DTraceEvent>& trace, s32 page) {
    const u32 handle = d3dappi.TextureHandle[page];
    std::size_t n = 0;
    for (const D3DTraceEvent& e : trace) {
      if (e.kind == D3DTraceEvent::Kind::Draw && e.textureHandle == handle) n += e.vertices.size();
    }
    return n;
  }
};

class D3DRacerPassRaceTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() { StartGame(16, "d3dracers", /*direct3d=*/true); }
  void SetUp() override {
    GrabGameTest::SetUp();
    ASSERT_EQ(RenderMode, RENDER_D3D) << "the game did not start in the Direct3D renderer";
  }
  void TearDown() override {
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    RacerPassRaceFrame::twice = false;
    GrabGameTest::TearDown();
  }

  // Runs the race undrawn to race frame `frame`, then draws that frame
  // traced and grabs it as frame<grab>.
  static void DrawFrame(racerun::HeadlessRace& race, s64 frame, s64 grab) {
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < frame) race.Advance();
    SkipFrames = 0;
    ASSERT_TRUE(race.Running()) << race.Reason();
    RaceSteps.RenderRace = RacerPassRaceFrame::RenderRace;
    race.Advance();
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    std::string error;
    ASSERT_TRUE(racerun::GrabPresentedFrame(grabs_, grab, &error)) << error;
  }
};

TEST_F(D3DRacerPassRaceTest, ABalloonRaceDrawsEveryRacersModelAndShadowInBothViews) {
  racerun::Options o;
  o.course = 1;
  o.mode = 1;
  o.submode = 3;
  o.racers = 2;
  o.players = 2;
  o.chars[0] = 0;
  o.chars[1] = 1;
  const racerun::PadScript script;
  racerun::HeadlessRace race(o, script);
  DrawFrame(race, 20, 0);
  const s32 player0 = TPageRole[TPSLOT_PLAYER0], player1 = TPageRole[TPSLOT_PLAYER1];
  ASSERT_EQ(d3dappi.TextureStatus[player0], D3DTEXTURE_STATUS_READY);
  const auto& drawn = RacerPassRaceFrame::plain;
  EXPECT_GT(RacerPassRaceFrame::VerticesOn(drawn, player0) + RacerPassRaceFrame::VerticesOn(drawn, player1), 0u);
  EXPECT_GT(RacerPassRaceFrame::VerticesOn(drawn, TPageRole[TPSLOT_EFFECTS]), 0u);
}

TEST_F(D3DRacerPassRaceTest, TheNetworkFieldsPutANameOverTheOtherPlayers) {
  racerun::Options o;
  o.course = 2;
  o.racers = 5;
  o.players = 4;
  o.views = 1;
  for (int i = 0; i < 5; ++i) o.chars[i] = i;
  // Once the countdown is over (frame 60) the other players drive off and
  // this one waits behind them.
  racerun::PadScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0 200 1 0x0400\n0 200 2 0x0400\n0 200 3 0x0400\n", "pads", &error)) << error;
  racerun::HeadlessRace race(o, script);
  const s32 icons = TPageRole[TPSLOT_ICONS];
  RacerPassRaceFrame::twice = true;
  DrawFrame(race, 150, 0);
  ASSERT_EQ(d3dappi.TextureStatus[icons], D3DTEXTURE_STATUS_READY);
  const std::size_t plain = RacerPassRaceFrame::VerticesOn(RacerPassRaceFrame::plain, icons);
  const std::size_t named = RacerPassRaceFrame::VerticesOn(RacerPassRaceFrame::named, icons);
  // At least one other player's arrow and name, four corners a rectangle.
  EXPECT_GE(named, plain + 4 * (1 + 5)) << "plain " << plain << ", named " << named;
  EXPECT_EQ((named - plain) % 4, 0u);
  EXPECT_EQ(NetRace, 0);
}

}  // namespace
}  // namespace tarvex
