// A loaded course for the factory's and the ruin's machinery: 1024 objects
// at pivots of their own, far from the racers, with the polygons the
// machinery touches (each object's polygons exactly as many as it needs, on
// the heap, so a write past them is caught); three armed collision
// switches; the racers far from everything; the sounds the scenery plays
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "net/network.h"
#include "race/items/collectables.h"
#include "race/courses/course_scenery.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "support/saved_globals.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"
#include "base/tables.h"
#include "support/log_lines.h"

namespace tarvex::testing {

inline std::vector<s32>* PlayedSounds = nullptr;

class FactoryRuinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(VisObj, VisObjCount, TrackPolygons, TrackPolygonCount, Players, ObjectPhases, Particles);
    saved_.KeepAll(FrameCounters, RandomWordPtr, GameMode, SubMode, Course, ViewCount, RacerCount, PlayerCount);
    saved_.KeepAll(NetGame, AnimFrame, LastTriggerObject, CharacterModels, ScenerySteps, TPageRole, Weather);
    saved_.KeepAll(CollSwitches, CollSwitchCount, HomingCollectables, TexAnimRows, TexAnimEntries, TexAnimCount);
    saved_.KeepAll(SurfaceEntryCount, SwitchSurfaceSets, SwitchStage, FactoryGateA, FactoryGateB);
    saved_.KeepAll(CourseMap, PlayfieldBounds, PlayfieldScale, PlayfieldSolidRows);
    saved_.KeepAll(FactoryPanelStage, FactoryJumpTimerA, FactoryJumpSpeedA, FactoryJumpTimerB, DebrisFlags, DebrisBob);
    saved_.KeepAll(RuinGateTimer);
    InitSinTables();
    InitRandomTables();
    sounds_.clear();
    PlayedSounds = &sounds_;
    ScenerySteps = GameScenerySteps;
    ScenerySteps.PlaySoundEffect = [](s32 id, s32, s32, s32) { PlayedSounds->push_back(id); };
    // The collectables' part of a level start is not under test here.
    ScenerySteps.BuildGroundQuad = [](s32, s32, s32, GroundQuad*, s32) {};
    ScenerySteps.InitPickupMarkers = [] {};
    ScenerySteps.ShufflePickupMarkerColours = [] {};
    ScenerySteps.InitPickupMarkersFromList = [] {};
    ScenerySteps.CollectPickupMarkers = [] {};

    objects_.assign(VisObjMax, TrackObject{});
    for (s32 id = 0; id < VisObjMax; ++id) {
      TrackObject& o = Object(id);
      o.type = 2;
      o.radius = 60;
      o.pivotX = 400 * (id % 5) - 800;
      o.pivotY = 100 + id % 7;
      o.pivotZ = 30 * id - 15000;
    }
    // Polygons: the pads, the factory's tiles and panel, the ruin's
    // gradient strips.
    const std::map<s32, s32> counts = {{780, 72}, {784, 72}, {783, 105}, {788, 29}, {789, 37}, {797, 1}, {1006, 1}};
    s32 total = 0;
    for (const auto& [id, n] : counts) total += n;
    polygons_ = std::make_unique<TrackPolygon[]>(static_cast<std::size_t>(total));
    s32 first = 0;
    for (const auto& [id, n] : counts) {
      Object(id).firstPolygon = static_cast<u16>(first);
      Object(id).polygonCount = static_cast<u16>(n);
      for (s32 k = 0; k < n; ++k) {
        TrackPolygon& p = polygons_[static_cast<std::size_t>(first + k)];
        p = TrackPolygon{};
        p.page = 9;  // no page any texture row or switch registers
        p.texAnim = -1;
        for (int c = 0; c < 4; ++c) p.uv[c] = {((k * 7 + c * 13) % 64) << 16 | 0x8000, ((k * 5 + c * 11) % 64) << 16};
      }
      first += n;
    }
    VisObj = objects_.data();
    VisObjCount = VisObjMax;
    // The last trigger object found is none of this course's (a race before
    // may have left it pointing into arrays since freed).
    LastTriggerObject = nullptr;
    TrackPolygons = polygons_.get();
    TrackPolygonCount = total;

    std::memset(Players, 0, sizeof Players);
    for (Racer& r : Players) {
      r.pendingSound = -1;
      r.x = r.z = 0x7FF00000;  // far from everything
      r.y = 0;
    }
    for (CharacterModel& m : CharacterModels) m.limbLift = 35;
    std::memset(Particles, 0, sizeof Particles);
    std::memset(HomingCollectables, 0, sizeof HomingCollectables);
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    GameMode = SubMode = 0;
    ViewCount = 1;
    RacerCount = 5;
    PlayerCount = 1;
    NetGame = 0;
    AnimFrame = 0;
    RandomWordPtr = 0;
    Weather = 0;
    TPageRole[TPSLOT_EFFECTS] = 12;
    TPageRole[TPSLOT_SCENERY] = 7;

    switches_.assign(3 * CollSwitch::kBytes, 0);
    CollSwitches = switches_.data();
    CollSwitchCount = 3;
    for (s32 i = 0; i < 3; ++i) SetCollSwitchState(i, 1);

    // The playfield: x and z from -1024 to 1024, solid unless a test
    // floods it.
    std::fill(std::begin(CourseMap), std::end(CourseMap), u8{0});
    PlayfieldBounds[0] = -1024.0f, PlayfieldBounds[1] = 1024.0f;
    PlayfieldBounds[2] = 1024.0f, PlayfieldBounds[3] = -1024.0f;
    PlayfieldScale = 2.0f;
    std::fill(std::begin(PlayfieldSolidRows), std::end(PlayfieldSolidRows), ~u32{0});
    ResetPlayfieldTexelChecks();
    ResetCourseObjectChecks();
  }
  void TearDown() override {
    PlayedSounds = nullptr;
    saved_.Restore();
  }

  TrackObject& Object(s32 id) { return objects_[static_cast<std::size_t>(id)]; }
  TrackPolygon& Polygon(s32 id, s32 offset) {
    return polygons_[static_cast<std::size_t>(Object(id).firstPolygon + offset)];
  }

  // The frame counters the race frame keeps, for race frame `frame`.
  static void SetFrame(s32 frame) {
    static constexpr s32 Mods[9] = {1, 2, 3, 4, 5, 6, 8, 16, 32};
    for (int k = 0; k < 9; ++k) FrameCounters[k] = frame % Mods[k];
    AnimFrame = frame;
  }

  static void Stand(Racer& r, s32 x, s32 y, s32 z) {
    r.x = x * 4096;
    r.y = -y * 4096;
    r.z = z * 4096;
  }

  static s32 LogCount(const std::string& line) {
    const std::vector<std::string> lines = ReadLines("tarvex.log");
    return static_cast<s32>(std::count(lines.begin(), lines.end(), line));
  }

  SavedGlobals saved_;
  std::vector<TrackObject> objects_;
  std::unique_ptr<TrackPolygon[]> polygons_;
  std::vector<u8> switches_;
  std::vector<s32> sounds_;
};

}  // namespace tarvex::testing
