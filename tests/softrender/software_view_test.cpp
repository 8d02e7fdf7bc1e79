// The software race frame's scene, view by view, on a hand-made course with
// one thing of every kind the scene passes draw in front of a fixed camera:
// a flying ring, an effect particle, the island's shadow squares, a weather
// mark on the ground, a rain drop, a footprint, an ambient particle and, in
// a demo or a replay, the emblem. Each kind shows in the draw list by its
// page and flags, and the pool holds the records in the order they were
// made, so the list gives both which passes ran in which view and their
// order: footprints only until the race-end sequence begins, no ground
// marks and no weather on the emerald course, the emblem in the first view
// of the frame only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "net/network.h"
#include "race/effects/ambient_particles.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/saved_globals.h"
#include "race/effects/weather.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"
#include "softrender/sky_playfield.h"

namespace tarvex {
namespace {

constexpr u8 EffectsPage = 7;
constexpr u8 IconsPage = 9;
constexpr u8 ParticlePage = 20;
constexpr u8 RainPage = 21;
constexpr u8 AmbientPage = 22;
constexpr u8 EmblemPage = 23;

// What made a record, told by its page and flags.
std::string KindOf(const DrawPoly& p) {
  switch (p.tpage) {
    case ParticlePage: return "particle";
    case RainPage: return "rain";
    case AmbientPage: return "ambient";
    case EmblemPage: return "emblem";
    case IconsPage: return p.flags == (POLY_ADDITIVE | POLY_COLOURKEY | POLY_QUAD) ? "ground mark" : "?";
    case EffectsPage:
      if (p.flags == POLY_SPRITE) return "ring";
      if (p.flags == (POLY_SUBTRACTIVE | POLY_QUAD)) return "shadow";
      if (p.flags == (POLY_SUBTRACTIVE | POLY_COLOURKEY | POLY_QUAD)) return "footprint";
      return "?";
    default: return "?";
  }
}

class SoftwareViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(RenderMode, ViewCount, NetGame, NetRace, PlayerSlot, PlayState, SkipRender, SubMode, GameMode,
                   PlayerCount);
    saved_.KeepAll(Course, Weather, EndSequenceFrames, RacerCount, AnimFrame, MirrorMode, SplitSideBySide);
    saved_.KeepAll(ViewRecords, GameViewRecord, CameraRecords, ViewHorizons, PlayfieldQuad);
    saved_.KeepAll(DrawList, DrawPolyCount, DrawPolyMax, DrawBucketBase, DrawBuckets, DrawDistance, FarClipZ, FarClipZf,
                   DepthBand, DepthBandScale, GouraudFlag, ObjectsDrawnCount);
    saved_.KeepAll(ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewClipLeft2, ViewRadiusScale,
                   ViewScaleX, ViewScaleY, ViewCentreX, ViewCentreY, ViewWidth, ViewHeight, ViewClipLeftFx,
                   ViewClipRightFx, ViewClipLeft16, ViewClipRight16, ViewRowSkip, ViewRowSkip2);
    saved_.KeepAll(CameraPosFx, CameraPos, CameraPitch, CameraYaw, CameraDir, CameraPosF, CameraPitchF, CameraYawF,
                   CameraMatrix, CameraMatrixF, CurrentView);
    saved_.KeepAll(SWIDTH, SHEIGHT, ScreenScale, GameViewWidth, GameViewHeight, ScreenCentreX, ScreenCentreY,
                   GameViewScaleX, GameViewScaleY, GameSettings, TPageRole,
                   EffectCycle16, LightningFrames);
    saved_.KeepAll(VisObj, VisObjCount, TrackVertices, TrackPolygons, TrackPoints, ObjectShadowQuads);
    saved_.KeepAll(HomingCollectables, Particles, GroundEffects, GroundEffectLife, GroundEffectFrame,
                   GroundEffectOwner, WeatherParticles, WeatherSplit, GroundMarkHeads, GroundMarkQuads,
                   AmbientParticles);
    InitSinTables();

    RenderMode = RENDER_SOFT;
    ViewCount = 2;
    SplitSideBySide = 1;
    NetGame = 0;
    NetRace = 0;
    PlayerSlot = 0;
    PlayState = 0;
    SkipRender = 0;
    SubMode = GameMode = 0;
    Course = 1;
    Weather = 1;
    EndSequenceFrames = 0;
    // No racers and no players (whose name labels a network race draws):
    // only the kinds laid out below draw.
    RacerCount = 0;
    PlayerCount = 0;
    AnimFrame = 65;
    MirrorMode = 0;
    SWIDTH = 640;
    SHEIGHT = 480;
    ScreenScale = 2;
    GameViewWidth = 640;
    GameViewHeight = 480;
    GameSettings.Subdivide = 0;
    GouraudFlag = 0;
    LightningFrames = 0;
    EffectCycle16 = 3;
    TPageRole[TPSLOT_EFFECTS] = EffectsPage;
    TPageRole[TPSLOT_ICONS] = IconsPage;
    TPageRole[TPSLOT_EMBLEM] = EmblemPage;

