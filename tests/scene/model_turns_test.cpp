// The turns of whole models: a model placed at a camera-space point by three
// angles (the item and track-object drawers, and the front-end racer model
// at a place), and a race model's body matrix from its heading, roll and
// pitch. Expected images are worked by turning each axis by hand: about y
// by the second angle first, then about z by the third, then about x by the
// first, each quarter turn positive from one axis toward the next (x to y,
// y to z, z to x).
#include <gtest/gtest.h>

#include "base/tables.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "scene/place_rotation.h"
#include "scene/racer_model_pose.h"

namespace tarvex {
namespace {

struct Axis {
  s32 x, y, z;
};
struct TurnCase {
  const char* name;
  s32 a1, a2, a3;  // about x, y and z
  Axis image[3];   // where (100, 0, 0), (0, 100, 0) and (0, 0, 100) land
};
// A quarter turn is 1024. About x: y goes to z, z to -y. About y: z goes to
// x, x to -z. About z: x goes to y, y to -x.
constexpr TurnCase kModelTurns[] = {
    {"none", 0, 0, 0, {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}}},
    {"quarter about x", 1024, 0, 0, {{100, 0, 0}, {0, 0, 100}, {0, -100, 0}}},
    {"quarter about y", 0, 1024, 0, {{0, 0, -100}, {0, 100, 0}, {100, 0, 0}}},
    {"quarter about z", 0, 0, 1024, {{0, 100, 0}, {-100, 0, 0}, {0, 0, 100}}},
    {"three quarters about z", 0, 0, 3072, {{0, -100, 0}, {100, 0, 0}, {0, 0, 100}}},
    {"half about x", 2048, 0, 0, {{100, 0, 0}, {0, -100, 0}, {0, 0, -100}}},
    // Two and three turns: y, then z, then x.
    {"y then x", 1024, 1024, 0, {{0, 100, 0}, {0, 0, 100}, {100, 0, 0}}},
    {"y then z", 0, 1024, 1024, {{0, 0, -100}, {-100, 0, 0}, {0, 100, 0}}},
    {"z then x", 1024, 0, 1024, {{0, 0, 100}, {-100, 0, 0}, {0, -100, 0}}},
    {"y, z, then x", 1024, 1024, 1024, {{0, 100, 0}, {-100, 0, 0}, {0, 0, 100}}},
};

s32 Of(const Axis& a, int i) { return i == 0 ? a.x : i == 1 ? a.y : a.z; }

class ModelTurnsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSinTables(); }
};

TEST_F(ModelTurnsTest, AModelAtAPlaceTurnsAboutYThenZThenX) {
  for (const TurnCase& c : kModelTurns) {
    SCOPED_TRACE(c.name);
    const PlaceRotation r = MakePlaceRotation(c.a1, c.a2, c.a3);
    const ViewSpacePoint got[3] = {Turn(r, 100, 0, 0), Turn(r, 0, 100, 0), Turn(r, 0, 0, 100)};
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(got[axis].x, c.image[axis].x) << "axis " << axis;
      EXPECT_EQ(got[axis].y, c.image[axis].y) << "axis " << axis;
      EXPECT_EQ(got[axis].z, c.image[axis].z) << "axis " << axis;
    }
  }
  // An eighth of a turn about x takes (0, 100, 0) to 70.7 up and 70.7 deep,
  // and about z takes (100, 0, 0) to 70.7 across and 70.7 up.
  const ViewSpacePoint aboutX = Turn(MakePlaceRotation(512, 0, 0), 0, 100, 0);
  EXPECT_NEAR(aboutX.x, 0, 1);
  EXPECT_NEAR(aboutX.y, 71, 1);
  EXPECT_NEAR(aboutX.z, 71, 1);
  const ViewSpacePoint aboutZ = Turn(MakePlaceRotation(0, 0, 512), 100, 0, 0);
  EXPECT_NEAR(aboutZ.x, 71, 1);
  EXPECT_NEAR(aboutZ.y, 71, 1);
  EXPECT_NEAR(aboutZ.z, 0, 1);
}

TEST_F(ModelTurnsTest, TheFrontEndRacerModelTurnsAsAModelAtAPlace) {
  // Its rows at 4096 = 1.0: row i, column j is coordinate i of the image of
  // axis j.
  for (const TurnCase& c : kModelTurns) {
    SCOPED_TRACE(c.name);
    const racer_model::PlacePose pose = racer_model::MakePlacePose(7, -8, 900, c.a1, c.a2, c.a3);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(pose.row[i][j], Of(c.image[j], i) * 4096 / 100) << "row " << i << " column " << j;
      }
    }
    EXPECT_EQ(pose.x, 7);
    EXPECT_EQ(pose.y, -8);
    EXPECT_EQ(pose.z, 900);
  }
}

// The body matrix of a race model starts from its yaw (heading + yawOffset +
// a quarter turn) as the rows (cY, 0, -sY), (0, 1, 0), (sY, 0, cY); turns
// every row's first and second components by the roll, (u, w) to
// (u cR - w sR, u sR + w cR); then its second and third by the pitch.
TEST_F(ModelTurnsTest, ARaceModelsBodyTurnsByItsYawThenItsRollThenItsPitch) {
  testing::SavedGlobals kept;
  kept.KeepAll(CameraMatrix, CameraPosFx);
  for (auto& row : CameraMatrix) {
    for (s32& e : row) e = 0;
  }
  CameraMatrix[0][0] = CameraMatrix[1][1] = CameraMatrix[2][2] = CameraMatrix[3][3] = 4096;
  CameraPosFx[0] = CameraPosFx[1] = CameraPosFx[2] = 0;

  struct Case {
    const char* name;
    s32 heading, yawOffset, roll, pitch;
    s32 rows[3][3];  // 1 = 4096
  };
  const Case cases[] = {
      {"heading three quarters: no yaw", 3072, 0, 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"heading 0: a quarter yaw", 0, 0, 0, 0, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
      {"heading a quarter: a half yaw", 1024, 0, 0, 0, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      {"the body turn adds to the heading", 2048, 1024, 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"a quarter roll", 3072, 0, 1024, 0, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {"a quarter pitch", 3072, 0, 0, 1024, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {"roll, then pitch", 3072, 0, 1024, 1024, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
      {"yaw, then roll", 0, 0, 1024, 0, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer r = {};
    r.heading = c.heading;
    r.yawOffset = c.yawOffset;
    r.roll = c.roll;
    r.pitch = c.pitch;
    racer_model::RacePose pose;
    racer_model::BeginRacePose(r, pose);
    EXPECT_EQ(r.matrixValid, 1);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(r.bodyMatrix[i][j], c.rows[i][j] * 4096) << "row " << i << " column " << j;
        // Seen through a camera that does not turn, the body is as built.
        EXPECT_EQ(pose.bodyView[i][j], c.rows[i][j] * 4096) << "row " << i << " column " << j;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
