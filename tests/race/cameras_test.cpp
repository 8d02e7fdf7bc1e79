// Cameras and viewports: the game view sizes and the split-screen layouts at
// two screen sizes, making a view and a camera current (the clip values the
// spans read included, and the Direct3D viewport), the camera matrices, the
// race-start placement and fly-in, the chase camera's limits, the camera
// button and the trackside director.
#include "race/cameras/cameras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/track.h"
#include "devices/input.h"
#include "display/screen_mode.h"
#include "net/network.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "support/log_lines.h"
#include "support/terrain_block.h"

namespace tarvex {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keep(SWIDTH), Keep(SHEIGHT), Keep(TWIDTH), Keep(RenderMode), Keep(GameSettings);
    Keep(ViewCount), Keep(NetGame), Keep(NetRace), Keep(NetSyncMode), Keep(IsHost);
    Keep(GameMode), Keep(SubMode), Keep(MirrorMode), Keep(RaceCountdown);
    Keep(EndSequenceFrames), Keep(EndOrbitAngle), Keep(PathList), Keep(PathCount);
    Keep(PathSections), Keep(PathSectionCount), Keep(DrawBuckets);
    Keep(ViewRecords), Keep(GameViewLeft), Keep(GameViewTop), Keep(GameViewRight), Keep(GameViewBottom);
    Keep(GameViewWidth), Keep(GameViewHeight), Keep(GameViewScaleX), Keep(GameViewScaleY);
    Keep(ScreenCentreX), Keep(ScreenCentreY), Keep(ScreenScale), Keep(SplitSideBySide);
    Keep(ViewCameras), Keep(CameraRecords), Keep(TrackCamPoint), Keep(TrackCamShot);
    Keep(TrackCamParam), Keep(TrackCamTimer), Keep(TrackCamCursor);
    InitSinTables();
    InstallEmptyTerrain();
    RenderMode = RENDER_SOFT;
    NetGame = NetRace = 0;
    GameMode = SubMode = MirrorMode = 0;
    EndSequenceFrames = 0;
    RaceCountdown = 0;
    ViewCount = 1;
    for (int i = 0; i < PathListCount; ++i) {
      PathList[i] = nullptr;
      PathCount[i] = 0;
    }
  }
  void TearDown() override {
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
  }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  // The screen, the game view at a size and the layout, as start-up and the
  // race set-up make them.
  void Lay(s32 width, s32 height, s32 viewSize, s32 views, s32 splitVertical = 0) {
    SWIDTH = TWIDTH = width;
    SHEIGHT = height;
    GameSettings.ViewSize = viewSize;
    GameSettings.SplitVertical = splitVertical;
    ViewCount = views;
    SetScreenDimensions();
    SetViewportSize();
    StoreGameViewport();
    SetViewportLayout();
  }

 private:
  std::vector<std::function<void()>> restore_;
};

struct Rect {
  s32 left, top, right, bottom;
};

// --- view sizes and layouts --------------------------------------------------

TEST_F(CameraTest, GameViewSizesAreCentredFractionsOfTheScreen) {
  struct Case {
    s32 width, height, viewSize;
    Rect view;
    s32 scaleX, scaleY;
  };
  const Case cases[] = {
      {640, 480, 0, {160, 120, 479, 359}, 256, 256}, {640, 480, 1, {120, 90, 519, 389}, 320, 320},
      {640, 480, 2, {80, 60, 559, 419}, 384, 384},   {640, 480, 3, {40, 30, 599, 449}, 448, 448},
      {640, 480, 4, {0, 0, 639, 479}, 512, 512},     {320, 240, 3, {20, 15, 299, 224}, 224, 224},
      {320, 240, 4, {0, 0, 319, 239}, 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " size " + std::to_string(c.viewSize));
    Lay(c.width, c.height, c.viewSize, 1);
    EXPECT_EQ(GameViewLeft, c.view.left);
    EXPECT_EQ(GameViewTop, c.view.top);
    EXPECT_EQ(GameViewRight, c.view.right);
    EXPECT_EQ(GameViewBottom, c.view.bottom);
    EXPECT_EQ(GameViewWidth, c.view.right - c.view.left + 1);
    EXPECT_EQ(GameViewHeight, c.view.bottom - c.view.top + 1);
    EXPECT_EQ(GameViewScaleX, c.scaleX);
    EXPECT_EQ(GameViewScaleY, c.scaleY);
    const ViewRecord& g = GameViewRecord;
    EXPECT_EQ(g.clipLeft, c.view.left);
    EXPECT_EQ(g.clipBottom, c.view.bottom);
    EXPECT_EQ(g.centreX, c.width / 2);
    EXPECT_EQ(g.centreY, c.height / 2);
    EXPECT_EQ(g.scaleX, c.scaleX);
    EXPECT_EQ(g.bucketOffset, 0);
  }
  // Another size keeps the last one.
  Lay(640, 480, 3, 1);
  GameSettings.ViewSize = 7;
  SetViewportSize();
  EXPECT_EQ(GameViewLeft, 40);
  EXPECT_EQ(GameViewWidth, 560);
}

