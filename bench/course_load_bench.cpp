// Loading a course beside reading the same files' bytes without parsing them
// (the disk and page-cache floor).
//
// BM_CourseLoad* use the sample data tree that mkdata writes (into a
// temporary folder, which becomes the working folder: the loaders log into
// it): for each of the five courses and both renderers, the course's loaders
// in the order the course set-up runs them (pages, placed pictures, sky,
// playfield tiles, tile map, geometry, terrain, computer racers, gouraud
// tables), beside reading every file those loaders open, in the same order,
// each into a buffer of its own size. BM_CourseLoadVsRead alternates the two
// and reports load time / read time (load_over_read, from the median times),
// and load time / the time of reading the files into blocks kept from one
// load to the next (load_over_kept), which like the loaders' destinations
// are memory the last load left rather than a buffer just freed.
//
// BM_Synthetic* do the same for one synthetic course of about a real
// course's size (1000 track objects, 46000 vertices, 24000 polygons, 15
// pages), written with the shared file writers.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "race/race_state.h"
#include "sample_tree.h"
#include "shell/level_start.h"
#include "shell/startup.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Shared set-up

void AllocateTrackArrays() {
  if (VisObj != nullptr) return;
  VisObj = new TrackObject[VisObjMax]();
  TrackVertices = new TrackVertex[TrackVertexMax]();
  TrackPolygons = new TrackPolygon[TrackPolygonMax]();
  TrackPoints = new TrackPoint[TrackPointMax]();
  TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
}

std::string MakeTempFolder(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// Reads each file whole into a buffer of its own size, nothing else; game
// paths with backslashes as the tree holds them (lower case, slashes).
std::size_t ReadFilesOwnBuffers(const std::vector<std::string>& files) {
  std::size_t total = 0;
  for (const std::string& name : files) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) continue;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
      std::unique_ptr<u8[]> buffer(new u8[static_cast<std::size_t>(info.st_size)]);
      std::size_t have = 0;
      while (have < static_cast<std::size_t>(info.st_size)) {
        const ssize_t got = ::read(fd, buffer.get() + have, static_cast<std::size_t>(info.st_size) - have);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
      }
      benchmark::DoNotOptimize(buffer.get());
      total += have;
    }
    ::close(fd);
  }
  return total;
}

// The same files each into a block of its own kept from one call to the
// next, as the loaders' destinations are (TPage, the software pages, the sky
// picture and the track arrays are distinct memory, written once a load):
// the read floor with the cost of writing to memory the last load left.
struct KeptBuffers {
  explicit KeptBuffers(const std::vector<std::string>& names) : files(names) {
    for (const std::string& name : files) {
      struct stat info;
      const std::size_t size = ::stat(name.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
      blocks.emplace_back(new u8[size + 1]);
      sizes.push_back(size);
    }
  }
  std::size_t Read() {
    std::size_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const int fd = ::open(files[i].c_str(), O_RDONLY);
      if (fd < 0) continue;
      std::size_t have = 0;
      while (have < sizes[i]) {
        const ssize_t got = ::read(fd, blocks[i].get() + have, sizes[i] - have);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
      }
      benchmark::DoNotOptimize(blocks[i].get());
      total += have;
      ::close(fd);
    }
    return total;
  }
  std::vector<std::string> files;
  std::vector<std::unique_ptr<u8[]>> blocks;
  std::vector<std::size_t> sizes;
};

std::string HostPath(std::string gamePath) {
  for (char& c : gamePath) {
    if (c == '\\') c = '/';
  }
  return gamePath;
}

// ---------------------------------------------------------------------------
// The sample tree and each course's loaders

struct SampleTree {
  SampleTree() {
    folder = MakeTempFolder("tarvex-bench-tree");
    using namespace mkdata;
    if (!WriteCourses(folder) || !WriteCharacters(folder) || !WriteGeneral(folder)) std::abort();
    Enter();
    AllocateTrackArrays();
    // The gouraud tables are read at the sizes of the models loaded at start-up.
    LoadCharacterModels();
  }
  ~SampleTree() {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(folder, ignored);
  }
  void Enter() const { fs::current_path(folder); }
  std::string folder;
};

SampleTree& Tree() {
  static SampleTree tree;
  return tree;
}

// One loader call of the course set-up and the files it opens.
struct LoadStep {
  std::vector<std::string> files;  // game paths
  std::function<void()> load;
};

