// What the scene shows of the sample tree, read through the game's own level
// start, loaders, cameras and world pass in the software renderer: the
// trackside director and the countdown's fly-in watch the racers from the
// clear (never from inside the scenery, never with scenery between them and
// the racer); the effects pages hold a picture in every cell the drawers
// read, the shadow cell without the colour key; each logo and title picture
// fills the six menu pages; the playfield tiles carry key-green water in
// sight of the track and solid ground under it, at 15 and 16 bits and in
// snow; and every object lies inside its sphere, the moving ones about their
// pivots, which the scenery code turns them about, still drawn at every step
// of the turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/course_start_fixture.h"
#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/cameras/camera_motion.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass.h"

namespace tarvex::testing {
namespace {

constexpr double TwoPi = 6.283185307179586;

// --- the loaded course ------------------------------------------------------------

// Distance on the ground from (x, z) to the loaded racing line, negative on
// the driver's left.
double FromRacingLine(double x, double z) {
  double best = 1e18, signedBest = 0;
  const s32 n = PathCount[3];
  for (s32 i = 0; i < n; ++i) {
    const TrackPathPoint& a = PathList[3][i];
    const TrackPathPoint& b = PathList[3][(i + 1) % n];
    const double dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz;
    const double t = std::clamp(l2 > 0 ? ((x - a.x) * dx + (z - a.z) * dz) / l2 : 0.0, 0.0, 1.0);
    const double d = std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
    if (d < best) {
      best = d;
      signedBest = dx * (z - a.z) - dz * (x - a.x) > 0 ? -d : d;
    }
  }
  return signedBest;
}

// A vertex of a track object where the world pass puts it with the object
// unturned (whole units, height up).
void ObjectVertex(const TrackObject& o, u32 k, double out[3]) {
  const TrackVertex& v = TrackVertices[o.firstVertex + k];
  const bool moving = o.type == 2;
  out[0] = v.x + (moving ? o.pivotX : 0);
  out[1] = v.y + (moving ? o.pivotY : 0);
  out[2] = v.z + (moving ? o.pivotZ : 0);
}

// Whether a shown object stands beside the track: every vertex more than
// 200 units from the racing line and all on one side of it (scenery, posts
// and machinery; not the track's own structures nor what lies on the track).
bool BesideTheTrack(const TrackObject& o) {
  if (o.type == 0 || o.radius == -1 || o.vertexCount == 0) return false;
  int sides = 0;
  for (u32 k = 0; k < o.vertexCount; ++k) {
    double p[3];
    ObjectVertex(o, k, p);
    const double d = FromRacingLine(p[0], p[2]);
    if (std::abs(d) <= 200) return false;
    sides |= d < 0 ? 1 : 2;
  }
  return sides != 3;
}

// The objects beside the track: their boxes and drawn polygons.
struct SceneryPolygon {
  double c[4][3];
  int corners;
  u16 flags;
};
struct MkdataSceneScenery {
  s32 object;
  double lo[3], hi[3];  // box (x, height, z)
  double centre[3], radius;
  std::vector<SceneryPolygon> polygons;
};

std::vector<MkdataSceneScenery> SceneryBesideTheTrack() {
  std::vector<MkdataSceneScenery> all;
  for (s32 i = 0; i < VisObjCount; ++i) {
    const TrackObject& o = VisObj[i];
    if (!BesideTheTrack(o)) continue;
    const bool moving = o.type == 2;
    MkdataSceneScenery s{i, {1e18, 1e18, 1e18}, {-1e18, -1e18, -1e18},
              {double(moving ? o.pivotX : o.x), double(moving ? o.pivotY : o.y), double(moving ? o.pivotZ : o.z)},
              double(o.radius), {}};
    for (u32 k = 0; k < o.vertexCount; ++k) {
      double p[3];
      ObjectVertex(o, k, p);
      for (int a = 0; a < 3; ++a) s.lo[a] = std::min(s.lo[a], p[a]), s.hi[a] = std::max(s.hi[a], p[a]);
    }
    for (u32 k = 0; k < o.polygonCount; ++k) {
      const TrackPolygon& p = TrackPolygons[o.firstPolygon + k];
      SceneryPolygon q{};
      q.corners = (p.flags & POLY_QUAD) ? 4 : 3;
      q.flags = p.flags;
      for (int c = 0; c < 4; ++c) {
        const TrackVertex& v = TrackVertices[p.vertex[c]];
        q.c[c][0] = v.x + (moving ? o.pivotX : 0);
        q.c[c][1] = v.y + (moving ? o.pivotY : 0);
        q.c[c][2] = v.z + (moving ? o.pivotZ : 0);
      }
      s.polygons.push_back(q);
    }
    all.push_back(std::move(s));
  }
  return all;
}

// --- what a camera sees ------------------------------------------------------------

// Camera coordinates of a world point (whole units, height up).
void ToCamera(const CameraRecord& r, const double* w, double out[3]) {
  const double d[3] = {w[0] - r.pos[0], w[1] - r.pos[1], w[2] - r.pos[2]};
  for (int c = 0; c < 3; ++c) out[c] = (r.matrix[0][c] * d[0] + r.matrix[1][c] * d[1] + r.matrix[2][c] * d[2]) / 4096.0;
}

// The screen position of a world point in a 640 x 480 view; false behind
// the eye.
bool Project(const CameraRecord& r, const double* w, double& sx, double& sy) {
  double c[3];
  ToCamera(r, w, c);
  if (c[2] < 1) return false;
  sx = 320 + c[0] * 512 / c[2];
  sy = 240 - c[1] * 512 / c[2];
  return true;
}

// The racer's middle (40 units above its feet), world units.
void RacerMiddle(const Racer& racer, double out[3]) {
  out[0] = racer.x / 4096.0;
  out[1] = -racer.y / 4096.0 + 40;
  out[2] = racer.z / 4096.0;
}

// The racer's middle lies in front of the camera, within the draw distance
// and inside the view.
bool InView(const CameraRecord& r, const Racer& racer) {
  double m[3], c[3], sx, sy;
  RacerMiddle(racer, m);
  ToCamera(r, m, c);
  if (c[2] < 1 || c[2] / 8 > DrawDistance || !Project(r, m, sx, sy)) return false;
  return sx >= 0 && sx < 640 && sy >= 0 && sy < 480;
}

// The camera stands inside the box of an object beside the track: its
// number, or -1.
s32 CameraInside(const std::vector<MkdataSceneScenery>& scenery, const CameraRecord& r) {
  for (const MkdataSceneScenery& s : scenery) {
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && r.pos[a] > s.lo[a] - 10 && r.pos[a] < s.hi[a] + 10;
    if (inside) return s.object;
  }
  return -1;
}

// Where the segment a-b meets triangle p, q, r (fraction of the way along),
// or -1.
double SegmentMeetsTriangle(const double* a, const double* b, const double* p, const double* q, const double* r) {
  auto cross = [](const double* u, const double* v, double* out) {
    out[0] = u[1] * v[2] - u[2] * v[1], out[1] = u[2] * v[0] - u[0] * v[2], out[2] = u[0] * v[1] - u[1] * v[0];
  };
  auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  double d[3], e1[3], e2[3], s[3], h[3], k[3];
  for (int i = 0; i < 3; ++i) d[i] = b[i] - a[i], e1[i] = q[i] - p[i], e2[i] = r[i] - p[i], s[i] = a[i] - p[i];
  cross(d, e2, h);
  const double det = dot(e1, h);
  if (std::abs(det) < 1e-9) return -1;
  const double u = dot(s, h) / det;
  if (u < 0 || u > 1) return -1;
  cross(s, e1, k);
  const double v = dot(d, k) / det;
  if (v < 0 || u + v > 1) return -1;
  const double t = dot(e2, k) / det;
  return t > 0 && t < 1 ? t : -1;
}

// Whether the drawers show triangle a, b, c of a polygon to the camera (the
// facing test on its screen corners).
bool FacesCamera(const CameraRecord& r, const double* a, const double* b, const double* c) {
  double ax, ay, bx, by, cx, cy;
  if (!Project(r, a, ax, ay) || !Project(r, b, bx, by) || !Project(r, c, cx, cy)) return true;
  return (ay - by) * (cx - bx) - (cy - by) * (ax - bx) >= 0;
}

// The object beside the track whose drawn polygons hide the point from the
// camera, or -1.
s32 HiddenBy(const std::vector<MkdataSceneScenery>& scenery, const CameraRecord& r, const double* target) {
  const double eye[3] = {double(r.pos[0]), double(r.pos[1]), double(r.pos[2])};
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = target[i] - eye[i];
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  for (const MkdataSceneScenery& s : scenery) {
    double t = 0;
    for (int i = 0; i < 3; ++i) t += (s.centre[i] - eye[i]) * d[i];
    t = std::clamp(l2 > 0 ? t / l2 : 0.0, 0.0, 1.0);
    double gap2 = 0;
    for (int i = 0; i < 3; ++i) gap2 += (eye[i] + t * d[i] - s.centre[i]) * (eye[i] + t * d[i] - s.centre[i]);
    if (gap2 > s.radius * s.radius) continue;
    for (const SceneryPolygon& p : s.polygons) {
      for (int half = 0; half + 2 < p.corners; ++half) {
        if (SegmentMeetsTriangle(eye, target, p.c[0], p.c[half + 1], p.c[half + 2]) < 0) continue;
        const bool shown = (p.flags & TRACKPOLY_TWOSIDED) || FacesCamera(r, p.c[0], p.c[1], p.c[2]) ||
                           ((p.flags & TRACKPOLY_EITHERHALF) && p.corners == 4 && FacesCamera(r, p.c[0], p.c[2], p.c[3]));
        if (shown) return s.object;
      }
    }
  }
  return -1;
}

// The object beside the track that hides the racer from the camera (its
// middle and the points 40 units to either side of it across the view: a
// post's pole may hide one of them), or -1.
s32 RacerHiddenBy(const std::vector<MkdataSceneScenery>& scenery, const CameraRecord& r, const Racer& racer) {
  double m[3];
  RacerMiddle(racer, m);
  const double dx = m[0] - r.pos[0], dz = m[2] - r.pos[2], l = std::max(1.0, std::hypot(dx, dz));
  s32 by = -1;
  for (double side : {0.0, -40.0, 40.0}) {
    const double point[3] = {m[0] + side * dz / l, m[1], m[2] - side * dx / l};
    by = HiddenBy(scenery, r, point);
    if (by < 0) return -1;
  }
  return by;
}

// Stands the racer at fraction f of the way from racing-line node a to the
// next, facing along the line.
void PlaceOnRacingLine(Racer& racer, s32 node, double f) {
  const s32 n = PathCount[3];
  const TrackPathPoint& a = PathList[3][node % n];
  const TrackPathPoint& b = PathList[3][(node + 1) % n];
  racer.x = static_cast<s32>((a.x + (b.x - a.x) * f) * 4096);
  racer.y = -static_cast<s32>((a.y + (b.y - a.y) * f) * 4096);
  racer.z = static_cast<s32>((a.z + (b.z - a.z) * f) * 4096);
  racer.heading = racer.headingSmooth =
      static_cast<s32>(std::lround(std::atan2(b.x - a.x, b.z - a.z) * 4096 / TwoPi)) & 4095;
}

// --- the fixture ---------------------------------------------------------------------

class MkDataSceneTest : public CourseStartTest {
 protected:
  void SetUp() override {
    CourseStartTest::SetUp();
    kept_.KeepAll(TrackCamPoint, TrackCamShot, TrackCamParam, TrackCamTimer, TrackCamCursor);
    kept_.KeepAll(ViewCameras, DrawList, DrawPolyCount, DrawBucketBase, DrawBuckets);
    kept_.KeepAll(GouraudFlag);
    InitSinTables();
  }

