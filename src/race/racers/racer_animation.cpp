#include "race/racers/racer_animation.h"

#include <algorithm>
#include <functional>

#include "race/racers/face_patch.h"
#include "race/racers/racer_control.h"
#include "base/tables.h"

namespace tarvex {

const AnimList* CharacterAnimSets[AnimCharacterCount] = {
    CharacterAnimLists[0], CharacterAnimLists[1], CharacterAnimLists[2], CharacterAnimLists[3],
    CharacterAnimLists[4], CharacterAnimLists[5], CharacterAnimLists[6], CharacterAnimLists[7],
    CharacterAnimLists[8], CharacterAnimLists[9]};

const FacePatch* FacePatches[AnimCharacterCount][FacePatchKinds] = {
#define TARVEX_FACES(c)                                                                          \
  {CharacterFacePatchLists[c][0], CharacterFacePatchLists[c][1], CharacterFacePatchLists[c][2], \
   CharacterFacePatchLists[c][3]}
    TARVEX_FACES(0), TARVEX_FACES(1), TARVEX_FACES(2), TARVEX_FACES(3), TARVEX_FACES(4),
    TARVEX_FACES(5), TARVEX_FACES(6), TARVEX_FACES(7), TARVEX_FACES(8), TARVEX_FACES(9),
#undef TARVEX_FACES
};

namespace {

// The clock value that makes the run state step on this call.
constexpr u16 ForceStep = 0x201;

// A character whose tables there are; any other type reads character 0's.
s32 CharacterOf(s32 type) { return type >= 0 && type < AnimCharacterCount ? type : 0; }

// The entries before a list's first jump code.
s32 FrameEntries(const AnimList& list) {
  for (s32 k = 0; k < list.count; ++k) {
    if (list.entries[k] == AnimJumpBack || list.entries[k] == AnimJumpEnd) return k;
  }
  return list.count;
}

// A list the interpreter can follow: at least one frame, then a jump code
// with its count word.
bool Usable(const AnimList& list) {
  if (list.entries == nullptr || list.count < 3) return false;
  const s32 frames = FrameEntries(list);
  return frames >= 1 && frames + 2 <= list.count;
}

// For a character whose lists are all unusable: one frame, held.
constexpr auto HeldFirstFrame = animlists::Cat(animlists::F(1), animlists::Loop(2));
const AnimList FallbackList(HeldFirstFrame);

const AnimList* SetOf(s32 type) { return CharacterAnimSets[CharacterOf(type)]; }

// The list that holds the racer's animPtr, with the pointer's index.
const AnimList* ListHolding(const Racer& r, s32& index) {
  if (r.animPtr == nullptr) return nullptr;
  const std::less<const s16*> before;
  auto holds = [&](const AnimList& list) {
    if (!Usable(list) || before(r.animPtr, list.entries) || before(list.entries + FrameEntries(list), r.animPtr)) {
      return false;
    }
    index = static_cast<s32>(r.animPtr - list.entries);
    return true;
  };
  if (const AnimList* set = SetOf(r.type)) {
    for (s32 s = 0; s < AnimStateCount; ++s) {
      if (holds(set[s])) return &set[s];
    }
  }
  return holds(FallbackList) ? &FallbackList : nullptr;
}

// The entry index of animPtr within its list (0 when it is in none).
s32 CurrentIndex(const Racer& r) {
  s32 index = 0;
  return ListHolding(r, index) != nullptr ? index : 0;
}

// Moves the racer at once into a state's list at an entry (clamped into
// the list: at most its jump code), as if it had been in that state.
void SwitchList(Racer& r, s32 state, s32 entry) {
  const AnimList& list = RacerAnimList(r.type, state);
  r.animId = static_cast<s16>(state);
  r.animPrev = static_cast<s16>(state);
  r.animPtr = list.entries + std::clamp(entry, 0, FrameEntries(list));
}

s32 Priority(const u8 (&table)[AnimStateCount], s32 state) {
  return state >= 0 && state < AnimStateCount ? table[state] : 0;
}

s64 AnimMagnitude(s32 v) { return v < 0 ? -static_cast<s64>(v) : v; }

// The rules on the ground, in their order.
s32 GroundState(Racer& r, s32 c, s32 a) {
  const s32 fwd = r.speedFwd, side = r.speedSide;
  const bool forward = AnimMagnitude(side) < AnimMagnitude(fwd);
  // Landing.
  if (a == AnimRoll || a == AnimFall || (a == AnimAirMove && (c == 1 || c == 2))) {
    r.animClock = ForceStep;
    a = AnimRun;
  }
  if (forward && fwd < -0x4000) a = AnimBackward;
  if (a != AnimRun && forward && fwd > 0) {
    r.animClock = ForceStep;
    a = AnimRun;
  }
  if (c != 3 && c != 4) {
    const s32 top = CharacterPhysics[c].topSpeed;
    if (a != AnimFastRun && ((forward && fwd > top * 15 / 16) || (r.skidDir != 0 && r.brakeState == -1))) {
      a = AnimFastRun;
      r.animClock = ForceStep;
    }
    if (r.animPrev == AnimFastRun && fwd > top * 3 / 4) a = AnimFastRun;
  }
  if (r.brakeState > 4) a = AnimBrake;
  if (fwd == 0 && side == 0) a = AnimStand;
  // Back from a lean: the return list takes over from the lean's entry.
  if (r.animPrev == AnimUnleanRight || (r.animPrev == AnimLeanRight && a != AnimLeanRight)) {
    a = AnimUnleanRight;
    if (r.animPrev == AnimLeanRight) SwitchList(r, AnimUnleanRight, 5 - CurrentIndex(r));
  }
  if (r.animPrev == AnimUnleanLeft || (r.animPrev == AnimLeanLeft && a != AnimLeanLeft)) {
    a = AnimUnleanLeft;
    if (r.animPrev == AnimLeanLeft) SwitchList(r, AnimUnleanLeft, 5 - CurrentIndex(r));
  }
  if (AnimMagnitude(fwd) < AnimMagnitude(side) && r.brakeState != -1) {
    if (side > 0x4000) {
      a = AnimLeanRight;
    } else if (side < -0x4000) {
      a = AnimLeanLeft;
    }
  }
  // The spin charge of characters 0 to 2: charging and its release run
  // the same frames both ways, so each takes over at the other's entry.
  if (c <= 2) {
    const s32 k = c == 2 ? 6 : 5;
    if (r.animPrev == AnimRelease) a = AnimRelease;
    if (r.animPrev == AnimCharge && a != AnimCharge) {
      a = AnimRelease;
      SwitchList(r, AnimRelease, k - CurrentIndex(r));
    }
    if (r.chargeLevel > 0) a = AnimRoll;
    if (r.chargeLevel == 2) {
      a = AnimCharge;
      if (r.animPrev == AnimRelease) SwitchList(r, AnimCharge, k - CurrentIndex(r));
    }
  }
  return a;
}

// The characters' own moves.
s32 CharacterState(Racer& r, s32 c, s32 a) {
  switch (c) {
    case 1:
      if (r.abilityState == 1) a = AnimAirMove;
      break;
    case 2:
      if (r.abilityState == 4) a = AnimAirMove;
      break;
    case 3:
      // Floating (11) and the attack (10), each with its way back (12, 13)
      // taking over at the mirrored entry; a way back runs to its end
      // unless a state of higher rank comes.
      if (r.abilityState == 2) {
        a = AnimRelease;
        if (r.animPrev == AnimFastRun) SwitchList(r, AnimRelease, 16 - CurrentIndex(r));
      }
      if (r.abilityState == 3) {
        a = AnimCharge;
        if (r.animPrev == AnimAirMove) SwitchList(r, AnimCharge, 12 - CurrentIndex(r));
      }
      if (r.animPrev == AnimRelease && a != AnimRelease) {
        a = AnimFastRun;
        SwitchList(r, AnimFastRun, 16 - std::min(CurrentIndex(r), 16));
      }
      if (r.animPrev == AnimCharge && a != AnimCharge && a != AnimRelease) {
        a = AnimAirMove;
        SwitchList(r, AnimAirMove, 12 - std::min(CurrentIndex(r), 12));
      }
      if (Priority(AnimPriorityNew, a) < Priority(AnimPriorityOld, r.animId)) a = r.animId;
      break;
    case 4:
      if (a == AnimLeanRight || a == AnimLeanLeft || a == AnimBackward) a = r.animPrev;
      break;
    case 6:
      if (r.abilityState == 10) {
        a = AnimRun;
        r.animClock = ForceStep;
      }
      if (a == AnimLeanRight || a == AnimLeanLeft) a = r.animPrev;
      break;
    default:
      break;
  }
  return a;
}

// The race's start and end override the motion.
s32 RacePhaseState(const Racer& r, s32 a) {
  if (EndSequenceFrames != 0) {
    if (GameMode != MODE_MULTIPLAYER) {
      a = GameMode == MODE_RIVAL_RACE ? AnimWaitStart : (r.place == 4 || r.place == 5 ? AnimLose : AnimWin);
    } else {
      a = r.place == 1 ? AnimWin : AnimLose;
    }
  }
  if (&r == &Players[0] || GameMode == MODE_MULTIPLAYER) {
    if (RaceCountdown > 60) a = AnimWaitStart;
  } else if (RaceCountdown > 0 && SubMode != SUB_TAG) {
    a = AnimWaitStart;
  }
  if (r.hitFlag == 2) a = AnimLose;
  return a;
}

// Takes the next entry of the racer's list: a frame, perhaps with its
// footstep; at a jump code the jump (clamped into the list's frames) and
// the entry there.
void TakeEntry(Racer& r) {
  s32 pos = 0;
  const AnimList* list = ListHolding(r, pos);
  if (list == nullptr) {
    list = &RacerAnimList(r.type, r.animId);
    pos = 0;
  }
  const s32 frames = FrameEntries(*list);
  if (pos >= frames) {
    const s32 n = list->entries[frames + 1];
    const s64 target = static_cast<s64>(frames) + 1 - n;
    if (list->entries[frames] == AnimJumpEnd) r.animId = -1;
    pos = static_cast<s32>(std::clamp<s64>(target, 0, frames - 1));
  }
  const u16 entry = static_cast<u16>(list->entries[pos]);
  r.animPtr = list->entries + pos + 1;
  r.animEntry = entry;
  if (entry >> AnimFootstepShift != 0 && r.sinkDepth == 0 && r.pendingSound == -1) {
    r.pendingSound = static_cast<s16>((r.offTrack != 0 ? 17 : 2) + (entry >> AnimFootstepShift));
  }
  r.animFrameIndex = static_cast<s32>(entry & AnimFrameMask) - 1;
}

// The run state steps as its clock passes 512; every other state steps
// every frame.
void StepAnimation(Racer& r) {
  r.animStepped = 1;
  if (r.animId == AnimRun) {
    s32 clock = static_cast<s16>(static_cast<u16>(r.animClock + static_cast<u16>(r.speedFwd >> 8)));
    if (clock < 0) clock = 0;
    if (clock <= 512) {
      r.animClock = static_cast<u16>(clock);
      r.animStepped = 0;
      return;
    }
    r.animClock = static_cast<u16>(clock & 0x1FF);
  }
  TakeEntry(r);
}

}  // namespace

const AnimList& RacerAnimList(s32 type, s32 state) {
  if (const AnimList* set = SetOf(type)) {
    if (state >= 0 && state < AnimStateCount && Usable(set[state])) return set[state];
    if (state + 1 >= 0 && state + 1 < AnimStateCount && Usable(set[state + 1])) return set[state + 1];
    if (Usable(set[AnimStand])) return set[AnimStand];
  }
  return FallbackList;
}

bool RacerAnimPosition(const Racer& racer, s32& state, s32& index) {
  s32 at = 0;
  const AnimList* list = ListHolding(racer, at);
  if (list == nullptr) return false;
  const AnimList* set = SetOf(racer.type);
  state = set != nullptr && list != &FallbackList ? static_cast<s32>(list - set) : -1;
  index = at;
  return true;
}

void SelectRacerAnimation(Racer* racer) {
  if (racer == nullptr) return;
  Racer& r = *racer;
  const s32 c = CharacterOf(r.type);
  s32 a = r.animId;
  if (r.trailActive != 0) {
    if (a == AnimRun) r.animClock = ForceStep;
    a = AnimRun;
  } else {
    if (r.onGround == 1) {
      a = GroundState(r, c, a);
    } else if ((a == AnimRun || a == AnimFastRun) && c != 3 && c != 4 && c != 5 && r.velY > 0x18000) {
      a = AnimFall;
    }
    if (a == -1) a = AnimRun;
    a = CharacterState(r, c, a);
  }
  a = RacePhaseState(r, a);

  r.animId = static_cast<s16>(a);
  if (r.animId != r.animPrev) r.animPtr = RacerAnimList(r.type, r.animId).entries;
  StepAnimation(r);
  r.animPrev = r.animId;
}

void UpdateBlinkTimers(Racer* racers, s32 count) {
  if (racers == nullptr) return;
  for (s32 i = 0; i < count; ++i) {
    Racer& r = racers[i];
    if (r.type == 4 || r.type == 6 || r.type == 8) continue;
    if (r.blinkTimer != 0) --r.blinkTimer;
    if (r.blinkTimer != 0) continue;
    // The frame that picks a face is the first it shows.
    const s32 v = rand();
    if (v < 100) {
      r.faceState = 1;
      r.blinkTimer = 3;
    } else if (v < 200) {
      r.faceState = 2;
      r.blinkTimer = 3;
    } else if (v < 700) {
      r.faceState = 3;
      r.blinkTimer = 2;
    } else {
      r.faceState = 0;
    }
  }
}

void ApplyRacerFacePatches(Racer* racer) {
  if (racer == nullptr || racer->type < 0 || racer->type >= AnimCharacterCount) return;
  if (racer->type == 4 || racer->type == 6 || racer->type == 8) return;
  const FacePatch* const* lists = FacePatches[racer->type];
  const FacePatch* eyes = (racer->faceState & 1) != 0 ? lists[2] : lists[0];
  const FacePatch* mouth = (racer->faceState & 2) != 0 ? lists[3] : lists[1];
  if (eyes != nullptr) ApplyFacePatch(racer, eyes);
  if (mouth != nullptr) ApplyFacePatch(racer, mouth);
}

}  // namespace tarvex
