// DirectInput 5 as the game uses it: the system keyboard and up to four game
// pads, stood in for over SDL2.
//
// Objects are COM-style like the DirectDraw stand-in's: abstract interfaces
// whose methods return result codes (DI_OK on success), with QueryInterface,
// AddRef and Release; an IDirectInputDevice2A is the same object as the
// IDirectInputDeviceA it was asked of, with one reference count. A device
// holds a reference on the DirectInput object that made it.
//
// The keyboard reports 256 bytes indexed by DirectInput scan code (the PC
// set-1 make code, extended keys + 0x80), 0x80 for a held key and 0 for one
// that is up. The state is taken from SDL's keyboard state inside
// GetDeviceState itself (pumping SDL's events first), since the game never
// dispatches its window messages and takes only one of them a frame. A key
// the input script holds down (platform/test_seams.h) reads as held too.
//
// Game pads are SDL joysticks in SDL's order. The axes report DirectInput's
// default range 0 to 65535 (SDL's value + 32768; an axis the pad lacks reads
// as centred), rgbButtons[k] is 0x80 while button k is held, a hat is a POV
// direction in hundredths of a degree. How the buttons and axes are laid out
// depends on whether SDL's game-controller database knows the pad:
//
// - A known pad (SDL_IsGameController) presents one fixed layout, whatever
//   its make: buttons A, B, X, Y, Back, right-stick click, left shoulder,
//   right shoulder, Start, Guide (the first ten, the layout of a classic
//   ten-button game pad: four face buttons, two more, two shoulders, two
//   start buttons), then left-stick click, Misc, the four paddles and the
//   touchpad; the left stick as lX/lY, the right stick as lRx/lRy, the
//   triggers as lZ (left) and lRz (right), 0 released to 65534 fully
//   pressed; the D-pad as POV 0. The D-pad also steers: while the stick
//   rests inside its dead zone on an axis (0x6000 to 0xA000), D-pad left or
//   right puts lX at 0 or 65535, up or down puts lY at 0 or 65535.
// - Any other joystick keeps its own order: its buttons, its axes (X, Y, Z,
//   Rx, Ry, Rz, then the two sliders) and its hats as they come.
// Foreground devices: a device set up with DISCL_FOREGROUND can be acquired
// and read only while its window is in the foreground: from its creation until
// the window system reports that the window lost the input focus, and again
// once it regains it. When focus goes, the next read fails and unacquires the
// device; Acquire fails until focus returns. A joystick that was unplugged
// fails its reads and can never be acquired again (devices are not
// re-enumerated).
#pragma once

#include "platform/com.h"
#include "platform/types.h"
#include "platform/win32.h"

namespace tarvex {

// --- identifiers ----------------------------------------------------------------

extern const GUID GUID_SysKeyboard;
extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInputDeviceA;
extern const IID IID_IDirectInputDevice2A;
// The object type of a button in EnumObjects.
extern const GUID GUID_Button;

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// --- result codes ---------------------------------------------------------------

inline constexpr HRESULT DI_OK = 0;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DIERR_GENERIC = E_FAIL;
inline constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);

// --- flags ----------------------------------------------------------------------

// EnumDevices: device types and flags; the callback's answers.
inline constexpr DWORD DIDEVTYPE_KEYBOARD = 3;
inline constexpr DWORD DIDEVTYPE_JOYSTICK = 4;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

// EnumObjects: object types.
inline constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
inline constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
inline constexpr DWORD DIDFT_BUTTON = DIDFT_PSHBUTTON | DIDFT_TGLBUTTON;

// SetCooperativeLevel.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr DWORD DISCL_FOREGROUND = 0x00000004;
inline constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// --- scan codes -----------------------------------------------------------------
// Keyboard state indices: the set-1 make code, extended keys + 0x80.

