// The sample data tree as tools/mkdata writes it: every file the course
// set-up and the start-up open, in their sizes; the same bytes every run;
// each course a closed, drivable loop with its racing line, grid and lap line
// on the floor; computer-racer paths along the track; solid playfield under
// the track; character models that fit the model arrays with animations of
// whole poses; the game's own loaders reading the tree back; and each
// course's terrain file taken by the terrain checks, with floors under the
// racing line and the grid at the drawn heights, walls facing the right way,
// armed switches, a deck over the track on the level above with its ramp,
// and the driving features where mkdata/course_features.h says they are:
// breakable, height-limited and push walls, launch floors, the switch gate
// and a channel section; each course's computer-racer file with every index
// in range, an alternative section that leaves the lap and rejoins it, the
// action bytes of the floors and cells, the lap line crossed forward once a
// lap along the drivers' routes, the item boxes on the track; the empty ghost folders and the attract
// demos, recorded races the attract mode loads in its order.
//
// The tests run the built mkdata program (it sits beside the game binary)
// into a scratch folder and read what it wrote with the shared record
// readers of assets/file_formats.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "assets/character_models.h"
#include "assets/course_playfields.h"
#include "assets/file_formats.h"
#include "assets/model_constants.h"
#include "assets/moving_objects.h"
#include "assets/track.h"
#include "mkdata/course_features.h"
#include "platform/types.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// --- the tree -------------------------------------------------------------------

fs::path MkDataProgram() { return fs::path(tarvex::testing::GameBinaryPath()).parent_path() / "mkdata"; }

// A fresh folder with the tree written into it, removed afterwards.
class GeneratedTree {
 public:
  GeneratedTree() {
    std::string pattern = (fs::temp_directory_path() / "tarvex-mkdata-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    const std::string command = '\'' + MkDataProgram().string() + "' '" + root_.string() + "'";
    status_ = std::system(command.c_str());
  }
  ~GeneratedTree() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  GeneratedTree(const GeneratedTree&) = delete;
  GeneratedTree& operator=(const GeneratedTree&) = delete;

  bool ok() const { return !root_.empty() && status_ == 0; }
  const fs::path& root() const { return root_; }
  fs::path Path(const std::string& gamePath) const {
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return root_ / p;
  }
  std::vector<u8> Read(const std::string& gamePath) const {
    std::ifstream in(Path(gamePath), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Size of the file, -1 when it is missing.
  long Size(const std::string& gamePath) const {
    std::error_code e;
    const auto n = fs::file_size(Path(gamePath), e);
    return e ? -1 : static_cast<long>(n);
  }

 private:
  fs::path root_;
  int status_ = -1;
};

class MkDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(fs::exists(MkDataProgram())) << "mkdata is built beside the game: " << MkDataProgram();
    tree_ = new GeneratedTree;
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(tree_ != nullptr && tree_->ok()) << "mkdata failed"; }
  static const GeneratedTree& Tree() { return *tree_; }

 private:
  static GeneratedTree* tree_;
};

GeneratedTree* MkDataTest::tree_ = nullptr;

// --- parsing with the shared readers ----------------------------------------------

struct StoredPoint {
  double x, y, z;  // as the track loader stores them: z negated from the file
};

bool ParseGeometry(const std::vector<u8>& bytes, GeometryFile& out) {
  ByteReader in(bytes.data(), bytes.size());
  s32 rows = 0;
  if (!in.S32(rows) || rows < 0 || !in.Skip(static_cast<std::size_t>(rows) * GeoVisibilityRowBytes)) return false;
  out.visibilityRows.resize(static_cast<std::size_t>(rows));
  s32 count = 0;
  if (!in.S32(count) || count < 0) return false;
  for (s32 s = 0; s < count; ++s) {
    GeoSection section;
    s32 n = 0;
    if (!section.head.Read(in) || !in.S32(n) || n < 0) return false;
    section.vertices.resize(static_cast<std::size_t>(n));
    for (auto& v : section.vertices) {
      if (!v.Read(in)) return false;
    }
    if (!in.S32(n) || n < 0) return false;
    section.quads.resize(static_cast<std::size_t>(n));
    for (auto& q : section.quads) {
      if (!q.Read(in)) return false;
    }
    for (;;) {
      GeoPoint p{};
      if (!p.Read(in)) return false;
      if (p.tag == GeoPointTerminator) break;
      section.points.push_back(p);
    }
    out.sections.push_back(std::move(section));
  }
  if (!in.S32(count) || count < 0) return false;
  for (s32 o = 0; o < count; ++o) {
    GeoObject object;
    s32 n = 0;
    if (!object.head.Read(in) || !in.S32(n) || n < 0) return false;
    object.triangles.resize(static_cast<std::size_t>(n));
    for (auto& t : object.triangles) {
      if (!t.Read(in)) return false;
    }
    if (!in.S32(n) || n < 0) return false;
    object.quads.resize(static_cast<std::size_t>(n));
    for (auto& q : object.quads) {
      if (!q.Read(in)) return false;
    }
    if (!in.S32(n) || n < 0) return false;
    object.vertices.resize(static_cast<std::size_t>(n));
    for (auto& v : object.vertices) {
      if (!v.Read(in)) return false;
    }
    out.objects.push_back(std::move(object));
  }
  for (int list = 0; list < 6; ++list) {
    s32 n = 0;
    if (!in.S32(n) || n < 0) return false;
    out.paths[list].resize(static_cast<std::size_t>(n));
    for (auto& p : out.paths[list]) {
      if (!p.Read(in)) return false;
    }
  }
  s32 n = 0;
  if (!in.S32(n) || n < 0) return false;
  out.path6.resize(static_cast<std::size_t>(n));
  for (auto& p : out.path6) {
    if (!p.Read(in)) return false;
  }
  return in.AtEnd();
}

StoredPoint Stored(const GeoPathPoint& p) { return {double(p.x), double(p.y), -double(p.z)}; }

// The section quads in the loader's corner order (vertices 2j, 2j+1, 2j+3,
// 2j+2), stored coordinates.
struct FloorQuad {
  StoredPoint c[4];
};

std::vector<FloorQuad> SectionQuads(const GeometryFile& g) {
  std::vector<FloorQuad> quads;
  for (const GeoSection& s : g.sections) {
    auto at = [&](std::size_t i) {
      const GeoSectionVertex& v = s.vertices[i];
      return StoredPoint{double(s.head.x + v.dx), double(s.head.y + v.dy), -double(s.head.z + v.dz)};
    };
    for (std::size_t j = 0; j < s.quads.size() && 2 * j + 3 < s.vertices.size(); ++j) {
      quads.push_back({{at(2 * j), at(2 * j + 1), at(2 * j + 3), at(2 * j + 2)}});
    }
  }
  return quads;
}

double Cross2(double ax, double az, double bx, double bz) { return ax * bz - az * bx; }

// The height of the floor quad under (x, z), or false when none lies under it.
bool FloorHeightAt(const std::vector<FloorQuad>& quads, double x, double z, double& height) {
  for (const FloorQuad& q : quads) {
    // Level-ish quads only (the floors, not the walls).
    const double span = std::abs(q.c[0].y - q.c[2].y) + std::abs(q.c[1].y - q.c[3].y);
    const double size = std::hypot(q.c[0].x - q.c[2].x, q.c[0].z - q.c[2].z);
    if (size < 1 || span > size) continue;
    for (int t = 0; t < 2; ++t) {
      const StoredPoint& a = q.c[0];
      const StoredPoint& b = q.c[t == 0 ? 1 : 2];
      const StoredPoint& c = q.c[t == 0 ? 2 : 3];
      const double d = Cross2(b.x - a.x, b.z - a.z, c.x - a.x, c.z - a.z);
      if (d == 0) continue;
      const double u = Cross2(x - a.x, z - a.z, c.x - a.x, c.z - a.z) / d;
      const double v = Cross2(b.x - a.x, b.z - a.z, x - a.x, z - a.z) / d;
      if (u >= -1e-6 && v >= -1e-6 && u + v <= 1 + 1e-6) {
        height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
        return true;
      }
    }
  }
  return false;
}

// --- the courses' fixed numbers ---------------------------------------------------

struct CourseNeeds {
  int minObjects;
  int pad;
  std::vector<std::pair<int, int>> minPolygons;  // object, polygons
  s32 startLevel;     // the racers' level at the start
  s32 switches;       // collision switches the scenery code reads
  s32 firstSpecialFloor;  // floor numbers from here on have a meaning of their own
};

const CourseNeeds Needs[5] = {
    {608, 503, {{503, 72}, {426, 55}}, 0, 2, 4096},
    {1016, 899, {{899, 72}, {696, 122}}, 2, 3, 501},
    {985, 780, {{780, 72}, {783, 105}, {788, 29}, {789, 37}}, 0, 3, 4096},
    {1007, 784, {{784, 72}}, 0, 2, 63},
    {892, 830, {{830, 72}}, 2, 2, 4096},
};

// --- tests --------------------------------------------------------------------------

TEST_F(MkDataTest, WritesEveryFileOfTheCoursesAndCharactersInItsSize) {
  const GeneratedTree& t = Tree();
  std::set<std::string> pages;
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    for (int p = 0; p < f->pageCount; ++p) {
      for (int snow = 0; snow < 2; ++snow) {
        if (f->pages[p][snow] == nullptr) continue;
        pages.insert(f->pages[p][snow]);
        EXPECT_EQ(t.Size(f->pages[p][snow]), long(TPageRGBBytes)) << f->pages[p][snow];
      }
    }
    EXPECT_EQ(t.Size(f->miniMap), long(MiniMapWidth * MiniMapHeight * 3));
    EXPECT_EQ(t.Size(f->emblem), long(EmblemWidth * EmblemHeight * 3));
    for (const char* ply : f->playfield) {
      if (ply != nullptr) {
        EXPECT_EQ(t.Size(ply), long(PlayfieldFileWidth * PlayfieldFileHeight * 3)) << ply;
      }
    }
    if (f->tileMap != nullptr) {
      EXPECT_EQ(t.Size(f->tileMap), long(CourseMapBytes));
    }
    EXPECT_GT(t.Size(f->geometry), 0);
    EXPECT_GT(t.Size(f->terrain), long(TerrainHeader::kBytes));
    EXPECT_LE(t.Size(f->terrain), long(TerrainDataBytes));
    EXPECT_EQ(t.Size(f->ai), long(AIFixedBytes + AITailBytesForCourse(c)));
    for (int weather = 0; weather < 3; ++weather) {
      for (int time = 0; time < 4; ++time) {
        EXPECT_EQ(t.Size(SkyFileName(c, weather, time)), long(SkyWidth * SkyHeight * 3))
            << SkyFileName(c, weather, time);
      }
    }
  }
  // The .256 twins of every listed page the courses use.
  for (const Page256Replacement& r : Page256Replacements) {
    if (pages.count(r.raw) != 0) {
      EXPECT_EQ(t.Size(r.page256), long(Page256Bytes)) << r.page256;
    }
  }
  for (const auto& strip : WeatherStripFiles) {
    for (const char* name : strip) EXPECT_EQ(t.Size(name), long(WeatherStripWidth * WeatherStripHeight * 3)) << name;
  }
  EXPECT_EQ(t.Size(RainbowFile), long(TPageRGBBytes));
  EXPECT_EQ(t.Size(BlueScaleFile), long(TPageRGBBytes));
  EXPECT_EQ(t.Size(TarvexPageFile), long(TPageRGBBytes));
  for (const char* wallpaper : {OrviLogoWallpaper, QuillhavenLogoWallpaper, TitleWallpaper}) {
    EXPECT_EQ(t.Size(wallpaper), long(WallpaperWidth * WallpaperHeight * 3)) << wallpaper;
  }
  for (int m = 0; m < CharacterModelFileCount; ++m) {
    EXPECT_GT(t.Size(CharacterFiles[m].model), 0) << m;
    EXPECT_GT(t.Size(CharacterFiles[m].gouraud), 0) << m;
    for (int n = 1; n <= CharacterFiles[m].animationCount; ++n) {
      EXPECT_GT(t.Size(AnimationFileName(m, n)), 4) << AnimationFileName(m, n);
    }
  }
}

TEST_F(MkDataTest, WritesTheSameBytesEveryRun) {
  GeneratedTree second;
  ASSERT_TRUE(second.ok());
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Tree().root())) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), Tree().root());
    std::ifstream a(entry.path(), std::ios::binary), b(second.root() / relative, std::ios::binary);
    ASSERT_TRUE(b.good()) << relative;
    const std::string bytesA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string bytesB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytesA == bytesB) << relative;
    ++files;
  }
  EXPECT_GT(files, 300u);
}