TEST_F(CameraTest, ScreenDimensionsGiveTheWholeScreenRecordAndALogLine) {
  Lay(320, 240, 4, 1);
  // The line follows whatever the log's last line was (a failed device
  // call's line has no line end).
  const std::string last = testing::ReadLines("tarvex.log").back();
  EXPECT_TRUE(last.size() >= 19 && last.compare(last.size() - 19, 19, "SetScreenDimensions") == 0) << last;
  EXPECT_EQ(ScreenCentreX, 160);
  EXPECT_EQ(ScreenCentreY, 120);
  EXPECT_EQ(ScreenScale, 1);
  const ViewRecord& s = ScreenViewRecord;
  EXPECT_EQ(s.clipRight, 319);
  EXPECT_EQ(s.clipBottom, 239);
  EXPECT_EQ(s.centreX, 160);
  EXPECT_EQ(s.scaleX, 256);
  EXPECT_EQ(s.scaleY, 256);
  EXPECT_EQ(s.clipRightFx, 320 * 1024 - 1);
}

TEST_F(CameraTest, SplitScreenLayouts) {
  constexpr s32 kUnset = -77;
  struct View {
    Rect clip;
    s32 centreX, centreY, scaleX, scaleY, bucket;  // kUnset: left as it was
  };
  struct Case {
    const char* name;
    s32 width, height, views, splitVertical;
    u32 net;
    s32 sideBySide;
    std::vector<View> expected;
  };
  const Case cases[] = {
      {"one view 640", 640, 480, 1, 0, 0, 1,
       {{{0, 0, 639, 479}, 320, 240, 512, 512, 0},
        {{0, 0, 639, 479}, kUnset, kUnset, kUnset, kUnset, kUnset}}},
      {"two stacked 640", 640, 480, 2, 0, 0, 0,
       {{{0, 0, 639, 239}, 320, 120, 512, 512, 0}, {{0, 240, 639, 479}, 320, 360, 512, 512, 1024}}},
      {"two side by side 640", 640, 480, 2, 1, 0, 1,
       {{{0, 0, 319, 479}, 160, 240, 512, 512, 0}, {{320, 0, 639, 479}, 480, 240, 512, 512, 1024}}},
      {"three 640", 640, 480, 3, 0, 0, 1,
       {{{0, 0, 319, 239}, 160, 120, 256, 256, 0},
        {{320, 0, 639, 239}, 480, 120, 256, 256, 1024},
        {{0, 240, 319, 479}, 160, 360, 256, 256, 2048},
        {{320, 240, 639, 479}, kUnset, kUnset, kUnset, kUnset, kUnset}}},
      {"four 640", 640, 480, 4, 0, 0, 1,
       {{{0, 0, 319, 239}, 160, 120, 256, 256, 0},
        {{320, 0, 639, 239}, 480, 120, 256, 256, 1024},
        {{0, 240, 319, 479}, 160, 360, 256, 256, 2048},
        {{320, 240, 639, 479}, 480, 360, 256, 256, 3072}}},
      {"network 640", 640, 480, 1, 0, 1, 1,
       {{{0, 0, 639, 479}, 320, 240, 512, 512, 0},
        {{0, 0, 639, 479}, 320, 240, 512, 512, 0},
        {{0, 0, 639, 479}, 320, 240, 512, 512, 0},
        {{0, 0, 639, 479}, 320, 240, 512, 512, 0}}},
      {"one view 320", 320, 240, 1, 0, 0, 1, {{{0, 0, 319, 239}, 160, 120, 256, 256, 0}}},
      {"two stacked 320", 320, 240, 2, 0, 0, 0,
       {{{0, 0, 319, 119}, 160, 60, 256, 256, 0}, {{0, 120, 319, 239}, 160, 180, 256, 256, 1024}}},
      {"two side by side 320", 320, 240, 2, 1, 0, 1,
       {{{0, 0, 159, 239}, 80, 120, 256, 256, 0}, {{160, 0, 319, 239}, 240, 120, 256, 256, 1024}}},
      {"four 320", 320, 240, 4, 0, 0, 1,
       {{{0, 0, 159, 119}, 80, 60, 128, 128, 0},
        {{160, 0, 319, 119}, 240, 60, 128, 128, 1024},
        {{0, 120, 159, 239}, 80, 180, 128, 128, 2048},
        {{160, 120, 319, 239}, 240, 180, 128, 128, 3072}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 4; ++i) {
      ViewRecord& r = ViewRecords[i];
      r.centreX = r.centreY = r.scaleX = r.scaleY = r.radiusScale = r.bucketOffset = kUnset;
    }
    NetGame = c.net;
    SplitSideBySide = 5;
    Lay(c.width, c.height, 4, c.views, c.splitVertical);
    EXPECT_EQ(SplitSideBySide, c.sideBySide);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE("view " + std::to_string(i));
      const View& e = c.expected[i];
      const ViewRecord& r = ViewRecords[i];
      EXPECT_EQ(r.clipLeft, e.clip.left);
      EXPECT_EQ(r.clipTop, e.clip.top);
      EXPECT_EQ(r.clipRight, e.clip.right);
      EXPECT_EQ(r.clipBottom, e.clip.bottom);
      EXPECT_EQ(r.centreX, e.centreX);
      EXPECT_EQ(r.centreY, e.centreY);
      EXPECT_EQ(r.scaleX, e.scaleX);
      EXPECT_EQ(r.radiusScale, e.scaleX);
      EXPECT_EQ(r.scaleY, e.scaleY);
      EXPECT_EQ(r.bucketOffset, e.bucket);
      if (e.centreX == kUnset) continue;
      const s32 width = e.clip.right - e.clip.left + 1;
      EXPECT_EQ(r.width, width);
      EXPECT_EQ(r.height, e.clip.bottom - e.clip.top + 1);
      EXPECT_EQ(r.clipLeftFx, e.clip.left * 1024);
      EXPECT_EQ(r.clipRightFx, e.clip.right * 1024 + 1023);
      EXPECT_EQ(r.clipLeft16, e.clip.left * 65536);
      EXPECT_EQ(r.clipRight16, e.clip.right * 65536 + 65535);
      EXPECT_EQ(r.rowSkip, c.width - width);
      EXPECT_EQ(r.rowSkip2, 2 * (c.width - width));
    }
  }
}

