// The racer pass on small hand-built models in a 32 x 16 view: a posed
// figure drawn into the 15- and 16-bit surface pixel for pixel as its limbs'
// poses, the racer's heading and its page give; its shadow on the floor
// under it; the item icon, aura, surface sprite and trail and when each is
// drawn; culling, the far detail level, the matrix cache that lives for one
// frame, the character 1 joint tubes, models and poses that reach past the
// arrays, the name labels of network play and the front-end model.
#include "softrender/racer_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "base/lobby_font.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "assets/course_light.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "race/effects/weather.h"
#include "raster/draw_list_walk.h"
#include "raster/polygon_functions.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"
#include "scene/racer_model_pose.h"
#include "softrender/softrender_fixture.h"

namespace tarvex::testing {
namespace {

constexpr u8 kModelPage = 3;
constexpr u8 kRacerPassEffectsPage = 4;
constexpr u8 kRacerPassMiscPage = 5;
constexpr u8 kIconsPage = 6;
constexpr u8 kPlayerPage = 7;
// The light that leaves a texel as it is.
constexpr s32 kPlainLight = 12 << 16;
// The test model's number: a character with no special cases.
constexpr s16 kModel = 2;
constexpr s32 kNone = 0x0FFFFFFF;
// The shadow cell's texel on the effects page.
constexpr u16 kShadowTexel = 0x0842;

// A point in model units (16 to a world unit).
struct P3 {
  s32 x, y, z;
};
using Quad = std::array<P3, 4>;

// The identity pose: no pivot offset, the limb's angles turning nothing
// (angle 2 plus the drawers' quarter turn is a whole turn).
constexpr ModelFrame kRestPose{0, 0, 0, 0, 3072, 0};
// A heading whose body turn is none.
constexpr s32 kStraight = 3072;

// A quad of the model's figure: top left, top right, bottom right, bottom
// left on the screen at rest, its page's texels 0..16 across and down.
constexpr Quad kFacingQuad{{{-160, 160, 0}, {160, 160, 0}, {160, 0, 0}, {-160, 0, 0}}};

class RacerPassTest : public SoftRenderTest {
 protected:
  void SetUp() override {
    SoftRenderTest::SetUp();
    Keep(CharacterModels), Keep(ModelLimbs), Keep(ModelVertices), Keep(ModelPolygons), Keep(ModelFrames);
    Keep(ModelGouraud), Keep(MODELCOUNT), Keep(MODELLIMBCOUNT), Keep(MODELVERTEXCOUNT);
    Keep(MODELPOLYGONCOUNT), Keep(MODELFRAMECOUNT), Keep(Players), Keep(RacerCount), Keep(PlayerCount);
    Keep(CameraMatrix), Keep(CameraPos), Keep(CameraPosFx), Keep(TPageRole), Keep(GameMode), Keep(SubMode);
    Keep(FrameCounters), Keep(AuraPhase), Keep(EffectPhase), Keep(GhostPresent), Keep(NetGame), Keep(NetRace);
    Keep(PlayerSlot), Keep(LobbyRacers), Keep(FontGlyphs), Keep(RacerTrails), Keep(ScreenScale);
    Keep(LightSourceX), Keep(Course), Keep(LightningFrames), Keep(SBPP), Keep(pRender);
    Keep(TPageSlot);
    model_ = std::make_unique<Page>(Page::Coordinates());
    effects_ = std::make_unique<Page>(DepthKey());
    misc_ = std::make_unique<Page>(0x1111);
    icons_ = std::make_unique<Page>(0x2222);
    for (int v = 208; v < 240; ++v)
      for (int u = 96; u < 128; ++u) effects_->At(u, v) = kShadowTexel;
    Reset();
  }
  void TearDown() override {
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
    SoftRenderTest::TearDown();
  }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  static u16 DepthKey() { return SBPP == 15 ? 0x03E0 : 0x07C0; }

  // An empty scene: no models, one racer standing still in front of a level
  // camera 5 units above the ground at the origin, looking along +z.
  void Reset() {
    std::memset(CharacterModels, 0, sizeof CharacterModels);
    std::memset(ModelLimbs, 0, sizeof ModelLimbs);
    std::memset(ModelVertices, 0, sizeof ModelVertices);
    std::memset(ModelPolygons, 0, sizeof ModelPolygons);
    std::memset(ModelFrames, 0, sizeof ModelFrames);
    MODELCOUNT = CharacterModelMax;
    MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
    for (GouraudColour& c : ModelGouraud) c = {kPlainLight, kPlainLight, kPlainLight};
    std::memset(Players, 0, sizeof Players);
    for (Racer& r : Players) {
      r.markerHeight = r.auraSize = kNone;
      r.modelIndex = r.type = kModel;
      r.heading = kStraight;
    }
    // The figure stands on the ground 20 units ahead; sunk 16 units into
    // water with its feet on the ground, so it casts no shadow.
    Racer& r = Players[0];
    r.y = -0x10000;
    r.sinkDepth = 0x10000;
    r.z = 20 * 4096;
    RacerCount = PlayerCount = 1;
    LookLevel(5);
    TPageRole[TPSLOT_EFFECTS] = kRacerPassEffectsPage;
    TPageRole[TPSLOT_MISC] = kRacerPassMiscPage;
    TPageRole[TPSLOT_ICONS] = kIconsPage;
    TPageRole[TPSLOT_PLAYER0] = kPlayerPage;
    TPageSlot[kModelPage] = model_->texels.data();
    TPageSlot[kPlayerPage] = model_->texels.data();
    TPageSlot[kRacerPassEffectsPage] = effects_->texels.data();
    TPageSlot[kRacerPassMiscPage] = misc_->texels.data();
    TPageSlot[kIconsPage] = icons_->texels.data();
    GameMode = SubMode = 0;
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    AuraPhase = EffectPhase = 0;
    GhostPresent = 0;
    NetGame = 0;
    NetRace = 0;
    PlayerSlot = 0;
    std::memset(RacerTrails, 0, sizeof RacerTrails);
    ScreenScale = 1;
    LightSourceX = 0;
    Course = 1;
    LightningFrames = 0;
    MirrorMode = 0;
    GameSettings.Ghost = 0;
    UsePool(256);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    UseView(0, 0, kWidth, kHeight);  // scales 25 and 17, centre (16, 8)
  }

