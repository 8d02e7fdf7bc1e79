// The Direct3D racer pass: the shadow square lying in the floor under a
// racer and turned with it (its cells, depth pull, facing and limits), the
// trail ribbon shrinking from the racer, which parts each racer state draws
// and in which order, and the name markers of network play with names and
// player counts that reach past their arrays.
#include "d3d/racer_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "display/draw_buckets.h"
#include "d3d/flat_draw_fixture.h"
#include "d3d/floor_square.h"
#include "d3d/quads_items.h"
#include "base/lobby_font.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/ground/terrain.h"
#include "race/race_state.h"
#include "base/tables.h"
#include "base/settings.h"

namespace tarvex {
namespace {

using flat_draw_test::Quad;

constexpr s32 kRacerPassEffects = 32;
constexpr s32 kRacerPassIcons = 41;
constexpr s32 kRacerPassNone = 0x0FFFFFFF;

class D3DRacerPassTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    InitSinTables();  // the turns are built from the sine table
    pass_.KeepAll(CharacterModels, Players, RacerTrails, DrawDistance, MirrorMode, GameMode, SubMode, EffectPhase,
                  GhostPresent, GameSettings, NetGame, NetRace, PlayerCount, PlayerSlot, LobbyRacers, FontGlyphs,
                  MODELFRAMECOUNT, GridOriginX, GridOriginZ, GridCellX, GridCellZ);
    // The collision grid lies far off: no object shadow of these tests has
    // a floor.
    GridOriginX = GridOriginZ = 100000;
    GridCellX = GridCellZ = 64;
    std::memset(CharacterModels, 0, sizeof CharacterModels);
    for (int c = 0; c < CharacterModelMax; ++c) CharacterModels[c].shadowSize = 22;
    MODELFRAMECOUNT = 0;  // no model poses: the racers' models draw nothing
    std::memset(Players, 0, sizeof Players);
    // The trails as a fresh game holds them: a test sets only the points it
    // names, and an earlier suite's race leaves the others anywhere.
    std::memset(RacerTrails, 0, sizeof RacerTrails);
    for (Racer& r : Players) {
      r.markerHeight = r.auraSize = kRacerPassNone;
      r.normalY = -4096;  // a level floor
      r.sinkDepth = 1;    // no shadow unless a test asks for one
    }
    DrawDistance = 1000;
    MirrorMode = 0;
    GameMode = 0;
    SubMode = 0;
    EffectPhase = 0;
    GhostPresent = 0;
    NetGame = 0;
    NetRace = 0;
    PlayerCount = 1;
    PlayerSlot = 0;
    TPageRole[TPSLOT_ICONS] = kRacerPassIcons;
  }
  void TearDown() override {
    pass_.Restore();
    FlatDrawTest::TearDown();
  }

  // Racer i on a level floor `below` units under the camera, `ahead` units
  // in front of it.
  static Racer& RacerOnFloor(int i, s32 ahead, s32 below = 50) {
    Racer& r = Players[i];
    r.z = ahead << 12;
    r.y = r.floorY = below << 12;
    r.sinkDepth = 0;
    return r;
  }
  static void ClearBuckets() {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  testing::SavedGlobals pass_;
};

TEST_F(D3DRacerPassTest, TheShadowIsTheRacersSquareOnTheFloorPulled24UnitsNearer) {
  Racer& r = RacerOnFloor(0, 500);
  D3D_DrawRacerShadow(&r);
  const std::vector<Quad> quads = BucketQuads(kRacerPassEffects);
  ASSERT_EQ(quads.size(), 1u);
  // Corners (-+22, -50, 500 +- 22) in camera space, from the far left round
  // clockwise as the camera sees them.
  const s32 cx[4] = {-22, 22, 22, -22}, cz[4] = {522, 522, 478, 478};
  const float tu[4] = {0, 32 / 256.0f, 32 / 256.0f, 0}, tv[4] = {48 / 256.0f, 48 / 256.0f, 80 / 256.0f, 80 / 256.0f};
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    EXPECT_EQ(v.sx, static_cast<float>(320 + cx[k] * 512 / cz[k])) << k;
    EXPECT_EQ(v.sy, static_cast<float>(240 + 50 * 512 / cz[k])) << k;
    EXPECT_FLOAT_EQ(v.sz, (cz[k] - 24) / 7976.0f) << k;
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / static_cast<float>(cz[k] - 24)) << k;
    EXPECT_EQ(v.color, 0xC0E0E0E0u) << k;
    EXPECT_EQ(v.tu, tu[k]) << k;
    EXPECT_EQ(v.tv, tv[k]) << k;
  }
}

