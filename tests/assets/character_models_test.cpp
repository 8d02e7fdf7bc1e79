#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/character_models.h"
#include "assets/file_formats.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::NoiseBytes;
using testing::WriteGameFile;

// A limb of four vertices, one triangle and one quad.
ModelFileLimb Limb(s16 tag, u16 page) {
  ModelFileLimb limb;
  for (s16 i = 0; i < 4; ++i) {
    limb.vertices.push_back({tag, static_cast<s16>(i), static_cast<s16>(-i), {9, 9, 9}, static_cast<u8>(tag), 2, 3, 0});
  }
  limb.triangles.push_back({0, 1, 2, {1, 2, 3, 4, 5, 6}, page, 0x0001});
  limb.quads.push_back({0, 1, 2, 3, {10, 11, 12, 13, 14, 15, 16, 17}, page, 0x0001});
  return limb;
}

// A model of `limbs` limbs, tagged by model number in every vertex's x.
ModelFile Model(int tag, int limbs) {
  ModelFile m;
  for (int l = 0; l < limbs; ++l) m.limbs.push_back(Limb(static_cast<s16>(tag), static_cast<u16>(l & 1)));
  return m;
}

// Model 3 with 120 polygons (for the fixed corrections).
ModelFile LargeModel() {
  ModelFile m;
  for (int l = 0; l < 6; ++l) {
    ModelFileLimb limb = Limb(3, 0);
    limb.quads.resize(19, limb.quads[0]);
    m.limbs.push_back(limb);
  }
  return m;
}

AnimationFile Poses(int records) {
  AnimationFile a;
  for (int i = 0; i < records; ++i) a.frames.push_back({i, 2 * i, 3 * i, 4, 5, 6});
  return a;
}

GouraudFile Gouraud(int vertices, u8 base) {
  GouraudFile g;
  for (int i = 0; i < vertices * GouraudDirections; ++i) {
    g.colours.push_back({static_cast<u8>(base + i), 1, 2});
  }
  return g;
}

class AssetsCharacterModels : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
  }

  // Writes all ten models (model m has m % 3 + 1 limbs; model 3 is large),
  // their animations (one pose each) and gouraud tables.
  void WriteAll() {
    for (int m = 0; m < CharacterModelMax; ++m) {
      const ModelFile model = m == 3 ? LargeModel() : Model(m, m % 3 + 1);
      WriteGameFile(CharacterFiles[m].model, WriteModelFile(model));
      int vertices = 0;
      for (const auto& limb : model.limbs) vertices += static_cast<int>(limb.vertices.size());
      WriteGameFile(CharacterFiles[m].gouraud, WriteGouraudFile(Gouraud(vertices, static_cast<u8>(m))));
      for (int n = 1; n <= CharacterFiles[m].animationCount; ++n) {
        WriteGameFile(AnimationFileName(m, n), WriteAnimationFile(Poses(static_cast<int>(model.limbs.size()))));
      }
    }
  }
};