TEST_F(MkDataTest, EveryCourseIsAClosedLoopOnFloorWithItsGridLapLineAndFixedObjects) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const int total = static_cast<int>(g.sections.size() + g.objects.size());
    EXPECT_GE(total, Needs[c - 1].minObjects);
    EXPECT_LE(total, VisObjMax);
    const std::vector<FloorQuad> quads = SectionQuads(g);

    // The racing line: a loop of at most 511 distinct nodes, evenly spaced,
    // turning gently, every node on the floor.
    const auto& line = g.paths[3];
    ASSERT_GE(line.size(), 64u);
    ASSERT_LE(line.size(), 511u);
    double total_length = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const StoredPoint a = Stored(line[i]), b = Stored(line[(i + 1) % line.size()]);
      total_length += std::hypot(b.x - a.x, b.z - a.z);
    }
    const double step = total_length / line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const StoredPoint a = Stored(line[i]), b = Stored(line[(i + 1) % line.size()]),
                        c2 = Stored(line[(i + 2) % line.size()]);
      const double d = std::hypot(b.x - a.x, b.z - a.z);
      EXPECT_GT(d, step * 0.5) << "node " << i;  // the last node comes back to the first
      EXPECT_LT(d, step * 1.5) << "node " << i;
      const double turn = std::abs(std::atan2(Cross2(b.x - a.x, b.z - a.z, c2.x - b.x, c2.z - b.z),
                                              (b.x - a.x) * (c2.x - b.x) + (b.z - a.z) * (c2.z - b.z)));
      EXPECT_LT(turn, 0.12) << "node " << i;
      double h = 0;
      ASSERT_TRUE(FloorHeightAt(quads, a.x, a.z, h)) << "no floor under node " << i;
      EXPECT_NEAR(h, a.y, 2.0) << "node " << i;
    }
    // A rise and a fall.
    double low = 1e9, high = -1e9;
    for (const auto& p : line) {
      low = std::min(low, double(p.y));
      high = std::max(high, double(p.y));
    }
    EXPECT_GT(high - low, 200);

    // Podium, grid and reverse start: 11 points on flat floor.
    ASSERT_GE(g.paths[4].size(), 11u);
    for (const auto& p : g.paths[4]) {
      const StoredPoint s = Stored(p);
      double h = 0;
      ASSERT_TRUE(FloorHeightAt(quads, s.x, s.z, h));
      EXPECT_NEAR(h, s.y, 0.5);
    }
    // The lap line: racer 0's grid point before it (code 7), the racing
    // line's second node after it (code 6).
    ASSERT_EQ(g.paths[2].size(), 4u);
    s64 px[4], pz[4];
    for (int i = 0; i < 4; ++i) {
      px[i] = s64(g.paths[2][i].x >> 12) * 4096;
      pz[i] = s64((-g.paths[2][i].z) >> 12) * 4096;
    }
    auto code = [&](const GeoPathPoint& p) {
      const s64 x = s64(p.x) * 4096, z = -s64(p.z) * 4096;
      auto side = [&](int a, int b) { return (x - px[a]) * (pz[b] - pz[a]) - (z - pz[a]) * (px[b] - px[a]) >= 0; };
      return int(side(0, 1)) + 2 * int(side(1, 2)) + 4 * int(side(3, 0));
    };
    EXPECT_EQ(code(g.paths[4][7]), 7);
    EXPECT_EQ(code(line[1]), 6);
    // City and emerald count laps only high up.
    if (c == 2) {
      EXPECT_GT(Stored(line[0]).y, 1388);
    }
    if (c == 5) {
      EXPECT_GT(Stored(line[0]).y, 1793);
    }

    // Cameras: the fly-in of 360 frames, trackside points; the dash route.
    EXPECT_GE(g.paths[1].size(), 360u);
    EXPECT_GE(g.paths[5].size(), 1u);
    EXPECT_GE(g.path6.size(), 50u);
    std::size_t points = 0;
    for (const auto& list : g.paths) points += list.size();
    EXPECT_LE(points + g.path6.size(), std::size_t(TrackPathPointMax));

    // Floors face up under the drawers' facing rule (corners 0, 1, 2 turn
    // positively about the outward normal in the world frame).
    int floors = 0;
    for (const FloorQuad& q : quads) {
      const double ux = q.c[1].x - q.c[0].x, uy = q.c[1].y - q.c[0].y, uz = q.c[1].z - q.c[0].z;
      const double vx = q.c[2].x - q.c[1].x, vy = q.c[2].y - q.c[1].y, vz = q.c[2].z - q.c[1].z;
      const double ny = uz * vx - ux * vz;
      const double level = std::abs(q.c[0].y - q.c[2].y) + std::abs(q.c[1].y - q.c[3].y);
      if (level > 60) continue;  // a wall
      EXPECT_GT(ny, 0);
      (void)uy;
      (void)vy;
      ++floors;
    }
    EXPECT_EQ(floors, int(line.size()));

    // Objects the scenery code reads at fixed numbers.
    const int sections = static_cast<int>(g.sections.size());
    // The track loader turns the moving objects by number: each must be an
    // object of the file, not a section or past the end.
    for (const ObjectRange& r : MovingObjectRanges(c)) {
      EXPECT_GE(r.first, sections) << "moving objects " << r.first << "-" << r.last;
      EXPECT_LT(r.last, sections + static_cast<int>(g.objects.size())) << "moving objects " << r.first << "-" << r.last;
    }
    for (const auto& [id, polygons] : Needs[c - 1].minPolygons) {
      ASSERT_GE(id, sections);
      const GeoObject& o = g.objects[std::size_t(id - sections)];
      EXPECT_GE(int(o.triangles.size() + o.quads.size()), polygons) << "object " << id;
    }
    const GeoObject& pad = g.objects[std::size_t(Needs[c - 1].pad - sections)];
    ASSERT_TRUE(pad.triangles.empty());
    const GeoQuad& glow = pad.quads[71];
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(glow.uv[2 * k], 128);
      EXPECT_LE(glow.uv[2 * k], 191);
      EXPECT_LE(glow.uv[2 * k + 1], 31);
    }
    // Every polygon's vertices are its own object's.
    for (const GeoObject& o : g.objects) {
      for (const GeoTriangle& t : o.triangles) {
        EXPECT_LT(std::max({t.a, t.b, t.c}), o.vertices.size());
      }
      for (const GeoQuad& q : o.quads) EXPECT_LT(std::max({q.a, q.b, q.c, q.d}), o.vertices.size());
    }
  }
}

TEST_F(MkDataTest, ComputerRacerLinesCrossTheTrackAlongTheRacingLine) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    const std::vector<u8> bytes = Tree().Read(f->ai);
    ByteReader in(bytes.data(), bytes.size());
    std::vector<AILineRecord> line(AILineCount);
    for (auto& r : line) ASSERT_TRUE(r.Read(in));
    AISectionRecord lap{}, alt{};
    ASSERT_TRUE(lap.Read(in));
    ASSERT_TRUE(alt.Read(in));
    ASSERT_GT(alt.count, 0);
    // The lap nodes a route enters other than from the node before them
    // (node 0 after the lap's last, the join after the alternative route)
    // have a twin after them on the same line.
    const int join = line[std::size_t(alt.first + alt.count - 1)].branchNode;
    // Section 0 is the lap; the city and emerald drivers start at nodes 166
    // and 168 whatever the grid, so those nodes lie at the grid.
    ASSERT_GT(lap.count, 168);
    ASSERT_LE(lap.first + lap.count, AILineCount);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<FloorQuad> quads = SectionQuads(g);
    for (int n = 0; n < lap.count; ++n) {
      const AILineRecord& r = line[std::size_t(lap.first + n)];
      const AILineRecord& next = line[std::size_t(lap.first + (n + 1) % lap.count)];
      const double mx = (r.ax + r.bx) / 2.0, mz = -(r.az + r.bz) / 2.0;
      double h = 0;
      EXPECT_TRUE(FloorHeightAt(quads, r.ax, -r.az, h)) << "node " << n;
      EXPECT_TRUE(FloorHeightAt(quads, r.bx, -r.bz, h)) << "node " << n;
      const double nx = (next.ax + next.bx) / 2.0, nz = -(next.az + next.bz) / 2.0;
      if (n == 0 || n == join) {
        EXPECT_EQ(std::hypot(nx - mx, nz - mz), 0) << "node " << n << " and its twin";
      } else {
        EXPECT_GT(std::hypot(nx - mx, nz - mz), 20) << "node " << n;
      }
    }
    const StoredPoint grid = Stored(g.paths[4][7]);
    if (c == 2 || c == 5) {
      const AILineRecord& start = line[c == 2 ? 166 : 168];
      EXPECT_LT(std::hypot((start.ax + start.bx) / 2.0 - grid.x, -(start.az + start.bz) / 2.0 - grid.z), 400);
    }
  }
}

TEST_F(MkDataTest, PlayfieldIsSolidUnderTheTrackAndPagesKeepTheKeyWhereMeant) {
  for (int c = 1; c <= 4; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    const CoursePlayfield* field = CoursePlayfieldOf(c);
    ASSERT_NE(field, nullptr);
    const float* b = field->bounds;
    const std::vector<u8> map = Tree().Read(f->tileMap);
    ASSERT_EQ(map.size(), CourseMapBytes);
    for (int snow = 0; snow < 2; ++snow) {
      const std::vector<u8> ply = Tree().Read(f->playfield[snow]);
      ASSERT_EQ(ply.size(), std::size_t(PlayfieldFileWidth * PlayfieldFileHeight * 3));
      // The playfield texel test of the race rules, on the RGB tiles.
      auto solid = [&](float x, float z) {
        const float s = field->scale;
        const int col = int(32 * (x - b[0] * s) / ((b[2] - b[0]) * s / 128));
        const int row = int(32 * (z - b[3] * s) / ((b[1] - b[3]) * s / 128));
        if (col < 0 || col > 4095 || row < 0 || row > 4095) return false;
        const int r = 4095 - row;
        const int tile = map[std::size_t((r >> 5) * 256 + (col >> 5))];
        if (tile >= PlayfieldTileCount) return false;
        const std::size_t at = std::size_t(((tile / 10) * 32 + (r & 31)) * PlayfieldFileWidth + (tile % 10) * 32 + (col & 31)) * 3;
        return !IsKeyColour(ply[at], ply[at + 1], ply[at + 2]);
      };
      GeometryFile g;
      ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
      for (const auto& p : g.paths[3]) EXPECT_TRUE(solid(float(p.x), float(-p.z)));
      for (const auto& p : g.paths[4]) EXPECT_TRUE(solid(float(p.x), float(-p.z)));
      bool water = false;
      for (std::size_t i = 0; i < ply.size(); i += 3) water = water || IsKeyColour(ply[i], ply[i + 1], ply[i + 2]);
      EXPECT_TRUE(water) << "the tiles hold water";
    }
  }
  // Floor and wall pages have no transparent texels; the effects page has.
  auto keyed = [&](const std::string& name) {
    const std::vector<u8> p = Tree().Read(name);
    int n = 0;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) n += IsKeyColour(p[i], p[i + 1], p[i + 2]);
    return n;
  };
  for (int c = 1; c <= CourseCount; ++c) {
    EXPECT_EQ(keyed(CourseFiles(c)->pages[0][0]), 0) << CourseFiles(c)->pages[0][0];
    EXPECT_EQ(keyed(CourseFiles(c)->pages[1][0]), 0) << CourseFiles(c)->pages[1][0];
  }
  EXPECT_GT(keyed("general\\misc00.raw"), 1000);
  // Every .256 twin shows exactly its .raw page.
  for (const Page256Replacement& r : Page256Replacements) {
    if (Tree().Size(r.page256) < 0) continue;
    const std::vector<u8> raw = Tree().Read(r.raw), p256 = Tree().Read(r.page256);
    ASSERT_EQ(p256.size(), Page256Bytes);
    ASSERT_EQ(raw.size(), TPageRGBBytes);
    int differ = 0;
    for (int i = 0; i < TPagePixels; ++i) {
      const u8 index = p256[Page256Head::kBytes + std::size_t(i)];
      for (int k = 0; k < 3; ++k) differ += p256[std::size_t(index) * 3 + std::size_t(k)] != raw[std::size_t(i) * 3 + std::size_t(k)];
    }
    EXPECT_EQ(differ, 0) << r.page256;
  }
  // The mask: levels 3, 2 and 1 all present.
  const std::vector<u8> mask = Tree().Read(BlueScaleFile);
  std::set<u8> blues;
  for (std::size_t i = 2; i < mask.size(); i += 3) blues.insert(mask[i]);
  EXPECT_TRUE(blues.count(BlueScaleLevel3) && blues.count(BlueScaleLevel2) && blues.count(BlueScaleLevel1));
}

// --- characters -------------------------------------------------------------------------

struct ParsedModel {
  ModelFile file;
  int vertices = 0, polygons = 0;
};

bool ParseModel(const std::vector<u8>& bytes, ParsedModel& out) {
  ByteReader in(bytes.data(), bytes.size());
  for (;;) {
    s32 n = 0;
    if (!in.S32(n)) return false;
    if (n == ModelFileTerminator) break;
    if (n < 0) return false;
    ModelFileLimb limb;
    limb.vertices.resize(std::size_t(n));
    for (auto& v : limb.vertices) {
      if (!v.Read(in)) return false;
    }
    if (!in.S32(n) || n < 0) return false;
    limb.triangles.resize(std::size_t(n));
    for (auto& t : limb.triangles) {
      if (!t.Read(in)) return false;
    }
    if (!in.S32(n) || n < 0) return false;
    limb.quads.resize(std::size_t(n));
    for (auto& q : limb.quads) {
      if (!q.Read(in)) return false;
    }
    out.vertices += int(limb.vertices.size());
    out.polygons += int(limb.triangles.size() + limb.quads.size());
    out.file.limbs.push_back(std::move(limb));
  }
  return in.AtEnd();
}