struct CourseCase {
  s32 course;
  s32 renderMode;
  std::vector<LoadStep> steps;
  std::vector<std::string> files;  // every step's files in order, as host paths
};

// The page of a course whose file is general\icon01.raw: the icon page.
s32 IconPage(const CourseFileNames& f) {
  for (int p = 0; p < f.pageCount; ++p) {
    if (std::strcmp(f.pages[p][0], "general\\icon01.raw") == 0) return p;
  }
  return 0;
}

// The globals a course set-up is called with: clear weather by day, a
// 640 x 480 game at 16 bits per pixel in software.
void SetCourseGlobals(const CourseCase& c) {
  const CourseFileNames& f = *CourseFiles(c.course);
  Course = c.course;
  Weather = 0;
  TimeOfDay = 1;
  PlayState = 0;
  RenderMode = c.renderMode;
  SBPP = 16;
  PCVRAM = 8;
  d3d_alpha = 1;
  TPageRole[PARALLAXTPAGENUM] = 4;
  const s32 free = f.pageCount;
  TPageRole[TPSLOT_ICONS] = IconPage(f);
  TPageRole[TPSLOT_EMBLEM] = IconPage(f);
  TPageRole[TPSLOT_MENU] = free;
  TPageRole[TPSLOT_PARALLAX] = free;
  TPageRole[TPSLOT_PLAYFIELD] = free + 4;
  TPageRole[TPSLOT_FREE] = free + 6;
}

constexpr s32 kSkyWidth = 3328, kSkyHeight = 256;

// The course set-up's loaders for the globals above, in its order.
CourseCase MakeCourseCase(s32 course, s32 renderMode) {
  CourseCase c{course, renderMode, {}, {}};
  const CourseFileNames& f = *CourseFiles(course);
  const bool soft = renderMode == RENDER_SOFT;
  const bool emerald = course == 5;
  auto add = [&](std::vector<std::string> files, std::function<void()> load) {
    c.steps.push_back({std::move(files), std::move(load)});
  };
  for (int p = 0; p < f.pageCount; ++p) {
    const char* name = f.pages[p][0];
    if (soft) {
      add({name}, [p, name] { LoadTPageRAW(p, name); });
    } else {
      add({name}, [p, name] { D3D_LoadTPageRGB(p, name); });
    }
  }
  const s32 icons = IconPage(f);
  struct Placed {
    const char* name;
    s32 w, h, x, y;
  };
  std::vector<Placed> placed;
  if (!emerald) placed.push_back({WeatherStripFiles[0][soft ? 0 : 1], WeatherStripWidth, WeatherStripHeight, 224, 0});
  placed.push_back({f.miniMap, MiniMapWidth, MiniMapHeight, 128, 0});
  placed.push_back({f.emblem, EmblemWidth, EmblemHeight, 0, 0});
  for (const Placed& pl : placed) {
    if (soft) {
      add({pl.name}, [icons, pl] { PXL_LoadTextureIntoTPageRAW(pl.name, TPageSlot[icons], pl.w, pl.h, pl.x, pl.y); });
    } else {
      add({pl.name}, [icons, pl] { D3D_LoadTextureIntoTPageRGB(pl.name, TPage[icons], pl.w, pl.h, pl.x, pl.y); });
    }
  }
  const std::string sky = SkyFileName(course, 0, 1);
  auto addSky = [&] {
    if (soft) {
      add({sky}, [sky] { PXL_LoadAndScaleParallax(sky.c_str(), kSkyWidth, kSkyHeight); });
    } else {
      add({sky}, [sky] { D3D_LoadAndScaleParallax(sky.c_str()); });
    }
  };
  if (soft) addSky();
  if (!emerald) {
    const char* tiles = f.playfield[0];
    if (soft) {
      add({tiles}, [tiles] { LoadPlayfieldTilesRGB(tiles); });
    } else {
      add({tiles}, [tiles] { D3D_LoadPlayfieldTilesRGB(tiles); });
    }
  }
  if (!soft) addSky();
  if (!emerald) {
    const char* map = f.tileMap;
    add({map}, [map] { LoadMap(map); });
  }
  add({f.geometry}, [geometry = f.geometry] {
    LoadTrack3(geometry);
    UpdateObjectVertices();
  });
  add({f.terrain}, [terrain = f.terrain] { LoadTerrain(terrain); });
  add({f.ai}, [ai = f.ai] { LoadAI(ai); });
  std::vector<std::string> gouraud;
  for (const CharacterFileNames& files : CharacterFiles) gouraud.push_back(files.gouraud);
  add(gouraud, [] { LoadCharacterGouraudTables(); });

  for (const LoadStep& step : c.steps) {
    for (const std::string& file : step.files) c.files.push_back(HostPath(file));
  }
  return c;
}

