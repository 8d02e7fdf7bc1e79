// Racer fields by name, offset and size, for tests that check what a step
// does to each field of the record, and a check that a set of fields names
// the whole record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "race/race_state.h"

namespace tarvex::testing {

struct RacerField {
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::size_t align;
};

#define TARVEX_RACER_FIELD(f)                                                                 \
  ::tarvex::testing::RacerField {                                                             \
    #f, offsetof(::tarvex::Racer, f), sizeof(::tarvex::Racer::f), alignof(decltype(::tarvex::Racer::f)) \
  }

// The computer-driver and motion-limit block.
inline std::vector<RacerField> RacerDriverFields() {
  return {
      TARVEX_RACER_FIELD(aiTopSpeed),      TARVEX_RACER_FIELD(aiAccel),       TARVEX_RACER_FIELD(aiTargetHeading),
      TARVEX_RACER_FIELD(lockFrames),      TARVEX_RACER_FIELD(aiDrag),        TARVEX_RACER_FIELD(aiGrip),
      TARVEX_RACER_FIELD(aiSection),       TARVEX_RACER_FIELD(aiCarrotDist),  TARVEX_RACER_FIELD(aiCarrotSpeed),
      TARVEX_RACER_FIELD(aiCarrotAccel),   TARVEX_RACER_FIELD(aiRespawnX),    TARVEX_RACER_FIELD(aiRespawnY),
      TARVEX_RACER_FIELD(aiRespawnZ),      TARVEX_RACER_FIELD(aiTargetX),     TARVEX_RACER_FIELD(aiTargetY),
      TARVEX_RACER_FIELD(aiTargetZ),       TARVEX_RACER_FIELD(aiLastX),       TARVEX_RACER_FIELD(aiLastZ),
      TARVEX_RACER_FIELD(aiNodeCount),     TARVEX_RACER_FIELD(aiSectionLength), TARVEX_RACER_FIELD(aiRingWrite),
      TARVEX_RACER_FIELD(aiRingRead),      TARVEX_RACER_FIELD(aiRespawnTimer), TARVEX_RACER_FIELD(aiRespawnSection),
      TARVEX_RACER_FIELD(aiHeadingHold),   TARVEX_RACER_FIELD(aiResync),      TARVEX_RACER_FIELD(aiRingStart),
      TARVEX_RACER_FIELD(aiRingSection),   TARVEX_RACER_FIELD(aiRingCount),   TARVEX_RACER_FIELD(aiNode),
      TARVEX_RACER_FIELD(aiRunDistance),   TARVEX_RACER_FIELD(aiCarrotMax),   TARVEX_RACER_FIELD(aiCarrotLead),
      TARVEX_RACER_FIELD(aiNoise),         TARVEX_RACER_FIELD(aiSpeedUsed),   TARVEX_RACER_FIELD(aiLastKey),
      TARVEX_RACER_FIELD(aiCarrotUp),      TARVEX_RACER_FIELD(aiCarrotBrake), TARVEX_RACER_FIELD(hitFlag),
      TARVEX_RACER_FIELD(aiTurnTimer),     TARVEX_RACER_FIELD(aiTurnRate),    TARVEX_RACER_FIELD(collisionRadius),
      TARVEX_RACER_FIELD(aiLanePos),       TARVEX_RACER_FIELD(aiWander),      TARVEX_RACER_FIELD(aiLaneTarget),
      TARVEX_RACER_FIELD(aiReverse),       TARVEX_RACER_FIELD(aiBrakeCount),  TARVEX_RACER_FIELD(aiLane),
      TARVEX_RACER_FIELD(aiWanderClock),   TARVEX_RACER_FIELD(aiStuckTimer),  TARVEX_RACER_FIELD(aiAirMoveTimer),
      TARVEX_RACER_FIELD(aiRequest),       TARVEX_RACER_FIELD(wallsOff),      TARVEX_RACER_FIELD(aiCarrotRun),
  };
}

// Checks that the fields, taken together, cover the record: no overlaps,
// and between two fields no more than the padding the second one's
// alignment asks for. (A field small enough to hide in such padding would
// escape; every other field missing from the lists is reported.)
inline void ExpectCoversRacer(std::vector<RacerField> fields) {
  std::sort(fields.begin(), fields.end(),
            [](const RacerField& a, const RacerField& b) { return a.offset < b.offset; });
  auto alignUp = [](std::size_t at, std::size_t align) { return (at + align - 1) / align * align; };
  std::size_t end = 0;
  const char* previous = "(start)";
  for (const RacerField& f : fields) {
    EXPECT_EQ(f.offset, alignUp(end, f.align)) << "between " << previous << " and " << f.name;
    end = std::max(end, f.offset + f.size);
    previous = f.name;
  }
  EXPECT_EQ(alignUp(end, alignof(Racer)), sizeof(Racer)) << "after " << previous;
}

}  // namespace tarvex::testing