// The drawers' limb transform (race model, body heading 0, no pitch or
// roll): vertex v of a limb in pose record F, in the world frame (x, y up, z).
struct V3 {
  double x, y, z;
};
V3 PoseVertex(const ModelFileVertex& v, const AnimFrameRecord& f, int limbLift) {
  auto S = [](s32 a) { return std::sin(2 * M_PI * (a & 4095) / 4096); };
  auto C = [](s32 a) { return std::cos(2 * M_PI * (a & 4095) / 4096); };
  double m[3][3];
  const s32 a = f.angleY + 1024;
  const double rows[3][3] = {{C(a), 0, -S(a)}, {0, 1, 0}, {S(a), 0, C(a)}};
  std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
  auto turn = [&](int i, int j, s32 angle) {
    for (auto& r : m) {
      const double u = r[i], w = r[j];
      r[i] = u * C(angle) - w * S(angle);
      r[j] = u * S(angle) + w * C(angle);
    }
  };
  turn(1, 2, f.angleX);
  turn(0, 1, f.angleZ);
  for (auto& r : m) r[2] = -r[2];
  // Body rows at heading 0 (Y = 1024): (0, 0, -1), (0, 1, 0), (1, 0, 0).
  const double body[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  const double lv[3] = {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                        v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
  const double t[3] = {double(f.tx) + lv[0], double(f.ty) + 16.0 * limbLift + lv[1], -double(f.tz) + lv[2]};
  return {t[0] * body[0][0] + t[1] * body[1][0] + t[2] * body[2][0],
          t[0] * body[0][1] + t[1] * body[1][1] + t[2] * body[2][1],
          t[0] * body[0][2] + t[1] * body[1][2] + t[2] * body[2][2]};
}

TEST_F(MkDataTest, ModelsFitTheArraysFaceOutAndAnimateInWholePoses) {
  int limbs = 0, vertices = 0, polygons = 0, frames = 0;
  std::vector<ParsedModel> models(CharacterModelFileCount);
  std::vector<std::vector<AnimFrameRecord>> poses(CharacterModelFileCount);
  for (int m = 0; m < CharacterModelFileCount; ++m) {
    SCOPED_TRACE(m);
    ParsedModel& model = models[std::size_t(m)];
    ASSERT_TRUE(ParseModel(Tree().Read(CharacterFiles[m].model), model));
    const int limbCount = int(model.file.limbs.size());
    ASSERT_GE(limbCount, 1);
    EXPECT_LE(limbCount, ModelLimbsPerModelMax);
    for (const ModelFileLimb& limb : model.file.limbs) {
      for (const GeoTriangle& t : limb.triangles) EXPECT_LT(std::max({t.a, t.b, t.c}), limb.vertices.size());
      for (const GeoQuad& q : limb.quads) EXPECT_LT(std::max({q.a, q.b, q.c, q.d}), limb.vertices.size());
    }
    limbs += limbCount;
    vertices += model.vertices;
    polygons += model.polygons;
    for (int n = 1; n <= CharacterFiles[m].animationCount; ++n) {
      const std::vector<u8> bytes = Tree().Read(AnimationFileName(m, n));
      ASSERT_EQ((bytes.size() - 4) % AnimFrameRecord::kBytes, 0u);
      const std::size_t records = (bytes.size() - 4) / AnimFrameRecord::kBytes;
      EXPECT_EQ(records % std::size_t(limbCount), 0u) << "file " << n << " holds whole poses";
      ByteReader in(bytes.data() + 4, bytes.size() - 4);
      for (std::size_t r = 0; r < records; ++r) {
        AnimFrameRecord f{};
        ASSERT_TRUE(f.Read(in));
        poses[std::size_t(m)].push_back(f);
      }
    }
    frames += int(poses[std::size_t(m)].size());
    // Character 0's animation lists use frame numbers up to 116.
    EXPECT_GE(int(poses[std::size_t(m)].size()) / limbCount, 116);
    EXPECT_EQ(Tree().Size(CharacterFiles[m].gouraud), long(GouraudDirections) * 3 * model.vertices);

    // Standing (pose 28), every polygon faces away from its limb's middle
    // under the facing rule, and no pivot is below the ground.
    const auto& pose = poses[std::size_t(m)];
    for (int l = 0; l < limbCount; ++l) {
      const ModelFileLimb& limb = model.file.limbs[std::size_t(l)];
      const AnimFrameRecord& f = pose[std::size_t(28 * limbCount + l)];
      EXPECT_GE(f.ty + 16 * CharacterModelConstants[m].limbLift, 0) << "limb " << l;
      std::vector<V3> w;
      for (const auto& v : limb.vertices) w.push_back(PoseVertex(v, f, CharacterModelConstants[m].limbLift));
      // The middle of each closed part of the limb (a limb may have several,
      // like two tails): the vertices its polygons join.
      std::vector<std::size_t> part(w.size());
      for (std::size_t i = 0; i < part.size(); ++i) part[i] = i;
      auto root = [&](std::size_t i) {
        while (part[i] != i) i = part[i] = part[part[i]];
        return i;
      };
      auto join = [&](std::vector<u16> c) {
        for (u16 v : c) part[root(v)] = root(c[0]);
      };
      std::vector<bool> used(w.size(), false);
      auto use = [&](std::vector<u16> c, u16 flags) {
        if (flags & 2) return;
        join(c);
        for (u16 v : c) used[v] = true;
      };
      for (const GeoTriangle& t : limb.triangles) use({t.a, t.b, t.c}, t.flags);
      for (const GeoQuad& q : limb.quads) use({q.a, q.b, q.c, q.d}, q.flags);
      std::map<std::size_t, std::pair<V3, int>> middles;
      V3 whole{0, 0, 0};
      int wholeCount = 0;
      for (std::size_t i = 0; i < w.size(); ++i) {
        if (!used[i]) continue;
        auto& [sum, count] = middles[root(i)];
        sum = {sum.x + w[i].x, sum.y + w[i].y, sum.z + w[i].z};
        ++count;
        whole = {whole.x + w[i].x, whole.y + w[i].y, whole.z + w[i].z};
        ++wholeCount;
      }
      auto faces = [&](std::vector<u16> corners) {
        // A part of a few vertices is a loose face: the limb's middle then.
        auto [sum, count] = middles[root(corners[0])];
        if (count < 8) {
          sum = whole;
          count = wholeCount;
        }
        const V3 mid{sum.x / count, sum.y / count, sum.z / count};
        const V3 a = w[corners[0]], b = w[corners[1]], c2 = w[corners[2]];
        const V3 d = corners.size() > 3 ? w[corners[3]] : c2;
        const V3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c2.x - b.x, c2.y - b.y, c2.z - b.z};
        V3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        if (std::abs(n.x) + std::abs(n.y) + std::abs(n.z) < 1e-6) {  // a cone's tip
          const V3 e{d.x - c2.x, d.y - c2.y, d.z - c2.z};
          n = {v.y * e.z - v.z * e.y, v.z * e.x - v.x * e.z, v.x * e.y - v.y * e.x};
        }
        const V3 o{(a.x + c2.x) / 2 - mid.x, (a.y + c2.y) / 2 - mid.y, (a.z + c2.z) / 2 - mid.z};
        return n.x * o.x + n.y * o.y + n.z * o.z > 0;
      };
      int out = 0, all = 0;
      // (Polygons drawn from both sides, file flag 2, are left out.)
      for (const GeoTriangle& t : limb.triangles) {
        if ((t.flags & 2) == 0) out += faces({t.c, t.b, t.a}), ++all;
      }
      for (const GeoQuad& q : limb.quads) {
        if ((q.flags & 2) == 0) out += faces({q.d, q.c, q.b, q.a}), ++all;
      }
      EXPECT_EQ(out, all) << "limb " << l;
    }
  }
  EXPECT_LE(limbs, ModelLimbMax);
  EXPECT_LE(vertices, ModelVertexMax);
  EXPECT_LE(polygons, ModelPolygonMax);
  EXPECT_LE(frames, ModelFrameMax);
  // The drawers and the scenery code read these by number.
  EXPECT_GE(models[1].vertices, 340);
  EXPECT_GE(models[3].polygons, 117);
  EXPECT_GE(models[5].polygons, 52);
  EXPECT_GE(models[6].polygons, 1);
  EXPECT_GE(models[7].polygons, 32);
  EXPECT_GE(models[8].polygons, 64);
  // The exhaust flames of models 5, 7 and 8: the drawers scroll u within an
  // 8-texel cell and v from 96, on polygons 48-51, 28-31 and 56-63.
  static constexpr int Flames[3][3] = {{5, 48, 4}, {7, 28, 4}, {8, 56, 8}};
  for (const auto& [m, first, count] : Flames) {
    std::vector<const u8*> uvs;
    for (const ModelFileLimb& limb : models[std::size_t(m)].file.limbs) {
      for (std::size_t i = 0; i < limb.triangles.size(); ++i) uvs.push_back(nullptr);
      for (const GeoQuad& q : limb.quads) uvs.push_back(q.uv);
    }
    for (int p = first; p < first + count; ++p) {
      ASSERT_LT(std::size_t(p), uvs.size());
      ASSERT_NE(uvs[std::size_t(p)], nullptr) << "model " << m << " polygon " << p << " is a quad";
      const u8* uv = uvs[std::size_t(p)];
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(uv[2 * k] / 8, uv[0] / 8) << "model " << m << " polygon " << p;
        EXPECT_GE(uv[2 * k + 1], 96);
      }
    }
  }

  // Character 1's joint tubes join rings of six vertices that stay together
  // in every pose: shoulder, elbow, hip and knee.
  static constexpr int Groups[4][12] = {
      {175, 176, 178, 179, 177, 174, 187, 181, 180, 193, 195, 188},
      {184, 185, 197, 192, 191, 194, 208, 207, 210, 209, 206, 205},
      {303, 304, 306, 308, 307, 305, 319, 318, 325, 322, 312, 311},
      {320, 321, 326, 314, 315, 323, 334, 338, 339, 337, 336, 335}};
  const ParsedModel& fenwy = models[1];
  const int limbCount = int(fenwy.file.limbs.size());
  auto limbOf = [&](int vertex, int& local) {
    for (int l = 0; l < limbCount; ++l) {
      const int n = int(fenwy.file.limbs[std::size_t(l)].vertices.size());
      if (vertex < n) {
        local = vertex;
        return l;
      }
      vertex -= n;
    }
    return -1;
  };
  for (int pose = 0; pose < 120; pose += 7) {
    for (const auto& group : Groups) {
      V3 centre[2] = {{0, 0, 0}, {0, 0, 0}};
      int limb[2] = {-1, -1};
      for (int k = 0; k < 12; ++k) {
        int local = 0;
        const int l = limbOf(group[k], local);
        ASSERT_GE(l, 0);
        if (limb[k / 6] < 0) limb[k / 6] = l;
        EXPECT_EQ(l, limb[k / 6]) << "a ring lies in one limb";
        const V3 p = PoseVertex(fenwy.file.limbs[std::size_t(l)].vertices[std::size_t(local)],
                                poses[1][std::size_t(pose * limbCount + l)], CharacterModelConstants[1].limbLift);
        centre[k / 6] = {centre[k / 6].x + p.x / 6, centre[k / 6].y + p.y / 6, centre[k / 6].z + p.z / 6};
      }
      EXPECT_NE(limb[0], limb[1]);
      EXPECT_LT(std::hypot(centre[0].x - centre[1].x, centre[0].y - centre[1].y, centre[0].z - centre[1].z), 80)
          << "pose " << pose << " group " << group[0];
    }
  }
}

// --- the game's loaders on the tree -------------------------------------------------------

class MkDataLoaderTest : public MkDataTest {
 protected:
  void SetUp() override {
    MkDataTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(Tree().root());
    saved_ = {VisObj, TrackVertices, TrackPolygons, TrackPoints, TrackPathBlock};
    // What a load leaves pointing into the test's arrays, and their counts,
    // go back with the arrays.
    loaderState_.KeepAll(VisObjCount, TrackVertexCount, TrackPolygonCount, TrackPointCount, PathList, PathCount,
                         TrackPathLength);
    VisObj = new TrackObject[VisObjMax]();
    TrackVertices = new TrackVertex[TrackVertexMax]();
    TrackPolygons = new TrackPolygon[TrackPolygonMax]();
    TrackPoints = new TrackPoint[TrackPointMax]();
    TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
    savedCourse_ = Course;
    FirstLogMessage = 1;
  }
  void TearDown() override {
    delete[] VisObj;
    delete[] TrackVertices;
    delete[] TrackPolygons;
    delete[] TrackPoints;
    delete[] TrackPathBlock;
    VisObj = saved_.visObj;
    TrackVertices = saved_.vertices;
    TrackPolygons = saved_.polygons;
    TrackPoints = saved_.points;
    TrackPathBlock = saved_.path;
    loaderState_.Restore();
    Course = savedCourse_;
    std::error_code ignored;
    fs::remove(Tree().root() / "tarvex.log", ignored);
    fs::current_path(previous_);
  }
  static std::string Log() {
    std::ifstream in("tarvex.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  struct Arrays {
    TrackObject* visObj;
    TrackVertex* vertices;
    TrackPolygon* polygons;
    TrackPoint* points;
    TrackPathPoint* path;
  };
  fs::path previous_;
  Arrays saved_{};
  testing::SavedGlobals loaderState_;
  s32 savedCourse_ = 0;
};

TEST_F(MkDataLoaderTest, LoadersReadTheWholeTreeBackWithoutAFault) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    Course = c;
    LoadTrack3(f->geometry);
    UpdateObjectVertices();
    EXPECT_EQ(VisObjCount, s32(g.sections.size() + g.objects.size()));
    EXPECT_GT(TrackVertexCount, 0);
    EXPECT_GT(TrackPolygonCount, 0);
    EXPECT_GT(TrackPointCount, 0);
    EXPECT_EQ(TrackPathLength, s32(g.paths[3].size()));
    EXPECT_GE(PathCount[4], 11);
    LoadAI(f->ai);
    EXPECT_GT(AISections[0].count, 168);
    if (f->tileMap != nullptr) LoadMap(f->tileMap);
  }
  LoadCharacterModels();
  LoadCharacterAnimations();
  LoadCharacterGouraudTables();
  EXPECT_EQ(MODELCOUNT, CharacterModelFileCount);
  EXPECT_GT(MODELLIMBCOUNT, 0);
  EXPECT_GT(MODELVERTEXCOUNT, 0);
  EXPECT_GT(MODELPOLYGONCOUNT, 0);
  EXPECT_GE(MODELFRAMECOUNT, 116 * MODELLIMBCOUNT);
  for (int m = 0; m < CharacterModelFileCount; ++m) EXPECT_GT(CharacterModels[m].limbCount, 0) << m;
  // The loaders log one line for each fault they find: none here.
  const std::string log = Log();
  for (const char* loader : {"LoadTrack3:", "LoadAI:", "LoadMap:", "LoadModel:", "LoadAnimation:", "LoadGouraudTable:"}) {
    EXPECT_EQ(log.find(loader), std::string::npos) << log;
  }
}


// --- the terrain files -----------------------------------------------------------------

// The up-facing floors the geometry draws: the section quads and the quads
// of the objects (moved to their pivots), in stored coordinates.
std::vector<FloorQuad> DrawnFloors(const GeometryFile& g) {
  std::vector<FloorQuad> all = SectionQuads(g);
  for (const GeoObject& o : g.objects) {
    auto at = [&](u16 i) {
      const GeoObjectVertex& v = o.vertices[i];
      return StoredPoint{double(o.head.pivotX + v.x), double(o.head.pivotY + v.y), -double(o.head.pivotZ + v.z)};
    };
    for (const GeoQuad& q : o.quads) all.push_back({{at(q.d), at(q.c), at(q.b), at(q.a)}});
  }
  std::vector<FloorQuad> up;
  for (const FloorQuad& q : all) {
    const double ux = q.c[1].x - q.c[0].x, uz = q.c[1].z - q.c[0].z;
    const double vx = q.c[2].x - q.c[1].x, vz = q.c[2].z - q.c[1].z;
    if (uz * vx - ux * vz > 0) up.push_back(q);
  }
  return up;
}

// Heights of the drawn floors under (x, z), split as the terrain splits a
// quad (corners 0-2).
std::vector<double> DrawnHeightsAt(const std::vector<FloorQuad>& quads, double x, double z) {
  std::vector<double> heights;
  for (const FloorQuad& q : quads) {
    std::vector<FloorQuad> one{q};
    double h = 0;
    if (FloorHeightAt(one, x, z, h)) heights.push_back(h);
  }
  return heights;
}

// The floor heights of the terrain come from whole-unit edge points and
// truncated per-unit steps: on these gentle slopes that stays within half a
// unit of the plane through the same vertices (the racing line's own points
// are whole units too).
constexpr double kHeightSlack = 0.5;

// Terrain heights (20.12, y down) as stored heights (whole units, up).
double Up(s32 terrainY) { return -terrainY / 4096.0; }