  // The camera at height h over the origin, looking along +z.
  static void LookLevel(s32 h) {
    std::memset(CameraMatrix, 0, sizeof CameraMatrix);
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    CameraPos[0] = CameraPos[2] = 0;
    CameraPos[1] = h;
    CameraPosFx[0] = CameraPosFx[2] = 0;
    CameraPosFx[1] = h * 4096;
  }
  // The camera at height h over the origin, looking straight down, +z up
  // the screen.
  static void LookDown(s32 h) {
    std::memset(CameraMatrix, 0, sizeof CameraMatrix);
    CameraMatrix[0][0] = 4096;
    CameraMatrix[1][2] = -4096;
    CameraMatrix[2][1] = 4096;
    CameraPos[0] = CameraPos[2] = 0;
    CameraPos[1] = h;
    CameraPosFx[0] = CameraPosFx[2] = 0;
    CameraPosFx[1] = h * 4096;
  }

  // Starts model `index` at the arrays' current ends.
  static CharacterModel& StartModel(int index, s32 radius = 100, s32 shadowSize = 0, s32 limbLift = 0) {
    CharacterModel& m = CharacterModels[index];
    m = CharacterModel{};
    m.firstVertex = MODELVERTEXCOUNT;
    m.firstPolygon = MODELPOLYGONCOUNT;
    m.firstLimb = MODELLIMBCOUNT;
    m.firstFrame = MODELFRAMECOUNT;
    m.radius = radius;
    m.shadowSize = shadowSize;
    m.limbLift = limbLift;
    return m;
  }
  // A limb of the model just started: its quads (each corner a new vertex)
  // and `extraVertices` more vertices after them; its pose in the model's
  // one animation frame.
  static ModelLimb& AddLimb(int index, const std::vector<Quad>& quads, ModelFrame pose = kRestPose,
                            u16 extraFlags = 0, const std::vector<P3>& extraVertices = {}) {
    CharacterModel& m = CharacterModels[index];
    ModelLimb& limb = ModelLimbs[MODELLIMBCOUNT++];
    limb = ModelLimb{};
    limb.firstVertex = MODELVERTEXCOUNT;
    limb.firstPolygon = MODELPOLYGONCOUNT;
    for (const Quad& q : quads) {
      TrackPolygon& p = ModelPolygons[MODELPOLYGONCOUNT++];
      p = TrackPolygon{};
      constexpr s32 us[4] = {0, 16 << 16, 16 << 16, 0};
      constexpr s32 vs[4] = {0, 0, 16 << 16, 16 << 16};
      for (int k = 0; k < 4; ++k) {
        TrackVertex& v = ModelVertices[MODELVERTEXCOUNT];
        v = TrackVertex{};
        v.x = q[k].x, v.y = q[k].y, v.z = q[k].z;
        v.r = v.g = v.b = kPlainLight;
        p.vertex[k] = static_cast<u16>(MODELVERTEXCOUNT++);
        p.uv[k] = {us[k], vs[k]};
      }
      p.page = kModelPage;
      p.flags = static_cast<u16>(POLY_QUAD | extraFlags);
      ++limb.polygonCount;
    }
    for (const P3& e : extraVertices) {
      TrackVertex& v = ModelVertices[MODELVERTEXCOUNT++];
      v = TrackVertex{};
      v.x = e.x, v.y = e.y, v.z = e.z;
      v.r = v.g = v.b = kPlainLight;
    }
    limb.vertexCount = MODELVERTEXCOUNT - limb.firstVertex;
    ModelFrames[MODELFRAMECOUNT++] = pose;
    ++m.limbCount;
    m.frameCount = m.limbCount;
    m.vertexCount += limb.vertexCount;
    m.polygonCount += limb.polygonCount;
    return limb;
  }

  // The records of the current view's buckets, nearest bucket first.
  static std::vector<const DrawPoly*> Records() {
    std::vector<const DrawPoly*> all;
    for (int b = 0; b < DrawBucketsPerView; ++b)
      for (const DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) all.push_back(p);
    return all;
  }
  static int BucketOf(const DrawPoly* record) {
    for (int b = 0; b < DrawBucketsPerView; ++b)
      for (const DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next)
        if (p == record) return b;
    return -1;
  }

  // The table of the colour depth and its key.
  static void UseDepth(s32 bpp) {
    SetDepth(bpp);
    pRender = bpp == 15 ? &PolygonFunctions15 : &PolygonFunctions16;
  }

  // The buckets drawn into a fresh surface.
  static Surface16 Drawn() {
    Surface16 s(kBackground, kSentinel);
    Lock(s);
    PXL_RenderDrawList(DrawDistance, 0);
    return s;
  }

  std::unique_ptr<Page> model_, effects_, misc_, icons_;

