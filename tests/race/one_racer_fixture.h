// A one-racer time attack on the island in clear weather, as the tests of
// one racer's control and physics race it: no catch-up, no weather grip, no
// other racer, the race state and the racers reset. After each test the
// floor is empty again, and the modes and the settings are as they were.
#pragma once

#include <gtest/gtest.h>

#include "assets/level_state.h"
#include "base/network_mode.h"
#include "base/settings.h"
#include "base/tables.h"
#include "race/ground/terrain.h"
#include "race/race_state.h"
#include "support/saved_modes.h"

namespace tarvex::testing {

class OneRacerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitSinTables();
    InitRandomTables();
  }

  void SetUp() override {
    kept_.KeepAll(GameSettings, NetCatchUp);
    GameMode = 2;
    SubMode = 0;
    Course = 1;
    Weather = 0;
    PlayState = 0;
    PlayerCount = 1;
    RacerCount = 1;
    GameSettings.CatchUp = 0;
    NetCatchUp = 0;
    MultiplayerRace = 0;
    ResetRaceState();
    RaceCountdown = 0;
    for (Racer& r : Players) r = Racer{};
  }

  void TearDown() override {
    InstallEmptyTerrain();
    kept_.Restore();
    ResetRaceState();
    for (Racer& r : Players) r = Racer{};
  }

 private:
  SavedModes kept_;
};

}  // namespace tarvex::testing