struct QuadCorners {
  CollVertex v[4];
};
QuadCorners CornersOf(s32 quad) {
  const auto q = CollEdgeAt(quad);
  return {{CollVertexAtOffset(q.q[0]), CollVertexAtOffset(q.q[1]), CollVertexAtOffset(q.q[2]),
           CollVertexAtOffset(q.q[3])}};
}

// Whether the cell list of the cell holding (x, z) (whole units) names an
// entry.
bool CellLists(s32 x, s32 z, u16 entry) {
  const s32 cx = (x - GridOriginX) / GridCellX, cz = (z - GridOriginZ) / GridCellZ;
  if (cx < 0 || cx >= CollGridSide || cz < 0 || cz >= CollGridSide) return false;
  for (s32 i = CollGridAt(cx, cz); i < CollListLength; ++i) {
    const CollListEntry e = CollListAt(i);
    if (e.word == CollListEntry::kEmpty) return false;
    if ((e.word & ~CollListEntry::kLast) == entry) return true;
    if (e.last()) return false;
  }
  return false;
}

bool InAnyCellList(u16 entry) {
  for (s32 i = 0; i < CollListLength; ++i) {
    const CollListEntry e = CollListAt(i);
    if (e.word != CollListEntry::kEmpty && (e.word & ~CollListEntry::kLast) == entry) return true;
  }
  return false;
}

TEST_F(MkDataLoaderTest, GhostFoldersStandReadyAndTheAttractDemosAreRecordedRaces) {
  for (const char* mode : {"normal", "reverse"}) {
    for (const char* course : {"island", "city", "factory", "ruin", "emerald"}) {
      const fs::path folder = Tree().root() / "ghost" / mode / course;
      EXPECT_TRUE(fs::is_directory(folder)) << folder;
      EXPECT_TRUE(fs::is_empty(folder)) << folder;
    }
  }
  // The attract mode finds the four read-only demos in its order, then
  // (no race has been saved yet) comes round to the first again.
  const s32 savedDifficulty = GameSettings.Difficulty;
  DemoIndex = -1;
  struct Demo {
    s32 index, course;
  };
  for (const Demo d : {Demo{0, 1}, Demo{1, 2}, Demo{2, 4}, Demo{3, 3}, Demo{0, 1}}) {
    SCOPED_TRACE(d.course);
    ASSERT_EQ(LoadNextDemo(), 1);
    EXPECT_EQ(DemoIndex, d.index);
    EXPECT_EQ(Course, d.course);
    // A single race at the normal difficulty, recorded for 30 seconds.
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(SubMode, 0);
    EXPECT_EQ(PlayerCount, 1);
    EXPECT_EQ(RacerCount, 5);
    EXPECT_EQ(GameSettings.Difficulty, 1);
    EXPECT_EQ(DemoStride, 900);
    // The words as the recorder stores them: masked while the countdown
    // runs, never a start button, and the racer driven after it.
    s32 driven = 0;
    for (s32 f = 0; f < DemoStride; ++f) {
      if (f < 60) {
        EXPECT_EQ(DemoPads[f] & ~0x3957, 0) << f;
      }
      EXPECT_EQ(DemoPads[f] & 0x0800, 0) << f;
      driven += (DemoPads[f] & 0x1000) != 0;
    }
    EXPECT_EQ(driven, 900 - 60);
  }
  EXPECT_EQ(Log(), "");
  GameSettings.Difficulty = savedDifficulty;
}

class MkDataTerrainTest : public MkDataLoaderTest {
 protected:
  void TearDown() override {
    InstallEmptyTerrain();
    MkDataLoaderTest::TearDown();
  }
  // Loads course c's terrain file as the course set-up does.
  static void LoadCourseTerrain(int c) {
    LoadTerrain(CourseFiles(c)->terrain);
    InitCollisionPointers();
  }
};

TEST_F(MkDataTerrainTest, EveryTerrainFilePassesTheChecksAndLoadsWithoutTheFaultLine) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    const std::vector<u8> bytes = Tree().Read(f->terrain);
    ASSERT_GT(bytes.size(), TerrainHeader::kBytes);
    ASSERT_LE(bytes.size(), TerrainDataBytes);
    const char* fault = CheckTerrainBlock(bytes.data(), bytes.size());
    EXPECT_EQ(fault, nullptr) << fault;
    LoadCourseTerrain(c);
    EXPECT_EQ(TerrainFileRead, AssetRead::Read);
    EXPECT_EQ(TerrainDataLength, s32(bytes.size()));
    EXPECT_EQ(CollVertices, TerrainData + LoadU32(bytes.data()));
    // The limits of the numbers that index other tables.
    EXPECT_LE(CollEdgeCount, s32(AIBlockBytes));
    EXPECT_LE(CollFloorCount, Needs[c - 1].firstSpecialFloor);
    EXPECT_LE(CollWallCount, 4096);
    // Everything lies inside the grid (whose cells are the lists').
    const s32 endX = GridOriginX + CollGridSide * GridCellX, endZ = GridOriginZ + CollGridSide * GridCellZ;
    for (s32 i = 0; i < CollVertexCount; ++i) {
      const CollVertex v = CollVertexAtOffset(u16(i * CollVertex::kBytes));
      EXPECT_TRUE(v.x >= GridOriginX && v.x < endX && v.z >= GridOriginZ && v.z < endZ) << "vertex " << i;
      EXPECT_LT(v.y, 0) << "vertex " << i << " above the ground plane";
    }
    for (s32 i = 0; i < CollWallPointCount; ++i) {
      const CollWallPoint p = CollWallPointAt(i);
      EXPECT_TRUE(p.x >= GridOriginX && p.x < endX && p.z >= GridOriginZ && p.z < endZ) << "wall point " << i;
    }
  }
  EXPECT_EQ(Log().find("InitCollisionPointers:"), std::string::npos) << Log();
}

TEST_F(MkDataTerrainTest, FloorsLieUnderTheRacingLineAndTheGridAtTheGeometrysHeights) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<FloorQuad> sections = SectionQuads(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    // The racing line, on the floor the racers start on: by level, and as
    // the highest floor below a point 100 units above it.
    for (std::size_t i = 0; i < g.paths[3].size(); ++i) {
      const StoredPoint p = Stored(g.paths[3][i]);
      double drawn = 0;
      ASSERT_TRUE(FloorHeightAt(sections, p.x, p.z, drawn)) << "node " << i;
      const s32 x = s32(p.x) * 4096, z = s32(p.z) * 4096;
      const s32 h = GetFloorHeightAt(x, z, level);
      EXPECT_NEAR(Up(h), drawn, kHeightSlack) << "node " << i;
      EXPECT_NEAR(Up(h), p.y, kHeightSlack) << "node " << i;
      EXPECT_EQ(FindGroundPolygon(x, h - 100 * 4096, z), h) << "node " << i;
      EXPECT_EQ(CollFloorAt(FoundFloor).level, level) << "node " << i;
    }
    // Podium, grid and reverse start: on level floor, and so is the floor
    // around each point (the podium's outer places stand 100 units from the
    // track's edges).
    ASSERT_GE(g.paths[4].size(), 11u);
    for (std::size_t i = 0; i < g.paths[4].size(); ++i) {
      const StoredPoint p = Stored(g.paths[4][i]);
      double drawn = 0;
      ASSERT_TRUE(FloorHeightAt(sections, p.x, p.z, drawn)) << "start point " << i;
      for (int dx = -60; dx <= 60; dx += 60) {
        for (int dz = -60; dz <= 60; dz += 60) {
          const s32 x = (s32(p.x) + dx) * 4096, z = (s32(p.z) + dz) * 4096;
          const s32 h = GetFloorHeightAt(x, z, level);
          EXPECT_NEAR(Up(h), drawn, kHeightSlack) << "start point " << i << " " << dx << "," << dz;
          ASSERT_EQ(FindGroundPolygon(x, h - 100 * 4096, z), h) << "start point " << i;
          const CollFloor floor = CollFloorAt(FoundFloor);
          EXPECT_EQ(floor.level, level);
          EXPECT_LE(CollEdgeAt(floor.firstQuad + FoundFloorQuad).ny, -3784) << "start point " << i;
        }
      }
    }
  }
}

TEST_F(MkDataTerrainTest, TerrainFloorsAreTheDrawnFloorsWoundForTheInsideTest) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<FloorQuad> drawn = DrawnFloors(g);
    LoadCourseTerrain(c);
    ASSERT_GT(CollFloorCount, 0);
    for (s32 floor = 0; floor < CollFloorCount; ++floor) {
      const CollFloor fl = CollFloorAt(floor);
      EXPECT_GE(fl.level, Needs[c - 1].startLevel) << "floor " << floor;
      for (s32 k = 0; k < fl.quadCount; ++k) {
        const s32 quad = fl.firstQuad + k;
        const QuadCorners q = CornersOf(quad);
        // The middle of the quad in whole units: inside it and no other quad
        // of its floor, in its floor's circle and its cell's list.
        const s32 mx = (q.v[0].x + q.v[1].x + q.v[2].x + q.v[3].x) / 4;
        const s32 mz = (q.v[0].z + q.v[1].z + q.v[2].z + q.v[3].z) / 4;
        const s32 x = mx * 4096, z = mz * 4096;
        ASSERT_EQ(IsPointInFloorPolygon(x, z, floor), 1) << "floor " << floor << " quad " << k;
        EXPECT_EQ(HitFloorQuad, k) << "floor " << floor;
        EXPECT_EQ(HitFloorLevel, fl.level);
        const s64 dx = mx - fl.centreX, dz = mz - fl.centreZ;
        EXPECT_LT(dx * dx + dz * dz, fl.radiusSquared) << "floor " << floor;
        EXPECT_TRUE(CellLists(mx, mz, u16(floor))) << "floor " << floor;
        // Drawn at the same height.
        const double h = Up(GetFloorPolygonHeight(x, z, floor, k));
        bool found = false;
        for (double d : DrawnHeightsAt(drawn, mx, mz)) found = found || std::abs(d - h) <= kHeightSlack;
        EXPECT_TRUE(found) << "no drawn floor at height " << h << " under floor " << floor << " quad " << k;
        // The normal: unit length x 4096, up, square to the quad's diagonals.
        const auto e = CollEdgeAt(quad);
        const double n[3] = {double(e.nx), double(e.ny), double(e.nz)};
        EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 4096, 8) << "quad " << quad;
        EXPECT_LT(e.ny, 0) << "quad " << quad;
        for (int d = 0; d < 2; ++d) {
          const CollVertex &a = q.v[d], &b = q.v[d + 2];
          const double dd[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
          const double along = std::hypot(dd[0], dd[1], dd[2]);
          EXPECT_LT(std::abs(n[0] * dd[0] + n[1] * dd[1] + n[2] * dd[2]) / (4096 * along), 0.01) << "quad " << quad;
        }
      }
    }
  }
}

TEST_F(MkDataTerrainTest, WallsTurnTheirBacksToTheFloorAndSwitchesAreArmedTriggersInNoList) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    LoadCourseTerrain(c);
    const auto& line = g.paths[3];
    std::set<s32> triggers;
    ASSERT_EQ(CollSwitchCount, Needs[c - 1].switches);
    for (s32 i = 0; i < CollSwitchCount; ++i) {
      const CollSwitch sw = CollSwitchAt(i);
      EXPECT_EQ(sw.state, 1) << "switch " << i << " armed";
      ASSERT_GE(sw.wallA, 0);
      ASSERT_LT(sw.wallA, CollWallCount);
      EXPECT_TRUE(sw.wallB == -1 || (sw.wallB >= 0 && sw.wallB < CollWallCount));
      for (s32 w : {s32(sw.wallA), s32(sw.wallB)}) {
        if (w < 0) continue;
        triggers.insert(w);
        // The gate's switch has the gate itself for its wall (a test of
        // its own); every other switch's walls are pure triggers.
        if (i != course_features::GateSwitch) {
          EXPECT_FALSE(InAnyCellList(u16(CollListEntry::kWall | w))) << "trigger wall " << w;
        }
        // Its zone lies on the track, where racers on the start level run.
        const CollWall wall = CollWallAt(w);
        EXPECT_NE(wall.levelMask & (1u << Needs[c - 1].startLevel), 0u);
        EXPECT_LT(GetFloorHeightAt(wall.centreX * 4096, wall.centreZ * 4096, Needs[c - 1].startLevel), 0);
      }
    }
    int walls = 0;
    for (s32 w = 0; w < CollWallCount; ++w) {
      if (triggers.count(w) != 0) continue;
      const CollWall wall = CollWallAt(w);
      // The walls of the deck and the driving features (on one level only,
      // or breaking, passed over or pushing) have tests of their own; the
      // rest keep racers on the track.
      if (wall.levelMask != 0xFFFF || wall.push != 0 || wall.breakable != 0 || wall.heightLimited != 0) continue;
      ++walls;
      ASSERT_GE(wall.pointCount, 2);
      for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
        const CollWallPoint a = CollWallPointAt(wall.firstPoint + k), b = CollWallPointAt(wall.firstPoint + k + 1);
        // The nearest racing-line node to the segment lies behind it: a
        // racer crossing it from the track is bounced.
        const double mx = (a.x + b.x) / 2.0, mz = (a.z + b.z) / 2.0;
        StoredPoint near{};
        double best = 1e18;
        for (const auto& node : line) {
          const StoredPoint p = Stored(node);
          const double d = std::hypot(p.x - mx, p.z - mz);
          if (d < best) {
            best = d;
            near = p;
          }
        }
        EXPECT_LT(Cross2(near.x - a.x, near.z - a.z, b.x - a.x, b.z - a.z), 0) << "wall " << w << " segment " << k;
        // Every cell the segment passes lists the wall, and its circle holds
        // the segment.
        const double length = std::hypot(double(b.x - a.x), double(b.z - a.z));
        const int steps = std::max(1, int(length / 64));
        for (int t = 0; t <= steps; ++t) {
          const s32 x = s32(std::lround(a.x + (b.x - a.x) * double(t) / steps));
          const s32 z = s32(std::lround(a.z + (b.z - a.z) * double(t) / steps));
          EXPECT_TRUE(CellLists(x, z, u16(CollListEntry::kWall | w))) << "wall " << w << " at " << x << "," << z;
          const s64 dx = x - wall.centreX, dz = z - wall.centreZ;
          EXPECT_LE(dx * dx + dz * dz, wall.radiusSquared) << "wall " << w;
        }
      }
    }
    EXPECT_GE(walls, 2 * 32);
  }
}

