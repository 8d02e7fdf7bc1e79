// The test switches at run time: the frame clock (a thirtieth of a second a
// message read, waits that end at once without going past the next read's
// time) and the input script played through the window stand-in (keys as
// typed, the close button, a grab of the next presented picture).
#include "platform/test_seams.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ddraw_fixture.h"
#include "platform/timer.h"
#include "platform/win32.h"
#include "support/files.h"

namespace tarvex {
namespace {

class SeamsFrameClock : public ::testing::Test {
 protected:
  void SetUp() override { StartFrameClock(); }
  void TearDown() override { StopFrameClock(); }
};

// The clock after n message reads with no wait between them.
DWORD SeamsReadTime(u32 n) { return FrameClockStartMs + static_cast<DWORD>(u64{n} * 1000 / 30); }

TEST_F(SeamsFrameClock, MovesAThirtiethOfASecondAtEachReadAndStandsStillBetween) {
  EXPECT_TRUE(FrameClockRunning());
  EXPECT_EQ(timeGetTime(), FrameClockStartMs);
  for (u32 n = 1; n <= 1350; ++n) {
    AdvanceFrameClock();
    // A frame's own readings of the clock (its start, its idle seconds...).
    for (int look = 0; look < 20; ++look) ASSERT_EQ(timeGetTime(), SeamsReadTime(n)) << n;
  }
  EXPECT_EQ(timeGetTime(), FrameClockStartMs + 45000);
  // Another thread reads the clock as it stands and never moves it.
  DWORD seen = 0;
  std::thread([&seen] {
    for (u32 i = 0; i < 2 * FrameClockIdleReadings; ++i) seen = timeGetTime();
    Sleep(5);
  }).join();
  EXPECT_EQ(seen, FrameClockStartMs + 45000);
  EXPECT_EQ(timeGetTime(), FrameClockStartMs + 45000);
}

// The two ways the game waits for its 30 frames a second: sleeping most of
// the frame and watching the clock for the rest (the race), and watching the
// clock alone (the screens). Both end within the frame, and the next read
// comes exactly a thirtieth after the one before.
TEST_F(SeamsFrameClock, WaitsEndAtOnceWithinTheFrame) {
  for (u32 n = 1; n <= 6; ++n) {
    AdvanceFrameClock();
    ASSERT_EQ(timeGetTime(), SeamsReadTime(n));
    const DWORD frameStart = timeGetTime();
    if (n % 2 == 1) Sleep(30);
    u32 readings = 0;
    s32 fps = 0;
    do {
      fps = static_cast<s32>(1000 / ((timeGetTime() - frameStart) + 1));
      ASSERT_LT(++readings, FrameClockIdleReadings + 100) << "the wait does not end";
    } while (fps > 30);
    EXPECT_EQ(fps, 30);
    EXPECT_LE(timeGetTime(), SeamsReadTime(n + 1));
  }
  AdvanceFrameClock();
  EXPECT_EQ(timeGetTime(), SeamsReadTime(7));
}

// A wait past the next read's time: that read starts where the wait ended,
// and the ones after it a thirtieth apart again.
TEST_F(SeamsFrameClock, AReadAfterALongWaitStartsWhereTheWaitEnded) {
  AdvanceFrameClock();
  Sleep(100);
  const DWORD after = timeGetTime();
  EXPECT_EQ(after, SeamsReadTime(1) + 100);
  AdvanceFrameClock();
  EXPECT_EQ(timeGetTime(), after);
  AdvanceFrameClock();
  AdvanceFrameClock();
  AdvanceFrameClock();
  EXPECT_EQ(timeGetTime(), after + 100);
}

LRESULT SeamsWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A window to type into (the test program runs without a display) and a
// script.
class SeamsScript : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SeamsWindowProc;
    wc.lpszClassName = "SeamsTest";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    window_ = CreateWindowExA(0, "SeamsTest", "BackBuffer", 0, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Drain();
  }
  void TearDown() override {
    StartInputScriptForTest(nullptr);
    if (IsWindow(window_)) DestroyWindow(window_);
    std::error_code ignored;
    std::filesystem::remove("seams-grab.ppm", ignored);
  }
  static void Drain() {
    MSG msg;
    while (TakeAll(&msg)) {
    }
  }
  // Every queued message of one read, in order.
  static std::vector<MSG> ReadOnce() {
    std::vector<MSG> got;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back(msg);
      while (TakeAll(&msg)) got.push_back(msg);
    }
    return got;
  }
  // The rest of the queue, without counting reads (GetMessageA's way).
  static bool TakeAll(MSG* msg) { return GetMessageA(msg, nullptr, 0, 0) == 1; }

  HWND window_ = nullptr;
};