TEST_F(D3DRacerPassTest, TheShadowTurnsWithTheRacerAndLiesInATiltedFloor) {
  // With the camera at the origin unturned, camera space is the world's
  // with y up: each corner's offset from the floor point must be square to
  // the floor's normal, the sides 2 x 22 long, the first side along the
  // racer's heading.
  struct Case {
    s16 nx, ny, nz;
    s32 heading;
  };
  // Floors tilted toward the camera, so that it sees their upper side.
  const Case cases[] = {{0, -4096, 0, 0}, {0, -4096, 0, 512}, {0, -3547, -2048, 300},
                        {1500, -3700, -900, 3500}, {-2000, -3000, -1800, 1800}};
  for (const Case& c : cases) {
    ClearBuckets();
    Racer& r = RacerOnFloor(0, 150, 40);
    r.normalX = c.nx, r.normalY = c.ny, r.normalZ = c.nz;
    r.heading = c.heading;
    D3D_DrawRacerShadow(&r);
    ASSERT_EQ(VerticeCount[kRacerPassEffects], 4) << c.heading;
    // Back from the screen into camera space through the depth.
    const float up[3] = {static_cast<float>(c.nx), static_cast<float>(-c.ny), static_cast<float>(c.nz)};
    const float length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    float corner[4][3];
    for (int k = 0; k < 4; ++k) {
      const D3DTLVERTEX& v = Vertice[kRacerPassEffects][k];
      const float z = 1.0f / v.rhw + 24.0f;
      corner[k][0] = (v.sx - 320.0f) * z / 512.0f;
      corner[k][1] = (240.0f - v.sy) * z / 512.0f;
      corner[k][2] = z;
      const float d[3] = {corner[k][0], corner[k][1] + 40.0f, corner[k][2] - 150.0f};
      const float height = (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / length;
      EXPECT_NEAR(height, 0.0f, 1.5f) << "corner " << k << " heading " << c.heading;
    }
    auto side = [&](int a, int b, int axis) { return corner[b][axis] - corner[a][axis]; };
    const float s01 = std::hypot(side(0, 1, 0), side(0, 1, 1), side(0, 1, 2));
    const float s12 = std::hypot(side(1, 2, 0), side(1, 2, 1), side(1, 2, 2));
    EXPECT_NEAR(s01, 44.0f, 2.0f) << c.heading;
    EXPECT_NEAR(s12, 44.0f, 2.0f) << c.heading;
    if (c.ny == -4096) {
      // On a level floor the first side runs along (cos h, 0, -sin h).
      const double a = c.heading * 2.0 * 3.14159265358979323846 / 4096.0;
      EXPECT_NEAR(side(0, 1, 0) / s01, std::cos(a), 0.05) << c.heading;
      EXPECT_NEAR(side(0, 1, 2) / s01, -std::sin(a), 0.05) << c.heading;
    }
  }
}

// The floor shadows' square worked by hand from the steps: the tilt angles
// A = atan2(z, height) and B = atan2(x, the height once A is undone), the
// turns about y by the heading, about z by -B and about x by A built from
// the sine table's entries >> 2 (4096 = 1.0) with each product reduced
// >> 12 before the sums, then the camera's turn, and the corners placed
// about the floor point (its camera-space position times 4096 plus the
// offsets, over 4096 toward zero). Reduced after the sums, or tilted by the
// floating-point cosine, the square lands a unit off in these cases.
struct FloorSquareCase {
  s64 up[3];  // the floor's upward normal
  s32 heading;
  s64 halfX, halfZ;
  s64 centre[3];
  bool turnedCamera;  // 30 degrees about the vertical
  s64 want[4][3];
};
constexpr FloorSquareCase kFloorSquareCases[] = {
    {{2389, 2960, -1519}, 0, 32, 32, {3, -20, 400}, false,
     {{-22, 11, 419}, {28, -22, 436}, {28, -51, 380}, {-22, -18, 363}}},
    {{1510, 3019, -2319}, 496, 32, 32, {0, 0, 500}, false,
     {{-1, 27, 535}, {42, -12, 510}, {1, -27, 464}, {-42, 12, 489}}},
    {{2457, 3261, 320}, 3663, 34, 45, {3, -20, 400}, true,
     {{-26, 11, 436}, {30, -24, 449}, {32, -51, 363}, {-24, -15, 350}}},
    {{0, 4096, 0}, 1024, 300, 400, {0, 0, 0}, false,
     {{400, 0, 300}, {400, 0, -300}, {-400, 0, -300}, {-400, 0, 300}}},
};

void TurnCameraThirtyDegrees() {
  const s32 m[3][3] = {{3547, 0, -2048}, {0, 4096, 0}, {2048, 0, 3547}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) CameraMatrix[r][c] = m[r][c];
  }
}