// --- the deck and the driving features ---------------------------------------------------

namespace cf = course_features;

// Whole world units to 20.12 and back.
s32 MkdataFixed(double units) { return s32(std::lround(units * 4096)); }

// The floor a grounded racer with its feet at y (20.12, y down) on `level`
// takes at (x, z), by the floor search's choice: every floor of the cell's
// list whose circle and polygon hold the point; one of a higher level only
// when the racer is less than 64 units below it; the highest, the later of
// two at the same height. floor -1: none (the ground plane, level 0).
struct Stand {
  s32 floor = -1, quad = 0, height = 0, level = 0;
};
Stand FloorUnder(s32 x, s32 z, s32 y, s32 level) {
  const s32 cx = std::clamp(((x >> 12) - GridOriginX) / GridCellX, 0, CollGridSide - 1);
  const s32 cz = std::clamp(((z >> 12) - GridOriginZ) / GridCellZ, 0, CollGridSide - 1);
  Stand best;
  for (s32 i = CollGridAt(cx, cz); i < CollListLength; ++i) {
    const CollListEntry e = CollListAt(i);
    if (e.word == CollListEntry::kEmpty) break;
    if (!e.wall()) {
      const CollFloor f = CollFloorAt(e.index());
      const s64 dx = (x >> 12) - s64(f.centreX), dz = (z >> 12) - s64(f.centreZ);
      if (dx * dx + dz * dz < f.radiusSquared && IsPointInFloorPolygon(x, z, e.index())) {
        const s32 floor = HitFloor, quad = HitFloorQuad, floorLevel = HitFloorLevel;
        const s32 h = GetFloorPolygonHeight(x, z, floor, quad);
        if ((level >= floorLevel || s64(y) - h < 0x40000) && h <= best.height) best = {floor, quad, h, floorLevel};
      }
    }
    if (e.last()) break;
  }
  return best;
}

// Every floor whose polygon holds the point (whole units), from its cell's
// list, with its height there.
std::vector<std::pair<s32, s32>> FloorsAt(double x, double z) {
  const s32 fx = MkdataFixed(x), fz = MkdataFixed(z);
  const s32 cx = std::clamp(((fx >> 12) - GridOriginX) / GridCellX, 0, CollGridSide - 1);
  const s32 cz = std::clamp(((fz >> 12) - GridOriginZ) / GridCellZ, 0, CollGridSide - 1);
  std::vector<std::pair<s32, s32>> floors;
  for (s32 i = CollGridAt(cx, cz); i < CollListLength; ++i) {
    const CollListEntry e = CollListAt(i);
    if (e.word == CollListEntry::kEmpty) break;
    if (!e.wall() && IsPointInFloorPolygon(fx, fz, e.index())) {
      floors.emplace_back(e.index(), GetFloorPolygonHeight(fx, fz, HitFloor, HitFloorQuad));
    }
    if (e.last()) break;
  }
  return floors;
}

bool HasFloorOfLevel(double x, double z, s32 level) {
  for (const auto& [floor, height] : FloorsAt(x, z)) {
    if (CollFloorAt(floor).level == level) return true;
  }
  return false;
}

struct P2 {
  double x, z;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.z + b.z}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.z - b.z}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.z * s}; }
P2 MkdataAt(const cf::Spot& s) { return {double(s.x), double(s.z)}; }
// The unit vector a heading faces, and the driver's right.
P2 Facing(s32 heading) {
  const double a = (heading & 4095) * 2 * M_PI / 4096;
  return {std::sin(a), std::cos(a)};
}
P2 RightOf(s32 heading) {
  const P2 f = Facing(heading);
  return {f.z, -f.x};
}
double CrossP(P2 p, P2 a, P2 b) { return Cross2(p.x - a.x, p.z - a.z, b.x - a.x, b.z - a.z); }
double DistanceToSegment(P2 p, P2 a, P2 b) {
  const P2 d = b - a;
  const double l2 = d.x * d.x + d.z * d.z;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.z - a.z) * d.z) / l2, 0.0, 1.0) : 0;
  const P2 q = a + d * t;
  return std::hypot(p.x - q.x, p.z - q.z);
}

P2 WallPoint(s32 wall, s32 k) {
  const CollWallPoint p = CollWallPointAt(CollWallAt(wall).firstPoint + k);
  return {double(p.x), double(p.z)};
}

// The walls that a straight move from `from` to `to` on `level` crosses from
// their back to their front (the walls a racer moving so is stopped by, or
// breaks, or passes over), looked up in the cell lists along the move with
// their level masks and circles.
std::set<s32> WallsCrossed(P2 from, P2 to, s32 level) {
  std::set<s32> candidates;
  const int steps = std::max(1, int(std::hypot(to.x - from.x, to.z - from.z) / 32));
  for (int t = 0; t <= steps; ++t) {
    const P2 p = from + (to - from) * (double(t) / steps);
    const s32 cx = std::clamp((s32(std::floor(p.x)) - GridOriginX) / GridCellX, 0, CollGridSide - 1);
    const s32 cz = std::clamp((s32(std::floor(p.z)) - GridOriginZ) / GridCellZ, 0, CollGridSide - 1);
    for (s32 i = CollGridAt(cx, cz); i < CollListLength; ++i) {
      const CollListEntry e = CollListAt(i);
      if (e.word == CollListEntry::kEmpty) break;
      if (e.wall()) candidates.insert(e.index());
      if (e.last()) break;
    }
  }
  std::set<s32> crossed;
  for (s32 w : candidates) {
    const CollWall wall = CollWallAt(w);
    if ((CollWallLevelMask(w) & (1u << level)) == 0) continue;
    for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
      const P2 a = WallPoint(w, k), b = WallPoint(w, k + 1);
      if (CrossP(from, a, b) >= 0 || CrossP(to, a, b) < 0) continue;  // not from its back to its front
      const double sa = CrossP(a, from, to), sb = CrossP(b, from, to);
      if ((sa <= 0 && sb >= 0) || (sa >= 0 && sb <= 0)) crossed.insert(w);
    }
  }
  return crossed;
}

// The racing line as points (world units) densely along it.
std::vector<P2> RacingLine(const GeometryFile& g) {
  std::vector<P2> points;
  const auto& line = g.paths[3];
  for (std::size_t i = 0; i < line.size(); ++i) {
    const StoredPoint a = Stored(line[i]), b = Stored(line[(i + 1) % line.size()]);
    for (int k = 0; k < 8; ++k) points.push_back({a.x + (b.x - a.x) * k / 8, a.z + (b.z - a.z) * k / 8});
  }
  return points;
}

double DistanceFromLine(const std::vector<P2>& line, P2 a, P2 b) {
  double d = 1e18;
  for (const P2& p : line) d = std::min(d, DistanceToSegment(p, a, b));
  return d;
}

// The objects' polygons (not the sections'), stored coordinates.
std::vector<FloorQuad> ObjectQuads(const GeometryFile& g) {
  std::vector<FloorQuad> quads;
  for (const GeoObject& o : g.objects) {
    auto at = [&](u16 i) {
      const GeoObjectVertex& v = o.vertices[i];
      return StoredPoint{double(o.head.pivotX + v.x), double(o.head.pivotY + v.y), -double(o.head.pivotZ + v.z)};
    };
    for (const GeoQuad& q : o.quads) quads.push_back({{at(q.d), at(q.c), at(q.b), at(q.a)}});
  }
  return quads;
}

// Whether an object draws a face standing on the line a-b from the floor at
// `floor` up to `top` (heights up).
bool DrawnFaceStandsOn(const std::vector<FloorQuad>& quads, P2 a, P2 b, double floor, double top) {
  for (const FloorQuad& q : quads) {
    double low = 1e18, high = -1e18, off = 0;
    for (const StoredPoint& c : q.c) {
      low = std::min(low, c.y);
      high = std::max(high, c.y);
      off = std::max(off, DistanceToSegment({c.x, c.z}, a, b));
    }
    if (off <= 20 && low <= floor + 1 && high >= top - 1) return true;
  }
  return false;
}

// Whether an object draws an up-facing top over (x, z) between `low` and
// `high` (heights up).
bool DrawnTopOver(const std::vector<FloorQuad>& objectQuads, double x, double z, double low, double high) {
  std::vector<FloorQuad> up;
  for (const FloorQuad& q : objectQuads) {
    const double ux = q.c[1].x - q.c[0].x, uz = q.c[1].z - q.c[0].z;
    const double vx = q.c[2].x - q.c[1].x, vz = q.c[2].z - q.c[1].z;
    if (uz * vx - ux * vz > 0) up.push_back(q);
  }
  for (double h : DrawnHeightsAt(up, x, z)) {
    if (h >= low && h <= high) return true;
  }
  return false;
}

TEST_F(MkDataTerrainTest, ADeckOnTheLevelAboveStandsOverPartOfTheTrack) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    // Above the start level there are the deck, level all over, and the
    // ramp up to it.
    int decks = 0, ramps = 0;
    for (s32 floor = 0; floor < CollFloorCount; ++floor) {
      const CollFloor deck = CollFloorAt(floor);
      if (deck.level <= level) continue;
      EXPECT_EQ(deck.level, level + 1) << "floor " << floor;
      bool flat = true;
      for (s32 k = 0; k < deck.quadCount; ++k) flat = flat && CollEdgeAt(deck.firstQuad + k).ny == -4096;
      if (!flat) {
        ++ramps;
        continue;
      }
      ++decks;
      const QuadCorners q = CornersOf(deck.firstQuad + deck.quadCount / 2);
      const s32 x = (q.v[0].x + q.v[1].x + q.v[2].x + q.v[3].x) / 4 * 4096;
      const s32 z = (q.v[0].z + q.v[1].z + q.v[2].z + q.v[3].z) / 4 * 4096;
      // The track below, the deck well above it; a racer on the track is
      // not taken up to the deck.
      const s32 track = GetFloorHeightAt(x, z, level);
      const s32 top = GetFloorHeightAt(x, z, deck.level);
      ASSERT_LT(track, 0);
      EXPECT_LT(top, track - 300 * 4096);
      // The highest floor below a point: the deck from above it, the track
      // from under it.
      EXPECT_EQ(FindGroundPolygon(x, top - 64 * 4096, z), top);
      EXPECT_EQ(FoundFloor, floor);
      EXPECT_EQ(FindGroundPolygon(x, top + 64 * 4096, z), track);
      EXPECT_EQ(CollFloorAt(FoundFloor).level, level);
      EXPECT_EQ(FloorUnder(x, z, track, level).level, level);
    }
    EXPECT_EQ(decks, 1);
    EXPECT_EQ(ramps, 1);
    // Rails on the deck's level along the deck's and the ramp's edges, in
    // the lists: a racer on the deck or the ramp is behind them, the ground
    // of their front side is not of that level. The wall around the ramp's
    // underside stands on the start level.
    int rails = 0, under = 0;
    for (s32 w = 0; w < CollWallCount; ++w) {
      const CollWall wall = CollWallAt(w);
      const u16 mask = wall.levelMask;
      if (mask == 0xFFFF) continue;
      EXPECT_TRUE(InAnyCellList(u16(CollListEntry::kWall | w))) << "wall " << w;
      if (mask == 1u << level) {
        ++under;
        continue;
      }
      EXPECT_EQ(mask, 1u << (level + 1)) << "wall " << w;
      ++rails;
      for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
        const P2 a = WallPoint(w, k), b = WallPoint(w, k + 1);
        const P2 mid = (a + b) * 0.5, d = b - a;
        const double len = std::hypot(d.x, d.z);
        const P2 front = {d.z / len, -d.x / len};  // the right-hand side going along it
        const P2 in = mid - front * 30, out = mid + front * 30;
        EXPECT_TRUE(HasFloorOfLevel(in.x, in.z, level + 1)) << "wall " << w << " segment " << k;
        EXPECT_FALSE(HasFloorOfLevel(out.x, out.z, level + 1)) << "wall " << w << " segment " << k;
      }
    }
    EXPECT_EQ(rails, 4);
    EXPECT_EQ(under, 1);
  }
}

TEST_F(MkDataTerrainTest, ShortWallsBreakPassOverAndPushWhereTheFeatureTableSays) {
  struct Case {
    const char* name;
    cf::Spot cf::CourseFeatureSpots::*spot;
    u8 push, breakable, heightLimited;
    s32 top;
  };
  const Case cases[] = {
      {"breakable", &cf::CourseFeatureSpots::breakableWall, 0, 1, 0, cf::BreakableWallTop},
      {"height-limited", &cf::CourseFeatureSpots::heightLimitedWall, 0, 0, 1, cf::HeightLimitedWallTop},
      {"push", &cf::CourseFeatureSpots::pushWall, u8(cf::PushStrength), 0, 0, cf::PushWallTop},
  };
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<P2> line = RacingLine(g);
    const std::vector<FloorQuad> objects = ObjectQuads(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      const cf::Spot& spot = cf::SpotsOf(c)->*k.spot;
      // A racer driving at the spot along its heading meets the one wall,
      // and one coming the other way passes (walls are one-sided).
      const P2 at = MkdataAt(spot), ahead = Facing(spot.heading);
      const std::set<s32> hit = WallsCrossed(at - ahead * 150, at + ahead * 150, level);
      ASSERT_EQ(hit.size(), 1u);
      EXPECT_TRUE(WallsCrossed(at + ahead * 150, at - ahead * 150, level).empty());
      const s32 w = *hit.begin();
      const CollWall wall = CollWallAt(w);
      EXPECT_EQ(wall.push, k.push);
      EXPECT_EQ(wall.breakable, k.breakable);
      EXPECT_EQ(wall.heightLimited, k.heightLimited);
      EXPECT_EQ(wall.levelMask, 0xFFFF);
      // On the floor at the spot's height; its top the wall points' y.
      EXPECT_NEAR(Up(FloorUnder(MkdataFixed(at.x), MkdataFixed(at.z), MkdataFixed(-spot.h), level).height), spot.h, 1);
      for (s32 p = 0; p < wall.pointCount; ++p) {
        EXPECT_NEAR(-CollWallPointAt(wall.firstPoint + p).y, spot.h + k.top, 1) << "point " << p;
      }
      // Across one side of the track only: clear of the racing line and
      // of the computer racers' lanes, and drawn where it stands.
      for (s32 p = 0; p + 1 < wall.pointCount; ++p) {
        const P2 a = WallPoint(w, p), b = WallPoint(w, p + 1);
        EXPECT_GT(DistanceFromLine(line, a, b), 165);
        EXPECT_TRUE(DrawnFaceStandsOn(objects, a, b, spot.h, spot.h + k.top));
      }
    }
    // No other wall breaks, is passed over or pushes.
    int flagged = 0;
    for (s32 w = 0; w < CollWallCount; ++w) {
      const CollWall wall = CollWallAt(w);
      flagged += wall.push != 0 || wall.breakable != 0 || wall.heightLimited != 0;
    }
    EXPECT_EQ(flagged, 3);
  }
}