inline constexpr u8 DIK_ESCAPE = 0x01;
inline constexpr u8 DIK_1 = 0x02;
inline constexpr u8 DIK_2 = 0x03;
inline constexpr u8 DIK_3 = 0x04;
inline constexpr u8 DIK_4 = 0x05;
inline constexpr u8 DIK_5 = 0x06;
inline constexpr u8 DIK_6 = 0x07;
inline constexpr u8 DIK_7 = 0x08;
inline constexpr u8 DIK_8 = 0x09;
inline constexpr u8 DIK_9 = 0x0A;
inline constexpr u8 DIK_0 = 0x0B;
inline constexpr u8 DIK_MINUS = 0x0C;
inline constexpr u8 DIK_EQUALS = 0x0D;
inline constexpr u8 DIK_BACK = 0x0E;
inline constexpr u8 DIK_TAB = 0x0F;
inline constexpr u8 DIK_Q = 0x10;
inline constexpr u8 DIK_W = 0x11;
inline constexpr u8 DIK_E = 0x12;
inline constexpr u8 DIK_R = 0x13;
inline constexpr u8 DIK_T = 0x14;
inline constexpr u8 DIK_Y = 0x15;
inline constexpr u8 DIK_U = 0x16;
inline constexpr u8 DIK_I = 0x17;
inline constexpr u8 DIK_O = 0x18;
inline constexpr u8 DIK_P = 0x19;
inline constexpr u8 DIK_LBRACKET = 0x1A;
inline constexpr u8 DIK_RBRACKET = 0x1B;
inline constexpr u8 DIK_RETURN = 0x1C;
inline constexpr u8 DIK_LCONTROL = 0x1D;
inline constexpr u8 DIK_A = 0x1E;
inline constexpr u8 DIK_S = 0x1F;
inline constexpr u8 DIK_D = 0x20;
inline constexpr u8 DIK_F = 0x21;
inline constexpr u8 DIK_G = 0x22;
inline constexpr u8 DIK_H = 0x23;
inline constexpr u8 DIK_J = 0x24;
inline constexpr u8 DIK_K = 0x25;
inline constexpr u8 DIK_L = 0x26;
inline constexpr u8 DIK_SEMICOLON = 0x27;
inline constexpr u8 DIK_APOSTROPHE = 0x28;
inline constexpr u8 DIK_GRAVE = 0x29;
inline constexpr u8 DIK_LSHIFT = 0x2A;
inline constexpr u8 DIK_BACKSLASH = 0x2B;
inline constexpr u8 DIK_Z = 0x2C;
inline constexpr u8 DIK_X = 0x2D;
inline constexpr u8 DIK_C = 0x2E;
inline constexpr u8 DIK_V = 0x2F;
inline constexpr u8 DIK_B = 0x30;
inline constexpr u8 DIK_N = 0x31;
inline constexpr u8 DIK_M = 0x32;
inline constexpr u8 DIK_COMMA = 0x33;
inline constexpr u8 DIK_PERIOD = 0x34;
inline constexpr u8 DIK_SLASH = 0x35;
inline constexpr u8 DIK_RSHIFT = 0x36;
inline constexpr u8 DIK_MULTIPLY = 0x37;
inline constexpr u8 DIK_LMENU = 0x38;  // left Alt
inline constexpr u8 DIK_SPACE = 0x39;
inline constexpr u8 DIK_CAPITAL = 0x3A;
inline constexpr u8 DIK_F1 = 0x3B;
inline constexpr u8 DIK_F2 = 0x3C;
inline constexpr u8 DIK_F3 = 0x3D;
inline constexpr u8 DIK_F4 = 0x3E;
inline constexpr u8 DIK_F5 = 0x3F;
inline constexpr u8 DIK_F6 = 0x40;
inline constexpr u8 DIK_F7 = 0x41;
inline constexpr u8 DIK_F8 = 0x42;
inline constexpr u8 DIK_F9 = 0x43;
inline constexpr u8 DIK_F10 = 0x44;
inline constexpr u8 DIK_NUMLOCK = 0x45;
inline constexpr u8 DIK_SCROLL = 0x46;
inline constexpr u8 DIK_NUMPAD7 = 0x47;
inline constexpr u8 DIK_NUMPAD8 = 0x48;
inline constexpr u8 DIK_NUMPAD9 = 0x49;
inline constexpr u8 DIK_SUBTRACT = 0x4A;
inline constexpr u8 DIK_NUMPAD4 = 0x4B;
inline constexpr u8 DIK_NUMPAD5 = 0x4C;
inline constexpr u8 DIK_NUMPAD6 = 0x4D;
inline constexpr u8 DIK_ADD = 0x4E;
inline constexpr u8 DIK_NUMPAD1 = 0x4F;
inline constexpr u8 DIK_NUMPAD2 = 0x50;
inline constexpr u8 DIK_NUMPAD3 = 0x51;
inline constexpr u8 DIK_NUMPAD0 = 0x52;
inline constexpr u8 DIK_DECIMAL = 0x53;
inline constexpr u8 DIK_OEM_102 = 0x56;
inline constexpr u8 DIK_F11 = 0x57;
inline constexpr u8 DIK_F12 = 0x58;
inline constexpr u8 DIK_F13 = 0x64;
inline constexpr u8 DIK_F14 = 0x65;
inline constexpr u8 DIK_F15 = 0x66;
inline constexpr u8 DIK_NUMPADEQUALS = 0x8D;
inline constexpr u8 DIK_NUMPADENTER = 0x9C;
inline constexpr u8 DIK_RCONTROL = 0x9D;
inline constexpr u8 DIK_DIVIDE = 0xB5;
inline constexpr u8 DIK_SYSRQ = 0xB7;
inline constexpr u8 DIK_RMENU = 0xB8;  // right Alt
inline constexpr u8 DIK_PAUSE = 0xC5;
inline constexpr u8 DIK_HOME = 0xC7;
inline constexpr u8 DIK_UP = 0xC8;
inline constexpr u8 DIK_PRIOR = 0xC9;
inline constexpr u8 DIK_LEFT = 0xCB;
inline constexpr u8 DIK_RIGHT = 0xCD;
inline constexpr u8 DIK_END = 0xCF;
inline constexpr u8 DIK_DOWN = 0xD0;
inline constexpr u8 DIK_NEXT = 0xD1;
inline constexpr u8 DIK_INSERT = 0xD2;
inline constexpr u8 DIK_DELETE = 0xD3;
inline constexpr u8 DIK_LWIN = 0xDB;
inline constexpr u8 DIK_RWIN = 0xDC;
inline constexpr u8 DIK_APPS = 0xDD;

