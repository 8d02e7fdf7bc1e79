// The Windows names the game calls for its window, messages, message boxes
// and a few system services, stood in for over SDL2 and POSIX. Only what the
// game uses is declared.
#pragma once

#include "platform/types.h"

// SDL's window type, named here so that the game need not include SDL.
struct SDL_Window;

namespace tarvex {

using BOOL = s32;
using BYTE = u8;
using WORD = u16;
using DWORD = u32;
using UINT = u32;
using LONG = s32;
using ATOM = u16;
using LANGID = u16;
using HRESULT = s32;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Opaque handles. A window is ours; the others only need to be distinct,
// non-null values.
struct WindowObject;
using HWND = WindowObject*;
struct InstanceObject;
using HINSTANCE = InstanceObject*;
struct IconObject;
using HICON = IconObject*;
struct CursorObject;
using HCURSOR = CursorObject*;
struct BrushObject;
using HBRUSH = BrushObject*;
struct MenuObject;
using HMENU = MenuObject*;
struct AccelObject;
using HACCEL = AccelObject*;
struct RegionObject;
using HRGN = RegionObject*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};

// A rectangle in pixels: left and top inside, right and bottom outside.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  s32 cbClsExtra;
  s32 cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
  HICON hIconSm;
};

// Window messages the game handles or that the stand-in delivers.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;

// Class styles, window styles and show commands.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
inline constexpr s32 SW_HIDE = 0;
inline constexpr s32 SW_SHOWNORMAL = 1;

// PeekMessageA removal flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// RedrawWindow flags.
inline constexpr UINT RDW_FRAME = 0x0400;

// GetSystemMetrics indices.
inline constexpr s32 SM_CXSCREEN = 0;
inline constexpr s32 SM_CYSCREEN = 1;

// MessageBoxA styles and answers.
inline constexpr UINT MB_OK = 0x00000000u;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
inline constexpr UINT MB_ICONSTOP = 0x00000010u;
inline constexpr s32 IDOK = 1;

// Resource ids passed as names (MAKEINTRESOURCE).
inline const char* MakeIntResource(unsigned id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline const char* const IDC_ARROW = MakeIntResource(32512);

// Primary language and sublanguage of a LANGID.
inline constexpr LANGID PRIMARYLANGID(LANGID id) { return static_cast<LANGID>(id & 0x3FF); }
inline constexpr LANGID SUBLANGID(LANGID id) { return static_cast<LANGID>(id >> 10); }

// --- window and messages ---------------------------------------------------
// One game window at a time. CreateWindowExA sends WM_CREATE to the class's
// procedure before it returns; focus changes send WM_ACTIVATEAPP; keyboard
// events are queued as WM_KEYDOWN / WM_KEYUP for PeekMessageA and
// GetMessageA (they reach a procedure only through DispatchMessageA);
// DestroyWindow sends WM_DESTROY and drops the window's queued messages.
// PostQuitMessage marks the queue: once nothing else is queued, WM_QUIT is
// taken from it. A popup as large as the screen is a full-screen window, any
// other size a plain window of that size.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, s32 x,
                     s32 y, s32 width, s32 height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
BOOL ShowWindow(HWND hwnd, s32 cmdShow);
BOOL UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
s32 ShowCursor(BOOL show);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, const char* text);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name);
// Pumps SDL events into the queue, then takes the oldest message that
// matches the window (null: any) and the message range (0, 0: any); when
// none does and a quit was posted, WM_QUIT (for a null window filter and a
// range that holds it), whose removal clears the posted quit. Each call is
// one read of the window messages for the frame clock and the input script
// (platform/test_seams.h), which act before the queue is looked at.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// The same message PeekMessageA would remove: 1 for a message, 0 for
// WM_QUIT. With nothing queued and no quit posted it returns -1 at once
// where the window system would wait: the game only drains the queue with
// it and never waits for input this way.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Posts WM_QUIT with the exit code as its wParam.
void PostQuitMessage(s32 exitCode);
// Key messages are never turned into character messages here (the game
// reads no characters); the result is 1 for a key message, else 0.
BOOL TranslateMessage(const MSG* msg);
// The accelerator tables hold no entries: nothing is translated and the
// result is 0.
s32 TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg);
// Sends the message to its window's procedure and returns the answer; 0 for
// a message of no live window.
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
s32 GetSystemMetrics(s32 index);
// The windows here have no menu bar and no frame of their own to draw:
// both succeed for a live window and draw nothing; a dead handle fails.
BOOL DrawMenuBar(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags);
// An SDL message box; without a display, or when the environment variable
// TARVEX_TEST_MESSAGEBOX_LOG is set to 1 (runs that nobody watches, on a real
// display such as Xvfb), it writes "MessageBox: caption: text" to stderr and
// returns IDOK at once, never blocking.
s32 MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);

// The SDL window behind a handle (for the display stand-ins), or null.
::SDL_Window* SdlWindowOf(HWND hwnd);
// 1 once the user asked the window manager to close the game window, once
// the input script pressed the close button, or once one of the signals of
// CatchEndSignals arrived.
BOOL WindowCloseRequested();
// From now on Ctrl+C (SIGINT), SIGTERM and SIGHUP ask the game to close like
// the window manager's close button: WindowCloseRequested reports them, and
// the game ends its own way, on its own thread, where it reads the request.
// The handler does nothing but set the request. A signal the process was
// started with ignored stays ignored. Called once by the process entry,
// before any SDL start (SDL then leaves these signals alone).
void CatchEndSignals();

// --- system services ----------------------------------------------------------
// The program's own path with backslashes for slashes ("\usr\games\tarvex"),
// as the game expects a Windows path; returns its length.
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);
// Takes a path with backslashes or slashes.
BOOL SetCurrentDirectoryA(const char* path);
// From LC_ALL, LC_MESSAGES or LANG: the Windows language id of that locale
// (en_US 0x0409, en_GB 0x0809, de 0x0407, ...); 0x0409 for C / POSIX / unset.
LANGID GetUserDefaultLangID();
void OutputDebugStringA(const char* text);
// Ends the process at once with the code.
[[noreturn]] void ExitProcess(UINT code);

// COM start and end: nothing to do here; they exist so the call order stays.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

}  // namespace tarvex