// --- making a view and a camera current --------------------------------------

TEST_F(CameraTest, SetViewportFillsEveryCurrentViewGlobal) {
  ViewRecord r{};
  s32 value = 11;
  for (s32* field : {&r.clipLeft, &r.clipTop, &r.clipRight, &r.clipBottom, &r.radiusScale, &r.scaleX, &r.scaleY,
                     &r.centreX, &r.centreY, &r.width, &r.height, &r.clipLeftFx, &r.clipRightFx, &r.clipLeft16,
                     &r.clipRight16, &r.rowSkip, &r.rowSkip2}) {
    *field = value++;
  }
  r.bucketOffset = 2048;
  SetViewport(&r);
  const s32 got[] = {ViewClipLeft,    ViewClipTop,    ViewClipRight,   ViewClipBottom, ViewRadiusScale,
                     ViewScaleX,      ViewScaleY,     ViewCentreX,     ViewCentreY,    ViewWidth,
                     ViewHeight,      ViewClipLeftFx, ViewClipRightFx, ViewClipLeft16, ViewClipRight16,
                     ViewRowSkip,     ViewRowSkip2};
  for (s32 i = 0; i < 17; ++i) EXPECT_EQ(got[i], 11 + i) << i;
  EXPECT_EQ(ViewClipLeft2, 22);
  EXPECT_EQ(DrawBuckets, DrawBucketBase + 2048);

  // A laid-out view's spans stop at its own columns.
  Lay(640, 480, 4, 4);
  SetViewport(&ViewRecords[3]);
  EXPECT_EQ(ViewClipLeftFx, 320 * 1024);
  EXPECT_EQ(ViewClipRightFx, 640 * 1024 - 1);
  EXPECT_EQ(DrawBuckets, DrawBucketBase + 3072);
}

TEST_F(CameraTest, SetCameraCopiesTheRecordAndNamesTheView) {
  CameraRecord c{};
  c.posFx[2] = 7;
  c.pos[1] = 8;
  c.pitch = 9;
  c.yaw = 10;
  c.dir[0] = 11;
  c.posF[2] = 1.5f;
  c.pitchF = 2.5f;
  c.yawF = 3.5f;
  c.matrix[2][1] = 12;
  c.matrixF[1][2] = 4.5f;
  SetCamera(&c, 3);
  EXPECT_EQ(CameraPosFx[2], 7);
  EXPECT_EQ(CameraPos[1], 8);
  EXPECT_EQ(CameraPitch, 9);
  EXPECT_EQ(CameraYaw, 10);
  EXPECT_EQ(CameraDir[0], 11);
  EXPECT_EQ(CameraPosF[2], 1.5f);
  EXPECT_EQ(CameraPitchF, 2.5f);
  EXPECT_EQ(CameraYawF, 3.5f);
  EXPECT_EQ(CameraMatrix[2][1], 12);
  EXPECT_EQ(CameraMatrixF[1][2], 4.5f);
  EXPECT_EQ(CurrentView, 3);
}

// --- matrices ----------------------------------------------------------------

