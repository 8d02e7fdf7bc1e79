// The level start and the course set-ups under test: the asset fixture's
// scratch folder and saved renderer globals, plus the race-wide globals the
// level start writes (saved and put back around each test), and one trace of
// every file opened for reading, every placeholder called and every level
// start step a test's table records, in call order.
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
#include "base/unbuilt.h"
#include "softrender/item_model.h"
#include "softrender/sky_playfield.h"

namespace tarvex::testing {

class CourseStartTest : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    Keep(GameMode);
    Keep(SubMode);
    Keep(PlayState);
    Keep(ViewCount);
    Keep(RacerCount);
    Keep(MirrorMode);
    Keep(RaceCountdown);
    Keep(EndSequenceFrames);
    Keep(HotKeyHeld);
    Keep(LightningFrames);
    Keep(NetGame);
    Keep(PlayerSlot);
    Keep(GhostPresent);
    Keep(GhostCharacter);
    Keep(GameSettings);
    Keep(SaveBlock);
    Keep(Players);
    Keep(ViewRecords);
    Keep(GameViewWidth);
    Keep(GameViewHeight);
    Keep(CameraRecords);
    Keep(SharedCameraState);
    Keep(CourseMap);
    Keep(PlayfieldBounds);
    Keep(PlayfieldScale);
    Keep(PlayfieldQuad);
    Keep(CourseLight);
    Keep(LightSourceX);
    Keep(GroundEffectLife);
    Keep(GroundEffectCursor);
    Keep(CourseBestLap);
    Keep(CourseBestLapByType);
    Keep(MultiplayerRace);
    Keep(ParallaxWidth);
    Keep(ParallaxHeight);
    Keep(ParallaxPitch);
    Keep(DrawDistance);
    Keep(FarClipZ);
    Keep(FarClipZf);
    Keep(DepthBand);
    Keep(DepthBandScale);
    Keep(ItemModelPolygons);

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

    unbuilt::Reset();
    unbuilt::SetHook([this](const std::string& entry) { events_.push_back({entry, "unbuilt", false}); });
    SetGameFileTrace(&events_);
  }

  void TearDown() override {
    SetGameFileTrace(nullptr);
    unbuilt::Reset();
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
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
  // The placeholders called, in order.
  std::vector<std::string> Placeholders() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "unbuilt") out.push_back(e.path);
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
  // Reads as "open <path>", placeholder calls and recorded steps,
  // interleaved in call order.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const GameFileOpen& e : events_) {
      if (e.mode == "unbuilt" || e.mode == "step") out.push_back(e.path);
      if (e.mode == "rb") out.push_back("open " + e.path);
    }
    return out;
  }
  void ClearTrace() { events_.clear(); }

 public:
  // Records a step of the level start ("Name" or "Name(a,b)") in the trace.
  void NoteStep(const std::string& entry) { events_.push_back({entry, "step", true}); }

 protected:

  // Saves a global now and puts it back after the test.
  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

 private:
  std::vector<GameFileOpen> events_;
  std::vector<std::function<void()>> restore_;
};

}  // namespace tarvex::testing
