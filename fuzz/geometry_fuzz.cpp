// Geometry files: the first byte picks the course and renderer and whether
// the rest is the file or damages a sound sample (fuzz_support.h); the
// course's texture animations then run over what was loaded.
#include <cstddef>
#include <cstdint>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "display/framework.h"
#include "fuzz_support.h"
#include "race/race_state.h"
#include "race/courses/texture_animation.h"

namespace {

// A small sound course: sections with rings, objects, every path list.
std::vector<unsigned char> Sample() {
  using namespace tarvex;
  GeometryFile f;
  f.visibilityRows.resize(2);
  for (int i = 0; i < 3; ++i) {
    GeoSection s;
    s.head = {100 * i, 0, 50, 200};
    for (s16 v = 0; v < 6; ++v) s.vertices.push_back({v, 0, v, 1, 2, 3});
    s.quads = {{1, {1, 2, 3, 4, 5, 6, 7, 8}, 1}, {2, {9, 9, 9, 9, 9, 9, 9, 9}, 2}};
    s.points = {{1, 2, 3, 4}};
    f.sections.push_back(s);
  }
  for (int i = 0; i < 3; ++i) {
    GeoObject o;
    o.head = {1, 2, 3, 40, 5, 6, 7, 0, 256, 0};
    o.triangles = {{0, 1, 2, {1, 2, 3, 4, 5, 6}, 3, 1}};
    o.quads = {{0, 1, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}, 4, 1}};
    for (s16 v = 0; v < 4; ++v) o.vertices.push_back({v, v, v, 9, 9, 9, 0});
    f.objects.push_back(o);
  }
  for (auto& list : f.paths) list = {{1, 2, 3}, {4096, -4096, 8191}};
  f.path6 = {{1, 2, 3}};
  return WriteGeometryFile(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  Course = data[0] % 6;  // bit 6 picks the damaged sample (fuzz_support.h)
  RenderMode = (data[0] & 0x80) != 0 ? RENDER_SOFT : RENDER_D3D;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);
  LoadTrack3FromBytes("fuzz.bin", file.data(), file.size());
  fuzz::CheckTrackArrays();
  UpdateObjectVertices();
  fuzz::CheckTrackArrays();
  // The course's animated textures and switched surfaces registered over
  // what was loaded, and a few frames of them.
  InitCourseTextureAnimations();
  for (int frame = 0; frame < 4; ++frame) UpdateCourseTextureAnimations();
  fuzz::CheckTrackArrays();
  return 0;
}
