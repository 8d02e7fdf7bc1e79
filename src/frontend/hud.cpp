// The race HUD, the wrong-way watch, the mini-map and the pause overlay.
// One layout serves both renderers: a Painter sends each rectangle either
// straight into the locked software back buffer or into the Direct3D page
// buckets, so the two twins cannot drift apart.
//
// Pages: the HUD page holds the panels and signs, the icon page the digits,
// icons, dots and the mini-map picture, the effects page the ring's spin.
// Every place (1-5), character type (0-9) and digit (0-9) that picks a cell
// is checked first: a racer record can carry any value (a peer's racer
// state, a save file's times), and a value outside its table draws nothing
// rather than a cell read off the page.
#include "frontend/hud.h"

#include <algorithm>
#include <utility>

#include "assets/texture_pages.h"
#include "d3d/rects_2d.h"
#include "base/save_block.h"
#include "frontend/screens.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "frontend/function_keys.h"
#include "base/loop_state.h"
#include "base/settings.h"
#include "softrender/rects_2d.h"

namespace tarvex {

const HudCell PlacePanelCells[6] = {
    {0, 0, 0, 0}, {192, 169, 63, 43}, {0, 212, 64, 44}, {64, 212, 64, 44}, {128, 212, 64, 44}, {192, 212, 63, 43},
};

const MiniMapShift MiniMapSplitOffset[CourseCount + 1] = {{0, 0}, {-3, -7}, {2, 2}, {4, -2}, {-16, -7}, {-4, 1}};

namespace {

std::function<void(const HudRect&)>& RectSink() {
  static std::function<void(const HudRect&)> sink;
  return sink;
}

// Direct3D HUD rectangles: light grey at full alpha, depth 10 unless a
// drawing says otherwise.
constexpr u32 HudColour = 0xFFE0E0E0;
constexpr float HudDepth = 10.0f;
// The pause panel and the replay label lie behind the pause texts, and the
// view's own mini-map dot in front of the others.
constexpr float OverlayDepth = 5.0f;
constexpr float OverlayTextDepth = 4.0f;
constexpr float OwnDotDepth = 4.0f;

// The progress a racer may drop back before the watch reacts, and the drop
// that counts as a jump back (a reset to the track) rather than driving the
// wrong way.
constexpr u32 WrongWayDrop = 224u * 65536u;
constexpr u32 JumpBackDrop = 640u * 65536u;
constexpr s32 WrongWaySound = 1;

// Where a drawing goes.
struct Painter {
  bool direct3D;

