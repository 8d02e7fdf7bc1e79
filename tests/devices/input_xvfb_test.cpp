// A key pressed in the real game window reaches KeyState and the pad words:
// the test binary runs itself again under Xvfb (the X11 video driver, a
// window of platform/win32.h, the input devices on it) and, inside, presses
// keys with xdotool. Nobody answers a message box there: the run turns boxes
// into lines on stderr (TARVEX_TEST_MESSAGEBOX_LOG), and the probe shows a box
// does not block it. Skipped where xvfb-run or xdotool are missing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "devices/input_fixture.h"
#include "platform/dinput.h"
#include "support/files.h"

namespace tarvex {
namespace {

constexpr const char* ProbeVariable = "TARVEX_XVFB_KEY_PROBE";
constexpr const char* ProbeTitle = "tarvex key probe";

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}


// Pumps the window's messages as the game's frames do, up to `seconds`,
// until `done` holds.
bool WaitFor(double seconds, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    testing::DrainMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  testing::DrainMessages();
  return done();
}

int RunCommand(const std::string& command) { return std::system(command.c_str()); }

// Inside Xvfb: the probe itself. Progress goes to probe.txt in the folder
// the parent named, so a failure says how far it got.
void RunProbe(const std::filesystem::path& folder) {
  std::ofstream report(folder / "probe.txt");
  report << "started" << std::endl;
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  InitDefaultKeyMap();
  HWND window = testing::MakeGameWindow(ProbeTitle);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SetFocus(window);
  report << "window" << std::endl;

  // Without a window manager the focus is given explicitly.
  const std::string focus = std::string("timeout 20 xdotool search --sync --name '^") +
                            ProbeTitle + "$' windowfocus --sync >/dev/null 2>&1";
  EXPECT_EQ(RunCommand(focus), 0);
  EXPECT_TRUE(WaitFor(10, [&] {
    return (SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }));
  report << "focused" << std::endl;

  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(KeyboardAcquired, 1);
  struct Key {
    const char* name;
    u8 code;
    PadWord bit;
  };
  for (const Key& key : {Key{"a", DIK_A, PAD_B}, Key{"Left", DIK_LEFT, PAD_LEFT},
                         Key{"Return", DIK_RETURN, PAD_START}}) {
    EXPECT_EQ(RunCommand(std::string("timeout 10 xdotool keydown ") + key.name), 0) << key.name;
    const bool held = WaitFor(10, [&] {
      GetPads();
      return KeyState[key.code] != 0;
    });
    EXPECT_TRUE(held) << key.name;
    EXPECT_EQ(Pads[0] & key.bit, key.bit) << key.name;
    EXPECT_EQ(RunCommand(std::string("timeout 10 xdotool keyup ") + key.name), 0) << key.name;
    const bool released = WaitFor(10, [&] {
      GetPads();
      return KeyState[key.code] == 0;
    });
    EXPECT_TRUE(released) << key.name;
    report << key.name << (held && released ? " ok" : " FAILED") << std::endl;
  }

  // On a real display a box would wait for an answer that never comes.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(window, "Nobody answers this box", "Tarvex", MB_OK), IDOK);
  const std::string boxes = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("MessageBox: Tarvex: Nobody answers this box"), std::string::npos) << boxes;
  report << "message box logged" << std::endl;

  CloseDirectInput();
  DestroyWindow(window);
  hWndGame = nullptr;
  report << (::testing::Test::HasFailure() ? "failed" : "passed") << std::endl;
}

TEST(InputXvfbTest, KeyPressedInTheWindowReachesKeyState) {
  if (const char* probe = std::getenv(ProbeVariable)) {
    RunProbe(probe);
    return;
  }
  if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("timeout")) {
    GTEST_SKIP() << "xvfb-run, Xvfb, xdotool or timeout is missing";
  }
  const std::filesystem::path folder = std::filesystem::current_path() / "xvfb-key-probe";
  std::filesystem::create_directories(folder);
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // The X11 driver brings in D-Bus, whose library keeps memory to the end of
  // the process; that is the system library's and not ours.
  const std::filesystem::path suppressions = folder / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::string lsan = "suppressions=" + suppressions.string();
  if (const char* options = std::getenv("LSAN_OPTIONS")) lsan = std::string(options) + ":" + lsan;
  const std::string filter =
      std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();

  // A busy machine may fail to start a server on the chosen number; then the
  // probe never starts and the run is tried again on another.
  int status = -1;
  std::string probe;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(folder / "probe.txt");
    const int server = 200 + static_cast<int>((::getpid() * 7 + attempt * 97) % 600);
    const std::string command =
        "cd '" + folder.string() + "' && " + ProbeVariable + "='" + folder.string() +
        "' LSAN_OPTIONS='" + lsan +
        "' TARVEX_TEST_MESSAGEBOX_LOG=1 SDL_VIDEODRIVER=x11 timeout -k 5 150 xvfb-run -a -n " +
        std::to_string(server) + " -s '-screen 0 640x480x24' '" + self.string() +
        "' --gtest_filter=" + filter + " > child.out 2>&1";
    status = RunCommand(command);
    probe = testing::ReadFileText(folder / "probe.txt");
    if (probe.find("started") != std::string::npos) break;
  }
  EXPECT_EQ(status, 0) << "probe:\n" << probe << "output:\n" << testing::ReadFileText(folder / "child.out");
  EXPECT_NE(probe.find("passed"), std::string::npos) << probe;
}

}  // namespace
}  // namespace tarvex