// The course's loading: the course set-up's loader calls. Once InitLevel
// runs the set-up, the loop is replaced by a call of InitLevel (the read
// side goes on reading c.files, the files of the set-up's lists in order).
void LoadCourse(const CourseCase& c) {
  SetCourseGlobals(c);
  InitLevel();
}

const CourseCase& Case(const benchmark::State& state) {
  static std::vector<CourseCase> cases;
  if (cases.empty()) {
    for (s32 renderMode : {RENDER_SOFT, RENDER_D3D}) {
      for (s32 course = 1; course <= CourseCount; ++course) cases.push_back(MakeCourseCase(course, renderMode));
    }
  }
  const s32 course = static_cast<s32>(state.range(0));
  const s32 renderMode = static_cast<s32>(state.range(1));
  for (const CourseCase& c : cases) {
    if (c.course == course && c.renderMode == renderMode) return c;
  }
  std::abort();
}

void CourseArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"course", "render"});
  for (s32 renderMode : {RENDER_SOFT, RENDER_D3D}) {
    for (s32 course = 1; course <= CourseCount; ++course) b->Args({course, renderMode});
  }
}

void BM_CourseLoad(benchmark::State& state) {
  Tree().Enter();
  const CourseCase& c = Case(state);
  for (auto _ : state) {
    LoadCourse(c);
    benchmark::DoNotOptimize(TrackVertexCount);
  }
}
BENCHMARK(BM_CourseLoad)->Apply(CourseArgs)->Unit(benchmark::kMillisecond);

void BM_CourseRead(benchmark::State& state) {
  Tree().Enter();
  const CourseCase& c = Case(state);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = ReadFilesOwnBuffers(c.files);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_CourseRead)->Apply(CourseArgs)->Unit(benchmark::kMillisecond);

// Times of the parts of each iteration of a side-by-side run, and the
// counters that compare them: load_over_read and load_over_kept, ratios of
// median times (robust to an iteration another process interrupted), and
// total_ratio, load over read of the totals.
struct SideBySide {
  std::vector<double> load, read, kept;
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  void Report(benchmark::State& state) {
    const double loadMedian = Median(load), readMedian = Median(read), keptMedian = Median(kept);
    state.counters["load_over_read"] = readMedian > 0 ? loadMedian / readMedian : 0;
    if (!kept.empty()) state.counters["load_over_kept"] = keptMedian > 0 ? loadMedian / keptMedian : 0;
    double loadTotal = 0, readTotal = 0;
    for (double t : load) loadTotal += t;
    for (double t : read) readTotal += t;
    state.counters["total_ratio"] = readTotal > 0 ? loadTotal / readTotal : 0;
  }
};

// Both, alternating, and their ratio: load time / read time.
void BM_CourseLoadVsRead(benchmark::State& state) {
  Tree().Enter();
  const CourseCase& c = Case(state);
  using Clock = std::chrono::steady_clock;
  KeptBuffers kept(c.files);
  SideBySide times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ReadFilesOwnBuffers(c.files);
    const auto t1 = Clock::now();
    LoadCourse(c);
    const auto t2 = Clock::now();
    kept.Read();
    const auto t3 = Clock::now();
    times.read.push_back(std::chrono::duration<double>(t1 - t0).count());
    times.load.push_back(std::chrono::duration<double>(t2 - t1).count());
    times.kept.push_back(std::chrono::duration<double>(t3 - t2).count());
  }
  state.counters["files"] = static_cast<double>(c.files.size());
  times.Report(state);
}
BENCHMARK(BM_CourseLoadVsRead)->Apply(CourseArgs)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The synthetic course

constexpr int kSyntheticPages = 15;