  void Rect(s32 x, s32 y, s32 w, s32 h, s32 pageSlot, s32 u, s32 v, s32 tw, s32 th,
            float depth = HudDepth) const {
    if (direct3D) {
      HudQueue(x, y, depth, w, h, pageSlot, u, v, tw, th);
    } else {
      HudBlit(x, y, w, h, pageSlot, u, v, tw, th);
    }
  }
  void Cell(s32 x, s32 y, s32 w, s32 h, s32 pageSlot, const HudCell& c, float depth = HudDepth) const {
    Rect(x, y, w, h, pageSlot, c.u, c.v, c.tw, c.th, depth);
  }
  void RaceTime(s32 x, s32 y, s32 ticks) const {
    if (direct3D) {
      D3D_DrawRaceTime(x, y, HudDepth, ticks, TIME_NORMAL);
    } else {
      PXL_DrawRaceTime(x, y, ticks, TIME_NORMAL);
    }
  }
  void LapTime(s32 x, s32 y, u32 lapTime) const {
    if (direct3D) {
      D3D_DrawLapTime(x, y, lapTime);
    } else {
      PXL_DrawLapTime(x, y, lapTime);
    }
  }
};

constexpr Painter Software{false};
constexpr Painter Direct3D{true};

// Cells of the HUD page.
constexpr HudCell WinPanel{64, 108, 96, 37};
constexpr HudCell LosePanel{64, 145, 96, 38};
constexpr HudCell TopThreeBanner{0, 0, 256, 24};
constexpr HudCell RivalPanels[3] = {{0, 24, 162, 26}, {0, 50, 50, 27}, {0, 77, 209, 26}};
constexpr HudCell FirstStartSign{0, 108, 64, 34};
constexpr HudCell SecondStartSign{0, 142, 64, 34};
constexpr HudCell GoSign{0, 176, 64, 34};
constexpr HudCell WrongWayBanner{64, 184, 56, 26};
constexpr HudCell ReplayLabel{162, 24, 94, 26};
constexpr HudCell PausePanel{160, 104, 96, 64};
constexpr HudCell PauseTitle{120, 194, 54, 13};

// Cells of the icon page that are not digits or per-character.
constexpr HudCell MiniMapPicture{128, 0, 96, 80};
constexpr HudCell AttackReadyIcon{144, 112, 16, 16};
constexpr HudCell HomingReadyIcon{160, 112, 16, 16};
constexpr HudCell BalloonIcon{128, 112, 16, 16};
constexpr HudCell TokenIcon{176, 112, 16, 16};
constexpr HudCell Slash{172, 138, 5, 13};

// The mini-map's projection of each course 1-5: world units (x >> 12,
// z >> 12) plus the offsets, divided by the divisor, give map units.
struct MiniMapProjection {
  s32 offsetX, offsetZ, divisor;
};
constexpr MiniMapProjection MiniMapProjections[CourseCount + 1] = {
    {0, 0, 1},          {11575, 10475, 116}, {11575, 10475, 116},
    {11575, 10475, 116}, {13870, 12552, 139}, {17362, 15712, 174},
};

bool IsPlace(s32 place) { return place >= 1 && place <= 5; }
bool IsCharacter(s32 type) { return type >= 0 && type <= 9; }
s32 HeldDigit(s32 d) { return std::clamp(d, 0, 9); }

void LargeDigit(const Painter& p, s32 x, s32 y, s32 digit) {
  p.Rect(x, y, 16, 32, TPSLOT_ICONS, 8 * HeldDigit(digit), 136, 8, 16);
}

void PlaceNumber(const Painter& p, s32 x, s32 y, s32 place) {
  if (IsPlace(place)) p.Rect(x, y, 32, 16, TPSLOT_ICONS, 144 + 16 * place, 224, 16, 8);
}

void CharacterIcon(const Painter& p, s32 x, s32 y, s32 type) {
  if (IsCharacter(type)) p.Rect(x, y, 32, 32, TPSLOT_ICONS, 16 * type, 216, 16, 16);
}

void LargeCharacterIcon(const Painter& p, s32 x, s32 y, s32 type) {
  if (IsCharacter(type)) p.Rect(x, y, 48, 48, TPSLOT_ICONS, 24 * type, 232, 24, 24);
}

void PlacePanel(const Painter& p, s32 x, s32 y, s32 w, s32 h, s32 place) {
  if (IsPlace(place)) p.Cell(x, y, w, h, TPSLOT_HUD, PlacePanelCells[place]);
}

// The end panel of a rival race or a two-view race: the win panel is two
// units less tall than the lose panel.
void WinOrLosePanel(const Painter& p, s32 x, s32 y, bool won) {
  if (won) {
    p.Cell(x, y, 192, 74, TPSLOT_HUD, WinPanel);
  } else {
    p.Cell(x, y, 192, 76, TPSLOT_HUD, LosePanel);
  }
}

// What the current view's size and the layout allow.
struct HudView {
  bool full;     // the full HUD: at most two views, or a view 160 pixels wide
  bool detail;   // place numbers and lap times: a view 320 pixels wide (160 beside another)
  bool stacked;  // two views, one above the other
  bool beside;   // two views side by side
  s32 views;
};

HudView CurrentHudView() {
  HudView v{};
  v.views = ViewCount;
  v.stacked = ViewCount == 2 && SplitSideBySide == 0;
  v.beside = ViewCount == 2 && SplitSideBySide != 0;
  v.full = ViewCount <= 2 || ViewWidth >= 160;
  v.detail = ViewWidth >= (v.beside ? 160 : 320);
  return v;
}

// The racer's count beside its icon: the icon, one large digit, the slash
// and the large digit 5.
void CountOfFive(const Painter& p, s32 y, const HudCell& icon, s32 count) {
  p.Cell(16, y, 32, 32, TPSLOT_ICONS, icon);
  LargeDigit(p, 56, y, count);
  p.Cell(74, y + 4, 10, 26, TPSLOT_ICONS, Slash);
  LargeDigit(p, 84, y, 5);
}

void DrawTimers(const Painter& p, const Racer& r, const HudView& view) {
  s32 x = 512;
  if (GameMode == MODE_MULTIPLAYER) {
    if (view.views == 2) {
      x = view.beside ? 192 : 512;
    } else if (!view.full) {
      return;
    }
  } else if (GameMode != MODE_SINGLE && GameMode != MODE_TIME_ATTACK && GameMode != MODE_RIVAL_RACE) {
    return;
  }
  // The race time is the sum of the laps' ticks, their record flags left out.
  s32 total = 0;
  for (u32 lap : r.lapTime) total += static_cast<s32>(lap & 0xFFFFFF);
  p.RaceTime(x, 16, total);
  if (SubMode < SUB_TAG && view.detail) {
    for (s32 i = 0; i < 3; ++i) p.LapTime(x + 32, 52 + 18 * i, r.lapTime[i]);
  }
}

void DrawAbilityIcon(const Painter& p, const Racer& r, const HudView& view) {
  s32 x = view.beside ? 152 : 472;
  if (!view.full) x += 120;
  if (r.type == 3) {
    // Ready, or blinking while the attack runs its long course.
    const bool shown = r.attackTimer == 0 || (r.attackTimer > 300 && FrameCounters[7] < 8);
    if (shown) p.Cell(x, 16, 32, 32, TPSLOT_ICONS, AttackReadyIcon);
  } else if ((r.type == 4 || r.type == 8) && r.rings >= 10 && r.attackTimer == 0) {
    p.Cell(x, 16, 32, 32, TPSLOT_ICONS, HomingReadyIcon);
  }
}

// The tag game's column of racers 1-4: a tagged racer shows its large icon.
void DrawTagColumn(const Painter& p) {
  for (s32 j = 1; j <= 4; ++j) {
    const s32 y = 96 + 72 * (j - 1);
    if (Players[j].hitFlag == 2) {
      LargeCharacterIcon(p, 16, y, Players[j].type);
    } else {
      CharacterIcon(p, 24, y + 8, Players[j].type);
    }
  }
}

// The panels once the race is over.
void DrawEndPanels(const Painter& p, const Racer& r, const HudView& view) {
  if (view.views == 1) {
    if (GameMode == MODE_RIVAL_INTRO) {
      p.Cell(94, 64, 324, 52, TPSLOT_HUD, RivalPanels[0]);
      p.Cell(448, 64, 100, 54, TPSLOT_HUD, RivalPanels[1]);
      p.Cell(111, 128, 418, 52, TPSLOT_HUD, RivalPanels[2]);
      return;
    }
    PlacePanel(p, 256, 96, 128, 96, r.place);
    if (r.place >= 1 && r.place <= 3 && NetGame == 0) p.Cell(64, 32, 512, 48, TPSLOT_HUD, TopThreeBanner);
    if (NetworkGame()) return;
    // The finishing row: every race racer by its place.
    for (s32 j = 0; j < 5; ++j) {
      const Racer& o = Players[j];
      if (!IsPlace(o.place)) continue;
      const s32 x = 112 + 64 * o.place;
      if (view.detail) PlaceNumber(p, x, 382, o.place);
      CharacterIcon(p, x, 400, o.type);
    }
  } else if (view.views == 2) {
    const s32 x = view.beside ? 64 : r.place == 1 ? 96 : 352;
    WinOrLosePanel(p, x, 82, r.place == 1);
  } else {
    PlacePanel(p, 256, 96, 128, 96, r.place);
  }
}

// The running race's counters and the order of the racers.
void DrawRunningRace(const Painter& p, const Racer& r, const HudView& view) {
  if (GameMode != MODE_TIME_ATTACK && view.full) {
    p.Rect(16, 16, 32, 32, TPSLOT_EFFECTS, 16 * (15 - EffectCycle16), 0, 16, 16);
    LargeDigit(p, 56, 16, r.rings / 100);
    LargeDigit(p, 72, 16, r.rings / 10 % 10);
    LargeDigit(p, 88, 16, r.rings % 10);
  }
  if (GameMode == MODE_SINGLE) {
    for (s32 j = 0; j < 5; ++j) {
      const Racer& o = Players[j];
      if (!IsPlace(o.place)) continue;
      const s32 y = 136 + 44 * (o.place - 1);
      if (&o == &r) {
        LargeCharacterIcon(p, 24, y - 8, o.type);
        if (view.detail) PlaceNumber(p, 74, y + 24, o.place);
      } else {
        CharacterIcon(p, 32, y, o.type);
        if (view.detail) PlaceNumber(p, 66, y + 16, o.place);
      }
    }
  }
  if ((GameMode == MODE_MULTIPLAYER && SubMode != SUB_BALLOONS) || GameMode == MODE_RIVAL_RACE) {
    if (view.stacked) {
      PlacePanel(p, 544, 164, 80, 60, r.place);
    } else {
      PlacePanel(p, 16, 404, 80, 60, r.place);
    }
  }
  if (GameMode == MODE_SINGLE && Course != COURSE_EMERALD) {
    const s32 state = Course + 4;
    const bool collected = state >= 0 && state < 10 && SaveBlock.characterState[state] == 2;
    if (!collected) CountOfFive(p, 432, TokenIcon, TokenCount);
  }
  if (SubMode == SUB_BALLOONS && view.full) CountOfFive(p, view.stacked ? 192 : 432, BalloonIcon, r.balloons);
}

// The start signs grow from 128 x 68 units around their centre.
void DrawStartSign(const Painter& p, const HudView& view) {
  s32 cx = 320, cy = 120;
  if (view.beside) {
    cx = 160;
  } else if (view.stacked) {
    cy = 60;
  }
  const HudCell* sign = nullptr;
  s32 k = 0;
  if (GoTimer != 0) {
    sign = &GoSign;
    k = 60 - GoTimer;
  } else if (RaceCountdown >= 30 && RaceCountdown <= 59) {
    sign = &FirstStartSign;
    k = 59 - RaceCountdown;
  } else if (RaceCountdown >= 1 && RaceCountdown <= 29) {
    sign = &SecondStartSign;
    k = 29 - RaceCountdown;
    // While the host holds the start of a network race the sign blinks.
    const bool held = NetworkGame() && NetSyncMode == 3 && RaceCountdown == 3 && AllPlayersGo == 0;
    if (held && AnimFrame % 16 < 7) return;
  } else {
    return;
  }
  const s32 halfW = 64 + 64 * k / 24, halfH = 34 + 34 * k / 24;
  p.Cell(cx - halfW, cy - halfH, 2 * halfW, 2 * halfH, TPSLOT_HUD, *sign);
}

void DrawMiniMapWith(const Painter& p, Racer* own) {
  if (Course < COURSE_ISLAND || Course > COURSE_EMERALD) return;
  const HudView view = CurrentHudView();
  s32 mapX = 432, mapY = 304;
  if (view.stacked) {
    mapX = SubMode == SUB_RACE ? 16 : 432;
    mapY = 64;
  } else if (view.beside) {
    mapX = 128 - 2 * MiniMapSplitOffset[Course].dx;
    mapY = 320 - 2 * MiniMapSplitOffset[Course].dy;
  }
  p.Cell(mapX, mapY, 192, 160, TPSLOT_ICONS, MiniMapPicture);

  const MiniMapProjection& proj = MiniMapProjections[Course];
  // The ghost's dot blinks in a time attack against it.
  const bool ghostHidden =
      GameSettings.Ghost == 1 && GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG && FrameCounters[1] != 0;
  auto dot = [&](s32 i) {
    const Racer& o = Players[i];
    if (!IsCharacter(o.type)) return;
    const bool mine = &o == own;
    const s32 size = mine ? 20 : 16;
    const s32 cx = mapX + ((o.x >> 12) + proj.offsetX) / proj.divisor;
    const s32 cy = mapY + (proj.offsetZ - (o.z >> 12)) / proj.divisor;
    p.Rect(cx - size / 2, cy - size / 2, size, size, TPSLOT_ICONS, 128 + 16 * (o.type % 5), 80 + 16 * (o.type / 5),
           16, 16, mine ? OwnDotDepth : static_cast<float>(i + 5));
  };
  const s32 count = std::clamp<s32>(RacerCount, 0, 5);
  // Direct3D sorts the dots by depth; the software renderer draws the
  // view's own racer last so that it lies on top.
  for (s32 pass = 0; pass < (p.direct3D ? 1 : 2); ++pass) {
    for (s32 i = count - 1; i >= 0; --i) {
      if (i == 1 && ghostHidden) continue;
      const bool mine = &Players[i] == own;
      if (p.direct3D || mine == (pass == 1)) dot(i);
    }
  }
}

void DrawRaceHudWith(const Painter& p, Racer* racer) {
  const Racer& r = *racer;
  const HudView view = CurrentHudView();
  if (EndSequenceFrames == 0) {
    DrawTimers(p, r, view);
    DrawAbilityIcon(p, r, view);
  }
  if (SubMode == SUB_TAG) {
    DrawTagColumn(p);
  } else if (GameMode == MODE_RIVAL_RACE && EndSequenceFrames != 0) {
    WinOrLosePanel(p, 224, 82, Players[1].place > Players[0].place);
    return;
  } else if (EndSequenceFrames != 0) {
    DrawEndPanels(p, r, view);
    return;
  } else {
    DrawRunningRace(p, r, view);
  }
  DrawStartSign(p, view);
  if (PlayState == PLAY_LIVE && EndSequenceFrames == 0 && ShowMiniMap != 0 && view.full) {
    if (p.direct3D) {
      D3D_DrawMiniMap(racer);
    } else {
      PXL_DrawMiniMap(racer);
    }
  }
}

void UpdateWrongWayWith(const Painter& p, Racer* racer) {
  if (GameMode != MODE_SINGLE && !(GameMode == MODE_MULTIPLAYER && SubMode == SUB_RACE)) return;
  Racer& r = *racer;
  if (r.progress + WrongWayDrop < r.progressBest) {
    if (r.progress + JumpBackDrop < r.progressBest) {
      r.progressBest = r.progress;
    } else {
      r.progressBest = r.progress + WrongWayDrop + 1;
      if (r.wrongWayTimer < 10) {
        if (Paused == 0) PlaySoundEffect(WrongWaySound, 0, 0, 0);
        r.wrongWayTimer = static_cast<s16>(r.wrongWayTimer + 32);
      }
    }
  }
  if (r.wrongWayTimer > 15) {
    const bool beside = ViewCount == 2 && SplitSideBySide != 0;
    p.Cell(beside ? 104 : 264, beside ? 164 : 16, 112, 52, TPSLOT_HUD, WrongWayBanner);
  }
  if (r.wrongWayTimer > 0 && Paused == 0) r.wrongWayTimer = static_cast<s16>(r.wrongWayTimer - 1);
}

void DrawPauseMenuWith(const Painter& p) {
  if (PlayState != PLAY_LIVE) {
    // A demo or a replay: the label half a second on, half a second off.
    if (AnimFrame % FramesPerSecond < FramesPerSecond / 2) {
      p.Cell(226, 214, 188, 52, TPSLOT_HUD, ReplayLabel, OverlayDepth);
    }
    return;
  }
  if (Paused == 0) return;
  p.Cell(224, 192, 192, 128, TPSLOT_HUD, PausePanel, OverlayDepth);
  p.Cell(266, 180, 108, 26, TPSLOT_HUD, PauseTitle, OverlayTextDepth);
  for (s32 i = 0; i < 3; ++i) {
    p.Rect(254, 220 + 24 * i, 132, 22, TPSLOT_HUD, 50 + 66 * i, PauseCursor == i ? 61 : 50, 66, 11, OverlayTextDepth);
  }
}

}  // namespace

void SetHudRectSink(std::function<void(const HudRect&)> sink) { RectSink() = std::move(sink); }

void HudBlit(s32 x, s32 y, s32 w, s32 h, s32 pageSlot, s32 u, s32 v, s32 tw, s32 th) {
  if (RectSink()) {
    RectSink()(HudRect{x, y, w, h, pageSlot, u, v, tw, th, 0.0f});
    return;
  }
  PXL_BlitRect2D(x, y, w, h, TPageRole[pageSlot], u, v, tw, th, 0);
}

void HudQueue(s32 x, s32 y, float depth, s32 w, s32 h, s32 pageSlot, s32 u, s32 v, s32 tw, s32 th) {
  if (RectSink()) {
    RectSink()(HudRect{x, y, w, h, pageSlot, u, v, tw, th, depth});
    return;
  }
  D3D_AddRect2D(x, y, depth, w, h, TPageRole[pageSlot], u, v, tw, th, HudColour);
}

void PXL_DrawRaceHud(Racer* racer) { DrawRaceHudWith(Software, racer); }
void PXL_UpdateWrongWay(Racer* racer) { UpdateWrongWayWith(Software, racer); }
void PXL_DrawMiniMap(Racer* racer) { DrawMiniMapWith(Software, racer); }
void PXL_DrawPauseMenu() { DrawPauseMenuWith(Software); }

void D3D_DrawRaceHud(s32 view) {
  Racer* racer = &Players[view];
  D3D_UpdateWrongWay(racer);
  DrawRaceHudWith(Direct3D, racer);
}

void D3D_UpdateWrongWay(Racer* racer) {
  // Unlike the software watch, the Direct3D one rests once the race is over.
  if (EndSequenceFrames != 0) return;
  UpdateWrongWayWith(Direct3D, racer);
}

void D3D_DrawMiniMap(Racer* racer) { DrawMiniMapWith(Direct3D, racer); }
void D3D_DrawPauseMenu() { DrawPauseMenuWith(Direct3D); }

// The HUD's glyph positions are constant tables (above and in the time
// drawers), so there is nothing left to fill at start-up.
void InitHudGlyphTable() {}

}  // namespace tarvex
