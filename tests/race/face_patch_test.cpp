// The face patches: ApplyFacePatch rewrites the page and coordinates of the
// listed polygons of the racer's model (odd texels on their far side) and
// nothing else; the racer's face state picks the lists; and on the sample
// data the open-eyed, closed-mouthed lists are the models' own faces while
// the others show shut eyes and an open mouth, so that a blink closes the
// eyes for its frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "race/racers/face_patch.h"
#include "race/racers/racer_animation.h"
#include "base/debug_log.h"
#include "base/tables.h"
#include "support/files.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

class FacePatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(TPageRole, FacePatches);
    TPageRole[TPSLOT_PLAYER0] = 4;
    TPageRole[TPSLOT_PLAYER1] = 9;
    std::memset(&racer_, 0, sizeof racer_);
  }
  void TearDown() override {
    kept_.Restore();
    MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
    for (CharacterModel& m : CharacterModels) m = CharacterModel{};
  }

  // Model `type` as polygons [first, first + count) of ten, all marked.
  static void SmallModels(int type, s32 first, s32 count) {
    MODELPOLYGONCOUNT = 10;
    for (TrackPolygon& p : ModelPolygons) {
      for (PolygonUV& uv : p.uv) uv = {0x1234, 0x5678};
      p.page = 77;
    }
    CharacterModels[type].firstPolygon = first;
    CharacterModels[type].polygonCount = count;
  }

  testing::SavedGlobals kept_;
  Racer racer_{};
};

TEST_F(FacePatchTest, PatchesGiveTheListedPolygonsTheirPageAndCoordinates) {
  SmallModels(2, 3, 4);
  racer_.type = 2;
  const FacePatch list[] = {
      {1, 0, {31, 32, 0, 1, 255, 254, 63, 64}},
      {3, 7, {2, 2, 2, 2, 2, 2, 2, 2}},
      {4, 0, {9, 9, 9, 9, 9, 9, 9, 9}},    // past the model's polygons
      {-5, 1, {9, 9, 9, 9, 9, 9, 9, 9}},   // before them
      {-1, 0, {}},
      {0, 0, {9, 9, 9, 9, 9, 9, 9, 9}},    // after the end
  };
  ApplyFacePatch(&racer_, list);
  const TrackPolygon& a = ModelPolygons[3 + 1];
  EXPECT_EQ(a.page, 4);
  EXPECT_EQ(a.uv[0].u, 31 * 65536 + 65535);
  EXPECT_EQ(a.uv[0].v, 32 * 65536);
  EXPECT_EQ(a.uv[1].u, 0);
  EXPECT_EQ(a.uv[1].v, 65536 + 65535);
  EXPECT_EQ(a.uv[2].u, 255 * 65536 + 65535);
  EXPECT_EQ(a.uv[2].v, 254 * 65536);
  EXPECT_EQ(a.uv[3].u, 63 * 65536 + 65535);
  EXPECT_EQ(a.uv[3].v, 64 * 65536);
  const TrackPolygon& b = ModelPolygons[3 + 3];
  EXPECT_EQ(b.page, 9);
  for (const PolygonUV& uv : b.uv) EXPECT_EQ(uv.u, 2 * 65536);
  // Nothing else moved.
  for (int i : {0, 1, 2, 3, 5, 7, 8, 9}) {
    EXPECT_EQ(ModelPolygons[i].page, 77) << i;
    EXPECT_EQ(ModelPolygons[i].uv[0].u, 0x1234) << i;
  }
}

TEST_F(FacePatchTest, AListOpeningWithItsEndAndARacerWithoutAModelChangeNothing) {
  SmallModels(0, 0, 10);
  const FacePatch empty[] = {{-1, 1, {5, 5, 5, 5, 5, 5, 5, 5}}, {0, 1, {5, 5, 5, 5, 5, 5, 5, 5}}};
  const FacePatch one[] = {{0, 1, {5, 5, 5, 5, 5, 5, 5, 5}}, {-1, 0, {}}};
  racer_.type = 0;
  ApplyFacePatch(&racer_, empty);
  for (const s16 type : {s16(-1), s16(10), s16(3)}) {  // no such character; a model of no polygons
    racer_.type = type;
    ApplyFacePatch(&racer_, one);
  }
  ApplyFacePatch(nullptr, one);
  for (const TrackPolygon& p : ModelPolygons) {
    if (&p - ModelPolygons >= 10) break;
    EXPECT_EQ(p.page, 77);
    EXPECT_EQ(p.uv[0].u, 0x1234);
  }
}