GeometryFile SyntheticGeometry() {
  GeometryFile f;
  f.visibilityRows.resize(1000);
  for (int i = 0; i < 300; ++i) {
    GeoSection s;
    s.head = {i * 100, 0, i * 50, 400};
    for (s16 v = 0; v < 40; ++v) s.vertices.push_back({static_cast<s16>(v % 2 * 64), 0, static_cast<s16>(v / 2 * 16), 10, 20, 30});
    for (u8 q = 0; q < 19; ++q) s.quads.push_back({static_cast<u16>(q % 12), {q, 0, q, 31, 0, 31, 0, 0}, 1});
    s.points = {{1, i * 100, 10, i * 50}, {2, i * 100 + 20, 10, i * 50}};
    f.sections.push_back(s);
  }
  for (int i = 0; i < 700; ++i) {
    GeoObject o;
    o.head = {i, 10, i, 50, i * 10, 0, i * 10, 0, static_cast<s16>(i & 4095), 0};
    for (s16 v = 0; v < 48; ++v) o.vertices.push_back({v, static_cast<s16>(v * 2), static_cast<s16>(-v), 100, 110, 120, 0});
    for (u16 t = 0; t < 10; ++t) o.triangles.push_back({t, static_cast<u16>(t + 1), static_cast<u16>(t + 2), {1, 2, 3, 4, 5, 6}, 3, 0});
    for (u16 q = 0; q < 16; ++q) {
      o.quads.push_back({q, static_cast<u16>(q + 1), static_cast<u16>(q + 2), static_cast<u16>(q + 3), {1, 2, 3, 4, 5, 6, 7, 8}, 4, 1});
    }
    f.objects.push_back(o);
  }
  for (int n = 0; n < 6; ++n) f.paths[n].resize(400, {1, 2, 3});
  f.path6.resize(600, {1, 2, 3});
  return f;
}

void Write(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string PageName(int page) { return "page" + std::to_string(page) + ".raw"; }

struct SyntheticFolder {
  SyntheticFolder() {
    folder = MakeTempFolder("tarvex-bench");
    Enter();
    Write("course.bin", WriteGeometryFile(SyntheticGeometry()));
    AIFile ai;
    for (int s = 0; s < AISectionCount; ++s) ai.sections[s] = {10, s * 10};
    ai.tail.assign(AITailBytesForCourse(2), 1);
    Write("ai.bin", WriteAIFile(ai));
    RawPicture page{TPageWidth, TPageHeight, {}};
    for (int i = 0; i < TPagePixels; ++i) page.pixels.push_back({static_cast<u8>(i), static_cast<u8>(i >> 8), 77});
    const std::vector<u8> pageBytes = WriteRawPicture(page);
    for (int p = 0; p < kSyntheticPages; ++p) Write(PageName(p), pageBytes);
    files = {"course.bin", "ai.bin"};
    for (int p = 0; p < kSyntheticPages; ++p) files.push_back(PageName(p));
    AllocateTrackArrays();
  }
  ~SyntheticFolder() {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(folder, ignored);
  }
  void Enter() const { fs::current_path(folder); }
  std::string folder;
  std::vector<std::string> files;
};

SyntheticFolder& Synthetic() {
  static SyntheticFolder folder;
  return folder;
}

void LoadSynthetic() {
  Course = 2;
  SBPP = 16;
  RenderMode = RENDER_SOFT;
  LoadTrack3("course.bin");
  UpdateObjectVertices();
  LoadAI("ai.bin");
  for (int p = 0; p < kSyntheticPages; ++p) LoadTPageRAW(p, PageName(p).c_str());
}

void BM_SyntheticLoad(benchmark::State& state) {
  Synthetic().Enter();
  for (auto _ : state) {
    LoadSynthetic();
    benchmark::DoNotOptimize(TrackVertexCount);
  }
}
BENCHMARK(BM_SyntheticLoad)->Unit(benchmark::kMillisecond);

void BM_SyntheticRead(benchmark::State& state) {
  Synthetic().Enter();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = ReadFilesOwnBuffers(Synthetic().files);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SyntheticRead)->Unit(benchmark::kMillisecond);

void BM_SyntheticLoadVsRead(benchmark::State& state) {
  Synthetic().Enter();
  using Clock = std::chrono::steady_clock;
  SideBySide times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ReadFilesOwnBuffers(Synthetic().files);
    const auto t1 = Clock::now();
    LoadSynthetic();
    const auto t2 = Clock::now();
    times.read.push_back(std::chrono::duration<double>(t1 - t0).count());
    times.load.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  times.Report(state);
}
BENCHMARK(BM_SyntheticLoadVsRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex
