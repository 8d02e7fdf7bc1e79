// The race-state hash: every described field changes it (the switch states
// and masks and the wall level masks of the loaded collision block among
// them), what the drawing, the HUD, the cosmetic generator and the playback
// bookkeeping write does not, and the snapshot does not depend on pointer
// values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "devices/input.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/drivers/computer_racers.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/racers/movement.h"
#include "race/race_hash.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "race/racer_layout.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"
#include "race/effects/weather.h"
#include "shell/loops.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

using testing::RacerField;

// Checks which parts of the race globals take part in RaceStateHash, by changing memory in place
// and hashing again. The fixture loads a small course and Populate fills racers, pools and markers
// with known values. The tests then take the field list from DescribeRaceState, or hand-written
// lists of bytes that must not count, and compare with a base hash. All of this works on shared
// globals, so the loops undo each change, by hand or by filling or loading again, before the next
// comparison. The last tests tie the hash to the snapshot bytes and to FNV-1a.
std::string FieldName(const RaceStateField& f) {
  std::string name = f.group;
  if (f.index >= 0) name += '[' + std::to_string(f.index) + ']';
  if (f.name[0] != '\0') name += std::string(".") + f.name;
  if (f.element >= 0) name += '[' + std::to_string(f.element) + ']';
  return name;
}

// A flat square course inside a perimeter wall, with two switches: switch 0
// opens wall 1, switch 1 (ring cost 5) swaps the masks of walls 2 and 0.
TerrainFile SwitchedCourse() {
  TerrainFile f;
  f.vertices = {{-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}, {-2000, 0, -2000}};
  f.floorQuads = {{{0, 6, 12, 18}, 0, -4096, 0}};
  f.floors = {{0, 1, 0, 0, 8410000, 0, 0}};
  // Each wall gives its first entry in wallPoints and its number of points: 0 and 5, 5 and 2, 7
  // and 2, which uses up the nine points. The perimeter repeats its first point to close the
  // square. A point added to one wall shifts the start of the walls after it.
  f.walls = {{0, 5, 0, 0, 0, 0xFFFF, 0, 0, 8410000},
             {5, 2, 0, 0, 0, 0xFFFF, -1450, -1500, 10000},
             {7, 2, 0, 0, 0, 0x0001, 1450, 1500, 10000}};
  f.wallPoints = {{-2000, -200, 2000}, {-2000, -200, -2000}, {2000, -200, -2000}, {2000, -200, 2000},
                  {-2000, -200, 2000}, {-1500, 0, -1500},    {-1400, 0, -1500},   {1400, 0, 1500},
                  {1500, 0, 1500}};
  f.cellLists = {0x0000, static_cast<s16>(0xC000)};
  // Switch 1's alternate masks, 0x0002 and 0x0003, differ from the 0x0001 and 0xFFFF that walls 2
  // and 0 start with, so firing it changes masks as well as its state.
  f.switches = {{1, -1, 0x0000, 0x0000, 1, 0}, {2, 0, 0x0002, 0x0003, 1, 5}};
  return f;
}

// Loads the course afresh, as a race start does: every switch armed, every
// wall whole.
void LoadSwitchedCourse() {
  const std::vector<u8> bytes = WriteTerrainFile(SwitchedCourse());
  LoadTerrainFromBytes("bin\\extras\\island.ter", bytes.data(), bytes.size());
  InitCollisionPointers();
}

// A race in full swing: five racers with distinct values in every field,
// every homing attack and homing ring in flight, rings away, on a course
// with walls and switches.
class RaceHashTest : public ::testing::Test {
 protected:
  // The old track points are saved before the first check: a failed ASSERT here skips the test
  // body, but TearDown still runs and puts them back.
  void SetUp() override {
    savedPoints_ = TrackPoints;
    savedPointCount_ = TrackPointCount;
    TrackPoints = points_;
    LoadSwitchedCourse();
    ASSERT_EQ(CollSwitchCount, 2);
    ASSERT_EQ(CollWallCount, 3);
    Populate();
  }
  // TrackPoints must stop pointing at points_ before the fixture object is destroyed, or the
  // global would be left dangling. Racers and markers are cleared because Populate left filler
  // bytes and pointers in them.
  void TearDown() override {
    TrackPoints = savedPoints_;
    TrackPointCount = savedPointCount_;
    ResetRaceState();
    InstallEmptyTerrain();
    for (Racer& r : Players) std::memset(&r, 0, sizeof r);
    for (PickupMarker& m : PickupMarkers) m = {0, 0, 0, MarkerInactive, 0, 0, 0, nullptr};
  }

