#include "race/race_rules.h"

#include <cstdint>

#include "assets/level_state.h"
#include "assets/track.h"
#include "devices/input.h"
#include "display/screen_fade.h"
#include "base/network_mode.h"
#include "race/ghosts_demos.h"
#include "race/ground/playfield_texel.h"
#include "race/racers/racer_control.h"
#include "race/sound_dispatch.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {

const u8 ItemTable[5][20] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 5, 5, 6},
    {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 4, 4, 4, 4, 4, 6, 6, 6, 6},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6},
};

const s16 CharacterWaterClass[10] = {0, 0, 0, 1, 1, 2, 3, 2, 2, 2};

s32 RaceOrder[5];

namespace {

// CheckTrackZone's mark for UpdateOffTrackState: off the playfield, not in
// snow.
constexpr u16 OffTrackMark = 0x8000;
// markerHeight and auraSize when there is nothing to draw.
constexpr s32 NothingDrawn = 0x0FFFFFFF;
// The record mark of a lap time, above its 24 bits of ticks.
constexpr u32 RecordMark = 0x01000000;
constexpr u32 LapTicks = 0x00FFFFFF;

constexpr s32 SinkStep = 0x10000;
constexpr s32 SinkMax = 0x60000;

constexpr s16 SoundSplash = 21;
constexpr s16 SoundBoost = 9;
constexpr s16 SoundItemShown = 27;
constexpr s32 SoundLapRecord = 34;

enum Item { ItemBoost = 1, ItemFiveRings, ItemTenRings, ItemTwentyRings, ItemMagnet, ItemTimedMagnet };

// Sinking into water and coming up again (water classes 0 and 2).
void SinkOrSurface(Racer& r, bool inWater) {
  if (inWater && r.noSlopeTimer == 0) {
    // The permanent magnet keeps the racer up while in water.
    if (r.magnetTimer == -1) r.magnetTimer = -2;
    if (r.magnetTimer < 0) return;
    if (r.sinkDepth == 0) r.pendingSound = SoundSplash;
    if (r.magnetTimer > 0) r.magnetTimer = 0;  // the timed magnet is lost
    r.sinkDepth = r.sinkDepth + SinkStep > SinkMax ? SinkMax : r.sinkDepth + SinkStep;
    r.chargeLevel = 0;
    return;
  }
  if (r.magnetTimer == -2) r.magnetTimer = 0;
  if (r.sinkDepth == SinkMax) {
    r.pendingSound = SoundSplash;
    r.noSlopeTimer = 20;
  }
  r.sinkDepth = r.sinkDepth - SinkStep < 0 ? 0 : r.sinkDepth - SinkStep;
}

// 1 when (x, z), in 20.12, lies on the line from a to b (whole units) or to
// its positive side. The line's direction is taken in whole units rather
// than shifted up to 20.12: that scales both products by the same 4096, so
// the sign is the same, and the products stay well inside 64 bits.
s32 LineSide(const TrackPathPoint& a, const TrackPathPoint& b, s32 x, s32 z) {
  const s64 rx = static_cast<s64>(x) - static_cast<s64>(a.x) * 4096;
  const s64 rz = static_cast<s64>(z) - static_cast<s64>(a.z) * 4096;
  const s64 ex = static_cast<s64>(b.x) - a.x;
  const s64 ez = static_cast<s64>(b.z) - a.z;
  return rx * ez - rz * ex >= 0 ? 1 : 0;
}

// Whether the lap line counts at this height on this course: always on
// courses 1, 3 and 4, on courses 2 and 5 only below a limit of y read as an
// unsigned number (so at or below the ground plane, or high above it).
bool LapLineCounts(s32 y) {
  const u32 height = static_cast<u32>(y);
  switch (Course) {
    case COURSE_ISLAND:
    case COURSE_FACTORY:
    case COURSE_RUIN: return true;
    case COURSE_CITY: return height < 0xFFA95000u;
    case COURSE_EMERALD: return height < 0xFF900000u;
    default: return false;
  }
}

// A lap completed by this racer: the lap records, and the finish.
void CountLap(Racer& r) {
  ++r.lap;
  if (&r == &Players[0] || GameMode == MODE_MULTIPLAYER) {
    const s32 matched = UpdateLapRecords(&r);
    // The character's lap record has moved on: other players of the same
    // character no longer hold it.
    if (GameMode == MODE_MULTIPLAYER && matched != 0) {
      for (s32 i = 0; i < PlayerCount && i < 5; ++i) {
        Racer& other = Players[i];
        if (&other == &r || other.type != r.type) continue;
        for (u32& time : other.lapTime) time &= LapTicks;
      }
    }
  }
  if (r.lap == 3) {
    // Finished racers sort first, in finishing order.
    r.progress = ~static_cast<u32>(FinishedCount);
    ++FinishedCount;
  }
}

// The swing of the permanent magnet's aura about 2048, shared by every
// racer that holds one. How a negative speed is halved does not matter
// beyond the aura's size on screen.
void SwingAura() {
  if (AuraSwing < 2048) {
    AuraSwingSpeed += 6;
    AuraSwing += AuraSwingSpeed;
    if (AuraSwing >= 2048 && AuraSwingSpeed > 40) AuraSwingSpeed /= 2;
  } else {
    AuraSwingSpeed -= 6;
    AuraSwing += AuraSwingSpeed;
    if (AuraSwing < 2048 && AuraSwingSpeed < -40) AuraSwingSpeed /= 2;
  }
}

// The race has an end reason: the screen fades out.
void EndRace(s32 reason) {
  RaceEndReason = reason;
  FadeState = 2;
  FadeStep = 16;
}

// The point after node n of the racing line: the next node, and after the
// last node the point that follows the line in the path block (the first
// point of the start list). A line that does not lie in the path block, or
// ends at its end, has node 0 after its last.
const TrackPathPoint& NodeAfter(const TrackPathPoint* line, s32 length, s32 n) {
  if (n + 1 < length) return line[n + 1];
  const auto at = [](const TrackPathPoint* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const TrackPathPoint* block = TrackPathBlock;
  const bool inBlock = block != nullptr && at(line) >= at(block) &&
                       (at(line) - at(block)) / sizeof(TrackPathPoint) + static_cast<u32>(length) <
                           static_cast<u32>(TrackPathPointMax);
  return inBlock ? line[length] : line[0];
}

// Racer i's progress key from the racing line: the nearest node, laps of
// nodes above it, and a tie term within the node.
void UpdateProgress(Racer& r) {
  const s32 length = TrackPathLength;
  const TrackPathPoint* line = PathList[3];
  if (length <= 0 || line == nullptr) return;  // no racing line, no progress
  const s32 n = FindNearest3D(line, r.x >> 12, WrapSub(0, r.y) >> 12, r.z >> 12, length);
  const TrackPathPoint& next = NodeAfter(line, length, n);
  // In 32 bits, as unsigned numbers; the tie term keeps 21 bits.
  const u32 dx = static_cast<u32>(next.x) - static_cast<u32>(WrapSub(0, r.x) >> 12);
  const u32 dz = static_cast<u32>(next.z) - static_cast<u32>(WrapSub(0, r.z) >> 12);
  const u32 d = ((dx * dx + dz * dz) >> 11) & 0x1FFFFFu;
  const u32 laps = static_cast<u32>(r.lap - r.checkpointFlag);
  u32 p = ((static_cast<u32>(n) + laps * static_cast<u32>(length)) << 21) + d;
  // Across the lap line the nearest node jumps by a lap's worth.
  const u32 lapSpan = static_cast<u32>(length) << 21;
  const s32 limit = static_cast<s32>(static_cast<u32>(length - 10) << 21);
  if (static_cast<s32>(p - r.progress) > limit) p -= lapSpan;
  if (static_cast<s32>(p - r.progress) < WrapSub(0, limit)) p += lapSpan;
  // Before the first counted crossing every racer stands at 0.
  if (r.lap == 0 && r.checkpointFlag != 0) p = 0;
  if (p > r.progressBest) r.progressBest = p;
  r.progress = p;
}

}  // namespace

void CheckTrackZone(Racer* racer) {
  Racer& r = *racer;
  r.slowZone = 0;
  if (Course == COURSE_EMERALD) {
    r.offTrack = 0;
    return;
  }
  // Whole world units (truncated toward zero), then as floats.
  const float x = static_cast<float>(r.x / 4096);
  const float z = static_cast<float>(r.z / 4096);
  if (IsPlayfieldTexel(x, z) != 0) {
    r.offTrack = 0;
  } else if (Weather == 2) {
    r.slowZone = 1;
    r.offTrack = 0;
  } else {
    r.offTrack = OffTrackMark;
  }
}

void UpdateOffTrackState(Racer* racer) {
  Racer& r = *racer;
  const bool inWater = r.onGround == 1 && EndSequenceFrames == 0 && r.y > -0x30000 &&
                       (r.floorFound == 0 || r.floorFoundPrev == 0) && r.offTrack == OffTrackMark &&
                       r.inChannel == 0;
  r.offTrack = inWater ? 1 : 0;

  switch (CharacterWaterClass[r.type]) {
    case 3: break;  // water means nothing to it
    case 1:         // stays on the surface
      if (inWater) {
        r.abilityState = 2;
      } else if (r.abilityState == 2) {
        r.abilityState = 0;
      }
      break;
    case 2: {  // skims the water while fast, else sinks
      if (r.abilityState == 2) r.abilityState = 0;
      bool sinks = inWater;
      const bool fast = r.speedFwd > 0x4000 || r.speedFwd < -0x4000 || r.speedSide > 0x4000 ||
                        r.speedSide < -0x4000;
      if (fast && r.sinkDepth == 0) {
        if (inWater) r.abilityState = 2;
        sinks = false;
      }
      SinkOrSurface(r, sinks);
      break;
    }
    default: SinkOrSurface(r, inWater); break;
  }
  r.floorFoundPrev = r.floorFound;
}

void UpdateLapCounter(Racer* racer) {
  Racer& r = *racer;
  // A course without its four lap-line points has no line to cross.
  const TrackPathPoint* p = PathList[2];
  if (p == nullptr || PathCount[2] < 4) return;
  s32 code = LineSide(p[0], p[1], r.x, r.z) + 2 * LineSide(p[1], p[2], r.x, r.z) +
             4 * LineSide(p[3], p[0], r.x, r.z);
  // Reverse time attack crosses the line the other way.
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE) {
    if (code == 7) {
      code = 6;
    } else if (code == 6) {
      code = 7;
    }
  }
  if (LapLineCounts(r.y)) {
    if (code == 7 && r.lineCode == 6) {
      r.checkpointFlag = 1;  // crossed backward: the next forward crossing only re-arms
    } else if (code == 6 && r.lineCode == 7) {
      if (r.checkpointFlag == 1) {
        r.checkpointFlag = 0;
      } else if (r.lap < 3) {
        CountLap(r);
      }
    }
  }
  r.lineCode = static_cast<s16>(code);
}

