// The game window over SDL2: window classes, one SDL window per created
// window, the message queue that PeekMessageA and GetMessageA drain (with
// the posted quit), dispatching, the cursor count, message boxes, the screen
// size, and the close request that the window manager or an end signal
// makes. Called on the main thread only, but for the signal handler, which
// only sets the request.
#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/test_seams.h"
#include "platform/timer.h"
#include "platform/win32.h"

namespace tarvex {

struct WindowObject {
  SDL_Window* sdl = nullptr;
  WNDPROC procedure = nullptr;
  bool alive = false;
  bool destroying = false;  // WM_DESTROY is being sent
};

// Dummy resources: only their addresses matter.
struct IconObject {
  int unused;
};
struct CursorObject {
  int unused;
};
struct AccelObject {
  int unused;
};

namespace {

constexpr std::size_t kQueueLimit = 256;

struct WindowClass {
  std::string name;
  WNDPROC procedure;
  ATOM atom;
};

struct WindowState {
  std::vector<WindowClass> classes;
  ATOM nextAtom = 0xC000;
  // Every window ever created stays here (dead ones with alive == false), so
  // a stale handle is still memory of ours and is recognised as dead.
  std::vector<std::unique_ptr<WindowObject>> windows;
  std::deque<MSG> queue;
  // PostQuitMessage's mark: WM_QUIT comes once nothing else is queued.
  bool quitPosted = false;
  s32 quitCode = 0;
  HWND focus = nullptr;
  bool closeRequested = false;
  bool glTried = false;
  bool glLoaded = false;
  s32 cursorCount = 0;
};

WindowState& Windowing() {
  static WindowState state;
  return state;
}

IconObject gIcon;
CursorObject gCursor;
AccelObject gAccel;

// The last of the end signals that arrived, 0 for none. Set by the signal
// handler, which may run on any thread; read by WindowCloseRequested.
std::atomic<int> gEndSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void RequestCloseOnSignal(int sig) { gEndSignal.store(sig, std::memory_order_relaxed); }

// The switch that turns message boxes into lines on stderr.
bool MessageBoxesLogged() {
  const char* value = std::getenv("TARVEX_TEST_MESSAGEBOX_LOG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool SameClassName(const std::string& a, const char* b) {
  // Windows class names are not case-sensitive.
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

WindowClass* FindClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (WindowClass& c : Windowing().classes) {
    if (SameClassName(c.name, name)) return &c;
  }
  return nullptr;
}

// The live window behind a handle, or null for a dead or foreign handle.
WindowObject* LiveWindow(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (const auto& w : Windowing().windows) {
    if (w.get() == hwnd) return w->alive ? w.get() : nullptr;
  }
  return nullptr;
}

HWND WindowOfSdlId(Uint32 id) {
  if (id == 0) return nullptr;
  for (const auto& w : Windowing().windows) {
    if (w->alive && w->sdl != nullptr && SDL_GetWindowID(w->sdl) == id) return w.get();
  }
  return nullptr;
}

// The window keyboard input belongs to: the SDL window of the event, else the
// focused one, else the newest live one.
HWND KeyboardWindow(Uint32 id) {
  if (HWND w = WindowOfSdlId(id)) return w;
  if (LiveWindow(Windowing().focus) != nullptr) return Windowing().focus;
  for (auto it = Windowing().windows.rbegin(); it != Windowing().windows.rend(); ++it) {
    if ((*it)->alive) return it->get();
  }
  return nullptr;
}

bool VideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void ApplyCursor() {
  if (VideoStarted()) SDL_ShowCursor(Windowing().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool StartVideo() {
  if (!VideoStarted()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
      return false;
    }
    ApplyCursor();
  }
  // Kept loaded for the whole run, so that windows can carry an OpenGL
  // context for the Direct3D stand-in and the library is not unloaded and
  // reloaded with every window. Loaded here also when the Direct3D stand-in
  // started video first.
  if (!Windowing().glTried) {
    Windowing().glTried = true;
    Windowing().glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  }
  return true;
}

// Windows' virtual-key codes for the keys that have one here; 0 for others.
WPARAM VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(0x70 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<WPARAM>(0x61 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    default: return 0;
  }
}

void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::deque<MSG>& queue = Windowing().queue;
  if (queue.size() >= kQueueLimit) queue.pop_front();
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = timeGetTime();
  queue.push_back(msg);
}

void SendToProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = LiveWindow(hwnd);
  if (w != nullptr && w->procedure != nullptr) w->procedure(hwnd, message, wParam, lParam);
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Windowing().closeRequested = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND hwnd = KeyboardWindow(e.key.windowID);
      if (hwnd == nullptr) break;
      bool down = e.type == SDL_KEYDOWN;
      // Key-message bits: repeat count 1, scan code, previous state, transition.
      u32 bits = 1u | ((static_cast<u32>(e.key.keysym.scancode) & 0xFFu) << 16);
      if (!down || e.key.repeat != 0) bits |= 1u << 30;
      if (!down) bits |= 1u << 31;
      Enqueue(hwnd, down ? WM_KEYDOWN : WM_KEYUP, VirtualKeyOf(e.key.keysym.sym),
              static_cast<LPARAM>(static_cast<s32>(bits)));
      break;
    }
    case SDL_WINDOWEVENT: {
      HWND hwnd = WindowOfSdlId(e.window.windowID);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Windowing().closeRequested = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && hwnd != nullptr) {
        Windowing().focus = hwnd;
        SendToProcedure(hwnd, WM_ACTIVATEAPP, TRUE, 0);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && hwnd != nullptr) {
        if (Windowing().focus == hwnd) Windowing().focus = nullptr;
        SendToProcedure(hwnd, WM_ACTIVATEAPP, FALSE, 0);
      }
      break;
    }
    default:
      break;
  }
}