  void Populate() {
    TrackPoints = points_;
    TrackPointCount = 3;
    ResetRaceState();
    GameMode = 0;
    SubMode = 0;
    Course = 2;
    PlayerCount = 1;
    RacerCount = 5;
    for (int i = 0; i < 6; ++i) {
      u8* bytes = reinterpret_cast<u8*>(&Players[i]);
      // Each byte depends on its offset and its racer: racer 0 starts 1, 8, 15 and racer 1 starts
      // 32, 39, 46. The fill also writes garbage into the pointers, so pad and animPtr must be set
      // after it.
      for (std::size_t k = 0; k < sizeof(Racer); ++k) bytes[k] = static_cast<u8>(k * 7 + i * 31 + 1);
      // In a frame list, out of the start-waiting animation.
      Players[i].type = static_cast<s16>(i);
      Players[i].animId = 3;
      Players[i].animPtr = RacerAnimList(i, 3).entries + 1;
      Players[i].pad = i < 4 ? &PlayerPad[i] : nullptr;
    }
    for (int k = 0; k < HomingAttackCount; ++k) {
      // Attack k aims at racer k + 1, wrapping at 5, and owns particle 60 + k. Attack 0 therefore
      // targets Players[1], which the snapshot test relies on.
      HomingAttacks[k] = {20 + k, &Players[(k + 1) % 5], &Particles[60 + k]};
      Particles[60 + k].life = static_cast<s16>(5 + k);
      Particles[60 + k].x = 1000 * k;
    }
    for (int k = 0; k < HomingCollectableCount; ++k) {
      HomingCollectables[k] = {k, 2 * k, 3 * k, 4 * k, 5 * k, 6 * k, 100 + k, (k % 5) + 1};
    }
    for (int k = 0; k < 3; ++k) points_[k] = {k, k, k, 30 + k};
    // Every other footprint of each racer in use, the rest free.
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < GroundMarksPerRacer; ++k) {
        GroundMarkHeads[i][k] = {100 * i + k, 200 * i + k, 300 * i + k, k % 2 == 0 ? 100 : 0};
        for (int c = 0; c < 4; ++c) {
          TrackVertex& v = GroundMarkQuads[i][k][c];
          v = TrackVertex{};
          // The terms tell racers, marks and corners apart: racer 1, mark 2, corner 3 gets x 1023,
          // y 2023 and z 3023.
          v.x = 1000 * i + 10 * k + c;
          v.y = 2000 * i + 10 * k + c;
          v.z = 3000 * i + 10 * k + c;
        }
      }
    }
    // Every other balloon up, and the ones each racer took.
    for (int k = 0; k < PickupMarkerCount; ++k) {
      PickupMarkers[k] = {100 * k + 1, 75 + k, -50 * k - 1, k % 2 == 0 ? MarkerActive : MarkerInactive,
                          255, 16 * k, 0, &MarkerQuads[k]};
    }
    for (int r = 0; r < 5; ++r) {
      Players[r].balloons = r + 1;
      // The whole row is filled, although racer r holds only r + 1 balloons. Racer 1 took markers
      // 3 and 4, and its entries from index 2 on are leftovers that must not count.
      for (int k = 0; k < PickupMarkerCount; ++k) CollectedMarkers[r][k] = (3 * r + k) % PickupMarkerCount;
    }
  }

  TrackPoint points_[3] = {};
  TrackPoint* savedPoints_ = nullptr;
  s32 savedPointCount_ = 0;
};