TEST_F(AssetsCharacterModels, RoundTripOfAllTenModelsWithAnimationsAndGouraudTables) {
  WriteAll();
  LoadCharacterModels();
  LoadCharacterAnimations();
  LoadCharacterGouraudTables();

  EXPECT_EQ(MODELCOUNT, 10);
  // Limbs: 1, 2, 3, 6 (model 3), 2, 3, 1, 2, 3, 1.
  EXPECT_EQ(MODELLIMBCOUNT, 24);
  EXPECT_EQ(MODELVERTEXCOUNT, 24 * 4);
  EXPECT_EQ(MODELPOLYGONCOUNT, 18 * 2 + 6 * 20);
  int frames = 0;
  for (int m = 0; m < 10; ++m) frames += CharacterFiles[m].animationCount * CharacterModels[m].limbCount;
  EXPECT_EQ(MODELFRAMECOUNT, frames);

  const CharacterModel& m2 = CharacterModels[2];
  EXPECT_EQ(m2.limbCount, 3);
  EXPECT_EQ(m2.vertexCount, 12);
  EXPECT_EQ(m2.polygonCount, 6);
  EXPECT_EQ(m2.radius, 106);
  EXPECT_EQ(m2.shadowSize, 26);
  EXPECT_EQ(m2.limbLift, 36);
  EXPECT_EQ(CharacterModels[4].limbLift, 10);
  EXPECT_EQ(ModelVertices[m2.firstVertex].x, 2);
  EXPECT_EQ(ModelVertices[m2.firstVertex + 5].z, -1);
  EXPECT_EQ(ModelVertices[m2.firstVertex].r, 2 * 8192 + 4096);

  const ModelLimb& limb = ModelLimbs[m2.firstLimb + 1];
  EXPECT_EQ(limb.firstVertex, m2.firstVertex + 4);
  EXPECT_EQ(limb.triangleCount, 1);
  EXPECT_EQ(limb.polygonCount, 2);
  const TrackPolygon& tri = ModelPolygons[limb.firstPolygon];
  EXPECT_EQ(tri.flags, 0x0002);
  EXPECT_EQ(tri.vertex[0], limb.firstVertex + 2);
  EXPECT_EQ(tri.vertex[3], limb.firstVertex + 0);
  EXPECT_EQ(tri.uv[0].u, 5 * 65536 + 65535);
  const TrackPolygon& quad = ModelPolygons[limb.firstPolygon + 1];
  EXPECT_EQ(quad.flags, 0x0003);
  EXPECT_EQ(quad.vertex[0], limb.firstVertex + 3);
  EXPECT_EQ(ModelPolygonPage[limb.firstPolygon + 1], 1);

  EXPECT_EQ(m2.firstFrame, CharacterModels[1].firstFrame + CharacterModels[1].frameCount);
  EXPECT_EQ(m2.frameCount, 15 * 3);
  EXPECT_EQ(ModelFrames[m2.firstFrame + 2].x, 2);
  EXPECT_EQ(ModelFrames[m2.firstFrame + 2].angleX, 6);

  const GouraudColour& g = ModelGouraud[m2.firstVertex * 32 + 5];
  EXPECT_EQ(g.r, (2 + 5) * 8192 + 4096);
  EXPECT_EQ(g.b, 2 * 8192 + 4096);
  EXPECT_NE(Log().find("LoadCharacterGouraudTables\n"), std::string::npos);

  // Model 3's fixed corrections.
  const CharacterModel& m3 = CharacterModels[3];
  const TrackPolygon& p34 = ModelPolygons[m3.firstPolygon + 34];
  EXPECT_EQ(p34.uv[0].u, 112 * 65536 - 1);
  EXPECT_EQ(p34.uv[1].v, 31 * 65536 - 1);
  EXPECT_EQ(p34.uv[3].v, 16 * 65536);
  EXPECT_EQ(p34.flags & 4, 4);
  for (int i = 113; i <= 116; ++i) EXPECT_EQ(ModelPolygonPage[m3.firstPolygon + i], 1);
  EXPECT_EQ(ModelPolygonPage[CharacterModels[6].firstPolygon], 1);
}

TEST_F(AssetsCharacterModels, PolygonPagesSwapOnModelsThreeSixAndNine) {
  WriteAll();
  LoadCharacterModels();
  TPageRole[TPSLOT_PLAYER0] = 4;
  TPageRole[TPSLOT_PLAYER1] = 9;
  AssignCharacterPolygonPages();
  const CharacterModel& m0 = CharacterModels[0];
  const CharacterModel& m3 = CharacterModels[3];
  // Page byte 0 / 1 in model 0: pages 4 / 9; in model 3 past its first: 9 / 4.
  EXPECT_EQ(ModelPolygons[m0.firstPolygon].page, 4);
  ModelPolygonPage[m3.firstPolygon + 1] = 0;
  ModelPolygonPage[m3.firstPolygon + 2] = 1;
  AssignCharacterPolygonPages();
  EXPECT_EQ(ModelPolygons[m3.firstPolygon].page, 4);
  EXPECT_EQ(ModelPolygons[m3.firstPolygon + 1].page, 9);
  EXPECT_EQ(ModelPolygons[m3.firstPolygon + 2].page, 4);
  EXPECT_EQ(ModelPolygons[CharacterModels[9].firstPolygon + 1].page, 9);
}