TEST_F(FacePatchTest, TheFaceStatePicksTheEyesAndTheMouth) {
  SmallModels(1, 0, 10);
  // Each list marks polygon 0 (eyes) or 1 (mouth) with its own u.
  const FacePatch lists[4][2] = {
      {{0, 0, {10, 0, 10, 0, 10, 0, 10, 0}}, {-1, 0, {}}},  // eyes open
      {{1, 0, {20, 0, 20, 0, 20, 0, 20, 0}}, {-1, 0, {}}},  // mouth closed
      {{0, 0, {30, 0, 30, 0, 30, 0, 30, 0}}, {-1, 0, {}}},  // eyes shut
      {{1, 0, {40, 0, 40, 0, 40, 0, 40, 0}}, {-1, 0, {}}},  // mouth open
  };
  struct Case {
    s16 type;
    u16 face;
    s32 eyes, mouth;  // u of polygons 0 and 1 after (0x1234: untouched)
  };
  const Case cases[] = {
      {1, 0, 10 << 16, 20 << 16}, {1, 1, 30 << 16, 20 << 16}, {1, 2, 10 << 16, 40 << 16},
      {1, 3, 30 << 16, 40 << 16}, {4, 3, 0x1234, 0x1234},     {6, 1, 0x1234, 0x1234},
      {8, 2, 0x1234, 0x1234},
  };
  for (const Case& c : cases) {
    SmallModels(c.type, 0, 10);
    for (int k = 0; k < 4; ++k) FacePatches[c.type][k] = lists[k];
    racer_.type = c.type;
    racer_.faceState = c.face;
    ApplyRacerFacePatches(&racer_);
    EXPECT_EQ(ModelPolygons[0].uv[0].u, c.eyes) << c.type << " face " << c.face;
    EXPECT_EQ(ModelPolygons[1].uv[0].u, c.mouth) << c.type << " face " << c.face;
  }
  // A missing list is skipped.
  SmallModels(1, 0, 10);
  FacePatches[1][2] = nullptr;
  racer_.type = 1;
  racer_.faceState = 3;
  ApplyRacerFacePatches(&racer_);
  EXPECT_EQ(ModelPolygons[0].uv[0].u, 0x1234);
  EXPECT_EQ(ModelPolygons[1].uv[0].u, 40 << 16);
}

// --- on the sample data ---------------------------------------------------------------------

class SampleFaceTest : public FacePatchTest {
 protected:
  void SetUp() override {
    FacePatchTest::SetUp();
    ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(testing::SampleTree::Root());
    FirstLogMessage = 1;
    LoadCharacterModels();
    std::filesystem::current_path(previous);
    AssignCharacterPolygonPages();
    for (int page = 0; page < 2; ++page) {
      const std::vector<u8> bytes =
          testing::ReadFileBytes(testing::SampleTree::PathOf(page == 0 ? "general\\player00.raw" : "general\\player01.raw"));
      pages_[page].assign(bytes.begin(), bytes.end());
      ASSERT_EQ(pages_[page].size(), std::size_t(TPageRGBBytes));
    }
  }

  // Whether the texels a polygon's coordinates span show a colour.
  bool Shows(const TrackPolygon& p, RGBPixel colour) const {
    const std::vector<u8>& page = pages_[p.page == TPageRole[TPSLOT_PLAYER1] ? 1 : 0];
    int u0 = 255, u1 = 0, v0 = 255, v1 = 0;
    for (const PolygonUV& uv : p.uv) {
      u0 = std::min(u0, uv.u >> 16), u1 = std::max(u1, uv.u >> 16);
      v0 = std::min(v0, uv.v >> 16), v1 = std::max(v1, uv.v >> 16);
    }
    for (int v = v0; v <= v1; ++v) {
      for (int u = u0; u < u1; ++u) {
        const u8* t = &page[std::size_t(v * 256 + u) * 3];
        if (t[0] == colour.r && t[1] == colour.g && t[2] == colour.b) return true;
      }
    }
    return false;
  }
  const TrackPolygon& Polygon(int type, s32 polygon) const {
    return ModelPolygons[CharacterModels[type].firstPolygon + polygon];
  }