// Changes one described field at a time through its address, expects another hash, and puts the
// old value back. The change depends on the field's kind, since a pointer is hashed as an index or
// a list position and not by its bits.
TEST_F(RaceHashTest, EveryHashedFieldChangesTheHash) {
  std::vector<RaceStateField> fields;
  DescribeRaceState(fields);
  // More than 100 fields per racer are expected, so the loop cannot pass by running over an empty
  // or badly shortened list.
  ASSERT_GT(fields.size(), 5u * 100u);
  const u64 base = RaceStateHash();
  for (const RaceStateField& f : fields) {
    const std::string name = FieldName(f);
    switch (f.kind) {
      case RaceStateField::Kind::Int:
      case RaceStateField::Kind::BlockWord: {
        // Flipping the same bit a second time restores the byte. For a BlockWord this changes the
        // loaded collision block itself in between.
        u8* low = static_cast<u8*>(f.address);  // the low byte on this little-endian machine
        *low ^= 1;
        EXPECT_NE(RaceStateHash(), base) << name;
        *low ^= 1;
        break;
      }
      case RaceStateField::Kind::RacerRef: {
        Racer*& ref = *static_cast<Racer**>(f.address);
        Racer* const was = ref;
        // The replacement must be another racer than the present one. Attack 2 already aims at
        // Players[3], so it gets Players[4].
        ref = was == &Players[3] ? &Players[4] : &Players[3];
        EXPECT_NE(RaceStateHash(), base) << name;
        if (was != nullptr) {
          ref = nullptr;
          EXPECT_NE(RaceStateHash(), base) << name << " null";
        }
        ref = was;
        break;
      }
      case RaceStateField::Kind::ParticleRef: {
        Particle*& ref = *static_cast<Particle**>(f.address);
        Particle* const was = ref;
        ref = was == &Particles[0] ? &Particles[1] : &Particles[0];
        EXPECT_NE(RaceStateHash(), base) << name;
        ref = was;
        break;
      }
      case RaceStateField::Kind::AnimPosition: {
        // Another entry of the list, another list, and no list.
        const s16*& ptr = *static_cast<const s16**>(f.address);
        const s16* const was = ptr;
        ptr = was + 1;
        EXPECT_NE(RaceStateHash(), base) << name << " entry";
        // This keeps the position, entry 1, and changes only the list, so the hash has to tell
        // lists apart and not just positions within them.
        ptr = RacerAnimList(0, AnimStand).entries + 1;
        EXPECT_NE(RaceStateHash(), base) << name << " list";
        ptr = nullptr;
        EXPECT_NE(RaceStateHash(), base) << name << " none";
        ptr = was;
        break;
      }
    }
    // Stops at once, because the later comparisons use the same base and would mean nothing with a
    // change left over.
    ASSERT_EQ(RaceStateHash(), base) << name << " was not restored";
  }
}

// Bytes that may hold anything without changing the hash.
struct Ignored {
  std::string name;
  void* address;
  std::size_t size;
};

