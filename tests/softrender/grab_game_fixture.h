// A test suite's game started in the sample tree at one colour depth, as
// the runner starts it, with a temporary folder for the frames its tests
// grab; the folder and the game go at the end of the suite. The race HUD is
// left out of the grabs (they look at the scene under it) unless a test
// asks for it. The racers and the player count are put back after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/sample_tree.h"
#include "frontend/hud.h"
#include "headless_race.h"
#include "race/race_state.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "support/scratch_folder.h"
#include "support/started_game.h"

namespace tarvex::testing {

class GrabGameTest : public ::testing::Test {
 protected:
  // From the suite's SetUpTestSuite: the game at `depth` bits per pixel (or
  // with `direct3d` in the Direct3D renderer), and a grab folder named after
  // `tag`.
  static void StartGame(int depth, const char* tag, bool direct3d = false) {
    namespace fs = std::filesystem;
    started_ = false;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return;
    saved_ = cwd;
    const fs::path& root = SampleTree::Root();
    if (root.empty() || chdir(root.c_str()) != 0) return;
    started_ = game_.Start(depth, direct3d);
    grabsFolder_ = std::make_unique<ScratchFolder>(tag, ScratchFolder::Aside);
    grabs_ = grabsFolder_->Path().string();
  }
  static void TearDownTestSuite() {
    game_.Stop();
    grabsFolder_.reset();
    grabs_.clear();
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) saved_.clear();
  }
  // A test's races leave their racers and player count behind; they are put
  // back after it, so that the tests that run later in the process find
  // them as they were.
  void SetUp() override {
    kept_.KeepAll(Players, PlayerCount);
    ShowHud(false);
    ASSERT_FALSE(SampleTree::Root().empty()) << "mkdata did not write the sample tree";
    ASSERT_TRUE(started_) << "the game did not start";
    ASSERT_FALSE(grabs_.empty()) << "no folder for the grabs";
  }
  void TearDown() override {
    ShowHud(true);
    kept_.Restore();
  }

  // Whether the race frames draw the HUD over the scene.
  static void ShowHud(bool shown) {
    if (shown) {
      SetHudRectSink(nullptr);
    } else {
      SetHudRectSink([](const HudRect&) {});
    }
  }

  SavedGlobals kept_;

  static inline StartedGame game_;
  static inline bool started_ = false;
  static inline std::string saved_;
  static inline std::unique_ptr<ScratchFolder> grabsFolder_;
  static inline std::string grabs_;  // its path
};

}  // namespace tarvex::testing