bool MessageMatches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd != nullptr && m.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      wc->lpszClassName[0] == '\0') {
    return 0;
  }
  // Registering a name again replaces its procedure and keeps its atom, so a
  // second start of the game in one process finds its class.
  if (WindowClass* c = FindClass(wc->lpszClassName)) {
    c->procedure = wc->lpfnWndProc;
    return c->atom;
  }
  WindowState& s = Windowing();
  if (s.nextAtom == 0) return 0;  // every atom used
  s.classes.push_back(WindowClass{wc->lpszClassName, wc->lpfnWndProc, s.nextAtom});
  return s.nextAtom++;
}

HWND CreateWindowExA(DWORD /*exStyle*/, const char* className, const char* title, DWORD style,
                     s32 x, s32 y, s32 width, s32 height, HWND /*parent*/, HMENU /*menu*/,
                     HINSTANCE /*instance*/, void* /*param*/) {
  WindowClass* c = FindClass(className);
  if (c == nullptr || !StartVideo()) return nullptr;
  WNDPROC procedure = c->procedure;

  Uint32 flags = SDL_WINDOW_HIDDEN;  // shown by ShowWindow, as on Windows
  bool fullScreen = (style & WS_POPUP) != 0 && width == GetSystemMetrics(SM_CXSCREEN) &&
                    height == GetSystemMetrics(SM_CYSCREEN);
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const char* name = title != nullptr ? title : "";
  SDL_Window* sdl = nullptr;
  if (Windowing().glLoaded) sdl = SDL_CreateWindow(name, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (sdl == nullptr) sdl = SDL_CreateWindow(name, x, y, width, height, flags);
  if (sdl == nullptr) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    return nullptr;
  }

  auto window = std::make_unique<WindowObject>();
  window->sdl = sdl;
  window->procedure = procedure;
  window->alive = true;
  HWND hwnd = window.get();
  Windowing().windows.push_back(std::move(window));
  Windowing().closeRequested = false;

  // As on Windows, a procedure answering WM_CREATE with -1 refuses the window.
  if (procedure(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return IsWindow(hwnd) ? hwnd : nullptr;  // the procedure may have destroyed it
}

BOOL ShowWindow(HWND hwnd, s32 cmdShow) {
  WindowObject* w = LiveWindow(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0 ? TRUE : FALSE;
  if (cmdShow == SW_HIDE) {
    SDL_HideWindow(w->sdl);
  } else {
    SDL_ShowWindow(w->sdl);
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) { return LiveWindow(hwnd) != nullptr ? TRUE : FALSE; }

HWND SetFocus(HWND hwnd) {
  WindowObject* w = LiveWindow(hwnd);
  if (w == nullptr) return nullptr;
  HWND previous = LiveWindow(Windowing().focus) != nullptr ? Windowing().focus : nullptr;
  SDL_RaiseWindow(w->sdl);
  Windowing().focus = hwnd;
  return previous;
}

s32 ShowCursor(BOOL show) {
  Windowing().cursorCount += show ? 1 : -1;
  ApplyCursor();
  return Windowing().cursorCount;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowObject* w = LiveWindow(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  w->destroying = true;
  w->procedure(hwnd, WM_DESTROY, 0, 0);
  w->alive = false;
  SDL_DestroyWindow(w->sdl);
  w->sdl = nullptr;
  WindowState& s = Windowing();
  if (s.focus == hwnd) s.focus = nullptr;
  std::erase_if(s.queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return LiveWindow(hwnd) != nullptr ? TRUE : FALSE; }

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  WindowObject* w = LiveWindow(hwnd);
  if (w == nullptr) return FALSE;
  SDL_SetWindowTitle(w->sdl, text != nullptr ? text : "");
  return TRUE;
}

HICON LoadIconA(HINSTANCE, const char*) { return &gIcon; }
HCURSOR LoadCursorA(HINSTANCE, const char*) { return &gCursor; }
HACCEL LoadAcceleratorsA(HINSTANCE, const char*) { return &gAccel; }

namespace {

// PeekMessageA without counting a read of the messages (GetMessageA's, which
// the game's own loops never call).
BOOL TakeMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (VideoStarted()) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) HandleEvent(e);
  }
  WindowState& s = Windowing();
  std::deque<MSG>& queue = s.queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!MessageMatches(*it, hwnd, filterMin, filterMax)) continue;
    if (msg != nullptr) *msg = *it;
    if ((removeFlags & PM_REMOVE) != 0) queue.erase(it);
    return TRUE;
  }
  // The quit belongs to no window; a filter by window never takes it.
  MSG quit{};
  quit.message = WM_QUIT;
  quit.wParam = static_cast<WPARAM>(s.quitCode);
  quit.time = timeGetTime();
  if (s.quitPosted && hwnd == nullptr && MessageMatches(quit, nullptr, filterMin, filterMax)) {
    if (msg != nullptr) *msg = quit;
    if ((removeFlags & PM_REMOVE) != 0) s.quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  NoteWindowMessageRead();
  return TakeMessage(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  if (TakeMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE) == FALSE) return -1;
  return msg->message == WM_QUIT ? 0 : 1;
}

void PostQuitMessage(s32 exitCode) {
  Windowing().quitPosted = true;
  Windowing().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

s32 TranslateAcceleratorA(HWND, HACCEL, MSG*) { return 0; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  WindowObject* w = LiveWindow(msg->hwnd);
  if (w == nullptr || w->procedure == nullptr) return 0;
  return w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
  // Nothing to do by default; in particular WM_CLOSE does not destroy the
  // window (the game decides when to end).
  return 0;
}

s32 GetSystemMetrics(s32 index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  SDL_DisplayMode mode;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return index == SM_CXSCREEN ? 640 : 480;
  }
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

BOOL DrawMenuBar(HWND hwnd) { return LiveWindow(hwnd) != nullptr ? TRUE : FALSE; }

BOOL RedrawWindow(HWND hwnd, const RECT*, HRGN, UINT) {
  return LiveWindow(hwnd) != nullptr ? TRUE : FALSE;
}

s32 MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type) {
  const char* body = text != nullptr ? text : "";
  const char* title = caption != nullptr ? caption : "";
  // Without a display (headless driver, or no video at all), or in a run
  // that nobody watches, a box could never be answered; the text goes to
  // stderr instead.
  if (!MessageBoxesLogged() && StartVideo() && !HeadlessDriver()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0u) == MB_ICONSTOP) {
      flags = SDL_MESSAGEBOX_ERROR;
    } else if ((type & 0xF0u) == MB_ICONEXCLAMATION) {
      flags = SDL_MESSAGEBOX_WARNING;
    }
    WindowObject* owner = LiveWindow(hwnd);
    if (SDL_ShowSimpleMessageBox(flags, title, body, owner != nullptr ? owner->sdl : nullptr) == 0) {
      return IDOK;
    }
  }
  std::fprintf(stderr, "MessageBox: %s: %s\n", title, body);
  std::fflush(stderr);
  return IDOK;
}

::SDL_Window* SdlWindowOf(HWND hwnd) {
  WindowObject* w = LiveWindow(hwnd);
  return w != nullptr ? w->sdl : nullptr;
}

BOOL WindowCloseRequested() {
  return Windowing().closeRequested || ScriptCloseRequested() ||
                 gEndSignal.load(std::memory_order_relaxed) != 0
             ? TRUE
             : FALSE;
}

void CatchEndSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = RequestCloseOnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads, writes and sleeps carry on: the game notices the
  // request where it reads its pads, not in the middle of a file.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the program was started with ignored (nohup, a background
    // job of a shell) stays ignored.
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace tarvex