// Collects address ranges first, then scrambles them one at a time and expects the base hash. A
// range must hold no hashed byte, so structures that are hashed in part are listed member by
// member.
TEST_F(RaceHashTest, DrawingHudCosmeticAndPlaybackStateLeaveTheHashAlone) {
  std::vector<Ignored> ignored;
  auto add = [&](const std::string& name, void* address, std::size_t size) {
    ignored.push_back({name, address, size});
  };
#define TARVEX_IGNORE(x) add(#x, &(x), sizeof(x))
  // The offsets are applied to each of the five racers below. A Racer member the hash leaves out
  // belongs both here and in the list of the test that covers the whole record.
  const RacerField racerFields[] = {
      TARVEX_RACER_FIELD(progressBest),
      TARVEX_RACER_FIELD(pad),            TARVEX_RACER_FIELD(wrongWayTimer),
      TARVEX_RACER_FIELD(blinkTimer),     TARVEX_RACER_FIELD(faceState),  TARVEX_RACER_FIELD(matrixValid),
      TARVEX_RACER_FIELD(bodyMatrix),     TARVEX_RACER_FIELD(partMatrices), TARVEX_RACER_FIELD(limbCacheValid),
      TARVEX_RACER_FIELD(netSlotUsed),    TARVEX_RACER_FIELD(status),     TARVEX_RACER_FIELD(netName),
      TARVEX_RACER_FIELD(trailLength),
  };
  for (int i = 0; i < 5; ++i) {
    for (const RacerField& f : racerFields) {
      add("Players[" + std::to_string(i) + "]." + f.name, reinterpret_cast<u8*>(&Players[i]) + f.offset, f.size);
    }
  }
  add("Players[5] (the lobby model)", &Players[5], sizeof(Racer));
  TARVEX_IGNORE(EffectCycle16);
  TARVEX_IGNORE(EffectPhase);
  TARVEX_IGNORE(AuraPhase);
  TARVEX_IGNORE(CyclePhase);
  TARVEX_IGNORE(FrameCounters[9]);
  TARVEX_IGNORE(FrameCounters[10]);
  TARVEX_IGNORE(FrameCounters[11]);
  TARVEX_IGNORE(FrameCounters[14]);
  TARVEX_IGNORE(FrameCount);
  TARVEX_IGNORE(CountdownHoldStart);
  TARVEX_IGNORE(DemoPlayPos);
  TARVEX_IGNORE(DemoFrameCount);
  TARVEX_IGNORE(PlayState);
  TARVEX_IGNORE(ViewCount);
  TARVEX_IGNORE(TimeOfDay);
  TARVEX_IGNORE(EndOrbitAngle);
  TARVEX_IGNORE(Paused);
  TARVEX_IGNORE(PauseCursor);
  TARVEX_IGNORE(FadeLevel);
  TARVEX_IGNORE(FadeState);
  TARVEX_IGNORE(FadeStep);
  TARVEX_IGNORE(PlayerPad);
  TARVEX_IGNORE(MenuPad);
  TARVEX_IGNORE(LightningFrames);
  // The footprints not in use, and what the drawers write beside the
  // corners of every footprint quad.
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < GroundMarksPerRacer; ++k) {
      const std::string n = "GroundMark[" + std::to_string(i) + "][" + std::to_string(k) + "]";
      if (GroundMarkHeads[i][k].inUse == 0) {
        // Only the three coordinates of the head are listed. The fourth value, inUse, decides
        // whether the footprint takes part, so it must count.
        add(n + " head x, y, z", &GroundMarkHeads[i][k], 3 * sizeof(s32));
        add(n + " quad", &GroundMarkQuads[i][k], sizeof GroundMarkQuads[i][k]);
        continue;
      }
      for (int c = 0; c < 4; ++c) {
        TrackVertex& v = GroundMarkQuads[i][k][c];
        const std::string corner = n + " corner " + std::to_string(c);
        add(corner + " screen", &v.sx, 2 * sizeof(s32));
        add(corner + " colour", &v.r, 3 * sizeof(s32));
        add(corner + " camera", &v.camX, 3 * sizeof(s32));
      }
    }
  }
  TARVEX_IGNORE(TrackCamPoint);
  TARVEX_IGNORE(TrackCamTimer);
  TARVEX_IGNORE(ObjectPhases.boxAngle);
  TARVEX_IGNORE(ObjectPhases.emeraldAngle);
  TARVEX_IGNORE(ObjectPhases.tokenAngle);
  TARVEX_IGNORE(ObjectPhases.padPhase);
  TARVEX_IGNORE(ObjectPhases.padBaseY);
  TARVEX_IGNORE(MarkerQuads);
  for (int k = 0; k < PickupMarkerCount; ++k) {
    PickupMarker& m = PickupMarkers[k];
    const std::string n = "PickupMarkers[" + std::to_string(k) + "].";
    add(n + "colour", &m.red, 3 * sizeof m.red);
    add(n + "quad", &m.quad, sizeof m.quad);
  }
  TARVEX_IGNORE(TexAnimRows);
  TARVEX_IGNORE(TexAnimEntries);
  // No homing attack set up by Populate uses entries 0 to 59, so they are scrambled whole. Entries
  // 60 to 63 belong to attacks 0 to 3, and there only the members below are free to change.
  for (int k = 0; k < 60; ++k) add("Particles[" + std::to_string(k) + "]", &Particles[k], sizeof(Particle));
  for (int k = 60; k < 64; ++k) {
    Particle& p = Particles[k];
    const std::string n = "Particles[" + std::to_string(k) + "].";
    add(n + "frame", &p.frame, sizeof p.frame);
    add(n + "frameClock", &p.frameClock, sizeof p.frameClock);
    add(n + "flags", &p.flags, sizeof p.flags);
    add(n + "page", &p.page, sizeof p.page);
  }