// A missing model file is skipped: the model count does not advance, so the
// files after it fill the records from its number on, while the constants
// still go to records 0 to 9 by number. A refused file keeps its record,
// empty.
TEST_F(AssetsCharacterModels, AMissingModelIsSkippedAndTheNextFilesMoveUp) {
  WriteAll();
  std::remove("bin/objects/grubbin/grubb_h.bin");
  WriteGameFile(CharacterFiles[5].model, WriteModelFile(Model(5, 19)));
  CharacterModels[9] = CharacterModel{};
  CharacterModels[9].firstLimb = 77;  // not started again
  FirstLogMessage = 1;
  LoadCharacterModels();
  EXPECT_EQ(MODELCOUNT, 9);
  EXPECT_EQ(CharacterModels[2].limbCount, 6);  // model 3's file
  EXPECT_EQ(ModelVertices[CharacterModels[2].firstVertex].x, 3);
  EXPECT_EQ(ModelVertices[CharacterModels[3].firstVertex].x, 4);
  EXPECT_EQ(CharacterModels[4].limbCount, 0);  // model 5's file, refused
  EXPECT_EQ(ModelVertices[CharacterModels[5].firstVertex].x, 6);
  EXPECT_EQ(ModelVertices[CharacterModels[8].firstVertex].x, 9);
  EXPECT_EQ(CharacterModels[9].firstLimb, 77);
  EXPECT_EQ(CharacterModels[2].radius, 106);  // the constants by record number
  EXPECT_EQ(CharacterModels[9].radius, 128);
  EXPECT_EQ(Log().find("grubb_h.bin"), std::string::npos) << Log();
  EXPECT_NE(Log().find("LoadModel: bin\\objects\\mbrisko\\mbriskoz.bin refused: more than 18 limbs\n"),
            std::string::npos);
}

// Vertex numbers are kept as the file gives them, plus the limb's first
// vertex, even where they name another limb's vertices; a negative count
// reads nothing and the file goes on.
TEST_F(AssetsCharacterModels, PolygonsKeepTheirFileVertexNumbersAndNegativeCountsReadNothing) {
  ModelFile m = Model(1, 2);
  m.limbs[1].quads[0].c = 4;  // limb 1's vertex 4: the next limb's first
  ModelFileLimb empty;
  m.limbs.push_back(empty);
  m.limbs.push_back(Limb(1, 0));
  std::vector<u8> b = WriteModelFile(m);
  // Limb 2 has no triangles: its triangle count (after its vertex count of 0)
  // becomes -3.
  const std::size_t limbBytes = 4 + 4 * 16 + 4 + 16 + 4 + 20;
  const std::size_t at = 2 * limbBytes + 4;
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = k == 0 ? 0xFD : 0xFF;
  WriteGameFile("m.bin", b);
  FirstLogMessage = 1;
  LoadModel("m.bin");
  EXPECT_EQ(MODELCOUNT, 1);
  ASSERT_EQ(CharacterModels[0].limbCount, 4);
  EXPECT_EQ(ModelLimbs[2].vertexCount, 0);
  EXPECT_EQ(ModelLimbs[2].polygonCount, 0);
  EXPECT_EQ(ModelLimbs[3].vertexCount, 4);
  // Quad corners are d, c, b, a: corner 1 is c.
  const TrackPolygon& q = ModelPolygons[ModelLimbs[1].firstPolygon + 1];
  EXPECT_EQ(q.vertex[1], 4 + 4);
  EXPECT_EQ(Log().find("LoadModel: m.bin"), std::string::npos) << Log();
  // A number past the vertex array names vertex 0, logged once.
  m = Model(1, 1);
  m.limbs[0].triangles[0].a = 60000;
  WriteGameFile("far.bin", WriteModelFile(m));
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = 0;
  LoadModel("far.bin");
  EXPECT_EQ(ModelPolygons[0].vertex[2], 0);
  EXPECT_EQ(ModelPolygons[0].vertex[1], 1);
  EXPECT_NE(Log().find("LoadModel: far.bin holds a polygon with a vertex index out of range"), std::string::npos);
}

TEST_F(AssetsCharacterModels, ShortModelsTakeNoCorrectionsOfOthers) {
  WriteAll();
  WriteGameFile(CharacterFiles[3].model, WriteModelFile(Model(3, 1)));  // 2 polygons
  WriteGameFile(CharacterFiles[6].model, WriteModelFile(ModelFile{}));  // only the terminator
  LoadCharacterModels();
  EXPECT_EQ(CharacterModels[3].polygonCount, 2);
  EXPECT_EQ(CharacterModels[6].polygonCount, 0);
  // Every other model keeps the pages and flags of its file: limb l (two
  // polygons) has page byte l & 1, and no polygon has bit 2.
  for (int m = 0; m < CharacterModelMax; ++m) {
    const CharacterModel& model = CharacterModels[m];
    for (int i = 0; i < model.polygonCount; ++i) {
      EXPECT_EQ(ModelPolygonPage[model.firstPolygon + i], (i / 2) & 1) << m << " " << i;
      EXPECT_EQ(ModelPolygons[model.firstPolygon + i].flags & 4, 0) << m << " " << i;
    }
  }
}