TEST_F(D3DRacerPassTest, TheFloorSquareIsTurnedByTheSineTableAsWorkedByHand) {
  for (const FloorSquareCase& c : kFloorSquareCases) {
    SCOPED_TRACE(c.heading);
    if (c.turnedCamera) TurnCameraThirtyDegrees();
    s64 corner[4][3];
    d3d_floor::FloorSquare(c.up, c.heading, c.halfX, c.halfZ, c.centre, corner);
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) EXPECT_EQ(corner[k][a], c.want[k][a]) << "corner " << k << " axis " << a;
    }
    for (int r = 0; r < 3; ++r) {
      for (int a = 0; a < 3; ++a) CameraMatrix[r][a] = r == a ? 4096 : 0;
    }
  }
}

TEST_F(D3DRacerPassTest, TheRacerShadowAndAnObjectShadowLayTheSameSquare) {
  // The racer on the first tilted floor above, its shadow 32 units either
  // way: the worked corners, projected.
  const FloorSquareCase& tilted = kFloorSquareCases[0];
  CharacterModels[0].shadowSize = 32;
  Racer& r = Players[0];
  r.x = 3 << 12;
  r.y = r.floorY = 20 << 12;
  r.z = 400 << 12;
  r.sinkDepth = 0;
  r.normalX = static_cast<s16>(tilted.up[0]);
  r.normalY = static_cast<s16>(-tilted.up[1]);
  r.normalZ = static_cast<s16>(tilted.up[2]);
  D3D_DrawRacerShadow(&r);
  std::vector<Quad> quads = BucketQuads(kRacerPassEffects);
  ASSERT_EQ(quads.size(), 1u);
  for (int k = 0; k < 4; ++k) {
    const s64* w = tilted.want[k];
    EXPECT_EQ(quads[0][k].sx, static_cast<float>(320 + w[0] * 512 / w[2])) << k;
    EXPECT_EQ(quads[0][k].sy, static_cast<float>(240 - w[1] * 512 / w[2])) << k;
    EXPECT_FLOAT_EQ(quads[0][k].rhw, 1.0f / static_cast<float>(w[2] - 24)) << k;
  }

  // On a level floor (no floor under the object: it lies at height 0) an
  // object shadow of the same size at the same point is the same square,
  // turned by heading 0, whatever the camera's turn.
  TurnCameraThirtyDegrees();
  CameraPosFx[1] = 20 << 12;
  r.y = r.floorY = 0;
  r.normalX = 0, r.normalY = -4096, r.normalZ = 0;
  r.heading = 0;
  ClearBuckets();
  D3D_DrawRacerShadow(&r);
  D3D_DrawObjectShadow(r.x, 0, r.z, 32);
  quads = BucketQuads(kRacerPassEffects);
  ASSERT_EQ(quads.size(), 2u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(quads[1][k].sx, quads[0][k].sx) << k;
    EXPECT_EQ(quads[1][k].sy, quads[0][k].sy) << k;
  }
}