#undef TARVEX_IGNORE

  const u64 base = RaceStateHash();
  for (const Ignored& g : ignored) {
    std::vector<u8> saved(static_cast<u8*>(g.address), static_cast<u8*>(g.address) + g.size);
    // XOR with a non-zero value changes each byte whatever it held. Pointers such as pad and quad
    // are garbage while RaceStateHash runs, so the hash must not follow them.
    for (std::size_t k = 0; k < g.size; ++k) static_cast<u8*>(g.address)[k] ^= 0x5A;
    EXPECT_EQ(RaceStateHash(), base) << g.name;
    std::memcpy(g.address, saved.data(), g.size);
  }
}

// Each case puts an entry out of use with setUp, takes the base hash, and then changes bytes of
// that entry. The base comes after setUp because going out of use may itself change the hash; only
// the later change must go unnoticed.
TEST_F(RaceHashTest, OnlyTheRacersOfTheRaceAndThePoolEntriesInUseCount) {
  struct Case {
    const char* what;
    void (*setUp)();
    void* address;
    std::size_t size;
  };
  const Case cases[] = {
      {"racer 2 with two racers", [] { RacerCount = 2; }, &Players[2].x, sizeof(s32)},
      {"racer 4 with four racers", [] { RacerCount = 4; }, &Players[4].speedFwd, sizeof(s32)},
      {"a free homing ring", [] { HomingCollectables[7].life = 0; }, &HomingCollectables[7].x, sizeof(s32)},
      {"the target of a free homing attack", [] { HomingAttacks[2].timer = 0; }, &HomingAttacks[2].target,
       sizeof(Racer*)},
      {"the sprite entry of an attack that is over", [] { HomingAttacks[1].timer = 0; }, &Particles[61].x,
       sizeof(s32)},
      {"a lock marker (or a guide sparkle) in an entry no attack owns",
       [] { HomingAttacks[3].timer = 0, Particles[63].life = 2; }, &Particles[63].life, sizeof(s16)},
      {"a footprint of racer 3 with three racers", [] { RacerCount = 3; }, &GroundMarkHeads[3][0],
       sizeof(GroundMarkHead)},
      {"a footprint no longer drawn", [] { GroundMarkHeads[1][4].inUse = 0; }, &GroundMarkQuads[1][4][2].z,
       sizeof(s32)},
      {"rings past the course's count", [] { TrackPointCount = 2; }, nullptr, 0},
      {"where an inactive balloon stands", [] {}, &PickupMarkers[3].z, sizeof(s32)},
      {"a balloon gone from its place", [] { PickupMarkers[4].state = MarkerInactive; }, &PickupMarkers[4].x,
       sizeof(s32)},
      {"a racer's row past the balloons it took", [] { Players[1].balloons = 2; }, &CollectedMarkers[1][2],
       sizeof(s32)},
      {"the entry taken in the start-waiting animation", [] { Players[2].animId = AnimWaitStart; },
       &Players[2].animEntry, sizeof(s32)},
      {"the frame drawn in the start-waiting animation", [] { Players[3].animId = AnimWaitStart; },
       &Players[3].animFrameIndex, sizeof(s32)},
      {"the list position in the start-waiting animation", [] { Players[1].animId = AnimWaitStart; },
       &Players[1].animPtr, sizeof(const s16*)},
  };
  for (const Case& c : cases) {
    Populate();
    c.setUp();
    // A null address stands for the track point case. With TrackPointCount at 2, points 0 and 1
    // count and point 2 is the first one past the end.
    void* address = c.address != nullptr ? c.address : &TrackPoints[2].respawnTimer;
    const std::size_t size = c.address != nullptr ? c.size : sizeof(s32);
    const u64 base = RaceStateHash();
    // The bytes are not put back, as Populate refills them for the next case. For animPtr this
    // leaves an invalid pointer, which the hash must not look up during the start-waiting
    // animation.
    for (std::size_t k = 0; k < size; ++k) static_cast<u8*>(address)[k] ^= 0x33;
    EXPECT_EQ(RaceStateHash(), base) << c.what;
  }
}