 private:
  std::vector<std::function<void()>> restore_;
};

// The camera-space corners (world units) of the figure's quad as each pose
// places it, and where that puts them on the screen.
struct PoseCase {
  const char* name;
  s32 heading;
  ModelFrame pose;
  s32 limbLift;
  Quad quad;               // limb-local corners
  std::array<P3, 4> seen;  // camera space, world units
  s32 roll = 0, pitch = 0;
};

const PoseCase kPoseCases[] = {
    {"as posed", kStraight, kRestPose, 0, kFacingQuad,
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // The body a quarter turn: limb z becomes screen -x, limb x depth -z.
    {"turned by the heading", 0, kRestPose, 0,
     {{{0, 160, 160}, {0, 160, -160}, {0, 0, -160}, {0, 0, 160}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // Angle 2 a quarter turn about y: limb z becomes screen x.
    {"limb turned about y", kStraight, {0, 0, 0, 0, 0, 0}, 0,
     {{{0, 160, -160}, {0, 160, 160}, {0, 0, 160}, {0, 0, -160}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // Angle 1 a quarter turn: limb y becomes screen -x, limb x up.
    {"limb turned by angle 1", kStraight, {0, 0, 0, 1024, 3072, 0}, 0,
     {{{160, 160, 0}, {160, -160, 0}, {0, -160, 0}, {0, 160, 0}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // Angle 3 a quarter turn: limb -z becomes up.
    {"limb turned by angle 3", kStraight, {0, 0, 0, 0, 3072, 1024}, 0,
     {{{-160, 0, -160}, {160, 0, -160}, {160, 0, 0}, {-160, 0, 0}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // Angle 3 first, then angle 1: limb z across, x up.
    {"limb turned by angles 3 and 1", kStraight, {0, 0, 0, 1024, 3072, 1024}, 0,
     {{{160, 0, -160}, {160, 0, 160}, {0, 0, 160}, {0, 0, -160}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}},
    // The body pitched a quarter turn: limb -z becomes up.
    {"body pitched", kStraight, kRestPose, 0,
     {{{-160, 0, 160}, {160, 0, 160}, {160, 0, 0}, {-160, 0, 0}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}, 0, 1024},
    // Rolled, then pitched: limb y becomes screen -x, limb z up.
    {"body rolled and pitched", kStraight, kRestPose, 0,
     {{{0, 160, 160}, {0, -160, 160}, {0, -160, 0}, {0, 160, 0}}},
     {{{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}}}, 1024, 1024},
    // The pivot (5, 3, -10) units with z negated, lifted 2 units by the
    // model's limbLift.
    {"pivot and lift", kStraight, {80, 48, -160, 0, 3072, 0}, 2, kFacingQuad,
     {{{-5, 10, 30}, {15, 10, 30}, {15, 0, 30}, {-5, 0, 30}}}},
};

s32 ScreenX(const P3& p) { return 16 + p.x * 25 / p.z; }
s32 ScreenY(const P3& p) { return 8 - p.y * 17 / p.z; }

TEST_F(RacerPassTest, PosedFigureIsDrawnAsItsLimbsPoseAndItsPageGive) {
  for (s32 bpp : {16, 15}) {
    for (const PoseCase& c : kPoseCases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      Reset();
      UseDepth(bpp);
      StartModel(kModel, 100, 0, c.limbLift);
      AddLimb(kModel, {c.quad}, c.pose);
      Players[0].heading = c.heading;
      Players[0].roll = c.roll;
      Players[0].pitch = c.pitch;
      PXL_DrawRacers(1);
      const std::vector<const DrawPoly*> records = Records();
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0]->flags, POLY_QUAD | POLY_GOURAUD);
      EXPECT_EQ(records[0]->tpage, kModelPage);
      EXPECT_EQ(BucketOf(records[0]), ((c.seen[0].z + c.seen[2].z) >> 4) + 10);
      const Surface16 drawn = Drawn();

      // The same quad drawn from the corners the pose should give.
      DrawPoly expected{};
      for (int k = 0; k < 4; ++k) {
        expected.corner[k] = V(ScreenX(c.seen[k]), ScreenY(c.seen[k]), ModelPolygons[0].uv[k].u,
                               ModelPolygons[0].uv[k].v, kPlainLight, kPlainLight, kPlainLight);
      }
      expected.flags = POLY_QUAD | POLY_GOURAUD;
      expected.tpage = kModelPage;
      Surface16 reference(kBackground, kSentinel);
      Lock(reference);
      pRender->GouraudTexPoly(&expected);
      EXPECT_TRUE(drawn == reference);
      EXPECT_TRUE(drawn.SentinelsIntact());

      // Chosen pixels: the page's texel (t << 8 | s) near each corner of
      // the figure is the texel of that corner of its cell.
      const s32 left = ScreenX(c.seen[0]), right = ScreenX(c.seen[1]);
      const s32 top = ScreenY(c.seen[0]), bottom = ScreenY(c.seen[2]);
      const u16 nearTopLeft = drawn.At(left + 1, std::max(top, 0) + 1);
      const u16 nearBottomRight = drawn.At(right - 1, bottom - 1);
      EXPECT_LT(nearTopLeft & 0xFF, 4);
      EXPECT_LT(nearTopLeft >> 8, 4);
      EXPECT_GE(nearBottomRight & 0xFF, 10);
      EXPECT_GE(nearBottomRight >> 8, 10);
    }
  }
}

TEST_F(RacerPassTest, ShadowLiesOnTheFloorUnderTheFigure) {
  for (s32 bpp : {16, 15}) {
    SCOPED_TRACE(std::to_string(bpp) + " bits");
    Reset();
    UseDepth(bpp);
    effects_->texels.assign(65536, DepthKey());
    for (int v = 208; v < 240; ++v)
      for (int u = 96; u < 128; ++u) effects_->At(u, v) = kShadowTexel;
    // Seen from 20 units above: a hat 2 units square on a figure 10 units
    // tall, its shadow 8 units square on the floor around it.
    LookDown(20);
    StartModel(kModel, 100, 8);
    AddLimb(kModel, {{{{-32, 160, -32}, {32, 160, -32}, {32, 160, 32}, {-32, 160, 32}}}});
    Racer& r = Players[0];
    r.y = r.floorY = r.z = 0;
    r.sinkDepth = 0;
    r.normalY = -4096;
    PXL_DrawRacers(1);
    const Surface16 s = Drawn();
    const u16 background = s.background();
    // The floor minus the shadow's texel, channel by channel.
    auto darkened = [&](u16 d) {
      const int masks[3] = {bpp == 15 ? 0x7C00 : 0xF800, bpp == 15 ? 0x03E0 : 0x07E0, 0x001F};
      int out = 0;
      for (int m : masks) out |= std::max((d & m) - (kShadowTexel & m), 0);
      return static_cast<u16>(out);
    };
    // The hat over the racer, on top of the shadow.
    EXPECT_NE(s.At(16, 8), background);
    EXPECT_NE(s.At(16, 8), darkened(background));
    // The floor around it darkened, the floor beyond the shadow not.
    for (auto [x, y] : {std::pair{8, 8}, {24, 8}, {16, 3}, {16, 13}, {8, 4}}) {
      EXPECT_EQ(s.At(x, y), darkened(background)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{2, 8}, {30, 8}, {16, 0}, {1, 1}}) {
      EXPECT_EQ(s.At(x, y), background) << x << "," << y;
    }
    EXPECT_TRUE(s.SentinelsIntact());
  }
}

// When a racer's shadow is drawn and with which cell, by how deep it is sunk
// and its character.
TEST_F(RacerPassTest, ShadowCellAndBlendFollowTheDepthSunk) {
  struct Case {
    s32 sinkDepth;
    s16 type;
    bool drawn;
    u16 flags;
    s32 u, v;
  };
  const Case cases[] = {
      {0, 2, true, 0x1009, 96, 208},       {0, 3, true, 0x1009, 192, 176},
      {0, 8, true, 0x1009, 192, 176},      {0x60000, 2, true, 0x409, 5 * 32, 16},
      {0x10000, 2, false, 0, 0, 0},        {0x30000, 2, false, 0, 0, 0},
      {0x50000, 2, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sinkDepth " + std::to_string(c.sinkDepth) + " type " + std::to_string(c.type));
    Reset();
    LookDown(20);
    EffectPhase = 5;
    CharacterModels[c.type].shadowSize = 8;
    Racer& r = Players[0];
    r.type = c.type;
    r.modelIndex = -1;  // no model: the shadow alone
    r.y = -10 * 4096;   // in the air, its shadow on the floor
    r.floorY = r.z = 0;
    r.sinkDepth = c.sinkDepth;
    PXL_DrawRacers(1);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const DrawPoly& p = *records[0];
    EXPECT_EQ(p.flags, c.flags);
    EXPECT_EQ(p.tpage, kRacerPassEffectsPage);
    // 20 units below the camera.
    EXPECT_EQ(BucketOf(&p), ((19 + 20) >> 4) + 12);
    const s32 us[4] = {c.u, c.u + 31, c.u + 31, c.u};
    const s32 vs[4] = {c.v, c.v, c.v + 31, c.v + 31};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p.corner[k].u, us[k] << 16);
      EXPECT_EQ(p.corner[k].v, vs[k] << 16);
    }
  }
}

// The shadow lies in the floor's plane: on a floor rising toward +z, seen
// from above, its +z edge is nearer the camera and so further from the
// middle of the screen. In a channel the floor is the channel row's.
TEST_F(RacerPassTest, ShadowTiltsWithTheFloorOrTheChannelRow) {
  Keep(PathSections), Keep(PathProfiles), Keep(PathSectionCount), Keep(PathProfileCount);
  // One channel section whose rows start at row 1; rows 0-2, the second
  // and third rising toward -z.
  std::vector<u8> sections(ChannelSection::kBytes, 0), rows(3 * ChannelRow::kBytes, 0);
  sections[0] = 1;
  auto put = [](std::vector<u8>& b, std::size_t at, s16 v) {
    b[at] = static_cast<u8>(v & 0xFF);
    b[at + 1] = static_cast<u8>((v >> 8) & 0xFF);
  };
  for (int k = 1; k < 3; ++k) {
    put(rows, k * ChannelRow::kBytes + 26, -2896);
    put(rows, k * ChannelRow::kBytes + 28, 2896);
  }
  PathSections = sections.data();
  PathProfiles = rows.data();
  PathSectionCount = 1;
  PathProfileCount = 3;
  struct Case {
    const char* name;
    s16 ny, nz;  // the racer's normal, y down
    s16 inChannel, channelEntry;
    bool plusZNearer;
  };
  const Case cases[] = {
      {"rising toward +z", -2896, -2896, 0, 0, true},
      {"rising toward -z", -2896, 2896, 0, 0, false},
      {"in a channel row rising toward -z", -2896, -2896, 1, 1, false},
      {"in a channel, row past the rows", -2896, -2896, 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    UseView(0, 0, 640, 480);
    LookDown(100);
    CharacterModels[kModel].shadowSize = 30;
    Racer& r = Players[0];
    r.modelIndex = -1;
    r.heading = 0;
    r.y = r.floorY = r.z = r.sinkDepth = 0;
    r.normalY = c.ny;
    r.normalZ = c.nz;
    r.inChannel = c.inChannel;
    r.channelEntry = c.channelEntry;
    PXL_DrawRacers(1);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Corner 0 lies toward +z, corner 3 toward -z.
    const s32 plusZ = std::abs(records[0]->corner[0].y - 240);
    const s32 minusZ = std::abs(records[0]->corner[3].y - 240);
    EXPECT_EQ(plusZ > minusZ, c.plusZNearer) << plusZ << " " << minusZ;
    EXPECT_GT(std::abs(plusZ - minusZ), 20);
  }
}

TEST_F(RacerPassTest, Character3ShadowIsAThirdLongerAndMirrorModeFlipsItsFacing) {
  // Seen from 100 units above in a 640 x 480 view; heading 0 lays the
  // shadow's first axis across the screen and its second up it.
  auto span = [&](s16 type, s32 mirror, s32& across, s32& along) {
    Reset();
    UseView(0, 0, 640, 480);
    LookDown(100);
    MirrorMode = mirror;
    CharacterModels[type].shadowSize = 30;
    Racer& r = Players[0];
    r.type = type;
    r.modelIndex = -1;
    r.heading = 0;
    r.y = r.floorY = r.z = r.sinkDepth = 0;
    PXL_DrawRacers(1);
    const std::vector<const DrawPoly*> records = Records();
    if (records.size() != 1) return false;
    across = records[0]->corner[1].x - records[0]->corner[0].x;
    along = records[0]->corner[3].y - records[0]->corner[0].y;
    return true;
  };
  s32 across0 = 0, along0 = 0, across3 = 0, along3 = 0;
  ASSERT_TRUE(span(0, 0, across0, along0));
  ASSERT_TRUE(span(3, 0, across3, along3));
  EXPECT_EQ(across3, across0);
  EXPECT_NEAR(along0, 2 * 30 * 512 / 100, 8);
  EXPECT_NEAR(static_cast<double>(along3) / along0, 4.0 / 3.0, 0.02);
  s32 ignored = 0;
  EXPECT_FALSE(span(0, 1, ignored, ignored));
}

TEST_F(RacerPassTest, MirrorModeFlipsTheRaceModelButNotTheFrontEndModel) {
  StartModel(kModel);
  AddLimb(kModel, {kFacingQuad});
  for (s32 mirror : {0, 1}) {
    SCOPED_TRACE("MirrorMode " + std::to_string(mirror));
    MirrorMode = mirror;
    DrawPolyCount = 0;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    PXL_DrawRacerModel(&Players[0]);
    EXPECT_EQ(Records().size(), mirror ? 0u : 1u);
    DrawPolyCount = 0;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    PXL_DrawRacerAt(0, 0, 20, 0, 0, 0, &Players[0], 100);
    EXPECT_EQ(Records().size(), 1u);
  }
}

// Each element of a racer and the state that shows it.
TEST_F(RacerPassTest, EachElementIsDrawnOnlyInItsState) {
  struct Case {
    const char* name;
    std::function<void(Racer&)> set;
    u16 flags;  // of the one record expected, 0 for none
    u8 page;
  };
  const Case cases[] = {
      {"item icon", [](Racer& r) { r.itemKind = 5, r.markerHeight = -0x40000; }, POLY_SPRITE, kRacerPassEffectsPage},
      {"item icon, no item", [](Racer& r) { r.itemKind = 0, r.markerHeight = -0x40000; }, 0, 0},
      {"item icon, no marker", [](Racer& r) { r.itemKind = 5; }, 0, 0},
      {"item icon in time attack", [](Racer& r) { r.itemKind = 5, r.markerHeight = -0x40000, GameMode = 2; }, 0, 0},
      {"aura", [](Racer& r) { r.magnetTimer = 100, r.auraSize = 0; }, POLY_SPRITE | POLY_HALFBLEND, kRacerPassMiscPage},
      {"aura kept until lost", [](Racer& r) { r.magnetTimer = -1, r.auraSize = 0; },
       POLY_SPRITE | POLY_HALFBLEND, kRacerPassEffectsPage},
      {"aura blinking, even frame", [](Racer& r) { r.magnetTimer = 30, r.auraSize = 0; },
       POLY_SPRITE | POLY_HALFBLEND, kRacerPassMiscPage},
      {"aura blinking, odd frame",
       [](Racer& r) { r.magnetTimer = 30, r.auraSize = 0, FrameCounters[1] = 1; }, 0, 0},
      {"aura, odd frame before the blinking",
       [](Racer& r) { r.magnetTimer = 60, r.auraSize = 0, FrameCounters[1] = 1; },
       POLY_SPRITE | POLY_HALFBLEND, kRacerPassMiscPage},
      {"aura, no size", [](Racer& r) { r.magnetTimer = 100; }, 0, 0},
      {"surface sprite", [](Racer& r) { r.type = 1, r.animId = 1, r.controlFlag = 1, FrameCounters[2] = 2; },
       POLY_SPRITE, kRacerPassEffectsPage},
      {"surface sprite of type 9",
       [](Racer& r) { r.type = 9, r.animId = 1, r.controlFlag = 1, FrameCounters[2] = 1; }, POLY_SPRITE,
       kRacerPassEffectsPage},
      {"surface sprite, third frame",
       [](Racer& r) { r.type = 1, r.animId = 1, r.controlFlag = 1, FrameCounters[2] = 0; }, 0, 0},
      {"surface sprite of type 3",
       [](Racer& r) { r.type = 3, r.animId = 1, r.controlFlag = 1, FrameCounters[2] = 1; }, 0, 0},
      {"surface sprite, not running",
       [](Racer& r) { r.type = 1, r.animId = 2, r.controlFlag = 1, FrameCounters[2] = 1; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Racer& r = Players[0];
    r.modelIndex = -1;  // no model
    r.z = 200 * 4096;
    c.set(r);
    PXL_DrawRacers(1);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), c.flags != 0 ? 1u : 0u);
    if (c.flags == 0) continue;
    EXPECT_EQ(records[0]->flags, c.flags);
    EXPECT_EQ(records[0]->tpage, c.page);
  }
}

TEST_F(RacerPassTest, ItemIconAuraAndSurfaceSpriteTakeTheirCells) {
  struct Case {
    const char* name;
    std::function<void(Racer&)> set;
    s32 bias;
    s32 u0, v0, u1, v1;  // 16.16
    s32 x0, y0, x2, y2;  // corners 0 and 2 on the screen
  };
  // The racer on the ground 400 ahead of an eye 5 units up, scales 512:
  // the icon 64 units up (59 over the eye) as its marker height says, 64 x
  // 32 units; the aura and the surface sprite 41 units up (36 over the eye),
  // the aura of size 8 80 x 112 units, the surface sprite 80 x 80. So the
  // icon's rows are 240 - 512 x (59 + 16) / 400 = 144 and 240 - 512 x
  // (59 - 16) / 400 = 185, the aura's 240 - 512 x (36 + 56) / 400 = 123 and
  // 240 + 512 x 20 / 400 = 265, the surface sprite's 240 - 512 x 76 / 400 =
  // 143 and 240 + 512 x 4 / 400 = 245.
  const Case cases[] = {
      // Item 6: the second cell of the second row.
      {"item 6", [](Racer& r) { r.itemKind = 6, r.markerHeight = -0x40000; }, 0, (64 << 16) + 0x8000,
       (176 << 16) + 0x8000, (127 << 16) + 0x8000, (207 << 16) + 0x8000, 280, 144, 360, 185},
      {"aura phase 6", [](Racer& r) { r.magnetTimer = 100, r.auraSize = 8, AuraPhase = 6; }, 4,
       (128 << 16) + 0x8000, (64 << 16) + 0x8000, (191 << 16) + 0x8000, (127 << 16) + 0x8000, 269, 123, 371, 265},
      {"aura kept", [](Racer& r) { r.magnetTimer = -1, r.auraSize = 8, AuraPhase = 6; }, 4,
       (128 << 16) + 0x8000, (176 << 16) + 0x8000, (191 << 16) + 0x8000, (239 << 16) + 0x8000, 269, 123, 371, 265},
      {"surface sprite of type 2",
       [](Racer& r) { r.type = 2, r.animId = 1, r.controlFlag = 1, FrameCounters[2] = 1; }, 16,
       (192 << 16) + 0x8000, (48 << 16) + 0x8000, (239 << 16) + 0x8000, (95 << 16) + 0x8000, 269, 143, 371, 245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    UseView(0, 0, 640, 480);
    Racer& r = Players[0];
    r.modelIndex = -1;
    r.y = 0;
    r.z = 400 * 4096;
    c.set(r);
    PXL_DrawRacers(1);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const DrawPoly& p = *records[0];
    EXPECT_EQ(BucketOf(&p), (400 >> 3) + c.bias);
    EXPECT_EQ(p.corner[0].u, c.u0);
    EXPECT_EQ(p.corner[0].v, c.v0);
    EXPECT_EQ(p.corner[2].u, c.u1);
    EXPECT_EQ(p.corner[2].v, c.v1);
    EXPECT_LT(p.corner[0].x, p.corner[2].x);
    EXPECT_LT(p.corner[0].y, p.corner[2].y);
    EXPECT_EQ(p.corner[0].x, c.x0);
    EXPECT_EQ(p.corner[0].y, c.y0);
    EXPECT_EQ(p.corner[2].x, c.x2);
    EXPECT_EQ(p.corner[2].y, c.y2);
  }
}

TEST_F(RacerPassTest, TrailOfLengthFourIsFourQuadsShrinkingFromTheNewest) {
  Reset();
  UseView(0, 0, 640, 480);
  LookLevel(0);
  Racer& r = Players[0];
  r.modelIndex = -1;
  r.trailActive = 3;
  r.trailLength = 4;
  for (int k = 0; k < RacerTrailSegments; ++k) {
    RacerTrails[0][k][0].x = 10 * k;
    RacerTrails[0][k][0].y = 0;
    RacerTrails[0][k][0].z = 300 + 20 * k;
  }
  PXL_DrawRacers(1);
  // Five segments projected, the raised points 101, 76, 51, 26 and 1 up.
  const s32 heights[5] = {101, 76, 51, 26, 1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(RacerTrails[0][k][1].camY - RacerTrails[0][k][0].camY, heights[k]) << k;
  }
  const std::vector<const DrawPoly*> records = Records();
  ASSERT_EQ(records.size(), 4u);
  for (const DrawPoly* p : records) {
    // Which segment: its first corner is the trail point k.
    int k = 0;
    while (k < 4 && p->corner[0].x != RacerTrails[0][k][0].sx) ++k;
    ASSERT_LT(k, 4);
    EXPECT_EQ(BucketOf(p), ((RacerTrails[0][k][0].camZ + RacerTrails[0][k + 1][1].camZ) >> 4) - 32);
    EXPECT_EQ(p->flags, POLY_QUAD | (2 << 9));
    EXPECT_EQ(p->corner[0].u, (k * 16) << 16);
    EXPECT_EQ(p->corner[2].u, ((k * 16 + 16) << 16) - 1);
    EXPECT_EQ(p->corner[0].v, (256 << 16) - 1);
    EXPECT_EQ(p->corner[1].v, 240 << 16);
  }
  // Not in time attack.
  Reset();
  GameMode = 2;
  Players[0].modelIndex = -1;
  Players[0].trailActive = 3;
  Players[0].trailLength = 4;
  PXL_DrawRacers(1);
  EXPECT_TRUE(Records().empty());
}

TEST_F(RacerPassTest, TrailLongerThanItsSegmentsReadsNoFurther) {
  UseView(0, 0, 640, 480);
  LookLevel(0);
  Racer& r = Players[4];
  r.modelIndex = -1;
  r.trailActive2 = 5;
  r.trailLength = 400;
  for (int k = 0; k < RacerTrailSegments; ++k) RacerTrails[4][k][0].z = 300 + 20 * k;
  PXL_DrawRacers(5);
  EXPECT_EQ(Records().size(), 15u);
}

TEST_F(RacerPassTest, ModelIsCulledOnlyBeyondItsSphere) {
  struct Case {
    s32 z;  // world units along the camera's axis
    bool transformed;
  };
  // In front: (z - radius) >> 3 no more than the draw distance 1023.
  const Case cases[] = {{-100, true}, {-101, false}, {8291, true}, {8292, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z));
    Reset();
    LookLevel(0);
    StartModel(kModel, 100);
    AddLimb(kModel, {kFacingQuad});
    Racer& r = Players[0];
    r.y = 0x23000;  // the sphere's centre on the camera's axis
    r.sinkDepth = 0;
    r.z = c.z * 4096;
    PXL_DrawRacerModel(&r);
    EXPECT_EQ(r.matrixValid, c.transformed ? 1 : 0);
  }
}

TEST_F(RacerPassTest, FarModelsDropTheirSmallLimbs) {
  struct Case {
    s32 screenScale, z;
    size_t records;
  };
  // 3 polygons and 4: the small limb goes once ScreenScale x (z >> 3)
  // reaches 129.
  const Case cases[] = {{1, 1031, 7}, {1, 1032, 4}, {2, 519, 7}, {2, 520, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.screenScale) + " z " + std::to_string(c.z));
    Reset();
    ScreenScale = c.screenScale;
    StartModel(kModel, 100);
    ModelLimb& small = AddLimb(kModel, {kFacingQuad, kFacingQuad, kFacingQuad}, kRestPose, TRACKPOLY_TWOSIDED);
    AddLimb(kModel, {kFacingQuad, kFacingQuad, kFacingQuad, kFacingQuad}, kRestPose, TRACKPOLY_TWOSIDED);
    small.drawn = 7;
    Players[0].z = c.z * 4096;
    PXL_DrawRacerModel(&Players[0]);
    EXPECT_EQ(Records().size(), c.records);
    // A limb left out keeps its last drawn flag.
    EXPECT_EQ(small.drawn, c.records == 7 ? 1 : 7);
  }
}

TEST_F(RacerPassTest, MatricesAreBuiltOncePerFrameForEveryView) {
  StartModel(kModel);
  AddLimb(kModel, {kFacingQuad});
  Racer& r = Players[0];
  RacerCount = 1;
  auto corners = [&] {
    DrawPolyCount = 0;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    PXL_DrawRacerModel(&r);
    std::vector<s32> xy;
    for (const DrawPoly* p : Records())
      for (int k = 0; k < 4; ++k) xy.insert(xy.end(), {p->corner[k].x, p->corner[k].y});
    return xy;
  };
  const std::vector<s32> rest = corners();
  ASSERT_EQ(rest.size(), 8u);
  EXPECT_EQ(r.matrixValid, 1);
  EXPECT_EQ(r.limbCacheValid[0], 1);
  // A second view of the same frame: the racer has turned half round, but
  // the frame's body matrix stands.
  r.heading = (kStraight + 2048) & 4095;
  EXPECT_EQ(corners(), rest);
  // The next frame builds it afresh: the figure's back is turned.
  ClearRacerMatrixCache();
  EXPECT_EQ(r.matrixValid, 0);
  EXPECT_EQ(r.limbCacheValid[0], 0);
  EXPECT_TRUE(corners().empty());
  EXPECT_EQ(r.matrixValid, 1);
  // The same for a limb: its pose turned half round in the picture plane
  // shows only in the next frame.
  r.heading = kStraight;
  ClearRacerMatrixCache();
  EXPECT_EQ(corners(), rest);
  ModelFrames[0].angleZ = 2048;
  EXPECT_EQ(corners(), rest);
  ClearRacerMatrixCache();
  const std::vector<s32> turned = corners();
  ASSERT_EQ(turned.size(), 8u);
  EXPECT_NE(turned, rest);
}

TEST_F(RacerPassTest, AModelClaimingMoreThan18LimbsDrawsOnly18) {
  StartModel(kModel);
  for (int l = 0; l < 20; ++l) AddLimb(kModel, {kFacingQuad});
  ModelLimbs[18].drawn = ModelLimbs[19].drawn = 7;
  Players[0].netSlotUsed = 0x5A5A;
  PXL_DrawRacerModel(&Players[0]);
  EXPECT_EQ(Records().size(), 18u);
  for (int l = 0; l < 18; ++l) EXPECT_EQ(Players[0].limbCacheValid[l], 1) << l;
  EXPECT_EQ(Players[0].netSlotUsed, 0x5A5A);
  EXPECT_EQ(ModelLimbs[18].drawn, 7);
  EXPECT_EQ(ModelLimbs[19].drawn, 7);
}

// An animation frame past the model's poses draws its last pose, one below
// 0 its first; a model without poses draws nothing.
TEST_F(RacerPassTest, FramesOutsideTheModelsPosesAreClampedIntoThem) {
  struct Case {
    const char* name;
    s32 frameIndex;
    s32 frames;      // the model's frame records
    s32 pose;        // drawn, -1 none
  };
  const Case cases[] = {
      {"second pose", 1, 2, 1},
      {"frame past the model's poses", 2, 2, 1},
      {"frame far past the array", 0x7FFFFFF, 2, 1},
      {"negative frame", -1, 2, 0},
      {"model without frames", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CharacterModel& m = StartModel(kModel);
    AddLimb(kModel, {kFacingQuad});
    // A second pose lifting the limb 2 units.
    ModelFrames[MODELFRAMECOUNT++] = {0, 32, 0, 0, 3072, 0};
    m.frameCount = c.frames;
    Players[0].animFrameIndex = c.frameIndex;
    PXL_DrawRacerModel(&Players[0]);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), c.pose >= 0 ? 1u : 0u);
    if (c.pose < 0) continue;
    // The top edge 5 units above the camera, or 7 for the lifted pose.
    EXPECT_EQ(records[0]->corner[0].y, 8 - (c.pose == 1 ? 7 : 5) * 17 / 20);
  }
}

// Character 1's tubes join vertices 174 to 339 of its model.
TEST_F(RacerPassTest, Character1TubesNeedAllItsVerticesAndNoRefusedLimb) {
  struct Case {
    const char* name;
    s32 vertices;
    s32 secondPivotY;  // model units; below the ground plane refuses the limb
    size_t records;
  };
  const Case cases[] = {
      {"whole model", 340, 0, 1 + 1 + 24},
      {"limb below the ground", 340, -32, 1},
      {"model of 339 vertices", 339, 0, 1 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Players[0].modelIndex = Players[0].type = 1;
    StartModel(1);
    std::vector<P3> ring;
    // The model's vertices: the first limb's quad and ring, the second
    // limb's quad.
    for (s32 i = 4; i < c.vertices - 4; ++i) ring.push_back({(i % 7) * 16 - 48, (i % 5) * 16 + 32, -(i % 3) * 16});
    AddLimb(1, {kFacingQuad}, kRestPose, TRACKPOLY_TWOSIDED, ring);
    AddLimb(1, {kFacingQuad}, {0, c.secondPivotY, 0, 0, 3072, 0}, TRACKPOLY_TWOSIDED);
    // The figure stands 1 unit above the ground.
    Players[0].y = -0x11000;
    PXL_DrawRacerModel(&Players[0]);
    EXPECT_EQ(Records().size(), c.records);
    EXPECT_EQ(ModelLimbs[1].drawn, c.secondPivotY < -16 ? 0 : 1);
    // Groups 0 and 2 take the cell at u 192, groups 1 and 3 the one at 0.
    std::map<s32, int> cells;
    for (const DrawPoly* p : Records()) {
      if (p->tpage != kPlayerPage) continue;
      ++cells[p->corner[0].u >> 16];
      EXPECT_EQ(p->flags, POLY_GOURAUD | POLY_QUAD);
      EXPECT_EQ(p->corner[1].u - p->corner[0].u, (8 << 16) - 1);
      EXPECT_EQ(p->corner[0].v, 128 << 16);
      EXPECT_EQ(p->corner[2].v, (136 << 16) - 1);
    }
    if (c.records > 2) {
      EXPECT_EQ(cells, (std::map<s32, int>{{0, 12}, {192, 12}}));
    }
  }
}

TEST_F(RacerPassTest, FarModelPolygonsFadeInThreeSteps) {
  struct Case {
    s32 z;
    u16 level;
  };
  // Buckets (2z >> 4) + 10 against DepthBand 962, 900, 838.
  const Case cases[] = {{6600, 0}, {6624, 3 << 9}, {7120, 2 << 9}, {7616, 1 << 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z));
    Reset();
    UseView(0, 0, 640, 480);
    StartModel(kModel);
    AddLimb(kModel, {kFacingQuad, kFacingQuad, kFacingQuad, kFacingQuad}, kRestPose, TRACKPOLY_TWOSIDED);
    Players[0].z = c.z * 4096;
    PXL_DrawRacerModel(&Players[0]);
    const std::vector<const DrawPoly*> records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]->flags & POLY_LEVEL, c.level);
  }
}

TEST_F(RacerPassTest, GhostModelShowsOnEverySecondFrameWithItsShadowOnEvery) {
  for (s32 odd : {0, 1}) {
    SCOPED_TRACE("FrameCounters[1] " + std::to_string(odd));
    Reset();
    LookDown(20);
    GameMode = 2;
    SubMode = 1;
    GameSettings.Ghost = 1;
    GhostPresent = 1;
    FrameCounters[1] = odd;
    StartModel(kModel, 100, 8);
    AddLimb(kModel, {{{{-32, 160, -32}, {32, 160, -32}, {32, 160, 32}, {-32, 160, 32}}}});
    for (int i = 0; i < 2; ++i) {
      Racer& r = Players[i];
      r.y = r.floorY = r.sinkDepth = 0;
      r.x = (i * 2 - 1) * 4 * 4096;
      r.z = 0;
    }
    PXL_DrawRacers(2);
    size_t shadows = 0, models = 0;
    for (const DrawPoly* p : Records()) (p->tpage == kRacerPassEffectsPage ? shadows : models) += 1;
    EXPECT_EQ(shadows, 2u);
    EXPECT_EQ(models, odd ? 1u : 2u);
  }
}

TEST_F(RacerPassTest, NameLabelsOverTheOtherPlayersOfANetworkGame) {
  UseView(0, 0, 640, 480);
  LookLevel(0);
  NetGame = 1;
  PlayerCount = 3;
  PlayerSlot = 1;
  for (FontGlyph& g : FontGlyphs) g = {-1, 0, 0, 0};
  const s32 rows[4] = {188, 198, 208, 218};
  for (int c = 'A'; c <= 'Z'; ++c) FontGlyphs[c] = {c, (c - 'A') * 8, rows[(c - 'A') % 4], 2 + (c - 'A') % 3};
  FontGlyphs[u8{'O'}].v = 193;
  std::memset(LobbyRacers, 0, sizeof LobbyRacers);
  std::strcpy(LobbyRacers[0].netName, "ABCD");
  // Sixteen characters and no end; one past the font.
  std::memcpy(LobbyRacers[2].netName, "ABCDEFGHIJKLMN\xC8O", 16);
  for (int i = 0; i < 3; ++i) {
    Players[i].modelIndex = -1;
    Players[i].sinkDepth = 0x10000;  // no shadow
    Players[i].x = (i - 1) * 100 * 4096;
    Players[i].z = 300 * 4096;
  }
  PXL_DrawRacers(3);
  const std::vector<const DrawPoly*> records = Records();
  // Racer 0: the icon and four letters; racer 2: the icon and fifteen.
  ASSERT_EQ(records.size(), 1u + 4 + 1 + 15);
  const int bucket = (300 >> 3) - 16;
  for (const DrawPoly* p : records) {
    EXPECT_EQ(BucketOf(p), bucket);
    EXPECT_EQ(p->tpage, kIconsPage);
    EXPECT_EQ(p->flags, POLY_SPRITE);
  }
  // The font rows map onto the icon page's rows 156, 167, 178 and 189.
  std::vector<s32> vs;
  for (const DrawPoly* p : records) vs.push_back(p->corner[0].v >> 16);
  for (s32 v : {156, 167, 178, 189, 157}) EXPECT_NE(std::find(vs.begin(), vs.end(), v), vs.end()) << v;
  // A row between the font's rows: the quotient is truncated toward zero.
  for (const DrawPoly* p : records) {
    if (p->corner[0].u >> 16 == FontGlyphs[u8{'O'}].u + 64) {
      EXPECT_EQ(p->corner[0].v >> 16, 167);
    }
  }
  // Closer than 128 units: no label.
  Reset();
  UseView(0, 0, 640, 480);
  LookLevel(0);
  NetGame = 1;
  PlayerCount = 2;
  PlayerSlot = 0;
  Players[1].modelIndex = -1;
  Players[1].sinkDepth = 0x10000;
  Players[1].z = 100 * 4096;
  PXL_DrawRacers(2);
  EXPECT_TRUE(Records().empty());
}

// The front-end model at a camera-space place, turned by the screens'
// angles.
TEST_F(RacerPassTest, FrontEndModelStandsWhereTheScreenPutsIt) {
  struct Case {
    const char* name;
    s32 angleA, angleB;
    Quad quad;
  };
  const Case cases[] = {
      {"unturned", 0, 0, kFacingQuad},
      {"a quarter turn about y", 0, 1024, {{{0, 160, 160}, {0, 160, -160}, {0, 0, -160}, {0, 0, 160}}}},
      {"a quarter turn about x", 1024, 0, {{{-160, 0, 160}, {160, 0, 160}, {160, 0, 0}, {-160, 0, 0}}}},
  };
  for (s32 bpp : {16, 15}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      Reset();
      UseDepth(bpp);
      StartModel(kModel);
      AddLimb(kModel, {c.quad});
      PXL_DrawRacerAt(0, -5, 20, c.angleA, c.angleB, 0, &Players[0], 100);
      const std::vector<const DrawPoly*> records = Records();
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(BucketOf(records[0]), ((20 + 20) >> 4) + 100);
      EXPECT_EQ(records[0]->flags, POLY_QUAD | POLY_GOURAUD);
      const P3 seen[4] = {{-10, 5, 20}, {10, 5, 20}, {10, -5, 20}, {-10, -5, 20}};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(records[0]->corner[k].x, ScreenX(seen[k])) << k;
        EXPECT_EQ(records[0]->corner[k].y, ScreenY(seen[k])) << k;
      }
      const Surface16 s = Drawn();
      EXPECT_LT(s.At(5, 5) & 0xFF, 4);
      EXPECT_TRUE(s.SentinelsIntact());
    }
  }
}

TEST_F(RacerPassTest, FullPoolTakesNothing) {
  StartModel(kModel, 100, 8);
  AddLimb(kModel, {kFacingQuad});
  Racer& r = Players[0];
  r.sinkDepth = 0;
  r.itemKind = 1, r.markerHeight = -0x5000;
  r.magnetTimer = -1, r.auraSize = 0;
  UsePool(4);
  DrawPolyCount = 4;
  PXL_DrawRacers(1);
  PXL_DrawRacerAt(0, 0, 20, 0, 0, 0, &r, 0);
  EXPECT_EQ(DrawPolyCount, 4);
  EXPECT_TRUE(Records().empty());
  // Room for two: the first two elements, the rest dropped.
  DrawPolyCount = 2;
  PXL_DrawRacers(1);
  EXPECT_EQ(DrawPolyCount, 4);
  EXPECT_EQ(Records().size(), 2u);
}

}  // namespace
}  // namespace tarvex::testing
