// The level start and the course set-ups under test: the asset fixture's
// scratch folder and saved renderer globals, plus the race-wide globals the
// level start writes (saved and put back around each test), and one trace of
// every file opened for reading and every level start step a test's table
// records, in call order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/asset_fixture.h"
#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "base/save_block.h"
#include "net/network.h"
#include "platform/files.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "assets/course_light.h"
#include "race/effects/weather.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "frontend/function_keys.h"
#include "shell/level_start.h"
#include "base/settings.h"
#include "softrender/item_model.h"
#include "softrender/sky_playfield.h"
#include "support/saved_globals.h"

namespace tarvex::testing {

class CourseStartTest : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    kept_.KeepAll(GameMode);
    kept_.KeepAll(SubMode);
    kept_.KeepAll(PlayState);
    kept_.KeepAll(ViewCount);
    kept_.KeepAll(RacerCount);
    kept_.KeepAll(MirrorMode);
    kept_.KeepAll(RaceCountdown);
    kept_.KeepAll(EndSequenceFrames);
    kept_.KeepAll(HotKeyHeld);
    kept_.KeepAll(LightningFrames);
    kept_.KeepAll(NetGame);
    kept_.KeepAll(PlayerSlot);
    kept_.KeepAll(GhostPresent);
    kept_.KeepAll(GhostCharacter);
    kept_.KeepAll(GameSettings);
    kept_.KeepAll(SaveBlock);
    kept_.KeepAll(Players);
    kept_.KeepAll(ViewRecords);
    kept_.KeepAll(GameViewWidth);
    kept_.KeepAll(GameViewHeight);
    kept_.KeepAll(CameraRecords);
    kept_.KeepAll(SharedCameraState);
    kept_.KeepAll(CourseMap);
    kept_.KeepAll(PlayfieldBounds);
    kept_.KeepAll(PlayfieldScale);
    kept_.KeepAll(PlayfieldQuad);
    kept_.KeepAll(CourseLight);
    kept_.KeepAll(LightSourceX);
    kept_.KeepAll(GroundEffectLife);
    kept_.KeepAll(GroundEffectCursor);
    kept_.KeepAll(CourseBestLap);
    kept_.KeepAll(CourseBestLapByType);
    kept_.KeepAll(MultiplayerRace);
    kept_.KeepAll(ParallaxWidth);
    kept_.KeepAll(ParallaxHeight);
    kept_.KeepAll(ParallaxPitch);
    kept_.KeepAll(DrawDistance);
    kept_.KeepAll(FarClipZ);
    kept_.KeepAll(FarClipZf);
    kept_.KeepAll(DepthBand);
    kept_.KeepAll(DepthBandScale);
    kept_.KeepAll(ItemModelPolygons);

    GameMode = 0;
    SubMode = 0;
    PlayState = 0;
    ViewCount = 1;
    RacerCount = 5;
    NetGame = 0;
    PlayerSlot = 0;
    GhostPresent = 0;
    GameSettings.DrawDistanceStep = 2;
    GameSettings.SplitVertical = 0;
    GameSettings.Ghost = 0;
    TPageRole[PARALLAXTPAGENUM] = 4;
    for (ViewRecord& view : ViewRecords) view = {};
    ViewRecords[0].width = 640;
    ViewRecords[0].height = 480;
    GameViewWidth = 640;
    GameViewHeight = 480;
    for (int i = 0; i < 5; ++i) Players[i].type = static_cast<s16>(i);

    SetGameFileTrace(&events_);
  }

  void TearDown() override {
    SetGameFileTrace(nullptr);
    kept_.Restore();
    AssetTest::TearDown();
  }

  // Works in the sample tree's folder from here on (the scratch folder puts
  // the old working folder back).
  void UseSampleTree() {
    ASSERT_FALSE(SampleTree::Root().empty()) << "mkdata did not write the sample tree";
    std::filesystem::current_path(SampleTree::Root());
  }

  // The game paths opened for reading, in order.
  std::vector<std::string> Reads() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "rb") out.push_back(e.path);
    }
    return out;
  }
  // The same, for the files that were not there.
  std::vector<std::string> MissingReads() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "rb" && !e.opened) out.push_back(e.path);
    }
    return out;
  }
  // The level start steps recorded, in order.
  std::vector<std::string> Steps() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "step") out.push_back(e.path);
    }
    return out;
  }
  // Reads as "open <path>" and recorded steps, interleaved in call order.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "step") out.push_back(e.path);
      if (e.mode == "rb") out.push_back("open " + e.path);
    }
    return out;
  }
  void ClearTrace() { events_.clear(); }

 public:
  // Records a step of the level start ("Name" or "Name(a,b)") in the trace.
  void NoteStep(const std::string& entry) { events_.push_back({entry, "step", true}); }

 protected:
  // The globals a test changes, put back when it ends (a derived fixture
  // keeps its own on it too).
  testing::SavedGlobals kept_;

 private:
  std::vector<GameFileOpen> events_;
};

}  // namespace tarvex::testing