// --- records ----------------------------------------------------------------------

// What EnumDevices tells of one device.
struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;  // this device
  GUID guidProduct;   // its model
  DWORD dwDevType;    // DIDEVTYPE_*
  char tszInstanceName[260];
  char tszProductName[260];
};

// What EnumObjects tells of one button or axis.
struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;  // GUID_Button for a button
  DWORD dwOfs;    // its offset in DIJOYSTATE
  DWORD dwType;   // DIDFT_* with the instance number in bits 8-23
  char tszName[260];
};

// The joystick state of c_dfDIJoystick: 80 bytes.
struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];  // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
  BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

// A data format: which state a device reports. Only the two predefined
// formats exist.
struct DIDATAFORMAT {
  DWORD dwSize;      // this record
  DWORD dwDataSize;  // bytes of the state GetDeviceState fills
};
extern const DIDATAFORMAT c_dfDIKeyboard;  // 256 bytes
extern const DIDATAFORMAT c_dfDIJoystick;  // DIJOYSTATE

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object,
                                                void* context);

// --- interfaces -------------------------------------------------------------------

struct IDirectInputDeviceA : IUnknown {
  // Calls back once per object of the types asked for (DIDFT_BUTTON: each
  // button in device order) until the callback stops it.
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                              DWORD flags) = 0;
  // Not while acquired (DIERR_ACQUIRED); the format must suit the device.
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  // One of EXCLUSIVE / NONEXCLUSIVE and one of FOREGROUND / BACKGROUND; a
  // foreground level needs a live window.
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // size must be the data format's size.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
};

struct IDirectInputDevice2A : IDirectInputDeviceA {
  // Brings a game pad's state up to date; fails like a read when the device
  // is not acquired or was lost.
  virtual HRESULT Poll() = 0;
};

struct IDirectInputA : IUnknown {
  // GUID_SysKeyboard, or the instance GUID of an enumerated game pad.
  virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** out, IUnknown* outer) = 0;
  // DIDEVTYPE_JOYSTICK (the game pads) or DIDEVTYPE_KEYBOARD, or 0 for all.
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, void* context,
                              DWORD flags) = 0;
};

// Makes the DirectInput object; version 0x0500 or later.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out,
                           IUnknown* outer);

// --- test interface ---------------------------------------------------------------
// Scripted keys and injected failures, for tests only; the game never calls
// these. An injected failure stays until ClearFaults.
namespace dinput_test {

// A key held (or let go) as if pressed on the keyboard: ORed into the real
// state of every keyboard read until released.
void SetKey(u8 code, bool held);
void ReleaseAllKeys();

// Calls that can be made to fail with a chosen result code.
enum class Fault {
  Create,            // DirectInputCreateA
  EnumDevices,       // IDirectInputA::EnumDevices
  KeyboardDevice,    // CreateDevice(GUID_SysKeyboard)
  KeyboardAcquire,   // Acquire of the keyboard
  JoystickAcquire,   // Acquire of a game pad
  KeyboardRead,      // the keyboard's GetDeviceState
};
void InjectFault(Fault fault, HRESULT code);
void ClearFaults();

// DirectInput objects and devices alive (not yet released to zero).
s32 LiveObjects();

}  // namespace dinput_test

}  // namespace tarvex
