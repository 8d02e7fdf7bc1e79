// What the results screen shows: every layout's panels for one to four
// players, each panel's label and time at its place with the digits its
// rules pick; who celebrates on the stage in each kind of race; the choice
// cursor's glide frame by frame; and the palette it puts back at 8 bits.
// Places, cells and rules are typed in here; the draw list a layout queues
// is compared with the records of the label and time drawers called alone
// at those places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/save_block.h"
#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "frontend/hud.h"
#include "frontend/results_fixture.h"
#include "frontend/screens.h"
#include "frontend/marked_scene.h"
#include "race/racers/racer_light.h"
#include "raster/palette.h"
#include "softrender/racer_pass.h"
#include "softrender/rects_2d.h"
#include "support/palette_globals.h"

namespace tarvex {
namespace {

class ResultsLayoutTest : public testing::ResultsFixture {
 protected:
  void SetUp() override {
    ResultsFixture::SetUp();
    if (HasFatalFailure()) return;
    layout_.KeepAll(SBPP);
  }
  void TearDown() override {
    layout_.Restore();
    ResultsFixture::TearDown();
  }
  testing::SavedGlobals layout_;
};

// The players' characters: none has its player's number, so a record read
// by player in place of character shows.
constexpr s16 PanelCharacters[5] = {3, 7, 1, 9, 5};
// Lap d of player i and player i's total, each time its own.
s32 LapOf(s32 i, s32 d) { return 1000 + 700 * i + 130 * d; }
s32 TotalOf(s32 i) { return LapOf(i, 0) + LapOf(i, 1) + LapOf(i, 2) + 11 * i; }
// A record no time equals, its own for each character, row and course.
s32 UnmatchedRecord(s32 character, s32 row, s32 course) { return 20000 + 1000 * row + 100 * character + 10 * course; }

enum PanelKind { LapPanel, RacePanel, LapRecordPanel, RaceRecordPanel, BestPanel };
struct Panel {
  PanelKind kind;
  s32 x, y;  // on the 320 x 240 grid
  s32 player = 0, lap = 0;
};

// The racers' states a layout is shown for.
struct Standing {
  const char* name;
  s32 laps[5];        // each racer's lap counter
  bool tiesRecords;   // each racer's records equal its lap (i mod 3) and total
};

// The records rows the panels compare with and the panels a layout draws.
struct LayoutCase {
  const char* name;
  s32 layout, players;
  s32 raceRow, lapRow;  // -1: no lap row
  std::vector<Panel> panels;
};

std::vector<Panel> MultiplayerColumns(const s32 (&places)[4][2], s32 players) {
  std::vector<Panel> out;
  for (s32 i = 0; i < players; ++i) {
    const s32 x = places[i][0], y = places[i][1];
    for (s32 d = 0; d < 3; ++d) out.push_back({LapPanel, x, y + 20 * d, i, d});
    out.push_back({RacePanel, x, y + 60, i});
  }
  return out;
}

std::vector<LayoutCase> LayoutCases() {
  const std::vector<Panel> single = {{LapPanel, 56, 108, 0, 0},   {LapPanel, 56, 128, 0, 1},
                                     {LapPanel, 56, 148, 0, 2},   {RacePanel, 244, 108},
                                     {LapRecordPanel, 244, 128},  {RaceRecordPanel, 244, 148}};
  const std::vector<Panel> raceOnly = {{RacePanel, 164, 108}, {RaceRecordPanel, 164, 140}};
  const s32 two[4][2] = {{68, 96}, {232, 96}};
  const s32 corners[4][2] = {{60, 8}, {240, 8}, {60, 100}, {240, 100}};
  std::vector<LayoutCase> out = {
      {"single race", 0, 1, 0, 1, single},
      {"time attack 0", 3, 1, 2, 3, single},
      {"time attack 1", 4, 1, 4, 5, single},
      {"time attack 3", 5, 1, 6, -1, raceOnly},
      {"time attack 2", 6, 1, 7, -1, raceOnly},
      {"multiplayer, two players", 1, 2, 0, 1, MultiplayerColumns(two, 2)},
  };
  for (const s32 players : {1, 3, 4}) {
    out.push_back({"multiplayer in corners", 1, players, 0, 1, MultiplayerColumns(corners, players)});
  }
  for (s32 players = 1; players <= 4; ++players) {
    out.push_back({"other multiplayer", 2, players, 6, -1, {{BestPanel, 164, 152}}});
  }
  return out;
}

// The records of player i's character in the current course.
s32& RecordOf(s32 i, s32 row) { return SaveBlock.characterRecord[PanelCharacters[i]].rows[row][Course - 1]; }

// What a panel shows, queued by the label and time drawers themselves:
// software into bucket 32, Direct3D at depth 10 in light grey.
void QueueExpected(bool soft, const LayoutCase& l, const Panel& p) {
  const s32 page = TPageRole[TPSLOT_MENU] + 1;
  const s32 x = 2 * p.x, y = 2 * p.y;
  auto label = [&](s32 lx, s32 w, s32 v, s32 tw) {
    if (soft) {
      PXL_AddRect2D(lx, y, 32, w, 32, page, 0, v, tw, 16, 0);
    } else {
      D3D_AddRect2D(lx, y, 10.0f, w, 32, page, 0, v, tw, 16, 0xFFE0E0E0);
    }
  };
  auto wideLabel = [&](s32 v) { label(x - 208, 200, v, 100); };
  auto narrowLabel = [&](s32 v) { label(x - 88, 80, v, 40); };
  auto time = [&](s32 ticks, s32 style) {
    if (soft) {
      PXL_DrawMenuTime(x, y, 32, ticks, style);
    } else {
      D3D_DrawRaceTime(x, y, 10.0f, ticks, style);
    }
  };
  const s32 i = p.player;
  const bool finished = Players[i].lap == 3;
  switch (p.kind) {
    case LapPanel: {
      narrowLabel(64 + 16 * p.lap);
      const s32 t = LapOf(i, p.lap);
      time(t, Players[i].lap <= p.lap ? 0 : (t == RecordOf(i, l.lapRow) ? 2 : 1));
      break;
    }
    case RacePanel:
      if (l.players == 1) {
        wideLabel(112);
      } else {
        narrowLabel(160);
      }
      time(TotalOf(i), !finished ? 0 : (TotalOf(i) == RecordOf(i, l.raceRow) ? 2 : 1));
      break;
    case LapRecordPanel: {
      wideLabel(128);
      const s32 record = RecordOf(i, l.lapRow);
      bool equal = false;
      for (s32 d = 0; d < 3; ++d) equal = equal || LapOf(i, d) == record;
      time(record, finished && equal ? 2 : 1);
      break;
    }
    case RaceRecordPanel: {
      wideLabel(144);
      const s32 record = RecordOf(i, l.raceRow);
      time(record, finished && TotalOf(i) == record ? 2 : 1);
      break;
    }
    case BestPanel:
      wideLabel(192);
      for (s32 k = 0; k < l.players; ++k) {
        if (Players[k].lap != 3) continue;
        time(TotalOf(k), TotalOf(k) == RecordOf(k, l.raceRow) ? 2 : 1);
        return;
      }
      time(0, 0);
      break;
  }
}

// Every layout, for every player count it is shown with, queues each
// panel's label and time at the panel's place: a lap panel's label 88 units
// left of its time, the race panel's wide label 208 left with one player
// and its narrow one 88 left with several, the record and best-finisher
// labels 208 left; each time at twice its grid place. The digits: dashes
// for a lap not done and a race not finished, the alternate digits for a
// time equal to its record row, else the plain ones; the record panels show
// the record of the player's character, alternate only once it finished
// with a time equal to it; the best finisher is the first player in order
// who finished (a racer beyond the players never counts), dashes when
// nobody did.
TEST_F(ResultsLayoutTest, EveryLayoutQueuesEachPanelAtItsPlace) {
  testing::SavedGlobals d3d;
  d3d.KeepAll(d3dappi.TextureStatus, VerticeCount, IndexCount);
  for (auto& status : d3dappi.TextureStatus) status = D3DTEXTURE_STATUS_READY;
  const Standing standings[] = {
      {"every racer finished, no record equalled", {3, 3, 3, 3, 3}, false},
      {"every racer finished on its records", {3, 3, 3, 3, 3}, true},
      {"only later players finished", {2, 3, 0, 3, 3}, true},
      {"nobody finished", {0, 1, 2, 0, 3}, true},
  };
  Course = 3;
  for (const LayoutCase& l : LayoutCases()) {
    for (const Standing& s : standings) {
      SCOPED_TRACE(::testing::Message() << l.name << " (layout " << l.layout << "), " << l.players
                                        << " players, " << s.name);
      PlayerCount = l.players;
      for (s32 ch = 0; ch < SaveCharacterCount; ++ch) {
        for (s32 row = 0; row < 8; ++row) {
          for (s32 c = 0; c < 5; ++c) SaveBlock.characterRecord[ch].rows[row][c] = UnmatchedRecord(ch, row, c);
        }
      }
      for (s32 i = 0; i < 5; ++i) {
        Players[i].type = PanelCharacters[i];
        Players[i].lap = static_cast<s16>(s.laps[i]);
        if (i >= 4) continue;  // a computer racer: no times kept
        for (s32 d = 0; d < 3; ++d) ResultLapTimes[i][d] = LapOf(i, d);
        ResultTotals[i] = TotalOf(i);
        if (s.tiesRecords) {
          if (l.lapRow >= 0) RecordOf(i, l.lapRow) = LapOf(i, i % 3);
          RecordOf(i, l.raceRow) = TotalOf(i);
        }
      }
      StartDrawing();
      PXL_DrawResultTimes(l.layout);
      const std::vector<testing::QueuedRect> drawn = testing::QueuedRects();
      ASSERT_FALSE(drawn.empty());
      StartDrawing();
      for (const Panel& p : l.panels) QueueExpected(true, l, p);
      EXPECT_EQ(drawn, testing::QueuedRects()) << "software";

      testing::TakeQueuedQuads();
      D3D_DrawResultTimes(l.layout);
      const std::vector<testing::QueuedQuad> quads = testing::TakeQueuedQuads();
      ASSERT_FALSE(quads.empty());
      for (const Panel& p : l.panels) QueueExpected(false, l, p);
      EXPECT_EQ(quads, testing::TakeQueuedQuads()) << "Direct3D";
    }
  }
}

// Who celebrates on the stage (animation 6), who hangs its head (7) and who
// just stands (2): after a single race racer 0 celebrates a podium finish;
// in a multiplayer race of sub-mode 0 the winner celebrates, in the other
// sub-modes every player who finished; after time attack a beaten ghost
// celebrates and a ghost that held hangs the head, else a new record
// celebrates and none stands; the rival races hang the head. The screen is
// shown for a replay, so that the record flags stay as set here. The
// screen's tint tells the kind of race too: magenta after a single race and
// multiplayer sub-mode 0, blue after the other multiplayer sub-modes; green,
// red, yellow and blue after time attack sub-modes 0 to 3; the rival races
// keep the tint they found.
TEST_F(ResultsLayoutTest, EachKindOfRaceCelebratesItsWinners) {
  struct Case {
    const char* name;
    s32 gameMode, subMode, layout, players;
    s32 places[4], laps[4];
    s32 ghost, courseFlag0, characterFlag0, podium;
    std::vector<s32> animations;
    s32 tint[3];
  };
  const Case cases[] = {
      {"single race, podium", 0, 0, 0, 1, {3}, {3}, 0, 0, 0, 1, {6}, {192, 0, 192}},
      {"single race, off the podium", 0, 0, 0, 1, {4}, {3}, 0, 1, 1, 0, {7}, {192, 0, 192}},
      {"multiplayer 0", 1, 0, 1, 4, {3, 1, 4, 2}, {3, 3, 3, 3}, 0, 0, 0, 0, {7, 6, 7, 7}, {192, 0, 192}},
      {"multiplayer 0, two players", 1, 0, 1, 2, {1, 2}, {0, 3}, 0, 0, 0, 0, {6, 7}, {192, 0, 192}},
      {"multiplayer 1", 1, 1, 2, 4, {1, 2, 3, 4}, {3, 0, 3, 2}, 0, 0, 0, 0, {6, 7, 6, 7}, {0, 0, 192}},
      {"multiplayer 2", 1, 2, 2, 3, {1, 2, 3}, {2, 3, 3}, 0, 0, 0, 0, {7, 6, 6}, {0, 0, 192}},
      {"multiplayer 3", 1, 3, 2, 2, {2, 1}, {3, 1}, 0, 0, 0, 0, {6, 7}, {0, 0, 192}},
      {"time attack, ghost beaten", 2, 0, 3, 1, {1}, {3}, 2, 0, 0, 0, {6}, {0, 192, 0}},
      {"time attack, ghost held", 2, 0, 3, 1, {1}, {3}, 1, 1, 1, 1, {7}, {0, 192, 0}},
      {"time attack, new course record", 2, 1, 4, 1, {1}, {3}, 0, 1, 0, 0, {6}, {192, 0, 0}},
      {"time attack, new character record", 2, 2, 6, 1, {1}, {3}, 0, 0, 1, 0, {6}, {192, 192, 0}},
      {"time attack, no record", 2, 3, 5, 1, {1}, {3}, 0, 0, 0, 1, {2}, {0, 0, 192}},
      {"rival intro", 3, 0, 0, 1, {1}, {3}, 0, 1, 1, 1, {7}, {1, 2, 3}},
      {"rival race", 4, 0, 0, 1, {1}, {3}, 2, 1, 1, 1, {7}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    PlayerCount = RacerCount = c.players;
    PlayState = 2;
    GhostVerdict = c.ghost;
    CourseRecordFlags[0] = c.courseFlag0;
    CharacterRecordFlags[0] = c.characterFlag0;
    CharacterRecordFlags[4] = c.podium;
    for (s32 i = 0; i < c.players; ++i) {
      Players[i].place = static_cast<s16>(c.places[i]);
      Players[i].lap = static_cast<s16>(c.laps[i]);
      Players[i].animId = 0;
    }
    // The replay gives racer 0's lap and place back.
    ReplayResult[4] = c.laps[0];
    ReplayResult[5] = c.places[0];
    MenuTintR = 1;
    MenuTintG = 2;
    MenuTintB = 3;
    ConfirmOnceFaded();
    ResultsScreen(c.layout);
    std::vector<s32> shown;
    for (s32 i = 0; i < c.players; ++i) shown.push_back(Players[i].animId);
    EXPECT_EQ(shown, c.animations);
    EXPECT_EQ((std::vector<s32>{MenuTintR, MenuTintG, MenuTintB}), (std::vector<s32>{c.tint[0], c.tint[1], c.tint[2]}));
  }
}

// The choice cursor glides 4 grid units a frame toward its target, drawn as
// the highlight at (2x - 8, 368), 144 wide, in bucket 64; held right, it moves on to the next choice
// each time it arrives, and held left back to the set's first, never past
// either end (one move sound per move); confirming on the first choice
// returns it. The set's panels stand at twice their grid x on row 392.
TEST_F(ResultsLayoutTest, TheCursorGlidesFourUnitsAFrameBetweenTheChoices) {
  struct Case {
    const char* name;
    s32 layout, gameMode, players, network;
    s32 first, last;               // the grid x of the set's first and last choices
    std::vector<s32> panelX;       // the drawn x of the set's panels
    std::vector<s32> panelU;       // their cells
    s32 moves, returned;
  };
  const Case cases[] = {
      {"replay, race again, leave", 0, 0, 1, 0, 32, 224, {64, 256, 448}, {0, 64, 128}, 4, 0},
      {"race again, leave", 1, 1, 2, 0, 80, 176, {160, 352}, {64, 128}, 2, 1},
      {"leave only", 1, 1, 2, 1, 128, 128, {256}, {128}, 0, 2},
  };
  constexpr s32 HeldRight = 60, HeldLeft = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    PlayerCount = RacerCount = c.players;
    LastRaceWasNetwork = c.network;
    const s32 page = TPageRole[TPSLOT_MENU] + 1;
    const s32 movesBefore = CountHeard(1);
    // The drawn highlight x of each frame from the first that took input,
    // read at the next frame's pad read.
    std::vector<s32> highlight;
    s32 firstInput = -1;
    Pad1([&](s32 frame) -> PadWord {
      if (firstInput >= 0 && frame > firstInput) {
        s32 x = -1;
        for (const testing::QueuedRect& r : testing::QueuedRects()) {
          if (r.page == page && r.y0 == 368 && r.u0 == 0 && r.v0 == 24 && r.bucket == 64 && r.x1 - r.x0 == 143) {
            x = r.x0;
          }
        }
        highlight.push_back(x);
      }
      if (FadeState != 0 || AnimFrame <= 8) return 0;
      if (firstInput < 0) firstInput = frame;
      const s32 k = frame - firstInput;
      if (k < HeldRight) return PAD_RIGHT;
      if (k < HeldRight + HeldLeft) return PAD_LEFT;
      return PAD_A;
    });
    EXPECT_EQ(ResultsScreen(c.layout), c.returned);
    ASSERT_GE(highlight.size(), static_cast<std::size_t>(HeldRight + HeldLeft));
    for (s32 k = 0; k < HeldRight + HeldLeft; ++k) {
      const s32 x = k < HeldRight ? std::min(c.first + 4 * (k + 1), c.last)
                                  : std::max(c.last - 4 * (k - HeldRight + 1), c.first);
      ASSERT_EQ(highlight[k], 2 * x - 8) << "frame " << k << " of the input";
    }
    EXPECT_EQ(CountHeard(1) - movesBefore, c.moves);
    std::vector<s32> xs, us;
    for (const testing::QueuedRect& r : testing::QueuedRects()) {
      if (r.page != page || r.y0 != 392) continue;
      EXPECT_EQ(r.bucket, 65);
      EXPECT_EQ(r.x1 - r.x0 + 1, 128);
      EXPECT_EQ(r.y1 - r.y0 + 1, 48);
      xs.push_back(r.x0);
      us.push_back(r.u0);
    }
    std::vector<std::pair<s32, s32>> panels;
    for (std::size_t k = 0; k < xs.size(); ++k) panels.push_back({xs[k], us[k]});
    std::sort(panels.begin(), panels.end());
    std::vector<std::pair<s32, s32>> wanted;
    for (std::size_t k = 0; k < c.panelX.size(); ++k) wanted.push_back({c.panelX[k], c.panelU[k]});
    EXPECT_EQ(panels, wanted);
  }
}

// After time attack sub-modes 0 and 1 with a ghost compared, the ghost
// label blinks at (184, 8), 272 x 28, in the items' bucket: cell (120, 24)
// when the ghost held, (120, 38) when it was beaten, on the frames whose
// count has (count & 15) below 8. No other kind of race shows it.
TEST_F(ResultsLayoutTest, TheGhostLabelBlinksEightFramesInSixteen) {
  struct Case {
    const char* name;
    s32 gameMode, subMode, layout, ghost;
    s32 v;  // the label's cell row, -1 none
  };
  const Case cases[] = {
      {"time attack 0, ghost held", 2, 0, 3, 1, 24},   {"time attack 0, ghost beaten", 2, 0, 3, 2, 38},
      {"time attack 1, ghost beaten", 2, 1, 4, 2, 38}, {"time attack 1, no ghost", 2, 1, 4, 0, -1},
      {"time attack 2", 2, 2, 6, 2, -1},               {"time attack 3", 2, 3, 5, 1, -1},
      {"single race", 0, 0, 0, 2, -1},
  };
  const s32 page = TPageRole[TPSLOT_MENU] + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    GhostVerdict = c.ghost;
    PlayState = 2;
    // Whether each frame (by its count) queued the label, read at the next
    // frame's pad read.
    std::vector<std::pair<s32, bool>> shown;
    std::vector<testing::QueuedRect> label;
    s32 frames = 0;
    Pad1([&](s32) -> PadWord {
      if (AnimFrame > 0) {
        bool found = false;
        for (const testing::QueuedRect& r : testing::QueuedRects()) {
          if (r.page == page && r.y0 == 8 && r.u0 == 120) {
            found = true;
            if (label.empty()) label.push_back(r);
          }
        }
        shown.push_back({AnimFrame - 1, found});
      }
      return ++frames > 80 ? PAD_A : 0;
    });
    ResultsScreen(c.layout);
    ASSERT_GT(shown.size(), 64u);
    for (const auto& [frame, found] : shown) {
      ASSERT_EQ(found, c.v >= 0 && (frame & 15) < 8) << "frame " << frame;
    }
    if (c.v < 0) continue;
    ASSERT_EQ(label.size(), 1u);
    StartDrawing();
    PXL_AddRect2D(184, 8, DepthBand[8], 272, 28, page, 120, c.v, 136, 14, 0);
    EXPECT_EQ(label, testing::QueuedRects());
  }
}

// The stage: the players' racers stand by player count at (-144, 96, 384)
// and (144, 96, 384) for one and two players, and (-200, 150, 512),
// (200, 150, 512), (-200, -30, 512), (200, -30, 512) for three and four;
// character 9 stands 75 lower while it celebrates and character 4 always 90
// lower; each is tipped by 3840 and turned by the spin ((frame & 511) x 8)
// for even players, 4095 less it for odd ones, as the racer drawer draws it.
TEST_F(ResultsLayoutTest, EachPlayerStandsInItsPlaceOnTheStage) {
  const s32 places[5][4][3] = {{},
                               {{-144, 96, 384}},
                               {{-144, 96, 384}, {144, 96, 384}},
                               {{-200, 150, 512}, {200, 150, 512}, {-200, -30, 512}},
                               {{-200, 150, 512}, {200, 150, 512}, {-200, -30, 512}, {200, -30, 512}}};
  const s16 types[4] = {9, 4, 9, 2};
  const s16 laps[4] = {3, 0, 0, 3};  // multiplayer sub-mode 1: a finisher celebrates
  GameMode = 1;
  SubMode = 1;
  for (s32 players = 1; players <= 4; ++players) {
    for (const bool finished : {true, false}) {
      SCOPED_TRACE(::testing::Message() << players << " players, player 0 " << (finished ? "finished" : "not finished"));
      PlayerCount = RacerCount = players;
      for (s32 i = 0; i < players; ++i) {
        Players[i].type = Players[i].modelIndex = types[i];
        Players[i].lap = i == 0 && !finished ? 1 : laps[i];
      }
      s32 frames = 0;
      Pad1([&](s32) -> PadWord { return ++frames > 40 + 13 * players ? PAD_A : 0; });
      ResultsScreen(2);
      const s32 menu = TPageRole[TPSLOT_MENU];
      auto racers = [&] {
        std::vector<testing::SceneRecord> out;
        for (const testing::SceneRecord& r : testing::MarkedRecords(false)) {
          if (r.page != menu) out.push_back(r);
        }
        return out;
      };
      const std::vector<testing::SceneRecord> drawn = racers();
      ASSERT_FALSE(drawn.empty());
      const s32 spin = ((AnimFrame - 1) & 511) * 8;
      ASSERT_NE(spin, 0);
      StartDrawing();
      for (s32 i = 0; i < players; ++i) {
        Racer& r = Players[i];
        s32 y = places[players][i][1];
        if (r.type == 9 && Players[i].lap == 3) y -= 75;
        if (r.type == 4) y -= 90;
        ApplyCharacterGouraud(&r);
        PXL_DrawRacerAt(places[players][i][0], y, places[players][i][2], 3840, i % 2 == 0 ? spin : 4095 - spin, 0,
                        &r, 0);
      }
      EXPECT_EQ(drawn, racers());
    }
  }
}

// A move or a confirm while the cursor glides does nothing: they take
// effect on the first frame the cursor rests on its target. From the
// replay, right read on two frames starts one glide of 96 units, 24 frames,
// to "race again"; the confirm held through it ends the screen on frame 24
// with that choice.
TEST_F(ResultsLayoutTest, AConfirmWaitsForTheCursorToRest) {
  s32 firstInput = -1, endedAt = -1;
  Pad1([&](s32 frame) -> PadWord {
    if (FadeState == 2 && endedAt < 0) endedAt = frame - firstInput;
    if (FadeState != 0 || AnimFrame <= 8) return 0;
    if (firstInput < 0) firstInput = frame;
    return frame <= firstInput + 1 ? PAD_RIGHT : PAD_A;
  });
  EXPECT_EQ(ResultsScreen(0), 1);
  // The confirm is read on frame 24 and the fade-out seen from frame 25.
  EXPECT_EQ(endedAt, 25);
  EXPECT_EQ(CountHeard(1), 1);
  EXPECT_EQ(CountHeard(2), 1);
}

// At 8 bits, after the tally put its own palette in, the results screen
// puts the course's back: the snow palette in snow (weather 2), the plain
// one in clear weather and in rain; the emerald course (5) keeps what is
// installed. With no tally before, or at 16 bits, no palette is installed;
// the screen clears the tally's mark every time.
TEST_F(ResultsLayoutTest, AtEightBitsTheCoursePaletteComesBackInEachWeather) {
  testing::PaletteGlobalsKeeper kept;
  // The palette step reads only the depth. The screen takes the Direct3D
  // renderer's path, which has no device here and draws nothing, so that no
  // software page of this 16-bit game is loaded or drawn at 8 bits.
  testing::SavedGlobals d3d;
  d3d.KeepAll(d3dappi.TextureType, d3dappi.TextureStatus);
  RenderMode = RENDER_D3D;
  // The tables the tally built with its palette.
  MakePaletteTables(TallyPalette.data(), 0x10001);
  struct Case {
    s32 course, weather, sbpp, dirty;
    bool snow, installed;
  };
  std::vector<Case> cases;
  for (s32 course = 1; course <= 5; ++course) {
    for (s32 weather = 0; weather <= 2; ++weather) cases.push_back({course, weather, 8, 1, weather == 2, course <= 4});
  }
  cases.push_back({2, 0, 8, 0, false, false});
  cases.push_back({3, 2, 16, 1, true, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "course " << c.course << ", weather " << c.weather << ", " << c.sbpp
                                      << " bits, " << (c.dirty ? "after" : "without") << " the tally");
    Course = c.course;
    Weather = c.weather;
    PaletteDirty = c.dirty;
    SBPP = c.sbpp;
    for (s32 k = 0; k < 256; ++k) BasePalette[k] = PALETTEENTRY{7, 8, 9, 0};
    ConfirmOnceFaded();
    ResultsScreen(0);
    EXPECT_EQ(PaletteDirty, 0);
    if (!c.installed) {
      for (s32 k = 0; k < 256; ++k) {
        ASSERT_EQ(BasePalette[k].peRed + BasePalette[k].peGreen * 256 + BasePalette[k].peBlue * 65536,
                  7 + 8 * 256 + 9 * 65536)
            << "entry " << k;
      }
      continue;
    }
    const u8* wanted = CoursePalette(c.course, c.snow);
    ASSERT_NE(wanted, nullptr);
    for (s32 k = 1; k < 256; ++k) {
      const PALETTEENTRY e = BasePalette[k];
      ASSERT_TRUE(e.peRed == wanted[3 * k] && e.peGreen == wanted[3 * k + 1] && e.peBlue == wanted[3 * k + 2])
          << "entry " << k;
    }
  }
}

}  // namespace
}  // namespace tarvex
