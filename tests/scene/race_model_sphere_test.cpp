// The sphere a race model is culled by: the model's radius around the point
// 35 units above the racer, tested against the far limit, the camera plane
// and each edge of the view.
#include <gtest/gtest.h>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "display/view_clip.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "scene/racer_model_pose.h"

namespace tarvex {
namespace {

// A camera at the origin looking along +z without a turn, over a 640 x 480
// view centred at (320, 240) with both scales 512.
class RaceModelSphereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(CameraMatrix, CameraPosFx, ViewCentreX, ViewCentreY, ViewScaleX, ViewScaleY, ViewClipLeft,
                  ViewClipRight, ViewClipTop, ViewClipBottom, DrawDistance);
    for (auto& row : CameraMatrix) {
      for (s32& e : row) e = 0;
    }
    CameraMatrix[0][0] = CameraMatrix[1][1] = CameraMatrix[2][2] = CameraMatrix[3][3] = 4096;
    CameraPosFx[0] = CameraPosFx[1] = CameraPosFx[2] = 0;
    ViewCentreX = 320, ViewCentreY = 240;
    ViewScaleX = ViewScaleY = 512;
    ViewClipLeft = 0, ViewClipRight = 639, ViewClipTop = 0, ViewClipBottom = 479;
    DrawDistance = 1023;
    model_.radius = 100;
  }
  // Racer at world (x, y, z), y growing downward.
  bool Visible(s32 x, s32 y, s32 z, s64& depth) const {
    Racer r = {};
    r.x = x * 4096;
    r.y = y * 4096;
    r.z = z * 4096;
    return racer_model::RaceModelVisible(r, model_, depth);
  }
  testing::SavedGlobals kept_;
  CharacterModel model_ = {};
};

TEST_F(RaceModelSphereTest, TheSphereSits35UnitsAboveTheRacer) {
  // 1000 ahead the sphere's screen radius is 100 x 512 / 1000 = 51. Its
  // centre lies 35 units above the racer: with the racer d units below the
  // eye the centre's row is 240 + (d - 35) x 512 / 1000 (truncated), and the
  // sphere leaves the view at the bottom once that row less 51 passes 479:
  // d - 35 = 568 gives row 530 (still touching), 569 gives 531.
  struct Case {
    const char* name;
    s32 x, y;
    bool visible;
  };
  const Case cases[] = {
      {"below, touching the last row", 0, 603, true},
      {"below, one unit further", 0, 604, false},
      // Above, h units over the eye: the centre row is 240 - (h + 35) x
      // 512 / 1000, and the sphere leaves at the top once that row plus 51
      // is below 0: h + 35 = 570 gives row -51 (still touching), 571 gives
      // -52.
      {"above, touching the first row", 0, -535, true},
      {"above, one unit further", 0, -536, false},
      // Across, the sphere spans 100 x 512 / 1000 = 51 columns each way from
      // column 320 + x x 512 / 1000; it leaves at the right once column
      // less 51 passes 639: x = 724 gives column 690 - 51 = 639, 725 gives
      // 691.
      {"right, touching the last column", 724, 0, true},
      {"right, one unit further", 725, 0, false},
  };
  for (const Case& c : cases) {
    s64 depth = -7;
    EXPECT_EQ(Visible(c.x, c.y, 1000, depth), c.visible) << c.name;
    if (c.visible) {
      EXPECT_EQ(depth, 1000) << c.name;
    }
  }
}

}  // namespace
}  // namespace tarvex