s32 UpdateLapRecords(Racer* racer) {
  Racer& r = *racer;
  s32 previous = 0;
  for (s32 k = 0; k < 3; ++k) {
    if ((r.lapTime[k] & ~LapTicks) != 0) {
      r.lapTime[k] &= LapTicks;
      previous = k + 1;
    }
  }
  // From the last completed lap down to lap 1: the lowest lap that matches
  // the character's record is the result.
  s32 result = 0;
  for (s32 k = r.lap < 3 ? r.lap : 3; k >= 1; --k) {
    const s32 time = static_cast<s32>(r.lapTime[k - 1]);
    if (time <= CourseBestLap) CourseBestLap = time;
    s32& record = CourseBestLapByType[r.type];
    if (time <= record) {
      record = time;
      r.lapTime[k - 1] |= RecordMark;
      result = k;
    }
  }
  if (result != 0 && result != previous && PlayState != PLAY_DEMO) PlaySoundEffect(SoundLapRecord, 0, 0, 0);
  return result;
}

void AdvanceLapTimers() {
  if (RaceCountdown != 0 || EndSequenceFrames != 0) return;
  for (s32 i = 0; i < 5; ++i) {
    Racer& r = Players[i];
    if (r.lap >= 0 && r.lap < 3) r.lapTime[r.lap] += 2;
  }
}