// Racer 0 speaks for the others, which share its layout. The hashed fields are turned into offsets
// within the record and joined with the fields left out on purpose, and the two together are
// checked against the whole Racer.
TEST_F(RaceHashTest, TheRacerFieldsHashedAndLeftOutNameTheWholeRecord) {
  std::vector<RaceStateField> fields;
  DescribeRaceState(fields);
  std::vector<RacerField> covered;
  const auto* first = reinterpret_cast<const u8*>(&Players[0]);
  for (const RaceStateField& f : fields) {
    if (std::string(f.group) != "Players" || f.index != 0) continue;
    const std::size_t offset = static_cast<std::size_t>(static_cast<const u8*>(f.address) - first);
    // The list position stands for the whole pointer.
    if (f.kind == RaceStateField::Kind::AnimPosition) {
      covered.push_back(TARVEX_RACER_FIELD(animPtr));
      continue;
    }
    covered.push_back({f.name, offset, f.size, f.size});
  }
  for (const RacerField& f : {TARVEX_RACER_FIELD(progressBest),
                              TARVEX_RACER_FIELD(pad), TARVEX_RACER_FIELD(wrongWayTimer),
                              TARVEX_RACER_FIELD(blinkTimer), TARVEX_RACER_FIELD(faceState),
                              TARVEX_RACER_FIELD(matrixValid), TARVEX_RACER_FIELD(bodyMatrix),
                              TARVEX_RACER_FIELD(partMatrices), TARVEX_RACER_FIELD(limbCacheValid),
                              TARVEX_RACER_FIELD(netSlotUsed), TARVEX_RACER_FIELD(status),
                              TARVEX_RACER_FIELD(netName), TARVEX_RACER_FIELD(trailLength)}) {
    covered.push_back(f);
  }
  testing::ExpectCoversRacer(covered);
}

TEST_F(RaceHashTest, SnapshotIsTheFieldsBackToBackWithPointersAsIndices) {
  std::vector<RaceStateField> fields;
  DescribeRaceState(fields);
  std::size_t bytes = 0;
  for (const RaceStateField& f : fields) bytes += f.size;
  std::vector<u8> a;
  SnapshotRaceState(a);
  EXPECT_EQ(a.size(), bytes);

  // The first homing attack's target, Players[1], is written as index 1.
  std::size_t at = 0;
  for (const RaceStateField& f : fields) {
    if (std::string(f.group) == "HomingAttacks" && f.index == 0 && std::string(f.name) == "target") break;
    at += f.size;
  }
  // If the target field were not found, at would equal the full size, and this stops the test
  // before it reads past the end.
  ASSERT_LT(at + 4, a.size());
  EXPECT_EQ(std::vector<u8>(a.begin() + static_cast<long>(at), a.begin() + static_cast<long>(at) + 4),
            (std::vector<u8>{1, 0, 0, 0}));

  // A target outside the racer array is told apart from null and from any racer.
  Racer stranger{};
  HomingAttacks[0].target = &stranger;
  std::vector<u8> c;
  SnapshotRaceState(c);
  EXPECT_NE(a, c);
  // Besides giving the null case, this takes the global off the local stranger before that goes
  // out of scope.
  HomingAttacks[0].target = nullptr;
  std::vector<u8> d;
  SnapshotRaceState(d);
  EXPECT_NE(c, d);
}