TEST_F(MkDataTerrainTest, LaunchFloorsLieOffTheRacingLineWithTheirLaunchWords) {
  struct Case {
    const char* name;
    cf::Spot cf::CourseFeatureSpots::*spot;
    u16 word;
    bool flush;  // level with the track around it
  };
  const Case cases[] = {
      {"spring", &cf::CourseFeatureSpots::springFloor, cf::SpringLaunchWord, true},
      {"bumper", &cf::CourseFeatureSpots::bumperFloor, cf::BumperLaunchWord, false},
      {"launch", &cf::CourseFeatureSpots::launchFloor, cf::LaunchFloorWord, true},
  };
  EXPECT_EQ(cf::SpringLaunchWord & 0xC000, 0x4000);
  EXPECT_EQ(cf::BumperLaunchWord & 0xC000, 0x8000);
  EXPECT_EQ(cf::LaunchFloorWord & 0xC000, 0);
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<P2> line = RacingLine(g);
    const std::vector<FloorQuad> objects = ObjectQuads(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      const cf::Spot& spot = cf::SpotsOf(c)->*k.spot;
      const s32 x = MkdataFixed(spot.x), z = MkdataFixed(spot.z);
      const Stand stand = FloorUnder(x, z, MkdataFixed(-spot.h), level);
      ASSERT_GE(stand.floor, 0);
      EXPECT_EQ(u16(FloorLaunchWord(stand.floor)), k.word);
      EXPECT_EQ(stand.level, level);
      EXPECT_NEAR(Up(stand.height), spot.h, 1);
      const auto n = CollEdgeAt(CollFloorAt(stand.floor).firstQuad + stand.quad);
      EXPECT_LE(n.ny, -3784);
      if (k.flush) {
        // The track's own floor at the same height under it: the launch
        // floor wins as the later of the two.
        int levelWith = 0;
        for (const auto& [floor, height] : FloorsAt(spot.x, spot.z)) {
          levelWith += floor != stand.floor && height == stand.height;
        }
        EXPECT_GE(levelWith, 1);
        EXPECT_EQ(n.ny, -4096);
        EXPECT_TRUE(DrawnTopOver(objects, spot.x, spot.z, spot.h, spot.h + 3));
      } else {
        // The bumper kerb leans toward the middle of the track: its normal
        // pushes a racer back toward the racing line.
        P2 nearest = line[0];
        for (const P2& p : line) {
          if (std::hypot(p.x - spot.x, p.z - spot.z) < std::hypot(nearest.x - spot.x, nearest.z - spot.z)) nearest = p;
        }
        const P2 toLine = nearest - MkdataAt(spot);
        EXPECT_GT(n.nx * toLine.x + n.nz * toLine.z, 0);
        EXPECT_GT(std::hypot(double(n.nx), double(n.nz)), 400);
        EXPECT_TRUE(DrawnTopOver(objects, spot.x, spot.z, spot.h - 0.5, spot.h + 0.5));
      }
      // Clear of the racing line and the computer racers' lanes.
      const CollFloor floor = CollFloorAt(stand.floor);
      for (s32 q = 0; q < floor.quadCount; ++q) {
        const QuadCorners corners = CornersOf(floor.firstQuad + q);
        for (int e = 0; e < 4; ++e) {
          const P2 a{double(corners.v[e].x), double(corners.v[e].z)};
          const P2 b{double(corners.v[(e + 1) % 4].x), double(corners.v[(e + 1) % 4].z)};
          EXPECT_GT(DistanceFromLine(line, a, b), 170);
        }
      }
    }
    // The racing line and the grid stand on floors that launch nothing.
    std::vector<StoredPoint> points;
    for (const auto& p : g.paths[3]) points.push_back(Stored(p));
    for (const auto& p : g.paths[4]) points.push_back(Stored(p));
    for (const StoredPoint& p : points) {
      const Stand stand = FloorUnder(MkdataFixed(p.x), MkdataFixed(p.z), MkdataFixed(-p.y), level);
      ASSERT_GE(stand.floor, 0);
      EXPECT_EQ(FloorLaunchWord(stand.floor), 0) << p.x << "," << p.z;
    }
  }
}

TEST_F(MkDataTerrainTest, TheGateAcrossTheRampsFootIsAnArmedSwitchThatOpensIt) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<FloorQuad> objects = ObjectQuads(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    ASSERT_LT(cf::GateSwitch, CollSwitchCount);
    const CollSwitch sw = CollSwitchAt(cf::GateSwitch);
    EXPECT_EQ(sw.state, 1);
    EXPECT_EQ(sw.ringCost, cf::GateRingCost);
    EXPECT_EQ(sw.wallB, -1);
    ASSERT_GE(sw.wallA, 0);
    ASSERT_LT(sw.wallA, CollWallCount);
    EXPECT_EQ(CollWallLevelMask(sw.wallA), cf::GateClosedMask);
    EXPECT_EQ(u16(sw.altMaskA), cf::GateOpenMask);
    // A racer driving at the gate along the track is stopped by it alone.
    const cf::Spot& spot = cf::SpotsOf(c)->gate;
    const P2 at = MkdataAt(spot), ahead = Facing(spot.heading);
    EXPECT_EQ(WallsCrossed(at - ahead * 150, at + ahead * 150, level), std::set<s32>{sw.wallA});
    EXPECT_TRUE(InAnyCellList(u16(CollListEntry::kWall | sw.wallA)));
    // The zone is the gate's circle: it takes in the approach in the gate's
    // lane, not the racing line.
    const CollWall gate = CollWallAt(sw.wallA);
    auto inZone = [&](P2 p) {
      const s64 dx = s64(std::floor(p.x)) - gate.centreX, dz = s64(std::floor(p.z)) - gate.centreZ;
      return dx * dx + dz * dz < gate.radiusSquared;
    };
    EXPECT_TRUE(inZone(at - ahead * 100));
    EXPECT_TRUE(inZone(at));
    for (const P2& p : RacingLine(g)) EXPECT_FALSE(inZone(p)) << p.x << "," << p.z;
    // Drawn standing across the foot.
    const P2 a = WallPoint(sw.wallA, 0), b = WallPoint(sw.wallA, 1);
    EXPECT_TRUE(DrawnFaceStandsOn(objects, a, b, spot.h, spot.h + cf::GateTop));
    // Fired (its masks swapped, as the switch does), the gate is gone on
    // every level and the way onto the ramp is open.
    const u16 closed = CollWallLevelMask(sw.wallA);
    SetCollWallLevelMask(sw.wallA, u16(CollSwitchAltMask(cf::GateSwitch, 0)));
    SetCollSwitchAltMask(cf::GateSwitch, 0, s16(closed));
    SetCollSwitchState(cf::GateSwitch, 0);
    for (s32 l = 0; l < 16; ++l) EXPECT_TRUE(WallsCrossed(at - ahead * 150, at + ahead * 150, l).empty()) << l;
  }
}

TEST_F(MkDataTerrainTest, TheRampLeadsFromTheTrackUpToTheDeckWithinTheStepUpRule) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<P2> line = RacingLine(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    const cf::CourseFeatureSpots& spots = *cf::SpotsOf(c);
    // The gate open, a racer drives from just past it up the ramp's middle
    // and on to the deck's middle: at every step the floor it takes is
    // less than 64 units above its feet (the step-up rule takes it onto the
    // ramp's level at the foot), no wall of its level stands in the way, and
    // it ends on the deck.
    SetCollWallLevelMask(CollSwitchAt(cf::GateSwitch).wallA, cf::GateOpenMask);
    const P2 start = MkdataAt(spots.gate) + Facing(spots.gate.heading) * 20;
    const P2 path[4] = {start, MkdataAt(spots.rampMiddle), MkdataAt(spots.rampTop), MkdataAt(spots.deck)};
    const Stand first = FloorUnder(MkdataFixed(start.x), MkdataFixed(start.z), MkdataFixed(-spots.gate.h), level);
    s32 y = first.height, on = first.level;
    ASSERT_GE(first.floor, 0);
    EXPECT_EQ(on, level + 1) << "the ramp's foot is taken from the track";
    EXPECT_GE(Up(y), spots.gate.h);
    EXPECT_LT(Up(y), spots.gate.h + 20 * double(cf::DeckLift) / cf::RampLength + 2);
    P2 here = start;
    std::set<s32> rampFloors;
    for (int leg = 0; leg < 3; ++leg) {
      const int steps = int(std::hypot(path[leg + 1].x - path[leg].x, path[leg + 1].z - path[leg].z) / 8) + 1;
      for (int t = 1; t <= steps; ++t) {
        const P2 next = path[leg] + (path[leg + 1] - path[leg]) * (double(t) / steps);
        EXPECT_TRUE(WallsCrossed(here, next, on).empty()) << next.x << "," << next.z;
        const Stand s = FloorUnder(MkdataFixed(next.x), MkdataFixed(next.z), y, on);
        ASSERT_GE(s.floor, 0) << next.x << "," << next.z;
        EXPECT_LT(std::abs(s.height - y), 64 * 4096) << next.x << "," << next.z;
        EXPECT_EQ(s.level, level + 1) << next.x << "," << next.z;
        if (CollEdgeAt(CollFloorAt(s.floor).firstQuad + s.quad).ny != -4096) {
          rampFloors.insert(s.floor);
          // Gentle enough that racers are not pulled back down.
          EXPECT_LE(CollEdgeAt(CollFloorAt(s.floor).firstQuad + s.quad).ny, -3784);
        }
        here = next;
        y = s.height;
        on = s.level;
      }
      EXPECT_NEAR(Up(y), (leg == 0 ? spots.rampMiddle : leg == 1 ? spots.rampTop : spots.deck).h, 1) << "leg " << leg;
    }
    EXPECT_EQ(rampFloors.size(), 1u);
    EXPECT_EQ(FindGroundPolygon(MkdataFixed(here.x), y - 64 * 4096, MkdataFixed(here.z)), y);
    EXPECT_EQ(CollFloorAt(FoundFloor).level, level + 1);
    // The ramp stands clear of the computer racers' lanes: from the racing
    // line beside its middle a racer on the track that turns toward it is
    // stopped by the wall around its underside; a racer on the ramp that
    // turns off it is stopped by its rails.
    P2 beside = line[0];
    for (const P2& p : line) {
      if (std::hypot(p.x - spots.rampMiddle.x, p.z - spots.rampMiddle.z) <
          std::hypot(beside.x - spots.rampMiddle.x, beside.z - spots.rampMiddle.z)) {
        beside = p;
      }
    }
    EXPECT_GT(std::hypot(beside.x - spots.rampMiddle.x, beside.z - spots.rampMiddle.z), 160 + 100);
    EXPECT_EQ(WallsCrossed(beside, MkdataAt(spots.rampMiddle), level).size(), 1u);
    const P2 right = RightOf(spots.rampMiddle.heading);
    const double toRail = (cf::RampOuter - cf::RampInner) / 2.0 + 10;
    EXPECT_EQ(WallsCrossed(MkdataAt(spots.rampMiddle), MkdataAt(spots.rampMiddle) - right * toRail, level + 1).size(), 1u);
    EXPECT_EQ(WallsCrossed(MkdataAt(spots.rampMiddle), MkdataAt(spots.rampMiddle) + right * toRail, level + 1).size(), 1u);
  }
}