void ApplyItemBox(Racer* racer) {
  Racer& r = *racer;
  r.markerHeight = NothingDrawn;
  r.auraSize = NothingDrawn;

  // The trigger of a box has just set the timer: draw the item.
  if (r.itemTimer == 90) {
    const s32 draw = NextRandomByte() / 13;
    s32 item = ItemTable[r.place - 1][draw];
    if (item > ItemTwentyRings && r.type >= 3) item = ItemTwentyRings;
    r.itemKind = static_cast<s16>(item);
    switch (item) {
      case ItemBoost:
        r.pendingSound = SoundBoost;
        r.boostTimer = static_cast<s16>(8 * FramesPerSecond);
        break;
      case ItemFiveRings: r.rings = static_cast<s16>(r.rings + 5); break;
      case ItemTenRings: r.rings = static_cast<s16>(r.rings + 10); break;
      case ItemTwentyRings: r.rings = static_cast<s16>(r.rings + 20); break;
      case ItemMagnet:
        r.magnetTimer = -1;
        AuraSwing = 384;
        AuraSwingSpeed = 0;
        break;
      case ItemTimedMagnet: r.magnetTimer = static_cast<s16>(30 * FramesPerSecond); break;
      default: break;
    }
  }

  // The item's icon over the racer: it bobs, then stands.
  if (r.itemTimer > 45 && r.itemKind != 0) {
    const s32 height = r.itemTimer <= 74 ? 0x80000 : 0x40000 + 16 * SinTable[(r.itemTimer - 58) * 64];
    r.markerHeight = -height;
  }

  if (r.itemTimer > 0) {
    --r.itemTimer;
    if (r.itemTimer == 75) r.pendingSound = SoundItemShown;
  }

  // The magnet's aura: the permanent one swings, the timed one stands.
  if (r.magnetTimer != 0 && r.controlFlag != 0) {
    if (r.magnetTimer < 0) {
      SwingAura();
      r.auraSize = SinTable[AuraSwing] >> 10;
    } else {
      r.auraSize = 0;
    }
  }
}