  // The course's level start as a software race at `depth` bits per pixel,
  // clear weather (`weather` 2 for snow) and daylight.
  void StartCourse(int course, s32 depth = 16, s32 weather = 0) {
    UseSampleTree();
    Course = course;
    Weather = weather;
    TimeOfDay = 1;
    RenderMode = RENDER_SOFT;
    SBPP = depth;
    InitLevel();
  }

  // The 16-bit texel (u, v) of the page in role `slot`.
  static u16 Texel(int slot, int u, int v) {
    const u16* page = static_cast<const u16*>(TPageSlot[TPageRole[slot]]);
    return page[v * TPageWidth + u];
  }
};

// --- cameras --------------------------------------------------------------------------

TEST_F(MkDataSceneTest, TracksideDirectorWatchesTheRacerFromTheClearAllRoundTheLap) {
  // A racer on the racing line, a node every six frames (about racing
  // speed), watched by the attract demo's director for a lap.
  constexpr int FramesPerNode = 6;
  for (int course = 1; course <= CourseCount; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    StartCourse(course);
    ASSERT_GT(PathCount[5], 0);
    const std::vector<MkdataSceneScenery> scenery = SceneryBesideTheTrack();
    Racer& racer = Players[0];
    ViewCamera camera{};
    CameraRecord record{};
    TrackCamPoint[0] = -1;
    TrackCamShot[0] = TrackCamParam[0] = TrackCamTimer[0] = TrackCamCursor[0] = 0;
    int pointFrames = 0;
    double farthest = 0;
    for (s32 frame = 0; frame < PathCount[3] * FramesPerNode; ++frame) {
      PlaceOnRacingLine(racer, frame / FramesPerNode, double(frame % FramesPerNode) / FramesPerNode);
      UpdateTracksideCamera(&racer, &camera, &record, 0);
      const s32 inside = CameraInside(scenery, record);
      EXPECT_EQ(inside, -1) << "frame " << frame << " shot " << TrackCamShot[0];
      if (TrackCamShot[0] != 0) continue;
      // A shot from the trackside points: the racer in view, not behind
      // scenery, the point near enough for the racer to show (about 20
      // pixels across at 2500 units).
      ++pointFrames;
      const TrackPathPoint& p = PathList[5][TrackCamPoint[0]];
      farthest = std::max(farthest, std::hypot(p.x - racer.x / 4096.0, p.z - racer.z / 4096.0));
      EXPECT_TRUE(InView(record, racer)) << "frame " << frame << " point " << TrackCamPoint[0];
      const s32 hidden = RacerHiddenBy(scenery, record, racer);
      EXPECT_EQ(hidden, -1) << "frame " << frame << " point " << TrackCamPoint[0];
      if (inside >= 0 || hidden >= 0) break;
    }
    EXPECT_GT(pointFrames, 0);
    EXPECT_LT(farthest, 2500);
  }
}

TEST_F(MkDataSceneTest, CountdownFlyInComesDownToEachRacerOnTheGridFromTheClear) {
  for (int course = 1; course <= CourseCount; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    StartCourse(course);
    const std::vector<MkdataSceneScenery> scenery = SceneryBesideTheTrack();
    for (int r = 0; r < 5; ++r) {
      SCOPED_TRACE("racer " + std::to_string(r));
      ViewCamera camera{};
      CameraRecord record{};
      RaceCountdown = 210;
      ResetCamera(&Players[r], &camera);
      bool clear = true;
      for (; RaceCountdown > 0 && clear; --RaceCountdown) {
        UpdateChaseCamera(&Players[r], &camera, &record);
        const s32 inside = CameraInside(scenery, record), hidden = RacerHiddenBy(scenery, record, Players[r]);
        EXPECT_EQ(inside, -1) << "countdown " << RaceCountdown;
        EXPECT_EQ(hidden, -1) << "countdown " << RaceCountdown;
        // After its first second the fly-in has the racer in view.
        if (RaceCountdown < 150) {
          EXPECT_TRUE(InView(record, Players[r])) << "countdown " << RaceCountdown;
        }
        clear = inside < 0 && hidden < 0;
      }
    }
  }
}

// --- pages ------------------------------------------------------------------------------

TEST_F(MkDataSceneTest, EffectsPagesHoldAPictureInEveryCellTheDrawersRead) {
  StartCourse(1);
  constexpr u16 Key = 0x07C0, KeyMask = 0xFFDF;  // green's lowest bit is 0 at 16 bits
  struct Cells {
    const char* what;
    int slot;
    int u, v, w, h;  // the first cell
    int count;       // cells in a row, stepping by the width (a row of 4 items: next row)
    bool keyless;    // drawn without the colour key
  };
  const Cells table[] = {
      {"collectable ring frames", TPSLOT_EFFECTS, 0, 0, 16, 16, 16, false},
      {"ripples of a sunk racer", TPSLOT_EFFECTS, 0, 16, 32, 32, 8, false},
      {"surface sprites 0-2", TPSLOT_EFFECTS, 96, 48, 48, 48, 3, false},
      {"surface sprite 9", TPSLOT_EFFECTS, 192, 96, 48, 48, 1, false},
      {"vent puffs", TPSLOT_EFFECTS, 0, 80, 16, 16, 4, false},
      {"sparks", TPSLOT_EFFECTS, 0, 96, 16, 16, 4, false},
      {"sparks of the Direct3D guide sparkles", TPSLOT_EFFECTS, 64, 96, 16, 16, 4, false},
      {"item icons 1-4", TPSLOT_EFFECTS, 0, 144, 64, 32, 4, false},
      {"item icons 5-6", TPSLOT_EFFECTS, 0, 176, 64, 32, 2, false},
      {"water bubble", TPSLOT_EFFECTS, 128, 176, 64, 64, 1, false},
      {"big characters' shadow", TPSLOT_EFFECTS, 192, 176, 31, 31, 1, false},
      {"bubble frames", TPSLOT_EFFECTS, 0, 208, 16, 16, 4, false},
      {"shadow", TPSLOT_EFFECTS, 96, 208, 32, 32, 1, true},
      {"rain drop", TPSLOT_EFFECTS, 192, 208, 32, 32, 1, false},
      {"splash frames", TPSLOT_EFFECTS, 0, 224, 16, 16, 6, false},
      {"magnet aura frames 0-3", TPSLOT_MISC, 0, 0, 64, 64, 4, false},
      {"magnet aura frames 4-7", TPSLOT_MISC, 0, 64, 64, 64, 4, false},
      {"dust on dry ground", TPSLOT_MISC, 192, 128, 16, 16, 4, false},
      {"dust in rain", TPSLOT_MISC, 192, 144, 16, 16, 4, false},
      {"dust in snow", TPSLOT_MISC, 192, 160, 16, 16, 4, false},
      {"exhaust flame flicker columns", TPSLOT_PLAYER0, 128, 64, 8, 64, 4, false},
      {"exhaust flame flicker columns, second page", TPSLOT_PLAYER1, 128, 64, 8, 64, 4, false},
  };
  for (const Cells& c : table) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(TPageSlot[TPageRole[c.slot]], nullptr);
    std::vector<std::vector<u16>> cells;
    for (int n = 0; n < c.count; ++n) {
      std::vector<u16> cell;
      int shown = 0, keys = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const u16 t = Texel(c.slot, c.u + n * c.w + x, c.v + y);
          cell.push_back(t);
          keys += (t & KeyMask) == Key;
          shown += (t & KeyMask) != Key && t != 0;
        }
      }
      EXPECT_GT(shown, 0) << "cell " << n << " shows nothing";
      if (c.keyless) {
        EXPECT_EQ(keys, 0) << "cell " << n;
      }
      cells.push_back(std::move(cell));
    }
    // Frames of an animation, and the item icons, each differ from the next.
    for (std::size_t n = 1; n < cells.size(); ++n) EXPECT_NE(cells[n], cells[n - 1]) << "cells " << n - 1 << ", " << n;
  }
  // The shadow squares subtract their cell from the floor: most in the
  // middle, nothing at the corners.
  for (const auto& [u, v, size] : {std::array<int, 3>{96, 208, 32}, std::array<int, 3>{192, 176, 31}}) {
    EXPECT_GT(Texel(TPSLOT_EFFECTS, u + size / 2, v + size / 2) & 0xF800, 0x4000) << u << "," << v;
    EXPECT_EQ(Texel(TPSLOT_EFFECTS, u, v), 0) << u << "," << v;
  }
  // The weather's marks on the ground: the seven 32 x 32 frames of the
  // strip in the icon page's right-hand column, each drawn.
  for (int k = 0; k < 7; ++k) {
    int shown = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const u16 t = Texel(TPSLOT_ICONS, 224 + x, 32 * k + y);
        shown += (t & KeyMask) != Key && t != 0;
      }
    }
    EXPECT_GT(shown, 0) << "ground effect frame " << k;
  }
}