TEST_F(SeamsScript, KeysArriveAsTypedAndTheCloseButtonIsPressed) {
  StartInputScriptForTest("1 down Return\n2 press Left Shift\n# then\n5 up Return\n6 quit\n");
  std::vector<std::vector<MSG>> reads;
  std::vector<bool> returnHeld, shiftHeld, close;
  for (int n = 1; n <= 6; ++n) {
    reads.push_back(ReadOnce());
    returnHeld.push_back(ScriptKeyHeld(SDL_SCANCODE_RETURN));
    shiftHeld.push_back(ScriptKeyHeld(SDL_SCANCODE_LSHIFT));
    close.push_back(WindowCloseRequested() != 0);
  }
  auto keyMessages = [&](int n) {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const MSG& m : reads[static_cast<std::size_t>(n - 1)]) {
      if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) out.emplace_back(m.message, m.wParam);
    }
    return out;
  };
  using Keys = std::vector<std::pair<UINT, WPARAM>>;
  EXPECT_EQ(keyMessages(1), (Keys{{WM_KEYDOWN, 0x0D}}));
  EXPECT_EQ(keyMessages(2), (Keys{{WM_KEYDOWN, 0x10}}));
  EXPECT_EQ(keyMessages(3), Keys{});
  EXPECT_EQ(keyMessages(4), Keys{});
  EXPECT_EQ(keyMessages(5), (Keys{{WM_KEYUP, 0x0D}, {WM_KEYUP, 0x10}}));
  EXPECT_EQ(returnHeld, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(shiftHeld, (std::vector<bool>{false, true, true, true, false, false}));
  EXPECT_EQ(close, (std::vector<bool>{false, false, false, false, false, true}));

  // Anchors count from their entries; no script, no close request.
  StartInputScriptForTest("Race+2 down Space\n");
  ReadOnce();
  EXPECT_FALSE(ScriptKeyHeld(SDL_SCANCODE_SPACE));
  NoteScriptAnchor("Race");
  ReadOnce();
  EXPECT_FALSE(ScriptKeyHeld(SDL_SCANCODE_SPACE));
  ReadOnce();
  EXPECT_TRUE(ScriptKeyHeld(SDL_SCANCODE_SPACE));
  StartInputScriptForTest(nullptr);
  EXPECT_FALSE(ScriptKeyHeld(SDL_SCANCODE_SPACE));
  EXPECT_FALSE(WindowCloseRequested());
}


// The software renderer's presentation: the next flip after the grab's read
// is saved at the frame's own size, and only that one.
TEST_F(SeamsScript, AGrabSavesTheNextPresentedPicture) {
  InstallDefaultMachineProfile();
  IDirectDraw2* dd = ddtest::OpenDriver();
  ASSERT_NE(dd, nullptr);
  ASSERT_EQ(dd->SetDisplayMode(320, 240, 16, 0, 0), DD_OK);
  ddtest::Chain chain = ddtest::CreateChain(dd, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(chain.back, nullptr);

  StartInputScriptForTest("2 grab seams-grab\n");
  auto left = [](s32 x, s32 y) { return x < 160 ? (y < 120 ? 0xF800u : 0x07E0u) : 0x001Fu; };
  ddtest::Fill(chain.back, left);
  ReadOnce();
  ASSERT_EQ(chain.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_FALSE(std::filesystem::exists("seams-grab.ppm"));  // not asked for yet
  ReadOnce();
  ddtest::Fill(chain.back, left);
  ASSERT_EQ(chain.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  const std::vector<u8> grab = testing::ReadFileBytes("seams-grab.ppm");
  const std::string header = "P6\n320 240\n255\n";
  ASSERT_EQ(grab.size(), header.size() + 320u * 240u * 3u);
  EXPECT_EQ(std::string(grab.begin(), grab.begin() + static_cast<long>(header.size())), header);
  auto rgb = [&](s32 x, s32 y) {
    const std::size_t at = header.size() + 3u * (static_cast<std::size_t>(y) * 320u + static_cast<std::size_t>(x));
    return static_cast<u32>(grab[at]) << 16 | static_cast<u32>(grab[at + 1]) << 8 | grab[at + 2];
  };
  EXPECT_EQ(rgb(0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(159, 119), 0xFF0000u);
  EXPECT_EQ(rgb(0, 120), 0x00FF00u);
  EXPECT_EQ(rgb(160, 0), 0x0000FFu);
  EXPECT_EQ(rgb(319, 239), 0x0000FFu);

  std::filesystem::remove("seams-grab.ppm");
  ReadOnce();
  ASSERT_EQ(chain.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_FALSE(std::filesystem::exists("seams-grab.ppm"));
  chain.Release();
  dd->RestoreDisplayMode();
  dd->Release();
}

}  // namespace
}  // namespace tarvex