void UpdateRacePositions(s32 count) {
  if (EndSequenceFrames != 0 || count < 1 || count > 5) return;
  // The counter that cycles 0..count-1 picks one racer per frame.
  const s32 i = FrameCounters[count - 1];
  if (Players[i].lap != 3) UpdateProgress(Players[i]);
  if (i != 0) return;

  // The places, largest key first. Equal keys are exchanged on every
  // comparison: at the start, when every key is 0, racer 0 is last.
  u32 keys[5];
  s32 order[5];
  for (s32 k = 0; k < count; ++k) {
    keys[k] = Players[k].progress;
    order[k] = k;
  }
  for (s32 pass = 0; pass < count - 1; ++pass) {
    for (s32 j = 0; j < count - 1 - pass; ++j) {
      if (keys[j] <= keys[j + 1]) {
        const u32 key = keys[j];
        keys[j] = keys[j + 1];
        keys[j + 1] = key;
        const s32 index = order[j];
        order[j] = order[j + 1];
        order[j + 1] = index;
      }
    }
  }
  for (s32 place = 0; place < count && place < RacerCount; ++place) {
    Players[order[place]].place = static_cast<s16>(place + 1);
    RaceOrder[place] = order[place];
  }
}

void CheckRaceEnd() {
  // A client fed the race state by the host leaves the race to the host.
  if (NetStateBroadcast != 0 && EndSequenceFrames == 0) return;

  if (SubMode == SUB_TAG && TokenCount >= 4) Players[0].lap = 3;
  if (SubMode == SUB_BALLOONS) {
    for (s32 i = 0; i < PlayerCount && i < 5; ++i) {
      if (Players[i].balloons == 5) Players[i].lap = 3;
    }
  }

  if (RaceEndReason == 0) {
    if (EndSequenceFrames == 0) {
      // In this order; a later reason overrides an earlier one.
      s32 reason = 0;
      for (s32 i = 0; i < PlayerCount && i < 5; ++i) {
        if (Players[i].lap == 3) reason = 1;
      }
      if (GameMode == MODE_RIVAL_RACE && Players[1].lap == 3) reason = 1;
      u32 total = 0;
      for (u32 time : Players[0].lapTime) total += time & LapTicks;
      if (total > static_cast<u32>(7080 * FramesPerSecond) || FinishedCount == 4) reason = 2;
      if (PlayState != PLAY_LIVE && (MenuPad & PAD_START) != 0) reason = 3;
      if (reason != 0) {
        EndRace(reason);
        if (PlayState == PLAY_LIVE && !NetworkGame() && GameMode < MODE_TIME_ATTACK && SubMode == SUB_RACE) SaveDemo();
      }
    }
    if (EndSequenceFrames == 8 * FramesPerSecond) EndRace(4);
  }

  if (EndSequenceFrames != 0) {
    EndOrbitAngle = (EndOrbitAngle + 0x4000 / (FramesPerSecond * 35)) & 0xFFF;
    ++EndSequenceFrames;
  }

  // From this frame on every race draws the same random sequence.
  if (RaceCountdown == 60) {
    RandomByteIndex = 0;
    for (s32 k = 0; k <= 8; ++k) FrameCounters[k] = 0;
    AnimFrame = 150;
    RandomWordPtr = 0;
  }
}

}  // namespace tarvex