TEST_F(MkDataSceneTest, EachLogoAndTitlePictureFillsTheSixMenuPages) {
  UseSampleTree();
  RenderMode = RENDER_SOFT;
  SBPP = 16;
  TPageRole[TPSLOT_MENU] = 1;  // as the logo screens have it
  static const int TileW[6] = {256, 256, 128, 256, 256, 128}, TileH[6] = {256, 256, 256, 224, 224, 224};
  for (const char* name : {OrviLogoWallpaper, QuillhavenLogoWallpaper, TitleWallpaper}) {
    SCOPED_TRACE(name);
    FirstLogMessage = 1;
    PXL_LoadWallpaper(name);
    EXPECT_EQ(Log().find("PXL_LoadWallpaper:"), std::string::npos) << Log();
    std::vector<std::vector<u16>> tiles;
    for (int t = 0; t < 6; ++t) {
      const u16* page = static_cast<const u16*>(TPageSlot[1 + t]);
      ASSERT_NE(page, nullptr);
      std::vector<u16> tile;
      for (int y = 0; y < TileH[t]; ++y) tile.insert(tile.end(), page + y * TPageWidth, page + y * TPageWidth + TileW[t]);
      EXPECT_GT(std::set<u16>(tile.begin(), tile.end()).size(), 8u) << "tile " << t << " is nearly flat";
      tiles.push_back(std::move(tile));
    }
    for (int a = 0; a < 6; ++a) {
      for (int b = a + 1; b < 6; ++b) EXPECT_NE(tiles[a], tiles[b]) << "tiles " << a << " and " << b;
    }
  }
}