TEST_F(MkDataTerrainTest, OneStraightChannelWithUniformRowsAndAnEntryFloorAtEachEnd) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<FloorQuad> objects = ObjectQuads(g);
    LoadCourseTerrain(c);
    const s32 level = Needs[c - 1].startLevel;
    const cf::CourseFeatureSpots& spots = *cf::SpotsOf(c);
    ASSERT_EQ(PathSectionCount, 1);
    const ChannelSection s = PathSectionAt(0);
    EXPECT_EQ(s.rowCount, cf::ChannelRows);
    EXPECT_GE(s.rowCount, 1);
    EXPECT_GE(s.length, s.rowCount);
    EXPECT_EQ(s.length, cf::ChannelLength);
    EXPECT_EQ(s.width, cf::ChannelWidth);
    EXPECT_EQ(s.entryFloors, cf::ChannelEntryFloors);
    EXPECT_EQ(s.heading, spots.channelStart.heading);
    ASSERT_LE(s.firstRow + s.rowCount, PathProfileCount);
    // The rows: uniform, one after another along a straight axis at the
    // section's heading, P0 -> P1 at across 0 (the driver's left), P3 -> P2
    // at the full width, level with the track.
    const double spacing = double(s.length) / s.rowCount;
    const ChannelRow first = PathProfileAt(s.firstRow), last = PathProfileAt(s.firstRow + s.rowCount - 1);
    const P2 axisA{double(first.corner[0].x), double(first.corner[0].z)};
    const P2 axisB{double(last.corner[1].x), double(last.corner[1].z)};
    const P2 along = Facing(s.heading), right = RightOf(s.heading);
    for (s32 r = 0; r < s.rowCount; ++r) {
      SCOPED_TRACE(r);
      const ChannelRow row = PathProfileAt(s.firstRow + r);
      P2 p[4];
      for (int k = 0; k < 4; ++k) {
        p[k] = {double(row.corner[k].x), double(row.corner[k].z)};
        EXPECT_EQ(row.corner[k].y, -spots.channelStart.h);
      }
      EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].z - p[0].z), spacing, 1.5);
      EXPECT_NEAR(std::hypot(p[2].x - p[3].x, p[2].z - p[3].z), spacing, 1.5);
      EXPECT_NEAR(std::hypot(p[3].x - p[0].x, p[3].z - p[0].z), s.width, 1.5);
      EXPECT_NEAR((p[1] - p[0]).x * along.x + (p[1] - p[0]).z * along.z, spacing, 1.5);
      EXPECT_NEAR((p[3] - p[0]).x * right.x + (p[3] - p[0]).z * right.z, s.width, 1.5);
      EXPECT_LT(DistanceToSegment(p[0], axisA, axisB), 1.5);
      EXPECT_LT(DistanceToSegment(p[1], axisA, axisB), 1.5);
      if (r + 1 < s.rowCount) {
        const ChannelRow next = PathProfileAt(s.firstRow + r + 1);
        EXPECT_TRUE(next.corner[0].x == row.corner[1].x && next.corner[0].z == row.corner[1].z);
        EXPECT_TRUE(next.corner[3].x == row.corner[2].x && next.corner[3].z == row.corner[2].z);
      }
      EXPECT_EQ(row.nx, 0);
      EXPECT_EQ(row.ny, -4096);
      EXPECT_EQ(row.nz, 0);
      // Its floor: over the row, listed in the cells, at the row's height;
      // the first and the last are the entry floors a racer on the track is
      // taken in by.
      const s32 floor = s.firstFloor + r;
      ASSERT_LE(floor, s.lastFloor);
      const P2 mid = (p[0] + p[1] + p[2] + p[3]) * 0.25;
      EXPECT_EQ(IsPointInFloorPolygon(MkdataFixed(mid.x), MkdataFixed(mid.z), floor), 1);
      EXPECT_EQ(GetFloorPolygonHeight(MkdataFixed(mid.x), MkdataFixed(mid.z), floor, HitFloorQuad), MkdataFixed(-spots.channelStart.h));
      EXPECT_TRUE(CellLists(s32(mid.x), s32(mid.z), u16(floor)));
      EXPECT_EQ(FloorLaunchWord(floor), 0);
      EXPECT_EQ(CollFloorAt(floor).level, level);
      // Within the track: the track's floor, level with it, at each corner.
      for (int k = 0; k < 4; ++k) {
        const P2 in = p[k] + (mid - p[k]) * (4 / std::hypot(mid.x - p[k].x, mid.z - p[k].z));
        bool track = false;
        for (const auto& [other, height] : FloorsAt(in.x, in.z)) {
          track = track || ((other < s.firstFloor || other > s.lastFloor) && height == MkdataFixed(-spots.channelStart.h) &&
                            CollFloorAt(other).level == level);
        }
        EXPECT_TRUE(track) << "corner " << k;
      }
      EXPECT_TRUE(DrawnTopOver(objects, mid.x, mid.z, spots.channelStart.h, spots.channelStart.h + 3));
    }
    EXPECT_EQ(s.lastFloor - s.firstFloor + 1, s.rowCount);
    EXPECT_EQ(s.firstFloor + s.entryFloors - 1, s.firstFloor);  // the start end's floor is row 0's
    // The table's ends: the middles of the rows' start and far edges.
    const ChannelRow r0 = PathProfileAt(s.firstRow), rn = PathProfileAt(s.firstRow + s.rowCount - 1);
    EXPECT_NEAR((r0.corner[0].x + r0.corner[3].x) / 2.0, spots.channelStart.x, 1.5);
    EXPECT_NEAR((r0.corner[0].z + r0.corner[3].z) / 2.0, spots.channelStart.z, 1.5);
    EXPECT_NEAR((rn.corner[1].x + rn.corner[2].x) / 2.0, spots.channelEnd.x, 1.5);
    EXPECT_NEAR((rn.corner[1].z + rn.corner[2].z) / 2.0, spots.channelEnd.z, 1.5);
    // The camera spot: over the channel, well above it.
    const P2 point{double(s.pointX), double(s.pointZ)};
    const double a = (point - axisA).x * along.x + (point - axisA).z * along.z;
    const double b = (point - axisA).x * right.x + (point - axisA).z * right.z;
    EXPECT_TRUE(a > 0 && a < s.length && b > 0 && b < s.width) << a << "," << b;
    EXPECT_LE(s.pointY, -(spots.channelStart.h + 200));
  }
}


// --- the computer-racer files and the race rules' objects --------------------------------

// The loaded computer-racer tables, read as the drivers read them.
const AILineRecord& Node(s32 section, s32 node) { return AILine[AISections[section].first + node]; }

// The point of a path record at a lane (0 the a end, 256 the b end), world
// units.
P2 LanePoint(const AILineRecord& r, double lane) {
  return {r.ax + (r.bx - r.ax) * lane / 256, -(r.az + (r.bz - r.az) * lane / 256)};
}

// A step along the planned route as the drivers plan it forward: the next
// node of the section, or the record's branch, or (when `alternatives`) the
// alternative route it offers.
struct RouteNode {
  s32 section, node;
};
RouteNode NextOnRoute(RouteNode at, bool alternatives) {
  const AILineRecord& r = Node(at.section, at.node);
  RouteNode next{at.section, at.node + 1};
  if (r.branch != 0) next = {std::abs(r.branch) - 1, r.branchNode};
  if (AISections[next.section].count > 0) next.node %= AISections[next.section].count;
  if (alternatives && r.altRoute != 0) next = {std::abs(r.altRoute) - 1, 0};
  return next;
}

// The nodes of `count` steps along the route from a node of section 0.
std::vector<RouteNode> Route(s32 from, int count, bool alternatives) {
  std::vector<RouteNode> route{{0, from}};
  while (int(route.size()) < count) route.push_back(NextOnRoute(route.back(), alternatives));
  return route;
}

// Lane points densely along a route (8 to a segment).
std::vector<P2> LaneWalk(const std::vector<RouteNode>& route, double lane) {
  std::vector<P2> points;
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const P2 a = LanePoint(Node(route[i].section, route[i].node), lane);
    const P2 b = LanePoint(Node(route[i + 1].section, route[i + 1].node), lane);
    for (int k = 0; k < 8; ++k) points.push_back(a + (b - a) * (k / 8.0));
  }
  return points;
}

// Racer 0's start node: 166 on the city, 168 on the emerald, else the node
// of section 0 nearest to its grid point.
s32 StartNode(int c, const GeometryFile& g) {
  if (c == 2) return 166;
  if (c == 5) return 168;
  const StoredPoint grid = Stored(g.paths[4][7]);
  s32 best = 0;
  for (s32 n = 0; n < AISections[0].count; ++n) {
    const P2 m = LanePoint(Node(0, n), 128), b = LanePoint(Node(0, best), 128);
    if (std::hypot(m.x - grid.x, m.z - grid.z) < std::hypot(b.x - grid.x, b.z - grid.z)) best = n;
  }
  return best;
}

// The action byte a driver standing at p (whole units, feet on the floor
// of the start level) reads: by floor quad, or by cell where no floor is.
struct ActionAt {
  s32 key;
  u8 byte;
  s32 floor;
};
ActionAt ActionUnder(P2 p, s32 level) {
  const s32 x = MkdataFixed(p.x), z = MkdataFixed(p.z);
  const Stand stand = FloorUnder(x, z, 0, level);
  if (stand.floor >= 0) {
    const s32 key = CollFloorAt(stand.floor).firstQuad + stand.quad;
    return {key, key < s32(AIBlockBytes) ? AIBlock[key] : u8{0}, stand.floor};
  }
  const s32 cell = ((z >> 12) - GridOriginZ) / GridCellZ * 32 + ((x >> 12) - GridOriginX) / GridCellX;
  return {cell + 0x8000, cell >= 0 && cell < s32(AICellGridBytes) ? AICellGrid[cell] : u8{0}, -1};
}

bool SetsRespawnPoint(u8 byte) {
  const int action = byte >> 4;
  return action == 4 || action == 5 || action == 15;
}
bool HoldsHeading(u8 byte) {
  const int action = byte >> 4;
  return action == 1 || action == 3 || action == 6 || action == 7 || action == 15;
}
bool JumpsForward(u8 byte) { return (byte >> 4) == 0 && byte != 0 && byte < 8 && (byte & 4) == 0 && (byte & 3) != 0; }

s32 HeadingOfStep(P2 a, P2 b) {
  return s32(std::lround(std::atan2(b.x - a.x, b.z - a.z) * 4096 / (2 * M_PI))) & 4095;
}
s32 AngleBetween(s32 a, s32 b) { return std::abs(((a - b + 2048) & 4095) - 2048); }

// Every section, route, node and action index of each course's file names
// something that exists, so the drivers never need the loader's repairs.
TEST_F(MkDataTerrainTest, ComputerRacerFilesHoldEveryIndexInRange) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    Course = c;
    LoadCourseTerrain(c);
    LoadAI(f->ai);
    const s32 tailRows = s32(AITailBytesForCourse(c) / AITailRowBytes);
    std::vector<int> owner(AILineCount, -1);
    for (s32 s = 0; s < AISectionCount; ++s) {
      const AISectionRecord& sec = AISections[s];
      ASSERT_GE(sec.count, 0);
      ASSERT_GE(sec.first, 0);
      ASSERT_LE(sec.first + sec.count, AILineCount);
      if (s > 0 && sec.count > 0) {
        EXPECT_LT(s - 1, tailRows) << "section " << s << " has no AITail row";
      }
      for (s32 n = 0; n < sec.count; ++n) {
        EXPECT_EQ(owner[std::size_t(sec.first + n)], -1) << "record " << sec.first + n << " in two sections";
        owner[std::size_t(sec.first + n)] = s;
      }
    }
    EXPECT_GE(AISections[0].count, 169);
    for (s32 s = 0; s < AISectionCount; ++s) {
      for (s32 n = 0; n < AISections[s].count; ++n) {
        SCOPED_TRACE(::testing::Message() << "section " << s << " node " << n);
        const AILineRecord& r = Node(s, n);
        if (r.altRoute != 0) {
          const s32 alt = std::abs(r.altRoute) - 1;
          ASSERT_GE(alt, 1);
          ASSERT_LT(alt, std::min(AISectionCount, tailRows + 1));
          EXPECT_GT(AISections[alt].count, 0);
        }
        if (r.branch != 0) {
          const s32 to = std::abs(r.branch) - 1;
          ASSERT_LT(to, AISectionCount);
          EXPECT_LT(s32(r.branchNode), AISections[to].count);
        }
        EXPECT_LT(r.flags, 8);
      }
    }
    // Action bytes: the sections they name exist, and the node jumps stay
    // inside section 0 either way round.
    auto check = [&](u8 byte, const char* table, s32 at) {
      const int action = byte >> 4, n = byte & 15;
      if (action == 4 || action == 5) {
        EXPECT_GT(AISections[n].count, 0) << table << " " << at;
      }
      if (action >= 8 && action <= 14) {
        EXPECT_LT((byte & 0x7F) * 2, AISections[0].count) << table << " " << at;
        EXPECT_GE((byte & 0x7F) * 2 - 6, 0) << table << " " << at;
      }
    };
    for (s32 k = 0; k < s32(AIBlockBytes); ++k) {
      check(AIBlock[k], "block", k);
      // Keys run up to the last floor quad; bytes past it are never read.
      if (k >= CollEdgeCount) {
        EXPECT_EQ(AIBlock[k], 0) << "block " << k;
      }
    }
    for (s32 k = 0; k < s32(AICellGridBytes); ++k) check(AICellGrid[k], "cell", k);
    // The route options: percentages, and conditions that name a switch of
    // the course (or the factory's gates, or none).
    for (s32 s = 1; s < AISectionCount; ++s) {
      if (AISections[s].count == 0) continue;
      bool taken = false;
      for (int type = 0; type < 10; ++type) {
        const u8* e = AITail + std::size_t(s - 1) * AITailRowBytes + std::size_t(type) * 5;
        for (int k = 0; k < 4; ++k) EXPECT_LE(e[k], 100) << "section " << s << " type " << type;
        const u8 condition = e[4];
        if (condition >= 1 && condition <= 63) {
          EXPECT_LT(condition - 1, CollSwitchCount);
        }
        if (condition == 64 || condition == 65) {
          EXPECT_EQ(c, 3);
        }
        taken = taken || e[2] != 0 || e[3] != 0;
      }
      EXPECT_TRUE(taken) << "no character ever takes section " << s;
    }
  }
  EXPECT_EQ(Log().find("LoadAI:"), std::string::npos) << Log();
}

TEST_F(MkDataTerrainTest, TheAlternativeSectionLeavesSectionZeroAndRejoinsItFurtherOn) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<P2> racingLine = RacingLine(g);
    Course = c;
    LoadCourseTerrain(c);
    LoadAI(f->ai);
    const s32 laps = AISections[0].count, level = Needs[c - 1].startLevel;
    // One record of section 0 offers it; no other section than it.
    s32 leave = -1, alt = -1;
    for (s32 n = 0; n < laps; ++n) {
      if (Node(0, n).altRoute == 0) continue;
      EXPECT_EQ(leave, -1) << "a second way off at node " << n;
      leave = n;
      alt = std::abs(Node(0, n).altRoute) - 1;
    }
    ASSERT_GE(leave, 0);
    ASSERT_EQ(alt, 1);
    for (s32 s = 2; s < AISectionCount; ++s) EXPECT_EQ(AISections[s].count, 0) << "section " << s;
    const s32 count = AISections[alt].count;
    ASSERT_GE(count, 4);
    // Only its last record goes on, into section 0.
    for (s32 n = 0; n + 1 < count; ++n) {
      EXPECT_EQ(Node(alt, n).branch, 0) << n;
      EXPECT_EQ(Node(alt, n).altRoute, 0) << n;
    }
    for (s32 n = 0; n < laps; ++n) EXPECT_EQ(Node(0, n).branch, 0) << n;
    const AILineRecord& last = Node(alt, count - 1);
    ASSERT_EQ(last.branch, 1);
    const s32 join = last.branchNode;
    // Further on, past as many nodes of the lap as it has of its own: a
    // parallel route, not a short cut or a way back.
    const s32 skipped = ((join - leave - 1) % laps + laps) % laps;
    EXPECT_LE(std::abs(skipped - count), 1) << "leaves at " << leave << ", joins at " << join;
    EXPECT_LT(skipped, laps / 4);
    // Its lines cross the floor of the track, evenly spaced; the steps
    // onto it and back are like the lap's own, and forward.
    const std::vector<RouteNode> route = Route(leave, count + 3, true);
    ASSERT_EQ(route[1].section, alt);
    ASSERT_EQ(route[std::size_t(count)].section, alt);
    ASSERT_EQ(route[std::size_t(count + 1)].section, 0);
    ASSERT_EQ(route[std::size_t(count + 1)].node, join);
    const P2 ahead = LanePoint(Node(0, (leave + 1) % laps), 128) - LanePoint(Node(0, leave), 128);
    double farthest = 0;
    int twins = 0;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i);
      const AILineRecord& a = Node(route[i].section, route[i].node);
      const AILineRecord& b = Node(route[i + 1].section, route[i + 1].node);
      // A node the route enters other than from the node before it (the
      // alternative route's first, the join) has its twin after it, on the
      // same line, which the carrot steps onto at once.
      const bool twin = a.ax == b.ax && a.az == b.az && a.bx == b.bx && a.bz == b.bz && a.y == b.y;
      if (twin) {
        ++twins;
        EXPECT_TRUE((route[i].section == alt && route[i].node == 0) || (route[i].section == 0 && route[i].node == join))
            << route[i].section << ":" << route[i].node;
      }
      for (double lane : {64.0, 128.0, 192.0}) {
        if (twin) break;
        const P2 p = LanePoint(a, lane), q = LanePoint(b, lane);
        const double step = std::hypot(q.x - p.x, q.z - p.z);
        EXPECT_GT(step, 0.5 * std::hypot(ahead.x, ahead.z));
        EXPECT_LT(step, 1.6 * std::hypot(ahead.x, ahead.z));
        EXPECT_GT((q - p).x * ahead.x + (q - p).z * ahead.z, 0);
      }
      for (double lane : {0.0, 256.0}) EXPECT_GE(FloorUnder(MkdataFixed(LanePoint(a, lane).x), MkdataFixed(LanePoint(a, lane).z), 0, level).floor, 0);
      const P2 middle = LanePoint(a, 128);
      farthest = std::max(farthest, DistanceFromLine(racingLine, middle, middle));
    }
    EXPECT_EQ(twins, 2);
    // Off the lap's lanes (within 160 of the racing line) for a stretch.
    EXPECT_GT(farthest, 200);
  }
}