    // Two views over the whole screen (so that whatever one view draws the
    // other could show), each with the same camera 100 units above the
    // ground looking along +z; the emblem's overlay projection is the
    // screen's.
    ScreenCentreX = 320;
    ScreenCentreY = 240;
    GameViewScaleX = GameViewScaleY = 512;
    for (s32 v = 0; v < 4; ++v) {
      ViewRecord& r = ViewRecords[v];
      r = ViewRecord{};
      r.clipRight = 639;
      r.clipBottom = 479;
      r.width = 640;
      r.height = 480;
      r.centreX = 320;
      r.centreY = 240;
      r.scaleX = r.radiusScale = r.scaleY = 512;
      r.clipRightFx = 640 * 1024 - 1;
      r.clipRight16 = 640 * 65536 - 1;
      r.bucketOffset = v * DrawBucketsPerView;
      CameraRecord& c = CameraRecords[v];
      c = CameraRecord{};
      c.pos[1] = 100;
      c.posFx[1] = 100 << 12;
      c.posF[1] = 100.0f;
      for (int k = 0; k < 3; ++k) c.matrix[k][k] = 4096, c.matrixF[k][k] = 1.0f;
      c.dir[2] = 4096;
    }
    GameViewRecord = ViewRecords[0];
    GameViewRecord.clipTop = 7;  // told apart from the views'

    pool_.assign(DrawPolyMax, DrawPoly{});
    DrawList = pool_.data();
    DrawPolyCount = 0;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawBuckets = DrawBucketBase;
    SetDrawDistance(1023);

    // The island's objects, all shown and without polygons, so that only
    // their shadow squares draw.
    objects_.assign(VisObjMax, TrackObject{});
    for (TrackObject& o : objects_) o.radius = 10;
    vertices_.assign(4, TrackVertex{});
    polygons_.assign(4, TrackPolygon{});
    points_.assign(4, TrackPoint{});
    VisObj = objects_.data();
    VisObjCount = 606;
    TrackVertices = vertices_.data();
    TrackPolygons = polygons_.data();
    TrackPoints = points_.data();
    for (GroundQuad& q : ObjectShadowQuads) q = {{{-120, 50, 1040}, {-80, 50, 1040}, {-80, 50, 960}, {-120, 50, 960}}};

    // One of each, 1000 units ahead, side by side across the views.
    for (HomingCollectable& h : HomingCollectables) h = HomingCollectable{};
    HomingCollectables[4] = {-300 * 256, -100 * 256, 1000 * 256, 0, 0, 0, 5, 1};
    for (Particle& p : Particles) p = Particle{};
    Particle& particle = Particles[9];
    particle.x = -200 * 256, particle.y = -100 * 256, particle.z = 1000 * 256;
    particle.life = 5, particle.halfSize = 8, particle.cellSize = 8, particle.page = ParticlePage;
    std::fill(std::begin(GroundEffectLife), std::end(GroundEffectLife), 0);
    GroundEffectLife[2] = 5;
    GroundEffectOwner[2] = 0;
    GroundEffectFrame[2] = 5;
    GroundEffects[2] = {{{-20, 0, 1040}, {20, 0, 1040}, {20, 0, 960}, {-20, 0, 960}}};
    for (WeatherParticle& w : WeatherParticles) w = WeatherParticle{};
    for (WeatherParticle& w : WeatherParticles) w.y = -1;  // below the ground: not drawn
    for (s32 v : {0, 70}) {  // one in each view's share
      WeatherParticle& w = WeatherParticles[v];
      w.x = 100 * 256, w.y = 100 * 256, w.z = 1000 * 256;
      w.halfWidth = w.halfHeight = 4, w.cellWidth = w.cellHeight = 4;
      w.flags = POLY_SPRITE | POLY_ADDITIVE, w.page = RainPage;
    }
    WeatherSplit[0] = 0, WeatherSplit[1] = 64, WeatherSplit[2] = WeatherSplit[3] = WeatherSplit[4] = 128;
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    std::memset(GroundMarkQuads, 0, sizeof GroundMarkQuads);
    GroundMarkHeads[1][3] = {200, 0, 1000, 1};
    const s32 foot[4][2] = {{180, 1040}, {220, 1040}, {220, 960}, {180, 960}};
    for (int k = 0; k < 4; ++k) {
      GroundMarkQuads[1][3][k].x = foot[k][0];
      GroundMarkQuads[1][3][k].z = foot[k][1];
    }
    for (AmbientParticle& a : AmbientParticles) a = AmbientParticle{};
    AmbientParticle& ambient = AmbientParticles[30];
    ambient.x = 300 * 256, ambient.y = 100 * 256, ambient.z = 1000 * 256;
    ambient.active = 1, ambient.life = 5, ambient.halfWidth = ambient.halfHeight = 8, ambient.cellSize = 8;
    ambient.flags = POLY_SPRITE, ambient.page = AmbientPage;
  }