// The hash keeps its field list and snapshot storage from one call to the
// next: after a larger and a smaller state it is still the FNV-1a of the
// snapshot as it stands.
TEST_F(RaceHashTest, HashIsTheSnapshotOfTheStateAsItStandsAfterLargerAndSmallerOnes) {
  auto snapshotHash = [] {
    std::vector<u8> bytes;
    SnapshotRaceState(bytes);
    return Fnv1a64(bytes.data(), bytes.size());
  };
  const u64 five = RaceStateHash();
  EXPECT_EQ(five, snapshotHash());
  // Going from five racers to two shortens the state. If bytes or fields of the larger state
  // stayed in the kept storage, the hash would not match a snapshot made in a new vector. The
  // return to five checks the way back up.
  RacerCount = 2;
  const u64 two = RaceStateHash();
  EXPECT_EQ(two, snapshotHash());
  EXPECT_NE(two, five);
  EXPECT_EQ(RaceStateHash(), two);
  RacerCount = 5;
  EXPECT_EQ(RaceStateHash(), five);
}

// Every switch's state and alternate masks and every wall's level mask
// take part; firing a switch, a state or a mask changed alone, and a broken
// or removed wall each change the hash, and loading the course again (as
// the next race start does) gives the first hash back.
TEST_F(RaceHashTest, SwitchStatesAndWallLevelMasksChangeTheHash) {
  std::vector<RaceStateField> fields;
  DescribeRaceState(fields);
  std::vector<std::string> block;
  for (const RaceStateField& f : fields) {
    if (f.kind == RaceStateField::Kind::BlockWord) block.push_back(FieldName(f));
  }
  EXPECT_EQ(block, (std::vector<std::string>{
                       "CollSwitches[0].state", "CollSwitches[0].altMaskA", "CollSwitches[0].altMaskB",
                       "CollSwitches[1].state", "CollSwitches[1].altMaskA", "CollSwitches[1].altMaskB",
                       "CollWalls[0].levelMask", "CollWalls[1].levelMask", "CollWalls[2].levelMask"}));

  struct Case {
    const char* what;
    void (*change)();
  };
  // The values set must differ from the loaded ones, or the hash would rightly stay the same and
  // the case fail. For example, switch 1's mask B goes from 0x0003 to 0x0000, wall 0 from 0xFFFF
  // to 0x0080 and wall 2 from 0x0001 to 0x0002.
  const Case cases[] = {
      {"switch 0 fires", [] { FireSwitch(0); }},
      {"switch 1 fires", [] { FireSwitch(1); }},
      {"switch 1's state alone", [] { SetCollSwitchState(1, 0); }},
      {"switch 0's alternate mask A alone", [] { SetCollSwitchAltMask(0, 0, 0x0010); }},
      {"switch 1's alternate mask B alone", [] { SetCollSwitchAltMask(1, 1, 0x0000); }},
      {"wall 0 broken", [] { SetCollWallLevelMask(0, 0x0080); }},
      {"wall 2 on another level", [] { SetCollWallLevelMask(2, 0x0002); }},
  };
  for (const Case& c : cases) {
    // Loading before the change as well keeps a case independent of whether the one before it
    // restored the course.
    LoadSwitchedCourse();
    const u64 base = RaceStateHash();
    c.change();
    EXPECT_NE(RaceStateHash(), base) << c.what;
    LoadSwitchedCourse();
    EXPECT_EQ(RaceStateHash(), base) << c.what << ", then the course loaded again";
  }
}

// With a length of 0 the result is the start value, and the null pointer must not be read. One
// letter tests a single round, and foobar six rounds in which the order of the bytes matters.
TEST(RaceHashFnv, KnownVectors) {
  // The published FNV-1a 64-bit values.
  EXPECT_EQ(Fnv1a64(nullptr, 0), 0xCBF29CE484222325ull);
  const u8 a[] = {'a'};
  EXPECT_EQ(Fnv1a64(a, 1), 0xAF63DC4C8601EC8Cull);
  const u8 foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(Fnv1a64(foobar, 6), 0x85944171F73967E8ull);
}

}  // namespace
}  // namespace tarvex