TEST_F(AssetsCharacterModels, DamagedModelFilesAreRefusedAndLogged) {
  auto good = [] { return WriteModelFile(Model(1, 2)); };
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    const char* logged;
  };
  std::vector<Case> cases = {
      {"empty", {}, "refused: truncated"},
      {"no terminator", [&] { auto b = good(); b.resize(b.size() - 4); return b; }(), "refused: truncated"},
      {"cut in a vertex", [&] { auto b = good(); b.resize(20); return b; }(), "refused: truncated"},
      {"cut in a quad", [&] { auto b = good(); b.resize(4 + 64 + 4 + 16 + 4 + 10); return b; }(), "refused: truncated"},
      {"vertex count past the file", [&] { auto b = good(); b[2] = 0x70; return b; }(), "refused: truncated"},
      {"19 limbs", WriteModelFile(Model(1, 19)), "refused: more than 18 limbs"},
      {"past capacity",
       [] {
         ModelFile m = Model(1, 1);
         m.limbs[0].vertices.resize(ModelVertexMax + 1);
         return WriteModelFile(m);
       }(),
       "refused: exceeds capacity"},
      {"random", NoiseBytes(4000, 9), "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLogMessage = 1;
    MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = 0;
    WriteGameFile("m.bin", c.bytes);
    LoadModel("m.bin");
    EXPECT_EQ(MODELCOUNT, 1);
    EXPECT_EQ(CharacterModels[0].limbCount, 0);
    EXPECT_EQ(MODELVERTEXCOUNT, 0);
    EXPECT_NE(Log().find(std::string("LoadModel: m.bin ") + c.logged), std::string::npos) << Log();
  }
  // Exactly 18 limbs are kept.
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = 0;
  WriteGameFile("m.bin", WriteModelFile(Model(1, 18)));
  LoadModel("m.bin");
  EXPECT_EQ(CharacterModels[0].limbCount, 18);
  // An eleventh model has no record.
  MODELCOUNT = 10;
  LoadModel("m.bin");
  EXPECT_EQ(MODELCOUNT, 10);
  EXPECT_NE(Log().find("LoadModel: m.bin refused: no model record left"), std::string::npos);
}

TEST_F(AssetsCharacterModels, AnimationsKeepWholeRecordsUpToTheCapacity) {
  CharacterModels[2].frameCount = 0;
  std::vector<u8> bytes = WriteAnimationFile(Poses(5));
  bytes.resize(bytes.size() + 23, 1);  // a partial record
  WriteGameFile("gan1.bin", bytes);
  LoadAnimation("gan1.bin", 2);
  EXPECT_EQ(MODELFRAMECOUNT, 5);
  EXPECT_EQ(CharacterModels[2].frameCount, 5);
  EXPECT_EQ(ModelFrames[4].y, 8);

  WriteGameFile("short.bin", {1, 2});
  LoadAnimation("short.bin", 2);
  EXPECT_EQ(MODELFRAMECOUNT, 5);

  MODELFRAMECOUNT = ModelFrameMax - 2;
  LoadAnimation("gan1.bin", 2);
  EXPECT_EQ(MODELFRAMECOUNT, ModelFrameMax);
  EXPECT_NE(Log().find("LoadAnimation: gan1.bin exceeds capacity; the rest is not kept"), std::string::npos);
  LoadAnimation("gan1.bin", 10);
  EXPECT_NE(Log().find("LoadAnimation: gan1.bin refused: no such model"), std::string::npos);
  MODELFRAMECOUNT = 0;
}

TEST_F(AssetsCharacterModels, GouraudTablesFillOnlyTheirModel) {
  CharacterModel model{};
  model.firstVertex = 10;
  model.vertexCount = 2;
  ModelGouraud[10 * 32 + 64].r = 77;
  WriteGameFile("g.grd", WriteGouraudFile(Gouraud(3, 0)));  // longer than the model needs
  LoadGouraudTable("g.grd", &model);
  EXPECT_EQ(ModelGouraud[10 * 32 + 63].r, 63 * 8192 + 4096);
  EXPECT_EQ(ModelGouraud[10 * 32 + 64].r, 77);

  WriteGameFile("short.grd", std::vector<u8>(30, 1));
  LoadGouraudTable("short.grd", &model);
  EXPECT_EQ(ModelGouraud[10 * 32 + 9].g, 1 * 8192 + 4096);
  EXPECT_EQ(ModelGouraud[10 * 32 + 10].r, 10 * 8192 + 4096);
  EXPECT_NE(Log().find("LoadGouraudTable: short.grd is truncated"), std::string::npos);

  model.firstVertex = ModelVertexMax - 1;
  LoadGouraudTable("g.grd", &model);
  EXPECT_NE(Log().find("LoadGouraudTable: g.grd refused: the model lies outside the model arrays"), std::string::npos);
}

}  // namespace
}  // namespace tarvex