  // The kinds linked into view v's buckets, each once, in the order their
  // records were made (their places in the pool).
  static std::vector<std::string> KindsInView(s32 v) {
    std::vector<const DrawPoly*> linked;
    for (int b = 0; b < DrawBucketsPerView; ++b) {
      for (const DrawPoly* p = DrawBucketBase[v * DrawBucketsPerView + b]; p != nullptr; p = p->next) {
        linked.push_back(p);
      }
    }
    std::sort(linked.begin(), linked.end());
    std::vector<std::string> kinds;
    for (const DrawPoly* p : linked) {
      const std::string kind = KindOf(*p);
      if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    return kinds;
  }

  static std::vector<std::string> Without(std::vector<std::string> kinds, const std::vector<std::string>& gone) {
    std::erase_if(kinds, [&](const std::string& k) { return std::find(gone.begin(), gone.end(), k) != gone.end(); });
    return kinds;
  }

  // Builds the frame's views as the race loop does.
  static void Build() {
    DrawPolyCount = 0;
    RenderRace();
  }

  testing::SavedGlobals saved_;
  std::vector<DrawPoly> pool_;
  std::vector<TrackObject> objects_;
  std::vector<TrackVertex> vertices_;
  std::vector<TrackPolygon> polygons_;
  std::vector<TrackPoint> points_;
};

const std::vector<std::string> LiveRace = {"ring", "particle", "shadow", "ground mark", "rain", "footprint", "ambient"};

// In a live race each view holds every kind once, in the passes' order,
// each record made after those of the kinds before it; the emblem is not
// drawn.
TEST_F(SoftwareViewTest, EachViewDrawsEveryPassInTheSceneOrder) {
  Build();
  EXPECT_EQ(KindsInView(0), LiveRace);
  EXPECT_EQ(KindsInView(1), LiveRace);
  // A record of no known kind would show as "?" above; the views after the
  // range are left empty.
  EXPECT_EQ(KindsInView(2), std::vector<std::string>{});
  EXPECT_EQ(KindsInView(3), std::vector<std::string>{});
  // The game view is the current view again.
  EXPECT_EQ(ViewClipTop, 7);
}

// The footprints are drawn only until the race-end sequence begins.
TEST_F(SoftwareViewTest, FootprintsAreLeftOutOnceTheRaceEndSequenceBegins) {
  for (s32 frames : {0, 1, 90}) {
    SCOPED_TRACE(frames);
    EndSequenceFrames = frames;
    Build();
    const std::vector<std::string> want = frames == 0 ? LiveRace : Without(LiveRace, {"footprint"});
    EXPECT_EQ(KindsInView(0), want);
    EXPECT_EQ(KindsInView(1), want);
  }
}

// On the emerald course neither the weather marks on the ground nor the
// rain are drawn, whatever is left in their tables; the other passes run.
TEST_F(SoftwareViewTest, TheEmeraldCourseDrawsNoGroundMarksAndNoWeather) {
  Course = 5;
  Build();
  // The emerald course has no shadow squares of its own.
  const std::vector<std::string> want = Without(LiveRace, {"shadow", "ground mark", "rain"});
  EXPECT_EQ(KindsInView(0), want);
  EXPECT_EQ(KindsInView(1), want);
}

// A demo or a replay turns the emblem, last in the scene, in the first view
// of the frame only; a frame that is not rendered has no emblem, and a
// network race's one view is the first.
TEST_F(SoftwareViewTest, TheEmblemTurnsInTheFirstViewOfADemoOrReplayOnly) {
  std::vector<std::string> withEmblem = LiveRace;
  withEmblem.push_back("emblem");
  for (s32 state : {1, 2}) {
    SCOPED_TRACE(state);
    PlayState = state;
    Build();
    EXPECT_EQ(KindsInView(0), withEmblem);
    EXPECT_EQ(KindsInView(1), LiveRace);
  }
  SkipRender = 1;
  Build();
  EXPECT_EQ(KindsInView(0), LiveRace);
  SkipRender = 0;

  // A network race draws only the local player's view, here view 1.
  NetRace = 1;
  PlayerSlot = 1;
  std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
  Build();
  EXPECT_EQ(KindsInView(0), std::vector<std::string>{});
  EXPECT_EQ(KindsInView(1), withEmblem);
}

}  // namespace
}  // namespace tarvex
