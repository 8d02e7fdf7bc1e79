// Loading one course's geometry, computer-racer file and texture pages,
// beside reading the same files' bytes without parsing them (the disk and
// page-cache floor). The course is written with the shared file writers into
// a temporary folder first. LoadVsRead reports the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "race/race_state.h"

namespace tarvex {
namespace {

constexpr int kPages = 15;

// About the size of a real course: 1000 track objects, 46000 vertices,
// 24000 polygons.
GeometryFile SampleCourse() {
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

// Writes the course once into a temporary folder, which becomes the working
// folder (the loaders log into it), and allocates the track arrays.
struct CourseFolder {
  CourseFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::current_path(folder);
    Write("course.bin", WriteGeometryFile(SampleCourse()));
    AIFile ai;
    for (int s = 0; s < AISectionCount; ++s) ai.sections[s] = {10, s * 10};
    ai.tail.assign(AITailBytesForCourse(2), 1);
    Write("ai.bin", WriteAIFile(ai));
    RawPicture page{TPageWidth, TPageHeight, {}};
    for (int i = 0; i < TPagePixels; ++i) page.pixels.push_back({static_cast<u8>(i), static_cast<u8>(i >> 8), 77});
    const std::vector<u8> pageBytes = WriteRawPicture(page);
    for (int p = 0; p < kPages; ++p) Write(PageName(p), pageBytes);

    VisObj = new TrackObject[VisObjMax]();
    TrackVertices = new TrackVertex[TrackVertexMax]();
    TrackPolygons = new TrackPolygon[TrackPolygonMax]();
    TrackPoints = new TrackPoint[TrackPointMax]();
    TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
    Course = 2;
    SBPP = 16;
    RenderMode = RENDER_SOFT;
  }
  ~CourseFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
};

CourseFolder& Folder() {
  static CourseFolder folder;
  return folder;
}

void LoadCourse() {
  LoadTrack3("course.bin");
  UpdateObjectVertices();
  LoadAI("ai.bin");
  for (int p = 0; p < kPages; ++p) LoadTPageRAW(p, PageName(p).c_str());
}

// The same files read whole into a buffer, nothing else.
std::size_t ReadCourseBytes(std::vector<u8>& buffer) {
  std::size_t total = 0;
  auto read = [&](const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) total += got;
    std::fclose(file);
  };
  read("course.bin");
  read("ai.bin");
  for (int p = 0; p < kPages; ++p) read(PageName(p));
  return total;
}

void BM_LoadCourse(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    LoadCourse();
    benchmark::DoNotOptimize(TrackVertexCount);
  }
}
BENCHMARK(BM_LoadCourse)->Unit(benchmark::kMillisecond);

void BM_ReadCourseBytes(benchmark::State& state) {
  Folder();
  std::vector<u8> buffer(1 << 20);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = ReadCourseBytes(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ReadCourseBytes)->Unit(benchmark::kMillisecond);

// Both, alternating, and their ratio: load time / read time.
void BM_LoadVsRead(benchmark::State& state) {
  Folder();
  std::vector<u8> buffer(1 << 20);
  using Clock = std::chrono::steady_clock;
  double load = 0, read = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ReadCourseBytes(buffer);
    const auto t1 = Clock::now();
    LoadCourse();
    const auto t2 = Clock::now();
    read += std::chrono::duration<double>(t1 - t0).count();
    load += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["load_over_read"] = read > 0 ? load / read : 0;
}
BENCHMARK(BM_LoadVsRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex
