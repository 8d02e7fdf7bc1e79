// Alt+F4 (either Alt key) and the window's close button end the game from
// the pad read through QuitTarvex and its shut-down; a display-mode change
// holds the test off for one read. Each run is a child process that leaves
// its debug log in a folder of its own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/input.h"
#include "support/log_lines.h"
#include "devices/input_devices.h"
#include "devices/input_fixture.h"
#include "platform/dinput.h"
#include "base/debug_log.h"
#include "shell/startup.h"

namespace tarvex {
namespace {

using testing::InOrder;
using testing::ReadLines;

enum class Ending { LeftAltF4, RightAltF4, CloseButton };

// In the child: the devices opened on a game window, then pad reads until
// the game ends (it must never come back from GetPads).
[[noreturn]] void PlayUntilTheEnd(Ending ending, s32 holdOff) {
  FirstLogMessage = 1;
  ShutDownDone = 0;
  InSwitchDriverScreen = 0;
  dinput_test::ReleaseAllKeys();
  testing::MakeGameWindow();
  InitDefaultKeyMap();
  InitDirectInput();
  AltF4HoldOff = holdOff;
  if (ending == Ending::CloseButton) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    testing::DrainMessages();  // the frame's message peek sees the request
  } else {
    dinput_test::SetKey(ending == Ending::LeftAltF4 ? DIK_LMENU : DIK_RMENU, true);
    dinput_test::SetKey(DIK_F4, true);
  }
  for (int read = 0; read < 3; ++read) {
    GetPads();
    DebugLog("read %i passed\n", read);
  }
  std::exit(3);
}

class InputExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(name);
    std::filesystem::current_path(name);
  }
  void TearDown() override { std::filesystem::current_path(home_); }
  std::filesystem::path home_;
};

TEST_F(InputExitTest, AltF4AndTheCloseButtonEndTheGameWithItsShutDown) {
  for (Ending ending : {Ending::LeftAltF4, Ending::RightAltF4, Ending::CloseButton}) {
    std::filesystem::remove("tarvex.log");
    std::filesystem::remove("joystick.inf");
    EXPECT_EXIT(PlayUntilTheEnd(ending, 0), ::testing::ExitedWithCode(0), "");
    const std::vector<std::string> log = ReadLines("tarvex.log");
    EXPECT_TRUE(InOrder(log, {"QuitTarvex called from GetPads (Alt_F4)", "QuitTarvex",
                              "ShutDown...SaveGameState done", "           SavePadTypes done",
                              "           CloseDirectInput done",
                              "           DestroyingWindow...done"}))
        << static_cast<int>(ending);
    EXPECT_EQ(std::count(log.begin(), log.end(), "read 0 passed"), 0);
    // The shut-down saved the pad types.
    EXPECT_EQ(std::filesystem::exists("joystick.inf") ? std::filesystem::file_size("joystick.inf")
                                                      : 0u,
              1128u);
  }
}

TEST_F(InputExitTest, AfterADisplayModeChangeTheFirstReadIgnoresAltF4) {
  EXPECT_EXIT(PlayUntilTheEnd(Ending::LeftAltF4, 1), ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> log = ReadLines("tarvex.log");
  EXPECT_TRUE(InOrder(log, {"read 0 passed", "QuitTarvex called from GetPads (Alt_F4)",
                            "QuitTarvex"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "read 1 passed"), 0);
}

}  // namespace
}  // namespace tarvex
