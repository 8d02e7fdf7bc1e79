// Character models, their animations and gouraud tables: the input is the
// model file (or a damaged sample, fuzz_support.h); its second half is also
// read as an animation file and the whole as the model's gouraud table. The
// first byte also says how many models are loaded before it, so it lands at
// different places in the arrays.
#include <cstddef>
#include <cstdint>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "fuzz_support.h"

namespace {

std::vector<unsigned char> Sample() {
  using namespace tarvex;
  ModelFile m;
  for (int l = 0; l < 3; ++l) {
    ModelFileLimb limb;
    for (s16 v = 0; v < 4; ++v) limb.vertices.push_back({v, v, v, {0, 0, 0}, 1, 2, 3, 0});
    limb.triangles = {{0, 1, 2, {1, 2, 3, 4, 5, 6}, 0, 1}};
    limb.quads = {{0, 1, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 1}};
    m.limbs.push_back(limb);
  }
  std::vector<unsigned char> bytes = WriteModelFile(m);
  AnimationFile a;
  a.frames.resize(6, {1, 2, 3, 4, 5, 6});
  const std::vector<unsigned char> anim = WriteAnimationFile(a);
  bytes.insert(bytes.end(), anim.begin(), anim.end());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);
  const u8* bytes = file.data();
  const std::size_t length = file.size();
  const int before = data[0] % 12;  // bit 6 picks the damaged sample (fuzz_support.h)
  for (int i = 0; i < before; ++i) LoadModelFromBytes("fuzz.bin", bytes, length);
  const s32 model = MODELCOUNT < CharacterModelMax ? MODELCOUNT : CharacterModelMax - 1;
  LoadModelFromBytes("fuzz.bin", bytes, length);
  for (int i = 0; i < 3; ++i) LoadAnimationFromBytes("fuzz.anm", model, bytes + length / 2, length - length / 2);
  LoadGouraudTableFromBytes("fuzz.grd", &CharacterModels[model], bytes, length);
  AssignCharacterPolygonPages();

  fuzz::Require(MODELCOUNT <= CharacterModelMax && MODELLIMBCOUNT <= ModelLimbMax);
  fuzz::Require(MODELVERTEXCOUNT <= ModelVertexMax && MODELPOLYGONCOUNT <= ModelPolygonMax);
  fuzz::Require(MODELFRAMECOUNT <= ModelFrameMax);
  for (int m = 0; m < MODELCOUNT; ++m) {
    const CharacterModel& c = CharacterModels[m];
    fuzz::Require(c.limbCount <= ModelLimbsPerModel);
    fuzz::Require(c.firstVertex + c.vertexCount <= MODELVERTEXCOUNT);
    fuzz::Require(c.firstPolygon + c.polygonCount <= MODELPOLYGONCOUNT);
    fuzz::Require(c.firstLimb + c.limbCount <= MODELLIMBCOUNT);
    for (int l = c.firstLimb; l < c.firstLimb + c.limbCount; ++l) {
      const ModelLimb& limb = ModelLimbs[l];
      for (int p = limb.firstPolygon; p < limb.firstPolygon + limb.polygonCount; ++p) {
        // A polygon keeps the file's vertex numbers, which may name another
        // limb's vertices, but never one past the array.
        for (u16 v : ModelPolygons[p].vertex) fuzz::Require(v < ModelVertexMax);
      }
    }
  }
  return 0;
}
