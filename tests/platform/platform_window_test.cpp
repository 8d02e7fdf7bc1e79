// The window stand-in under SDL's offscreen driver: class registration,
// creation and destruction messages, the message queue fed from SDL events,
// the posted quit and dispatching, focus and close requests (also from
// signals), and message boxes that never block.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace tarvex {
namespace {

// One call of the window procedure. RecordingProc appends in call order, so gSent shows what was
// sent and in which sequence; lParam is not kept.
struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
};
std::vector<Sent> gSent;
// Read by RecordingProc at WM_CREATE. SetUp puts it back to false, so a test that refuses creation
// does not affect the next one.
bool gRefuseCreate = false;

// Records before it answers, so a refused WM_CREATE is still in gSent. Returning -1 to WM_CREATE
// is the Win32 way to make CreateWindowEx fail; 0 lets creation go on.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  gSent.push_back(Sent{hwnd, message, wParam});
  if (message == WM_CREATE && gRefuseCreate) return -1;
  return 0;
}

// Filters gSent and keeps its order, so a test can ignore unrelated messages. WM_NULL as only2
// means there is no second choice: with the log WM_CREATE, WM_SIZE, WM_DESTROY, asking for
// WM_CREATE alone gives one entry, and asking for WM_CREATE and WM_DESTROY gives those two.
std::vector<UINT> SentMessages(UINT only1, UINT only2 = WM_NULL) {
  std::vector<UINT> out;
  for (const Sent& s : gSent) {
    if (s.message == only1 || (only2 != WM_NULL && s.message == only2)) out.push_back(s.message);
  }
  return out;
}

class PlatformWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Never a real window from the tests, whatever the environment says.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_NOCLOSE | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "PlatformTest";
    // Tests sharing a process register the same name again here, so a repeated registration must
    // also return nonzero.
    ASSERT_NE(RegisterClassExA(&wc), 0);
    gSent.clear();
    gRefuseCreate = false;
  }
  void TearDown() override {
    // windows_ still lists handles a test destroyed itself, hence the IsWindow check. Draining
    // comes last, so that events and messages left by the test or by these destructions do not
    // reach the next one.
    for (HWND w : windows_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    Drain();
  }
  HWND Create(s32 width = 320, s32 height = 240, DWORD style = 0) {
    HWND w = CreateWindowExA(0, "PlatformTest", "BackBuffer", style, 0, 0, width, height, nullptr,
                             nullptr, nullptr, nullptr);
    if (w != nullptr) windows_.push_back(w);
    return w;
  }
  static void Drain() {
    MSG msg;
    // PM_REMOVE is what ends the loop, since a message only looked at would be found again. With
    // no filter, a pending quit is taken too.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The event waits in SDL's queue until a later peek or get turns it into a message. No windowID
  // is set, yet the tests expect the message to carry the live window's handle.
  static void PushKey(Uint32 type, SDL_Keycode key, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void PushWindowEvent(HWND w, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // SDL addresses window events by id, so w must still be alive: SdlWindowOf gives null for a
    // destroyed handle.
    e.window.windowID = SDL_GetWindowID(SdlWindowOf(w));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  std::vector<HWND> windows_;
};

TEST_F(PlatformWindow, ClassesNeedANameAndAProcedure) {
  WNDCLASSEXA wc{};
  wc.lpfnWndProc = RecordingProc;
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
  EXPECT_EQ(RegisterClassExA(&wc), 0);  // no name
  wc.lpszClassName = "";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  wc.lpszClassName = "PlatformNoProc";
  wc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_TRUE(gSent.empty());
}

TEST_F(PlatformWindow, CreateAndDestroyReachTheProcedure) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(gSent.empty());
  EXPECT_EQ(gSent.front().message, WM_CREATE);
  // The procedure already gets the handle during WM_CREATE, before CreateWindowExA has returned
  // it.
  EXPECT_EQ(gSent.front().hwnd, w);
  EXPECT_TRUE(IsWindow(w));
  ASSERT_NE(SdlWindowOf(w), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindowOf(w)), "BackBuffer");
  EXPECT_TRUE(SetWindowTextA(w, "Tarvex"));
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindowOf(w)), "Tarvex");
  // ShowWindow returns the earlier visibility, not success, so FALSE is the right answer for a
  // first show.
  EXPECT_TRUE(ShowWindow(w, SW_SHOWNORMAL) == FALSE);  // was hidden
  EXPECT_TRUE(UpdateWindow(w));
  SetFocus(w);

  gSent.clear();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(SentMessages(WM_DESTROY), std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SdlWindowOf(w), nullptr);
  EXPECT_FALSE(SetWindowTextA(w, "gone"));
  // gSent was not cleared since the first DestroyWindow, so a size of 1 shows that the failed
  // second call sent no further WM_DESTROY.
  EXPECT_EQ(SentMessages(WM_DESTROY).size(), 1u);

  // A second window after the first is gone works the same way.
  gSent.clear();
  HWND again = Create();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SentMessages(WM_CREATE), std::vector<UINT>{WM_CREATE});
  EXPECT_NE(SdlWindowOf(again), nullptr);
  EXPECT_TRUE(DestroyWindow(again));
}

