// A snapshot and hash of the race state that the simulation reads: every
// racer field of the racers in the race, the race-wide state, and the words
// of the loaded collision block that a race writes (switch states, the
// alternate masks switches swap, wall level masks), in a fixed order, field
// by field as little-endian integers (independent of struct padding, of
// pointer values and of the build). Two runs that should race alike, a live
// race and its replay, a race drawn and not drawn, give the same hash on
// every frame.
//
// Left out: what only the drawing, the HUD or the cosmetic generator writes
// (face blinking, matrix caches, HUD progress and wrong-way state, the frame
// cycles of sprite cells and colour waves, object spin phases, weather,
// ground effects, the racer effects' particles, the ambient particles), the
// random word cursor before the start countdown resets it, pointers (kept as
// indices where the simulation follows them), the network and pad
// bookkeeping, the pause and
// fade words, and the frame numbers that differ between a live race and its
// playback (FrameCount, the demo cursors, the animation position within the
// start-waiting animation: the computer racers wait in it through the whole
// countdown, which is longer live than in a playback).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace tarvex {

// One hashed field: where it lives and how it is written into the snapshot.
struct RaceStateField {
  enum class Kind : u8 {
    Int,          // an integer of `size` bytes, written little-endian
    RacerRef,     // a Racer pointer, written as its Players index (-1 null, -2 elsewhere)
    ParticleRef,  // a Particle pointer, written as its Particles index (-1 null, -2 elsewhere)
    BlockWord,    // a 16-bit word of the loaded collision block, already little-endian there
    AnimPosition, // a racer's animPtr, written as (state << 16) | entry index of the list that
                  // holds it (-1 when none does)
  };
  const char* group;  // "Players", "FrameCounters", "RaceCountdown", ...
  s32 index;          // record index within the group, -1 for a single global
  const char* name;   // field name within a record, or "" for a global
  s32 element;        // element of an array field, -1 for a scalar
  Kind kind;
  u8 size;            // bytes of an Int field, 2 for a BlockWord
  void* address;
};

// Appends the description of every field hashed in the current state, in
// snapshot order. Which records take part follows the state (racers below
// RacerCount, pool entries in use), so describe again after changing it.
void DescribeRaceState(std::vector<RaceStateField>& fields);
// Appends the snapshot bytes of the described fields.
void SnapshotRaceState(std::vector<u8>& bytes);
// FNV-1a over the snapshot.
u64 RaceStateHash();

u64 Fnv1a64(const u8* data, std::size_t size);

}  // namespace tarvex