TEST_F(D3DRacerPassTest, TheShadowsCellFollowsTheCharacterAndTheDepthSunk) {
  struct Case {
    s16 type;
    s32 sunk;
    s32 phase;
    bool drawn;
    float u, v;
  };
  const Case cases[] = {
      {0, 0, 0, true, 0, 48},         {3, 0, 0, true, 224, 176},     {8, 0, 0, true, 224, 176},
      {5, 0x60000, 5, true, 160, 16},  // sunk: the animated ring of this phase
      {5, 0x30000, 0, false, 0, 0},    {5, 0x10000, 0, false, 0, 0},  {5, 0x70000, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    ClearBuckets();
    Racer& r = RacerOnFloor(0, 500);
    r.type = c.type;
    r.sinkDepth = c.sunk;
    EffectPhase = c.phase;
    D3D_DrawRacers(1);
    ASSERT_EQ(VerticeCount[kRacerPassEffects], c.drawn ? 4 : 0) << c.type << " sunk " << c.sunk;
    if (!c.drawn) continue;
    EXPECT_EQ(Vertice[kRacerPassEffects][0].tu, c.u / 256.0f) << c.type;
    EXPECT_EQ(Vertice[kRacerPassEffects][0].tv, c.v / 256.0f) << c.type;
  }
  // Character 3's square is a third longer along its z axis.
  ClearBuckets();
  CharacterModels[3].shadowSize = 30;
  Racer& r = RacerOnFloor(0, 500);
  r.type = 3;
  D3D_DrawRacerShadow(&r);
  ASSERT_EQ(VerticeCount[kRacerPassEffects], 4);
  EXPECT_FLOAT_EQ(1.0f / Vertice[kRacerPassEffects][0].rhw, 540.0f - 24.0f);
  EXPECT_FLOAT_EQ(1.0f / Vertice[kRacerPassEffects][2].rhw, 460.0f - 24.0f);
}

TEST_F(D3DRacerPassTest, AShadowTooNearFacingAwayOrOnAPageNotReadyIsNotDrawn) {
  struct Case {
    s32 ahead, below;
    s32 mirror;
    bool drawn;
  };
  const Case cases[] = {
      {47, 5, 0, true},    // nearest corner at 25: 1 in front of the pull
      {46, 5, 0, false},   // nearest corner at 24
      {500, -50, 0, false},  // the floor above the camera: its underside
      {500, 50, 1, false},   // mirrored, the same face looks away
      {500, -50, 1, true},
      {7990, 50, 0, false},  // its far corners past the far clip
  };
  for (const Case& c : cases) {
    ClearBuckets();
    MirrorMode = c.mirror;
    Racer& r = RacerOnFloor(0, c.ahead, c.below);
    D3D_DrawRacerShadow(&r);
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.ahead << " " << c.below << " " << c.mirror;
  }
  MirrorMode = 0;
  d3dappi.TextureStatus[kRacerPassEffects] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawRacerShadow(&RacerOnFloor(0, 500));
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DRacerPassTest, TheTrailIsARibbonShrinkingFromTheRacerSeenFromBothSides) {
  // Points 10 units apart going away from the camera, 20 units to its left.
  for (int k = 0; k < RacerTrailSegments; ++k) {
    RacerTrails[2][k][0].x = -20;
    RacerTrails[2][k][0].y = 0;
    RacerTrails[2][k][0].z = 500 + 10 * k;
  }
  struct Case {
    s16 length;
    s32 quads;
    s32 lastHeight;  // of the upper point at the end of the last quad
  };
  const Case cases[] = {{1, 1, 1}, {4, 4, 1}, {15, 15, 11}, {40, 15, 11}};
  for (const Case& c : cases) {
    ClearBuckets();
    Players[2].trailLength = c.length;
    D3D_DrawRacerTrail(2);
    const std::vector<Quad> quads = BucketQuads(kRacerPassEffects);
    ASSERT_EQ(static_cast<s32>(quads.size()), c.quads) << c.length;
    // The first quad: lower and upper point of the newest point, then the
    // next point's upper and lower; 101 units high at the racer.
    const Quad& q = quads[0];
    EXPECT_EQ(q[0].sy, 240.0f);
    EXPECT_EQ(q[1].sy, static_cast<float>(240 - 101 * 512 / 500));
    EXPECT_EQ(q[0].sx, static_cast<float>(320 - 20 * 512 / 500));
    EXPECT_EQ(q[0].tu, 0.0f);
    EXPECT_EQ(q[2].tu, 0.0625f);
    EXPECT_FLOAT_EQ(q[0].tv, 240.0f / 255.0f);
    EXPECT_EQ(q[1].tv, 1.0f);
    // Both corners of a point share its column, and the lower corners the
    // strip's top row: the next point's upper corner, then its lower one.
    EXPECT_EQ(q[1].tu, 0.0f);
    EXPECT_EQ(q[3].tu, 0.0625f);
    EXPECT_EQ(q[2].tv, 1.0f);
    EXPECT_FLOAT_EQ(q[3].tv, 240.0f / 255.0f);
    EXPECT_FLOAT_EQ(q[0].sz, 500.0f / 8000.0f);
    EXPECT_FLOAT_EQ(q[3].rhw, 1.0f / 510.0f);
    EXPECT_EQ(q[0].color, 0x80E0E0E0u);
    // The last quad ends lastHeight units above the trail.
    const Quad& last = quads.back();
    const s32 z = 500 + 10 * c.quads;
    EXPECT_EQ(last[2].sy, static_cast<float>(240 - c.lastHeight * 512 / z)) << c.length;
    EXPECT_EQ(last[0].tu, static_cast<float>(16 * ((c.quads - 1) & 7)) / 256.0f);
  }
  // Seen from the other side (the camera turned half round and moved past
  // the trail) the ribbon is still drawn.
  ClearBuckets();
  Players[2].trailLength = 4;
  CameraMatrix[0][0] = CameraMatrix[2][2] = -4096;
  CameraPos[2] = 1200;
  D3D_DrawRacerTrail(2);
  EXPECT_EQ(VerticeCount[kRacerPassEffects], 16);
  // A racer past the trail buffers has none.
  for (s32 i : {-1, 5, 6}) D3D_DrawRacerTrail(i);
  EXPECT_EQ(VerticeCount[kRacerPassEffects], 16);
}

TEST_F(D3DRacerPassTest, EachRacerStateDrawsItsPartsInOrder) {
  // Pages: effects for the shadow, surface sprite, icon and trail; misc for
  // the aura. The parts are told apart by their texture rows.
  Racer& r = RacerOnFloor(1, 400);
  r.type = 1;
  r.animId = 1;
  r.controlFlag = 1;
  r.itemKind = 2;
  r.markerHeight = -0x40000;
  r.magnetTimer = 100;
  r.auraSize = 0;
  r.trailActive = 1;
  r.trailLength = 2;
  for (int k = 0; k < 3; ++k) RacerTrails[1][k][0].z = 400 + 10 * k;
  FrameCounters[2] = 1;
  D3D_DrawRacers(2);
  const std::vector<Quad> effects = BucketQuads(kRacerPassEffects);
  ASSERT_EQ(effects.size(), 5u);
  EXPECT_EQ(effects[0][0].tv, 48 / 256.0f);                          // shadow
  EXPECT_EQ(effects[1][0].tv, TexCoordTable[48]);                    // surface sprite
  EXPECT_EQ(effects[2][0].tv, TexCoordTable[144]);                   // item icon
  EXPECT_FLOAT_EQ(effects[3][0].tv, 240.0f / 255.0f);                // trail
  EXPECT_EQ(VerticeCount[TPageRole[TPSLOT_MISC]], 4);                // aura

  struct Case {
    const char* state;
    s32 mode, frame3;
    s32 effects;
  };
  const Case cases[] = {
      {"time attack: shadow and surface sprite only", 2, 1, 2},
      {"the third frame: no surface sprite", 0, 0, 4},
  };
  for (const Case& c : cases) {
    ClearBuckets();
    GameMode = c.mode;
    FrameCounters[2] = c.frame3;
    D3D_DrawRacers(2);
    EXPECT_EQ(VerticeCount[kRacerPassEffects], 4 * c.effects) << c.state;
    EXPECT_EQ(VerticeCount[TPageRole[TPSLOT_MISC]], c.mode == 2 ? 0 : 4) << c.state;
  }
  // A count past the racers reads none past them.
  ClearBuckets();
  GameMode = 0;
  FrameCounters[2] = 1;
  D3D_DrawRacers(100);
  EXPECT_EQ(VerticeCount[kRacerPassEffects], 4 * 5);
}

TEST_F(D3DRacerPassTest, TheSurfaceSpriteAndTheAuraStand41UnitsAboveTheRacer) {
  // A racer 50 units below the eye and 400 ahead: both sprites are centred
  // 41 units above it, 9 below the eye. The surface sprite (40 each way):
  // rows 240 - 512 x (-9 + 40) / 400 = 201 and 240 - 512 x (-9 - 40) / 400 =
  // 302, columns 320 -+ 512 x 40 / 400 = 269 and 371. The aura of size 0 (48
  // each way): rows 240 - 512 x 39 / 400 = 191 and 240 + 512 x 57 / 400 =
  // 312, columns 259 and 381.
  Racer& r = RacerOnFloor(0, 400);
  r.sinkDepth = 1;  // no shadow
  r.type = 1;
  r.animId = 1;
  r.controlFlag = 1;
  r.magnetTimer = 100;
  r.auraSize = 0;
  FrameCounters[2] = 1;
  D3D_DrawRacers(1);
  const std::vector<Quad> surface = BucketQuads(kRacerPassEffects);
  ASSERT_EQ(surface.size(), 1u);
  EXPECT_EQ(flat_draw_test::BoxOf(surface[0]), (flat_draw_test::Box{269, 201, 371, 302}));
  const std::vector<Quad> aura = BucketQuads(TPageRole[TPSLOT_MISC]);
  ASSERT_EQ(aura.size(), 1u);
  EXPECT_EQ(flat_draw_test::BoxOf(aura[0]), (flat_draw_test::Box{259, 191, 381, 312}));
}

TEST_F(D3DRacerPassTest, NameMarkersStandOverTheOtherPlayersOfANetworkGame) {
  FontGlyphs[static_cast<int>('A')] = {'A', 10, 208, 6};
  FontGlyphs[static_cast<int>('B')] = {'B', 20, 198, 5};
  FontGlyphs[static_cast<int>('C')] = {-1, 0, 0, 0};  // no glyph
  PlayerCount = 3;
  PlayerSlot = 1;
  RacerOnFloor(0, 400, 0);
  RacerOnFloor(1, 400, 0);
  RacerOnFloor(2, 800, 0);
  std::memcpy(LobbyRacers[0].netName, "AB\0AAAAAAAAAAAA", 16);
  std::memcpy(LobbyRacers[2].netName, "ACB\xC8", 5);
  // Without a network game there are none.
  D3D_DrawRacers(3);
  EXPECT_EQ(VerticeCount[kRacerPassIcons], 0);

  NetRace = 1;
  D3D_DrawRacers(3);
  const std::vector<Quad> rects = BucketQuads(kRacerPassIcons);
  // Player 0: arrow, A, B; player 2: arrow, A, B (C has no glyph, nor has
  // the character past the font); none over the local player.
  ASSERT_EQ(rects.size(), 6u);
  // Racer 0's marker point is 100 units up at depth 400: X 320, Y 240 - 128.
  EXPECT_EQ(flat_draw_test::BoxOf(rects[0]), (flat_draw_test::Box{312, 92, 328, 112}));
  EXPECT_EQ(flat_draw_test::TexelsOf(rects[0]),
            (flat_draw_test::Box{64 / 256.0f, 157 / 256.0f, 72 / 256.0f, 167 / 256.0f}));
  EXPECT_FLOAT_EQ(rects[0][0].sz, 304.0f / 8000.0f);  // depth z - 96
  EXPECT_EQ(rects[0][0].color, 0xFFFFFFFFu);
  // 'A' at X + 12, Y - 26, twice its width wide; its row 208 is row 178 here.
  EXPECT_EQ(flat_draw_test::BoxOf(rects[1]), (flat_draw_test::Box{332, 86, 344, 108}));
  EXPECT_EQ(flat_draw_test::TexelsOf(rects[1]),
            (flat_draw_test::Box{74 / 256.0f, 178 / 256.0f, 80 / 256.0f, 189 / 256.0f}));
  EXPECT_EQ(flat_draw_test::BoxOf(rects[2]).left, 344.0f);
  EXPECT_EQ(flat_draw_test::TexelsOf(rects[2]).top, 167 / 256.0f);
  EXPECT_EQ(flat_draw_test::BoxOf(rects[5]).left, static_cast<float>(320 + 12 + 12));

  // A name of 16 characters with no terminator gives 16 glyphs; a marker
  // nearer than 97 units to the camera plane, or a player count past the
  // lobby's records, none more.
  ClearBuckets();
  std::memset(LobbyRacers[0].netName, 'A', 16);
  std::memset(LobbyRacers[1].netName, 0, 16);
  PlayerCount = 9;
  PlayerSlot = 2;
  Players[1].y = 100 << 12;  // its marker at the camera's height
  Players[1].z = 96 << 12;
  D3D_DrawPlayerMarkers();
  EXPECT_EQ(VerticeCount[kRacerPassIcons], 4 * 17);
  ClearBuckets();
  Players[1].z = 97 << 12;
  D3D_DrawPlayerMarkers();
  EXPECT_EQ(VerticeCount[kRacerPassIcons], 4 * 18);
}

TEST_F(D3DRacerPassTest, TheTimeAttackGhostShowsOnEverySecondFrame) {
  // Racer 1's model on every frame but the odd ones while the ghost is on.
  struct Case {
    s32 ghost, parity, mode, sub, present;
    bool blinked;
  };
  const Case cases[] = {{1, 1, 2, 0, 1, true},  {1, 0, 2, 0, 1, false}, {0, 1, 2, 0, 1, false},
                        {1, 1, 0, 0, 1, false}, {1, 1, 2, 2, 1, false}, {1, 1, 2, 1, 0, false}};
  // A one-limb model standing in front of the camera for every racer.
  CharacterModels[4] = {};
  CharacterModels[4].firstLimb = 0;
  CharacterModels[4].limbCount = 1;
  CharacterModels[4].frameCount = 1;
  CharacterModels[4].radius = 60;
  pass_.KeepAll(ModelLimbs, ModelPolygons, ModelVertices, ModelFrames);
  ModelLimbs[0] = {0, 4, 0, 1, 0, 0};
  ModelFrames[0] = {0, 0, 0, 0, 3072, 0};
  MODELFRAMECOUNT = 1;
  TrackPolygon& p = ModelPolygons[0];
  p = {};
  p.flags = POLY_QUAD;
  p.page = 34;
  const s32 corners[4][2] = {{-160, 160}, {160, 160}, {160, 0}, {-160, 0}};
  for (int k = 0; k < 4; ++k) {
    p.vertex[k] = static_cast<u16>(k);
    ModelVertices[k] = {};
    ModelVertices[k].x = corners[k][0];
    ModelVertices[k].y = corners[k][1];
  }
  for (const Case& c : cases) {
    ClearBuckets();
    for (int i = 0; i < 2; ++i) {
      Players[i].modelIndex = Players[i].type = 4;
      Players[i].heading = 3072;
      Players[i].z = 500 << 12;
    }
    GameSettings.Ghost = c.ghost;
    FrameCounters[1] = c.parity;
    GameMode = c.mode;
    SubMode = c.sub;
    GhostPresent = c.present;
    D3D_DrawRacers(2);
    EXPECT_EQ(VerticeCount[34], c.blinked ? 4 : 8) << c.ghost << c.parity << c.mode << c.sub << c.present;
  }
}

}  // namespace
}  // namespace tarvex