// --- the playfield ------------------------------------------------------------------------

// The playfield texel test of the course scenery on the loaded tiles, map
// and rectangle: 1 solid ground, 0 water (the key of the depth) or off the
// playfield.
int PlayfieldTexel(double x, double z, u16 key) {
  const double s = PlayfieldScale;
  const double x0 = PlayfieldBounds[0], z0 = PlayfieldBounds[1], x1 = PlayfieldBounds[2], z1 = PlayfieldBounds[3];
  const long col = static_cast<long>(32 * (x - x0 * s) / ((x1 - x0) * s / 128));
  const long row = static_cast<long>(32 * (z - z1 * s) / ((z0 - z1) * s / 128));
  if (col < 0 || col > 4095 || row < 0 || row > 4095) return 0;
  const long r = 4095 - row;
  const int tile = CourseMap[(r >> 5) * 256 + (col >> 5)];
  return PlayfieldTiles[tile * PlayfieldTileTexels + (r & 31) * 32 + (col & 31)] == key ? 0 : 1;
}

TEST_F(MkDataSceneTest, PlayfieldWaterIsKeyGreenAndInSightOfTheTrack) {
  struct Depth {
    s32 bits;
    u16 key;
  };
  for (const Depth depth : {Depth{16, 0x07C0}, Depth{15, 0x03E0}}) {
    for (s32 weather : {0, 2}) {
      for (int course = 1; course <= 4; ++course) {
        SCOPED_TRACE("course " + std::to_string(course) + " at " + std::to_string(depth.bits) + " bits, weather " +
                     std::to_string(weather));
        StartCourse(course, depth.bits, weather);
        // Solid ground under the racing line and the grid.
        for (s32 i = 0; i < PathCount[3]; ++i) {
          EXPECT_EQ(PlayfieldTexel(PathList[3][i].x, PathList[3][i].z, depth.key), 1) << "node " << i;
        }
        for (s32 i = 0; i < PathCount[4]; ++i) {
          EXPECT_EQ(PlayfieldTexel(PathList[4][i].x, PathList[4][i].z, depth.key), 1) << "start point " << i;
        }
        // Water within 3000 units of the track somewhere along the lap,
        // where a racer's view shows the sky's reflection through it.
        int waterInSight = 0;
        for (s32 i = 0; i < PathCount[3]; i += 4) {
          const TrackPathPoint& a = PathList[3][i];
          const TrackPathPoint& b = PathList[3][(i + 1) % PathCount[3]];
          const double l = std::max(1.0, std::hypot(b.x - a.x, b.z - a.z));
          for (double side : {-1.0, 1.0}) {
            for (double d = 1000; d <= 3000; d += 250) {
              waterInSight += PlayfieldTexel(a.x + side * d * (b.z - a.z) / l, a.z - side * d * (b.x - a.x) / l, depth.key) == 0;
            }
          }
        }
        EXPECT_GT(waterInSight, 0);
      }
    }
  }
}