TEST_F(MkDataTerrainTest, ActionBytesSetRespawnPointsAlongTheLapJumpOnTheLaunchPadAndHoldBends) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    const std::vector<P2> racingLine = RacingLine(g);
    Course = c;
    LoadCourseTerrain(c);
    LoadAI(f->ai);
    const s32 laps = AISections[0].count, level = Needs[c - 1].startLevel;
    const s32 start = StartNode(c, g);
    // Round the lap and round the alternative route, on the drivers'
    // lanes: every few quads a respawn point on the lap (else a driver's
    // respawn timer runs out and puts it back where its point last was);
    // held headings only along the direction of travel, on bends.
    int holds = 0, jumps = 0;
    for (bool alternatives : {false, true}) {
      for (double lane : {64.0, 128.0, 192.0}) {
        SCOPED_TRACE(::testing::Message() << (alternatives ? "alternative route" : "lap") << " lane " << lane);
        const std::vector<P2> walk = LaneWalk(Route(start, laps + 1, alternatives), lane);
        s32 lastKey = -1;
        int sinceRespawn = 0;
        for (std::size_t i = 0; i + 8 < walk.size(); ++i) {
          const ActionAt at = ActionUnder(walk[i], level);
          ASSERT_GE(at.floor, 0) << "no floor under " << walk[i].x << "," << walk[i].z;
          if (at.key == lastKey) continue;
          lastKey = at.key;
          if (SetsRespawnPoint(at.byte)) {
            if (at.byte >> 4 != 15) {
              EXPECT_EQ(at.byte & 15, 0) << "key " << at.key << ": not the lap's section";
            }
            sinceRespawn = 0;
          } else {
            EXPECT_LT(++sinceRespawn, 3) << "key " << at.key;
          }
          if (HoldsHeading(at.byte)) {
            ++holds;
            const s32 travel = HeadingOfStep(walk[i], walk[i + 8]);
            EXPECT_LT(AngleBetween((at.byte & 15) * 256, travel), 96) << "key " << at.key;
            const s32 bend = AngleBetween(HeadingOfStep(walk[i - 8 * (i >= 8)], walk[i]), travel);
            EXPECT_GT(bend, 16) << "key " << at.key;
          }
          if (JumpsForward(at.byte)) {
            ++jumps;
            EXPECT_TRUE(alternatives) << "the lap's lanes meet a jump at key " << at.key;
            EXPECT_NE(FloorLaunchWord(at.floor), 0) << "a jump off a floor that launches nothing";
          } else {
            EXPECT_FALSE(at.byte != 0 && at.byte >> 4 == 0) << "key " << at.key << " jumps at random or backward";
          }
        }
      }
    }
    EXPECT_GE(holds, 2);
    EXPECT_GE(jumps, 1);
    // Every jump byte lies on a launch floor, driving forward.
    for (s32 floor = 0; floor < CollFloorCount; ++floor) {
      const CollFloor fl = CollFloorAt(floor);
      for (s32 q = fl.firstQuad; q < fl.firstQuad + fl.quadCount; ++q) {
        const u8 byte = AIBlock[q];
        if (byte >> 4 == 0 && byte != 0) {
          EXPECT_NE(FloorLaunchWord(floor), 0) << "floor " << floor;
          EXPECT_TRUE(JumpsForward(byte)) << "floor " << floor;
        }
      }
    }
    // The cells: read where no floor is under a driver (also before its
    // first floor search at the start), so every cell a lane of a route
    // passes through is 0; away from the track they hold a heading toward
    // it, and never set a respawn point off the floors.
    std::set<s32> onRoute;
    for (bool alternatives : {false, true}) {
      for (double lane : {64.0, 128.0, 192.0}) {
        for (const P2& p : LaneWalk(Route(0, laps + 1, alternatives), lane)) {
          onRoute.insert((s32(p.z) - GridOriginZ) / GridCellZ * 32 + (s32(p.x) - GridOriginX) / GridCellX);
        }
      }
    }
    int away = 0;
    for (s32 cell = 0; cell < s32(AICellGridBytes); ++cell) {
      const u8 byte = AICellGrid[cell];
      if (onRoute.count(cell) != 0) {
        EXPECT_EQ(byte, 0) << "cell " << cell;
      }
      if (byte == 0) continue;
      EXPECT_EQ(byte >> 4, 1) << "cell " << cell;
      const P2 centre{GridOriginX + (cell % 32 + 0.5) * GridCellX, GridOriginZ + (cell / 32 + 0.5) * GridCellZ};
      P2 nearest = racingLine[0];
      for (const P2& p : racingLine) {
        if (std::hypot(p.x - centre.x, p.z - centre.z) < std::hypot(nearest.x - centre.x, nearest.z - centre.z)) nearest = p;
      }
      EXPECT_LT(AngleBetween((byte & 15) * 256, HeadingOfStep(centre, nearest)), 512) << "cell " << cell;
      ++away;
    }
    EXPECT_GT(away, 0);
  }
}

// Inside the channel the carrot creeps while the channel carries a driver
// along, so the driver leaves it far ahead of its carrot: on the lap's
// lanes the keys right after the channel's floors are node jumps to a node
// a few nodes ahead (and, driving backward, to one inside the channel),
// and no other key of the lap jumps the carrot.
TEST_F(MkDataTerrainTest, PastTheChannelANodeJumpBringsTheCarrotUp) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    Course = c;
    LoadCourseTerrain(c);
    LoadAI(f->ai);
    ASSERT_EQ(PathSectionCount, 1);
    const ChannelSection channel = PathSectionAt(0);
    const s32 laps = AISections[0].count, level = Needs[c - 1].startLevel;
    const std::vector<RouteNode> route = Route(StartNode(c, g), laps + 1, false);
    for (double lane : {64.0, 128.0, 192.0}) {
      SCOPED_TRACE(::testing::Message() << "lane " << lane);
      const std::vector<P2> walk = LaneWalk(route, lane);
      s32 lastKey = -1;
      bool inChannel = false;
      int sinceChannel = -1, jumps = 0;
      for (std::size_t i = 0; i < walk.size(); ++i) {
        const ActionAt at = ActionUnder(walk[i], level);
        if (at.key == lastKey) continue;
        lastKey = at.key;
        const bool channelFloor = at.floor >= channel.firstFloor && at.floor <= channel.lastFloor;
        if (channelFloor) {
          inChannel = true;
          continue;
        }
        if (inChannel) sinceChannel = 0;
        inChannel = false;
        const int action = at.byte >> 4;
        if (sinceChannel == 0) {
          EXPECT_TRUE(action >= 8 && action <= 14) << "key " << at.key << " past the channel";
        }
        if (action >= 8 && action <= 14) {
          ++jumps;
          EXPECT_TRUE(sinceChannel >= 0 && sinceChannel < 2) << "key " << at.key << " jumps away from the channel";
          const s32 here = route[i / 8].node;
          const s32 ahead = ((at.byte & 0x7F) * 2 - here + laps) % laps;
          EXPECT_GE(ahead, 1) << "key " << at.key;
          EXPECT_LE(ahead, 6) << "key " << at.key;
          // Backward, six nodes before: back inside the channel.
          const P2 back = LanePoint(Node(0, (at.byte & 0x7F) * 2 - 6), 128);
          const Stand stand = FloorUnder(MkdataFixed(back.x), MkdataFixed(back.z), 0, level);
          EXPECT_TRUE(stand.floor >= channel.firstFloor && stand.floor <= channel.lastFloor) << "key " << at.key;
        }
        if (sinceChannel >= 0) ++sinceChannel;
      }
      // The two quads past the far end, or the second alone where the
      // channel's floors cover the first.
      EXPECT_GE(jumps, 1);
      EXPECT_LE(jumps, 2);
    }
  }
}

// The lap line of the race rules: the side of each of three segments
// between the four points of path list 2 (as the track loader stores them)
// makes the code; 7 before the line, 6 after it.
int LapLineCode(P2 p) {
  const s64 x = MkdataFixed(p.x), z = MkdataFixed(p.z);
  auto side = [&](int a, int b) {
    const s64 ax = s64(PathList[2][a].x) * 4096, az = s64(PathList[2][a].z) * 4096;
    const s64 bx = s64(PathList[2][b].x) * 4096, bz = s64(PathList[2][b].z) * 4096;
    return (x - ax) * (bz - az) - (z - az) * (bx - ax) >= 0 ? 1 : 0;
  };
  return side(0, 1) + 2 * side(1, 2) + 4 * side(3, 0);
}

// Whether the line counts at height h (up): on the city and the emerald only
// high up, y (20.12, down) read as unsigned below a course's limit.
bool LapLineCounts(int c, double h) {
  const u32 y = u32(s32(-std::lround(h * 4096)));
  if (c == 2) return y < 0xFFA95000u;
  if (c == 5) return y < 0xFF900000u;
  return true;
}

TEST_F(MkDataLoaderTest, DrivingSectionZeroRoundTheLapCrossesTheLapLineForwardOnce) {
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    GeometryFile g;
    ASSERT_TRUE(ParseGeometry(Tree().Read(f->geometry), g));
    Course = c;
    LoadTrack3(f->geometry);
    ASSERT_EQ(PathCount[2], 4);
    LoadAI(f->ai);
    const s32 laps = AISections[0].count;
    const s32 start = StartNode(c, g);
    for (bool alternatives : {false, true}) {
      for (double lane : {64.0, 128.0, 192.0}) {
        SCOPED_TRACE(::testing::Message() << (alternatives ? "alternative route" : "lap") << " lane " << lane);
        const std::vector<RouteNode> route = Route(start, 2 * laps + 1, alternatives);
        const std::vector<P2> walk = LaneWalk(route, lane);
        ASSERT_EQ(LapLineCode(walk.front()), 7);
        int forward = 0, backward = 0, previous = 7;
        for (std::size_t i = 0; i < walk.size(); ++i) {
          const int code = LapLineCode(walk[i]);
          const RouteNode& at = route[i / 8];
          if (previous == 7 && code == 6) {
            ++forward;
            EXPECT_TRUE(LapLineCounts(c, Node(at.section, at.node).y)) << "crossed too low";
          }
          backward += previous == 6 && code == 7;
          previous = code;
        }
        EXPECT_EQ(forward, 2);
        EXPECT_EQ(backward, 0);
        // Backward along the lap: the backward crossings only.
        int reverseForward = 0, reverseBackward = 0;
        previous = LapLineCode(walk.back());
        for (std::size_t i = walk.size(); i-- > 0;) {
          const int code = LapLineCode(walk[i]);
          reverseForward += previous == 7 && code == 6;
          reverseBackward += previous == 6 && code == 7;
          previous = code;
        }
        EXPECT_EQ(reverseForward, 0);
        EXPECT_EQ(reverseBackward, 2);
      }
    }
  }
}

// The item boxes at the courses' fixed object numbers: each over the
// track's floor and within the trigger's reach (128 units, in three
// dimensions from the racer's feet plus its model's lift) of the drivers'
// lanes of section 0.
TEST_F(MkDataTerrainTest, ItemBoxesStandOnTheTrackWithinReachOfTheDriversLanes) {
  const std::vector<std::vector<int>> boxes = {{601, 500}, {992, 991, 707}, {778, 979, 980}, {780, 981, 982}, {}};
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* f = CourseFiles(c);
    SCOPED_TRACE(f->name);
    Course = c;
    LoadTrack3(f->geometry);
    UpdateObjectVertices();
    LoadCourseTerrain(c);
    LoadAI(f->ai);
    const s32 level = Needs[c - 1].startLevel;
    const std::vector<P2> lanes[3] = {LaneWalk(Route(0, AISections[0].count + 1, false), 64),
                                      LaneWalk(Route(0, AISections[0].count + 1, false), 128),
                                      LaneWalk(Route(0, AISections[0].count + 1, false), 192)};
    for (int id : boxes[std::size_t(c - 1)]) {
      SCOPED_TRACE(id);
      ASSERT_LT(id, VisObjCount);
      const TrackObject& o = VisObj[id];
      EXPECT_NE(o.type, 0) << "a section, not an object";
      EXPECT_GE(o.radius, 0);
      const Stand under = FloorUnder(MkdataFixed(o.pivotX), MkdataFixed(o.pivotZ), MkdataFixed(-o.pivotY), level);
      ASSERT_GE(under.floor, 0) << "no floor under the box";
      EXPECT_EQ(under.level, level);
      const double lift = o.pivotY - Up(under.height);
      EXPECT_GT(lift, 0);
      EXPECT_LT(lift, 128);
      for (int type = 0; type < 10; ++type) {
        s64 nearest = INT64_MAX;
        for (const auto& lane : lanes) {
          for (const P2& p : lane) {
            const Stand stand = FloorUnder(MkdataFixed(p.x), MkdataFixed(p.z), 0, level);
            if (stand.floor < 0) continue;
            const s64 dx = o.pivotX - (MkdataFixed(p.x) >> 12), dz = o.pivotZ - (MkdataFixed(p.z) >> 12);
            const s64 dy = o.pivotY - ((CharacterModelConstants[type].limbLift - stand.height) >> 12);
            nearest = std::min(nearest, dx * dx + dy * dy + dz * dz);
          }
        }
        EXPECT_LT(nearest, 128 * 128) << "type " << type;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