TEST_F(PlatformWindow, RefusedCreateGivesNoWindow) {
  gRefuseCreate = true;
  EXPECT_EQ(Create(), nullptr);
  // A refusal still gets its WM_DESTROY, so a procedure can release what it set up before
  // returning -1.
  EXPECT_EQ(SentMessages(WM_CREATE, WM_DESTROY), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST_F(PlatformWindow, ScreenSizedPopupIsFullScreen) {
  s32 width = GetSystemMetrics(SM_CXSCREEN);
  s32 height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  HWND full = Create(width, height, WS_POPUP);
  ASSERT_NE(full, nullptr);
  Uint32 fullFlags = SDL_GetWindowFlags(SdlWindowOf(full));
  // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit and includes SDL_WINDOW_FULLSCREEN.
  // Comparing with the whole mask tells desktop full screen from a real mode change, which a
  // nonzero test would not.
  EXPECT_EQ(fullFlags & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  DestroyWindow(full);

  // Same style, smaller size: WS_POPUP alone must not make a window full screen.
  HWND plain = Create(320, 240, WS_POPUP);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(SDL_GetWindowFlags(SdlWindowOf(plain)) & SDL_WINDOW_FULLSCREEN, 0u);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(SdlWindowOf(plain), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

TEST_F(PlatformWindow, KeysAreQueuedAndNeverSent) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  Drain();
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  gSent.clear();
  PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // still the same one
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.wParam, WPARAM{0x1B});
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYUP);
  EXPECT_EQ(msg.wParam, WPARAM{0x1B});
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(SentMessages(WM_KEYDOWN, WM_KEYUP).empty());
}

TEST_F(PlatformWindow, PostedQuitComesAfterTheQueuedMessagesAndEndsGetMessage) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  Drain();
  MSG msg{};
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);  // nothing could arrive
  PushKey(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
  PostQuitMessage(3);

  // Filtered by window or by a range without it, the quit is not taken.
  ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
  // WM_QUIT is numbered below WM_KEYDOWN, so this range leaves it out and the quit stays pending.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);

  // Pushed after PostQuitMessage, yet it must be read first: the quit is handed out only once no
  // queued message is left.
  PushKey(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE);
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);  // queued messages first
  EXPECT_EQ(msg.message, WM_KEYUP);
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.hwnd, nullptr);
  // The exit code given to PostQuitMessage travels in wParam.
  EXPECT_EQ(msg.wParam, WPARAM{3});
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);  // taken once
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(PlatformWindow, DispatchSendsToTheLiveWindowsProcedure) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  Drain();
  gSent.clear();
  PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  MSG msg{};
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  // Zero means the key was not taken as an accelerator, so a message loop goes on to translate and
  // dispatch it.
  EXPECT_EQ(TranslateAcceleratorA(w, LoadAcceleratorsA(nullptr, "AppAccel"), &msg), 0);
  EXPECT_TRUE(TranslateMessage(&msg));
  EXPECT_TRUE(gSent.empty());
  DispatchMessageA(&msg);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].hwnd, w);
  EXPECT_EQ(gSent[0].message, WM_KEYDOWN);
  EXPECT_EQ(gSent[0].wParam, WPARAM{0x1B});
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // no character message

  // A message of a window that is gone reaches no procedure.
  DestroyWindow(w);
  // DestroyWindow itself sends WM_DESTROY; clearing after it leaves only what the dispatch below
  // might send.
  gSent.clear();
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  EXPECT_TRUE(gSent.empty());
}