  std::vector<u8> pages_[2];
};

// The colours the sample pages paint faces with.
constexpr RGBPixel OpenEye{20, 20, 30};
constexpr RGBPixel OpenMouth{60, 10, 14};
constexpr RGBPixel ClosedMouth{150, 40, 40};

TEST_F(SampleFaceTest, OpenEyesAndClosedMouthsAreTheModelsOwnFaces) {
  for (int type = 0; type < AnimCharacterCount; ++type) {
    SCOPED_TRACE(type);
    const FacePatch* const* lists = FacePatches[type];
    if (type == 4 || type == 6 || type == 8) {
      for (int k = 0; k < FacePatchKinds; ++k) EXPECT_EQ(lists[k], nullptr);
      continue;
    }
    const std::vector<TrackPolygon> before(ModelPolygons, ModelPolygons + MODELPOLYGONCOUNT);
    racer_.type = static_cast<s16>(type);
    racer_.faceState = 0;
    ApplyRacerFacePatches(&racer_);
    for (s32 i = 0; i < MODELPOLYGONCOUNT; ++i) {
      EXPECT_EQ(std::memcmp(&ModelPolygons[i], &before[std::size_t(i)], sizeof(TrackPolygon)), 0) << "polygon " << i;
    }
    for (int k : {0, 1}) {
      for (const FacePatch* p = lists[k]; p->polygon != -1; ++p) {
        const TrackPolygon& polygon = Polygon(type, p->polygon);
        EXPECT_TRUE(Shows(polygon, k == 0 ? OpenEye : ClosedMouth)) << "polygon " << p->polygon;
        EXPECT_FALSE(Shows(polygon, OpenMouth)) << "polygon " << p->polygon;
      }
    }
  }
}

TEST_F(SampleFaceTest, ShutEyesAndOpenMouthsShowOnTheSamePolygons) {
  for (int type : {0, 1, 2, 3, 5, 7, 9}) {
    SCOPED_TRACE(type);
    racer_.type = static_cast<s16>(type);
    racer_.faceState = 3;
    ApplyRacerFacePatches(&racer_);
    const FacePatch* const* lists = FacePatches[type];
    for (int k : {2, 3}) {
      for (const FacePatch* p = lists[k]; p->polygon != -1; ++p) {
        const TrackPolygon& polygon = Polygon(type, p->polygon);
        EXPECT_FALSE(Shows(polygon, OpenEye)) << "polygon " << p->polygon;
        if (k == 3) {
          EXPECT_TRUE(Shows(polygon, OpenMouth)) << "polygon " << p->polygon;
        }
        // The patched polygons keep the page the model is drawn from.
        EXPECT_EQ(polygon.page, ModelPolygons[CharacterModels[type].firstPolygon + 1].page);
      }
    }
  }
}

TEST_F(SampleFaceTest, ABlinkClosesTheEyesForItsThreeFrames) {
  // A seed whose first draw blinks (below 100) and whose next is no face
  // (700 or more).
  u32 seed = 1;
  for (;; ++seed) {
    u32 s = seed;
    auto next = [&s] {
      s = s * 1103515245u + 12345u;
      return s32((s >> 16) & 0x7FFF);
    };
    if (next() < 100 && next() >= 700) break;
  }
  srand(seed);
  racer_.type = 0;
  const TrackPolygon& eye = Polygon(0, FacePatches[0][0][0].polygon);
  std::vector<bool> open;
  for (int frame = 0; frame < 4; ++frame) {
    UpdateBlinkTimers(&racer_, 1);
    ApplyRacerFacePatches(&racer_);
    open.push_back(Shows(eye, OpenEye));
  }
  EXPECT_EQ(open, (std::vector<bool>{false, false, false, true}));
}

}  // namespace
}  // namespace tarvex
