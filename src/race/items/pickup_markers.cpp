// The balloon markers: their set-up for a local and a network game, the
// shuffles of their colours and of the network list, their collection; and
// the ground patch laid under a point.
#include <algorithm>
#include <iterator>
#include <utility>

#include "assets/file_formats.h"
#include "base/network_mode.h"
#include "race/items/collectables.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "base/tables.h"

namespace tarvex {

namespace {

constexpr PickupMarker InactiveMarker{0, 0, 0, MarkerInactive, 0, 0, 0, nullptr};

}  // namespace

// Inactive until a course sets them up.
PickupMarker PickupMarkers[PickupMarkerCount] = {
    InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker,
    InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker,
    InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker, InactiveMarker};
GroundQuad MarkerQuads[PickupMarkerCount];
constinit u16 (&PickupMarkerList)[PickupMarkerCount] = CurrentGameInfo.markerList;
s32 CollectedMarkers[5][PickupMarkerCount];

namespace {

// Half-size of a marker's ground patch, and how far above the marker's
// position the floor under it is looked for.
constexpr s32 MarkerPatchSize = 35;
constexpr s32 MarkerPatchLift = 50;
// A racer takes a marker within 128 units.
constexpr u32 MarkerReachSquared = 0x4000;
constexpr s16 MarkerSound = 22;

// A random marker number 0..16 from the game's generator.
s32 RandomMarker() { return rand() / 1928; }

// Two different random marker numbers, drawn in that order.
std::pair<s32, s32> RandomMarkerPair() {
  const s32 a = RandomMarker();
  s32 b = RandomMarker();
  while (b == a) b = RandomMarker();
  return {a, b};
}

bool CourseHasMarkers() { return Course >= COURSE_ISLAND && Course <= COURSE_EMERALD; }

// Marker i at position row `row` of the course, with its patch.
void PlaceMarker(s32 i, s32 row) {
  PickupMarker& m = PickupMarkers[i];
  const s32* p = PickupMarkerTable[Course][row];
  m.x = p[0];
  m.y = p[1];
  m.z = p[2];
  m.quad = &MarkerQuads[i];
  BuildGroundQuad(m.x, m.y + MarkerPatchLift, m.z, m.quad, MarkerPatchSize);
}

void SetMarkerColour(PickupMarker& m, s32 row) {
  m.red = PickupMarkerTable[0][row][0];
  m.green = PickupMarkerTable[0][row][1];
  m.blue = PickupMarkerTable[0][row][2];
}

void SetIdentityList(u16 (&list)[PickupMarkerCount]) {
  for (s32 i = 0; i < PickupMarkerCount; ++i) list[i] = static_cast<u16>(i * 257);
}

// The square of a difference, as a 32-bit product.
u32 Square(s32 d) { return static_cast<u32>(d) * static_cast<u32>(d); }

}  // namespace

void BuildGroundQuad(s32 x, s32 y, s32 z, GroundQuad* quad, s32 d) {
  // The highest floor below the point (y up), and its normal, y up.
  const s32 found = FindGroundPolygon(WrapMul(x, 4096), WrapMul(WrapSub(0, y), 4096), WrapMul(z, 4096));
  const s32 h = WrapSub(0, found) >> 12;
  s64 nx = 0, ny = 4096, nz = 0;
  if (h != 0) {
    const FloorQuad q = CollEdgeAt(CollFloorAt(FoundFloor).firstQuad + FoundFloorQuad);
    nx = q.nx;
    ny = -s64{q.ny};
    nz = q.nz;
  }
  // Two turns that take the vertical to the normal: a about x, then b.
  // (The turned-back angles are 4095 - a, not 4096 - a.)
  const s32 a = Atan2Angle12(nz, ny);
  const s64 m = (ny * TableCosShifted(4095 - a, 2) - TableSinShifted(4095 - a, 2) * nz) / 4096;
  const s32 b = 4095 - Atan2Angle12(nx, m);
  const s64 cosA = TableCosShifted(a, 2), sinA = TableSinShifted(a, 2);
  const s64 cosB = TableCosShifted(b, 2), sinB = TableSinShifted(b, 2);
  // The square's axes across (u) and along (v) the floor, 4096 = 1.
  const s64 u[3] = {cosB, (sinB * cosA) >> 12, (sinB * sinA) >> 12};
  const s64 v[3] = {0, -sinA, cosA};
  const s64 centre[3] = {x, h, z};
  // Corners centre - u + v, + u + v, + u - v, - u - v.
  static constexpr int SignU[4] = {-1, 1, 1, -1};
  static constexpr int SignV[4] = {1, 1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    s64 out[3];
    for (int axis = 0; axis < 3; ++axis) {
      out[axis] = centre[axis] + (SignU[k] * u[axis] + SignV[k] * v[axis]) * d / 4096;
    }
    quad->corner[k] = {static_cast<s32>(out[0]), static_cast<s32>(out[1]), static_cast<s32>(out[2])};
  }
}

void InitPickupMarkers() {
  if (!CourseHasMarkers()) return;
  for (s32 i = 0; i < PickupMarkerCount; ++i) {
    PlaceMarker(i, i);
    PickupMarkers[i].state = MarkerInactive;
  }
  if (SubMode != SUB_BALLOONS) return;
  // Four markers a racer and one more; fewer than all 17 are drawn at
  // random, each once.
  const s32 n = 4 * RacerCount + 1;
  for (s32 k = 0; k < n && k < PickupMarkerCount; ++k) {
    s32 r = k;
    if (n < PickupMarkerCount) {
      do {
        r = RandomMarker();
      } while (PickupMarkers[r].state != MarkerInactive);
    }
    PickupMarkers[r].state = MarkerActive;
  }
}

void ShufflePickupMarkerColours() {
  for (s32 i = 0; i < PickupMarkerCount; ++i) SetMarkerColour(PickupMarkers[i], i);
  for (int n = 0; n < 32; ++n) {
    const auto [a, b] = RandomMarkerPair();
    PickupMarker& ma = PickupMarkers[a];
    PickupMarker& mb = PickupMarkers[b];
    std::swap(ma.red, mb.red);
    std::swap(ma.green, mb.green);
    std::swap(ma.blue, mb.blue);
  }
}

bool PickupMarkerListInRange(const u16 (&list)[PickupMarkerCount]) {
  return std::all_of(std::begin(list), std::end(list),
                     [](u16 w) { return (w & 255) < PickupMarkerCount && (w >> 8) < PickupMarkerCount; });
}

void InitPickupMarkersFromList() {
  // The list came from another machine: one that names a row past the
  // table is not used.
  if (!PickupMarkerListInRange(PickupMarkerList)) {
    DebugLog("InitPickupMarkersFromList: marker list names a row out of range; unshuffled list used\n");
    SetIdentityList(PickupMarkerList);
  }
  for (PickupMarker& m : PickupMarkers) m.state = MarkerInactive;
  if (!CourseHasMarkers()) return;
  for (s32 j = 0; j <= 4 * PlayerCount && j < PickupMarkerCount; ++j) {
    const u16 w = PickupMarkerList[j];
    PlaceMarker(j, w & 255);
    SetMarkerColour(PickupMarkers[j], w >> 8);
    PickupMarkers[j].state = MarkerActive;
  }
}

void ShufflePickupMarkerList() {
  u16 (&list)[PickupMarkerCount] = PickupMarkerList;
  SetIdentityList(list);
  // 32 swaps of colours (the high bytes), then 32 of positions (the low).
  for (const u16 mask : {u16{0xFF00}, u16{0x00FF}}) {
    for (int n = 0; n < 32; ++n) {
      const auto [a, b] = RandomMarkerPair();
      const u16 wa = list[a], wb = list[b];
      list[a] = static_cast<u16>((wa & ~mask) | (wb & mask));
      list[b] = static_cast<u16>((wb & ~mask) | (wa & mask));
    }
  }
}

void CollectPickupMarkers() {
  const s32 racers = std::clamp(RacerCount, 0, 5);
  for (s32 i = 0; i < PickupMarkerCount; ++i) {
    PickupMarker& m = PickupMarkers[i];
    if (m.state == MarkerInactive) continue;
    // Tested once: every racer within reach this frame takes it.
    for (s32 r = 0; r < racers; ++r) {
      Racer& racer = Players[r];
      const u32 d2 = Square(WrapSub(racer.x >> 12, m.x)) + Square(WrapSub(WrapSub(0, racer.y) >> 12, m.y)) +
                     Square(WrapSub(racer.z >> 12, m.z));
      if (d2 >= MarkerReachSquared) continue;
      if (racer.balloons >= 0 && racer.balloons < PickupMarkerCount) CollectedMarkers[r][racer.balloons] = i;
      ++racer.balloons;
      PickupBurstPos[0] = WrapMul(m.x, 256);
      PickupBurstPos[1] = WrapMul(WrapSub(0, m.y), 256);
      PickupBurstPos[2] = WrapMul(m.z, 256);
      m.state = MarkerInactive;
      racer.blinkTimer = 1;
      racer.faceState = 3;
      racer.pendingSound = MarkerSound;
    }
  }
}

}  // namespace tarvex