TEST_F(PlatformWindow, FullQueueDropsTheOldest) {
  ASSERT_NE(Create(), nullptr);
  Drain();
  // The queue holds 256 messages, so 300 keys push out 300 - 256 = 44. Those first 44 are A and
  // the other 256 are B; dropping the newest instead would also count 256 but leave oldKept at 44.
  for (int i = 0; i < 300; ++i) {
    PushKey(SDL_KEYDOWN, i < 44 ? SDLK_a : SDLK_b, i < 44 ? SDL_SCANCODE_A : SDL_SCANCODE_B);
  }
  MSG msg{};
  int count = 0;
  int oldKept = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    // wParam holds the virtual key, which for a letter is its capital, although SDLK_b is the
    // small one.
    if (msg.wParam != 'B') ++oldKept;
  }
  EXPECT_EQ(count, 256);
  EXPECT_EQ(oldKept, 0);
}

TEST_F(PlatformWindow, FocusChangesSendActivateApp) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  Drain();
  gSent.clear();
  PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
  MSG msg{};
  // This peek takes in the SDL events and calls the procedure while doing so, so gSent is filled
  // even though it returns FALSE.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // sent, not queued
  std::vector<WPARAM> activations;
  for (const Sent& s : gSent) {
    if (s.message == WM_ACTIVATEAPP) {
      EXPECT_EQ(s.hwnd, w);
      activations.push_back(s.wParam);
    }
  }
  EXPECT_EQ(activations, (std::vector<WPARAM>{0, 1}));
}

TEST_F(PlatformWindow, QuitAndCloseOnlySetTheFlag) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  Drain();
  EXPECT_FALSE(WindowCloseRequested());
  gSent.clear();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(WindowCloseRequested());
  EXPECT_TRUE(gSent.empty());
  EXPECT_TRUE(IsWindow(w));
  DestroyWindow(w);

  // A new window starts without the request; the window manager's close
  // button sets it as well.
  HWND second = Create();
  ASSERT_NE(second, nullptr);
  Drain();
  EXPECT_FALSE(WindowCloseRequested());
  PushWindowEvent(second, SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(WindowCloseRequested());
  EXPECT_TRUE(IsWindow(second));
}

// Ctrl+C and the termination signals are a close request like the window
// manager's: the process lives on and the game sees the request. Each case
// runs in a fresh process, so no earlier close request is left over.
TEST(PlatformEndSignals, SignalIsACloseRequestAndTheProcessLivesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Exit code 0 means the request was seen, 1 that the signal came back without one, and 2 that
    // the flag was set too early. Death by the signal itself is no exit code and fails as well.
    EXPECT_EXIT(
        {
          // As a process started with the signal's default action (not,
          // say, under nohup, which the next test is about).
          std::signal(sig, SIG_DFL);
          CatchEndSignals();
          if (WindowCloseRequested()) std::exit(2);
          std::raise(sig);
          std::exit(WindowCloseRequested() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "signal " << sig;
  }
}

TEST(PlatformEndSignals, SignalStartedIgnoredStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // SIG_IGN has to be in place before CatchEndSignals, as it would be under nohup. A handler
  // installed over it would set the flag and give exit code 1.
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        CatchEndSignals();
        std::raise(SIGHUP);
        std::exit(WindowCloseRequested() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PlatformWindow, NoWindowNoMessages) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  // Not peeked before the window goes, so this key is still in SDL's queue when DestroyWindow
  // runs.
  PushKey(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
  DestroyWindow(w);  // takes its queued and pending input with it
  PushKey(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(PlatformWindow, MessageBoxWithoutDisplayReturnsAtOnce) {
  // Without video running there is no driver to ask, so the one SetUpTestSuite chose is assumed.
  // On a real display the box would wait for a click, hence the skip.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : "offscreen";
  if (driver == nullptr ||
      (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) {
    GTEST_SKIP() << "SDL video runs on a real display";
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "CreateWindowEx failed", "Tarvex", MB_OK), IDOK);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MessageBox: Tarvex: CreateWindowEx failed"), std::string::npos) << err;
}

TEST_F(PlatformWindow, CursorCountAndDummyHandles) {
  // ShowCursor returns the count after its change, so subtracting 1 gives the count before. From
  // 0, the four calls return 1, 0, -1 and 0, which leaves the count as it was found.
  s32 start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);

  void* icon = LoadIconA(nullptr, MakeIntResource(32512));
  void* cursor = LoadCursorA(nullptr, IDC_ARROW);
  void* accel = LoadAcceleratorsA(nullptr, "AppAccel");
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(cursor, nullptr);
  EXPECT_NE(accel, nullptr);
  EXPECT_NE(icon, cursor);
  EXPECT_NE(cursor, accel);
  EXPECT_NE(icon, accel);
  EXPECT_EQ(DefWindowProcA(nullptr, WM_CLOSE, 0, 0), 0);
}

}  // namespace
}  // namespace tarvex