TEST_F(CameraTest, CameraMatrixAtQuarterTurnsAndInMirrorMode) {
  struct Case {
    s32 pitch, yaw, mirror;
    s32 rows[3][3];
  };
  const Case cases[] = {
      {0, 0, 0, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}},
      {0, 1024, 0, {{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}},
      {1024, 0, 0, {{4096, 0, 0}, {0, 0, 4096}, {0, -4096, 0}}},
      {0, 0, 1, {{-4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}},
      {0, 1024, 1, {{0, 0, -4096}, {0, 4096, 0}, {-4096, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + "/" + std::to_string(c.yaw) + "/" + std::to_string(c.mirror));
    MirrorMode = c.mirror;
    CameraRecord r{};
    r.pitch = c.pitch;
    r.yaw = c.yaw;
    BuildCameraMatrix(&r);
    BuildCameraMatrixF(&r);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(r.matrix[row][col], c.rows[row][col]) << row << col;
        EXPECT_NEAR(r.matrixF[row][col], c.rows[row][col] / 4096.0f, 1e-6f) << row << col;
      }
    }
  }
}

TEST_F(CameraTest, FloatMatrixAndDirectionAgreeWithTheFixedPointMatrix) {
  for (s32 pitch : {0, 100, 700, 2048, 3500, 4000}) {
    for (s32 yaw : {0, 300, 1024, 1900, 2900, 4095}) {
      for (s32 mirror : {0, 1}) {
        SCOPED_TRACE(std::to_string(pitch) + "/" + std::to_string(yaw) + "/" + std::to_string(mirror));
        MirrorMode = mirror;
        CameraRecord r{};
        r.pitch = pitch;
        r.yaw = yaw;
        BuildCameraMatrix(&r);
        BuildCameraMatrixF(&r);
        SetCameraDirection(&r);
        for (int row = 0; row < 3; ++row) {
          for (int col = 0; col < 3; ++col) {
            // The fixed-point products truncate twice.
            EXPECT_NEAR(r.matrixF[row][col] * 4096.0f, r.matrix[row][col], 4.0f) << row << col;
          }
          // The view direction is the depth column.
          EXPECT_NEAR(r.dir[row], r.matrix[row][2], 2) << row;
        }
      }
    }
  }
}

// --- race start and chase ------------------------------------------------------

// A racer standing at the origin, facing +z.
Racer StandingRacer() {
  Racer r{};
  r.type = 0;
  return r;
}

TEST_F(CameraTest, ResetPlacesTheCameraOnTheFlyInPathDuringTheCountdown) {
  TrackPathPoint path[20];
  for (int k = 0; k < 20; ++k) path[k] = {100 + k, 200 + k, 300 + k};
  // Behind a racer at the origin with heading 0: x offset -(-25 x 896 >> 16)
  // = 1 and z offset 16383 x 896 >> 16 = 223.
  struct Case {
    const char* name;
    s32 countdown, gameMode, subMode, count;
    s32 k;  // the fly-in point, -1 the chase point
  };
  const Case cases[] = {
      {"first frame", 210, 0, 0, 20, 0},     {"tenth frame", 200, 0, 0, 20, 10},
      {"past the path", 60, 0, 0, 20, 19},   {"reverse time attack", 390, 2, 1, 20, 0},
      {"countdown over", 30, 0, 0, 20, -1},  {"no path", 200, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathList[1] = path;
    PathCount[1] = c.count;
    RaceCountdown = c.countdown;
    GameMode = c.gameMode;
    SubMode = c.subMode;
    Racer racer = StandingRacer();
    ViewCamera camera{};
    camera.mode = 2;
    camera.modeLatch = 1;
    ResetCamera(&racer, &camera);
    if (c.k < 0) {
      EXPECT_EQ(camera.camX, 1 * 16);
      EXPECT_EQ(camera.camY, 112 * 16);
      EXPECT_EQ(camera.camZ, 223 * 16);
    } else {
      EXPECT_EQ(camera.camX, (1 - path[c.k].x) * 16);
      EXPECT_EQ(camera.camY, (path[c.k].y + 112) * 16);
      EXPECT_EQ(camera.camZ, (223 - path[c.k].z) * 16);
    }
    EXPECT_EQ(camera.lag, 16);
    EXPECT_EQ(camera.mode, 0);
    EXPECT_EQ(camera.modeLatch, 0);
    EXPECT_EQ(camera.distance, 768);
    EXPECT_EQ(camera.lift, 0);
  }
}

TEST_F(CameraTest, ResetAimsAtTheRacer) {
  // From (1, 112, 223) toward the racer at the origin: dx -1, dy -72, dz
  // -223: atan2(-1, -223) is 3 steps short of a half turn, so the yaw is
  // 3; the pitch is -atan2(72 x 72, 1 + 223 x 223) = -67 steps.
  Racer racer = StandingRacer();
  ViewCamera camera{};
  ResetCamera(&racer, &camera);
  EXPECT_EQ(camera.yaw, 3);
  EXPECT_EQ(camera.aimYaw, 3);
  EXPECT_EQ(camera.pitch, -67);
  EXPECT_EQ(camera.aimPitch, -67);
}

TEST_F(CameraTest, ResetStaysAboveARaisedFloor) {
  testing::TerrainBlock block;
  block.Square(-2000, -2000, 2000, 2000, -300, 0);  // 300 units up
  testing::LoadTerrainBlock(block.Finish());
  Racer racer = StandingRacer();
  ViewCamera camera{};
  ResetCamera(&racer, &camera);
  EXPECT_EQ(camera.camY, (300 + 112) * 16);
  // A racer above the floor lifts the camera with it.
  racer.y = -500 * 4096;
  ResetCamera(&racer, &camera);
  EXPECT_EQ(camera.camY, (500 + 112) * 16);
  InstallEmptyTerrain();
}

TEST_F(CameraTest, ChaseCameraNeverGoesBelowTheFloorLimit) {
  Racer racer = StandingRacer();
  ViewCamera camera{};
  ResetCamera(&racer, &camera);
  camera.camY = -5000 * 16;
  CameraRecord record{};
  UpdateChaseCamera(&racer, &camera, &record);
  EXPECT_EQ(record.posFx[1], 0x19000);
  EXPECT_EQ(record.pos[1], 0x19);
  EXPECT_GE(camera.camY, -5000 * 16);
}

// The chase camera's target, seen by starting the camera on it: a camera on
// its target does not move.
TEST_F(CameraTest, ChaseTargetsBehindInOrbitAndInAChannel) {
  u8 section[ChannelSection::kBytes] = {};
  const s16 point[3] = {40, -60, 80};
  std::memcpy(section + 8, point, sizeof point);
  struct Case {
    const char* name;
    s32 endFrames, orbitAngle, inChannel;
    CameraPoint target;
  };
  const Case cases[] = {
      // Mode 0 distance 768: offsets -(-25 x 768 >> 16) = 1 and 16383 x 768 >> 16 = 191.
      {"behind", 0, 0, 0, {1, 112, 191}},
      // Orbit angle 0x400: a = 0, radius 912, cos x 912 >> 16 = 228.
      {"end orbit", 1, 0x400, 0, {0, 192, 228}},
      {"channel", 0, 0, 1, {-40, 60, -80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndSequenceFrames = c.endFrames;
    EndOrbitAngle = c.orbitAngle;
    PathSections = section;
    PathSectionCount = 1;
    Racer racer = StandingRacer();
    racer.inChannel = static_cast<s16>(c.inChannel);
    ViewCamera camera{};
    ResetCamera(&racer, &camera);
    camera.camX = c.target.x * 16;
    camera.camY = c.target.h * 16;
    camera.camZ = c.target.z * 16;
    CameraRecord record{};
    UpdateChaseCamera(&racer, &camera, &record);
    EXPECT_EQ(camera.camX, c.target.x * 16);
    EXPECT_EQ(camera.camY, c.target.h * 16);
    EXPECT_EQ(camera.camZ, c.target.z * 16);
    EXPECT_EQ(camera.lag, c.inChannel ? 64 : 18);
    EXPECT_EQ(record.posFx[0], -c.target.x * 4096);
    EXPECT_EQ(record.posFx[2], -c.target.z * 4096);
    EXPECT_EQ(record.yaw, (-camera.yaw) & 0xFFF);
  }
}

TEST_F(CameraTest, LagEasesTowardItsTargetByTwo) {
  Racer racer = StandingRacer();
  ViewCamera camera{};
  ResetCamera(&racer, &camera);
  CameraRecord record{};
  racer.boostTimer = 5;
  std::vector<s32> lags;
  for (int i = 0; i < 9; ++i) {
    UpdateChaseCamera(&racer, &camera, &record);
    lags.push_back(camera.lag);
  }
  EXPECT_EQ(lags, (std::vector<s32>{18, 20, 22, 24, 26, 28, 30, 32, 32}));
  racer.boostTimer = 0;
  UpdateChaseCamera(&racer, &camera, &record);
  EXPECT_EQ(camera.lag, 30);
}

// One frame of each camera mode from a camera off its target: the camera
// starts (1621, -733, -3250) sixteenths of a unit from the target, at pitch
// 100 and yaw 1900, and moves a share of the way (the chase camera's lag
// divides x and z by lag >> 2 and the height by lag >> 1, truncating), then
// aims at the racer from where it is (dy with +40 except in a stacked pair)
// and turns a quarter of the way there. The racer stands at world (256, 0,
// -512), (-256, 0, 512) in the camera frame, facing so that the table angle
// 4095 - heading is 0 (sine 0, cosine 1): the chase point lies d / 4 units
// behind it in z, at height 112 + lift over the empty floor.
// Where a camera ends one frame: position in sixteenths, angles in 12 bits.
struct Moved {
  s32 camX, camY, camZ;
  s32 pitch, yaw;
};

struct OffTargetCase {
  const char* name;
  std::function<void(Racer&, ViewCamera&)> set;  // the mode and its globals
  CameraPoint target;                            // whole units, camera frame
  s16 lag0, lag;                                 // before and after the frame
  Moved after;
};

Racer OffTargetRacer() {
  Racer r{};
  r.x = 256 * 4096;
  r.z = -512 * 4096;
  r.heading = r.headingSmooth = 4095;
  return r;
}

void StartOffTarget(const CameraPoint& target, ViewCamera& camera) {
  camera.camX = target.x * 16 + 1621;
  camera.camY = target.h * 16 - 733;
  camera.camZ = target.z * 16 - 3250;
  camera.pitch = 100;
  camera.yaw = 1900;
}

void ExpectMoved(const Moved& m, const ViewCamera& camera, const CameraRecord& record) {
  EXPECT_EQ(camera.camX, m.camX);
  EXPECT_EQ(camera.camY, m.camY);
  EXPECT_EQ(camera.camZ, m.camZ);
  EXPECT_EQ(camera.pitch, m.pitch);
  EXPECT_EQ(camera.yaw, m.yaw);
  EXPECT_EQ(record.posFx[0], -m.camX * 256);
  EXPECT_EQ(record.posFx[1], std::max(m.camY * 256, 0x19000));  // never below 25 units
  EXPECT_EQ(record.posFx[2], -m.camZ * 256);
  EXPECT_EQ(record.pitch, m.pitch);
  EXPECT_EQ(record.yaw, (4096 - m.yaw) & 0xFFF);
}

TEST_F(CameraTest, EachChaseModeMovesAShareOfTheWayAndTurnsAQuarterInOneFrame) {
  TrackPathPoint flyIn[12];
  for (int k = 0; k < 12; ++k) flyIn[k] = {3 * k, 4 * k, 5 * k};  // point 10: (30, 40, 50)
  TrackPathPoint grid[8] = {};
  grid[7] = {100, 30, -310};
  u8 section[ChannelSection::kBytes] = {};
  const s16 point[3] = {40, -60, 80};
  std::memcpy(section + 8, point, sizeof point);

  const OffTargetCase cases[] = {
      // Mode 0: d 768, lift 0. Lag 16 moves to 18: x and z / 4, height / 9.
      {"mode 0", [](Racer&, ViewCamera&) {}, {-256, 112, 704}, 16, 18, {-2880, 1140, 8826, 54, 1604}},
      // Mode 1: d 1152, lift 48; mode 2: d 1536, lift 96.
      {"mode 1",
       [](Racer&, ViewCamera& v) { v.distance = 1152, v.lift = 48; },
       {-256, 160, 800},
       16,
       18,
       {-2880, 1908, 10362, 34, 1509}},
      {"mode 2",
       [](Racer&, ViewCamera& v) { v.distance = 1536, v.lift = 96; },
       {-256, 208, 896},
       16,
       18,
       {-2880, 2676, 11898, 32, 1477}},
      // Character 4 in mode 1: d + 256, lift + 64.
      {"character 4",
       [](Racer& r, ViewCamera& v) {
         r.type = 4;
         v.distance = 1152, v.lift = 48;
       },
       {-256, 224, 864},
       16,
       18,
       {-2880, 2932, 11386, 6, 1485}},
      // Two views side by side: d + 512; stacked: d + 768 and no +40 in the aim.
      {"side by side",
       [](Racer&, ViewCamera&) { ViewCount = 2, SplitSideBySide = 1; },
       {-256, 112, 832},
       16,
       18,
       {-2880, 1140, 10874, 71, 1495}},
      {"stacked",
       [](Racer&, ViewCamera&) { ViewCount = 2, SplitSideBySide = 0; },
       {-256, 112, 896},
       16,
       18,
       {-2880, 1140, 11898, 62, 1477}},
      // Direct3D: d + 256, lift + 64, and + 64 more with the racer above -16 units.
      {"Direct3D",
       [](Racer&, ViewCamera&) { RenderMode = RENDER_D3D; },
       {-256, 240, 768},
       16,
       18,
       {-2880, 3188, 9850, 4009, 1529}},
      // The fly-in, countdown 200: point 10 of the path, (30, 40, 50).
      {"fly-in",
       [](Racer&, ViewCamera&) { RaceCountdown = 200; },
       {-286, 152, 654},
       16,
       18,
       {-3360, 1780, 8026, 3984, 1720}},
      // The end orbit at angle 0x800: a = 0x400, radius 1424, 356 to the side.
      {"end orbit",
       [](Racer&, ViewCamera&) { EndSequenceFrames = 5, EndOrbitAngle = 0x800; },
       {-612, 192, 512},
       16,
       18,
       {-8576, 2420, 5754, 56, 2112}},
      // The rival race's orbit of grid point 7 (100, 30, -310), heading 0x800
      // (a = 0), angle 200: radius 1000, height 30 + 144 + 12.
      {"rival orbit",
       [](Racer& r, ViewCamera&) {
         GameMode = 3, EndSequenceFrames = 5, EndOrbitAngle = 200;
         r.heading = 0x800;
       },
       {-100, 186, 560},
       16,
       18,
       {-384, 2324, 6522, 48, 1751}},
      // A channel: its first section's point negated; the lag jumps to 64.
      {"channel", [](Racer& r, ViewCamera&) { r.inChannel = 1; }, {-40, 60, -80}, 16, 64, {880, 249, -4327, 75, 1876}},
      // A boost from lag 30 reaches 32 (x and z / 8, height / 16); a skid
      // from lag 26 falls to 24 on its way to 22 (/ 6 and / 12).
      {"boost",
       [](Racer& r, ViewCamera&) { r.boostTimer = 9; },
       {-256, 112, 704},
       30,
       32,
       {-2677, 1104, 8420, 58, 1656}},
      {"skid", [](Racer& r, ViewCamera&) { r.skidDir = 1; }, {-256, 112, 704}, 26, 24, {-2745, 1120, 8555, 56, 1640}},
  };
  for (const OffTargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewCount = 1;
    SplitSideBySide = 1;
    RenderMode = RENDER_SOFT;
    RaceCountdown = 0;
    EndSequenceFrames = EndOrbitAngle = 0;
    GameMode = 0;
    PathList[1] = flyIn;
    PathCount[1] = 12;
    PathList[4] = grid;
    PathCount[4] = 8;
    PathSections = section;
    PathSectionCount = 1;
    Racer racer = OffTargetRacer();
    ViewCamera camera{};
    camera.distance = 768;
    camera.lift = 0;
    c.set(racer, camera);
    StartOffTarget(c.target, camera);
    camera.lag = c.lag0;
    CameraRecord record{};
    UpdateChaseCamera(&racer, &camera, &record);
    EXPECT_EQ(camera.lag, c.lag);
    ExpectMoved(c.after, camera, record);
  }
}

// One frame of each trackside shot from a camera off its target, in the
// middle of the shot (no new shot, no re-aim): x and z move a third of the
// way (truncating), the height a quarter (an arithmetic shift), then the
// aim and the quarter turn as in the chase camera. Shots 1 to 3 stand 1100
// units from the racer (275 in z at table angle 0); shot 2 at angle
// -parameter.
TEST_F(CameraTest, EachTracksideShotMovesAShareOfTheWayAndTurnsAQuarterInOneFrame) {
  TrackPathPoint points[3] = {{500, 50, 0}, {9000, 10, 9000}, {-500, 50, 0}};
  struct Case {
    const char* name;
    s32 shot, param0, param1;
    s32 renderMode;
    CameraPoint target;
    Moved after;
  };
  const Case cases[] = {
      // The nearest point, 0, already in use: (-500, 50, 0).
      {"points", 0, 0, 0, RENDER_SOFT, {-500, 50, 0}, {-6919, 251, -2167, 75, 1981}},
      {"behind", 1, 0, 0, RENDER_SOFT, {-256, 112, 787}, {-3015, 1243, 10425, 66, 1499}},
      // Rising: 900 grows to 916, above 800, and lifts by 916 - 400; from
      // 500 it grows without a lift yet.
      {"behind, rising", 1, 900, 916, RENDER_SOFT, {-256, 628, 787}, {-3015, 9499, 10425, 3928, 1499}},
      {"behind, rising later", 1, 500, 516, RENDER_SOFT, {-256, 112, 787}, {-3015, 1243, 10425, 66, 1499}},
      // Coming down: -100 falls to -132 and adds -132 + 800; below -800 no more.
      {"in front, coming down", 3, -100, -132, RENDER_SOFT, {-256, 780, 237}, {-3015, 11931, 1625, 3970, 1911}},
      {"in front, down", 3, -900, -932, RENDER_SOFT, {-256, 112, 237}, {-3015, 1243, 1625, 74, 1911}},
      // Circling at parameter 3072: table angle 1024, 275 to the side.
      {"circling", 2, 3072, 3104, RENDER_SOFT, {-531, 112, 512}, {-7415, 1243, 6025, 72, 2099}},
      // Direct3D with the racer above -16 units: 212 above in place of 112.
      {"behind, Direct3D", 1, 0, 0, RENDER_D3D, {-256, 212, 787}, {-3015, 2843, 10425, 4063, 1499}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathList[5] = points;
    PathCount[5] = 3;
    RenderMode = c.renderMode;
    TrackCamTimer[0] = 50;
    TrackCamCursor[0] = 3;
    TrackCamShot[0] = c.shot;
    TrackCamParam[0] = c.param0;
    TrackCamPoint[0] = c.shot == 0 ? 0 : -1;
    Racer racer = OffTargetRacer();
    ViewCamera camera{};
    StartOffTarget(c.target, camera);
    CameraRecord record{};
    UpdateTracksideCamera(&racer, &camera, &record, 0);
    EXPECT_EQ(TrackCamTimer[0], 49);
    EXPECT_EQ(TrackCamShot[0], c.shot);
    EXPECT_EQ(TrackCamParam[0], c.param1);
    ExpectMoved(c.after, camera, record);
  }
}

// --- camera button -----------------------------------------------------------

TEST_F(CameraTest, CameraButtonStepsTheModeOncePerPress) {
  Racer racer = StandingRacer();
  ViewCamera camera{};
  ResetCamera(&racer, &camera);
  const u16 pads[] = {PAD_X, PAD_X, 0, PAD_X | PAD_A, 0, PAD_A, PAD_X, 0, PAD_X};
  const s32 modes[] = {1, 1, 1, 2, 2, 2, 0, 0, 1};
  // Distance behind and lift of modes 0, 1 and 2.
  const s32 distance[] = {768, 1152, 1536}, lift[] = {0, 48, 96};
  for (std::size_t i = 0; i < std::size(pads); ++i) {
    CycleCameraMode(&camera, pads[i]);
    EXPECT_EQ(camera.mode, modes[i]) << i;
    EXPECT_EQ(camera.distance, distance[modes[i]]) << i;
    EXPECT_EQ(camera.lift, lift[modes[i]]) << i;
    EXPECT_EQ(camera.modeLatch, (pads[i] & PAD_X) ? 1 : 0) << i;
  }

  // A client of a host-driven network race keeps mode 1 whatever is pressed.
  NetGame = 1;
  NetSyncMode = 3;
  IsHost = 0;
  camera = {};
  camera.distance = 5;
  CycleCameraMode(&camera, PAD_X);
  EXPECT_EQ(camera.mode, 1);
  EXPECT_EQ(camera.distance, 5);
  EXPECT_EQ(camera.modeLatch, 0);
  // The host steps as usual.
  IsHost = 1;
  CycleCameraMode(&camera, PAD_X);
  EXPECT_EQ(camera.mode, 2);
}

// --- trackside director --------------------------------------------------------

class TracksideTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    Keep(Players[0]);
    for (int v = 0; v < 4; ++v) {
      TrackCamPoint[v] = -1;
      TrackCamShot[v] = TrackCamParam[v] = TrackCamTimer[v] = TrackCamCursor[v] = 0;
    }
    PathList[5] = points_;
    PathCount[5] = 3;
    racer_ = StandingRacer();
    ResetCamera(&racer_, &camera_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateTracksideCamera(&racer_, &camera_, &record_, 0);
  }
  // Trackside points in world units, height up; 0 and 2 as near to the
  // racer at the origin, 1 far off.
  TrackPathPoint points_[3] = {{500, 50, 0}, {9000, 10, 9000}, {-500, 50, 0}};
  Racer racer_{};
  ViewCamera camera_{};
  CameraRecord record_{};
};

TEST_F(TracksideTest, ScriptRunsShotsOfTwoSecondsAndStartsOver) {
  std::vector<s32> shots;
  for (int s = 0; s < 15; ++s) {
    Frames(s == 0 ? 1 : 121);
    shots.push_back(TrackCamShot[0]);
    EXPECT_EQ(TrackCamTimer[0], 120);
  }
  EXPECT_EQ(shots, (std::vector<s32>{2, 0, 1, 0, 2, 0, 3, 0, 2, 0, 1, 0, 3, 2, 0}));
}

TEST_F(TracksideTest, PointShotJumpsToTheNearestPointFirstOfEquals) {
  Frames(1 + 121);  // the circling shot, then the points
  ASSERT_EQ(TrackCamShot[0], 0);
  EXPECT_EQ(TrackCamPoint[0], 0);
  EXPECT_EQ(camera_.camX, -500 * 16);
  EXPECT_EQ(camera_.camY, 50 * 16);
  EXPECT_EQ(camera_.camZ, 0);
  // Moving nearer point 2 changes the point only at the next check (timer
  // 90), and the camera jumps there.
  racer_.x = -400 * 4096;
  Frames(29);
  EXPECT_EQ(TrackCamTimer[0], 91);
  EXPECT_EQ(TrackCamPoint[0], 0);
  Frames(1);
  EXPECT_EQ(TrackCamPoint[0], 2);
  EXPECT_EQ(camera_.camX, 500 * 16);
  EXPECT_EQ(camera_.camY, 50 * 16);
}

TEST_F(TracksideTest, WithoutTracksidePointsThePointShotFollowsBehind) {
  PathCount[5] = 0;
  Frames(1 + 121);
  ASSERT_EQ(TrackCamShot[0], 0);
  // Behind at 1100: -(-25 x 1100 >> 16) = 1 and 16383 x 1100 >> 16 = 274.
  EXPECT_EQ(camera_.camX, 1 * 16);
  EXPECT_EQ(camera_.camY, 112 * 16);
  EXPECT_EQ(camera_.camZ, 274 * 16);
}

TEST_F(TracksideTest, InAChannelTheCameraWatchesFromThePoints) {
  racer_.inChannel = 1;
  Frames(1);
  EXPECT_EQ(TrackCamShot[0], 0);
  EXPECT_EQ(TrackCamPoint[0], 0);
  EXPECT_EQ(camera_.camX, -500 * 16);
}

}  // namespace
}  // namespace tarvex