// --- moving objects --------------------------------------------------------------------

TEST_F(MkDataSceneTest, MovingObjectsTurnAboutTheirPivotsAndStayDrawnAtEveryStep) {
  // One object each course's scenery code turns about the vertical: the
  // island's turning object 600, item box 1 of the city, factory and ruin,
  // and the emerald course's dash pad (its sway).
  const s32 turned[5] = {600, 992, 778, 780, 830};
  std::vector<DrawPoly> pool(static_cast<std::size_t>(DrawPolyMax));
  for (int course = 1; course <= CourseCount; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    StartCourse(course);
    // Every object's vertices lie inside its sphere (about the pivot of a
    // moving object, so a turn keeps them there): the sphere test never
    // drops a visible object. (The level start hides some, the balloons
    // always: radius -1.)
    for (s32 i = 0; i < VisObjCount; ++i) {
      const TrackObject& o = VisObj[i];
      if (o.type == 0 || o.radius == -1) continue;
      const double cx = o.type == 2 ? o.pivotX : o.x, cy = o.type == 2 ? o.pivotY : o.y, cz = o.type == 2 ? o.pivotZ : o.z;
      for (u32 k = 0; k < o.vertexCount; ++k) {
        double p[3];
        ObjectVertex(o, k, p);
        ASSERT_LE(std::hypot(p[0] - cx, p[1] - cy, p[2] - cz), o.radius) << "object " << i << " vertex " << k;
      }
    }
    // The turned object alone under a camera 700 units off and 200 up,
    // looking at its pivot, at each step of a turn.
    const s32 id = turned[course - 1];
    ASSERT_LT(id, VisObjCount);
    ASSERT_EQ(VisObj[id].type, 2);
    const TrackObject object = VisObj[id];
    VisObj[0] = object;
    VisObjCount = 1;
    Racer target{};
    target.x = object.pivotX * 4096, target.y = -object.pivotY * 4096, target.z = object.pivotZ * 4096;
    ViewCamera camera{};
    CameraRecord record{};
    AimCameraAt(&target, CameraPoint{-(object.pivotX + 500), object.pivotY + 200, -(object.pivotZ + 500)}, &camera);
    camera_motion::Follow(&target, &camera, 0, &record);
    ViewRecord view{0, 0, 639, 479, 512, 512, 512, 320, 240, 640, 480, 0, 0, 0, 0, 0, 0, 0};
    SetViewport(&view);
    SetCamera(&record, 0);
    DrawList = pool.data();
    GouraudFlag = 0;
    std::vector<std::vector<s32>> drawn;
    for (s32 step = 0; step < 5; ++step) {
      VisObj[0].rotY = static_cast<s16>(step * 819);
      DrawPolyCount = 0;
      std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
      PXL_DrawWorldObjects();
      std::vector<s32> corners;
      for (s32 k = 0; k < DrawPolyCount; ++k) {
        for (int c = 0; c < 4; ++c) corners.push_back(DrawList[k].corner[c].x), corners.push_back(DrawList[k].corner[c].y);
      }
      EXPECT_GE(DrawPolyCount, 3) << "turn " << step * 819;
      if (!drawn.empty()) {
        EXPECT_NE(corners, drawn.back()) << "turn " << step * 819;
      }
      drawn.push_back(std::move(corners));
    }
  }
}

}  // namespace
}  // namespace tarvex::testing
