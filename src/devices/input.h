// Pad words from the keyboard and game pads: the DirectInput devices, the
// key state, the game-pad configurations (joystick.inf) and the default key
// map. The pad readers that turn the device words into menu and race words
// are in devices/pad_readers.h, the DirectInput objects in
// devices/input_devices.h.
#pragma once

#include "platform/win32.h"

namespace tarvex {

// One bit per control, active high.
using PadWord = u16;

inline constexpr u16 PAD_RIGHT = 0x8000;
inline constexpr u16 PAD_LEFT = 0x4000;
inline constexpr u16 PAD_DOWN = 0x2000;
inline constexpr u16 PAD_UP = 0x1000;
inline constexpr u16 PAD_START = 0x0800;
inline constexpr u16 PAD_A = 0x0400;
inline constexpr u16 PAD_C = 0x0200;
inline constexpr u16 PAD_B = 0x0100;
inline constexpr u16 PAD_R = 0x0080;
inline constexpr u16 PAD_X = 0x0040;
inline constexpr u16 PAD_Y = 0x0020;
inline constexpr u16 PAD_Z = 0x0010;
inline constexpr u16 PAD_L = 0x0008;
inline constexpr u16 PAD_SHIFT = 0x0004;
inline constexpr u16 PAD_PRESENT = 0x0002;

// Device words: [0] keyboard player 1, [1] keyboard player 2, [2 + j] game
// pad j, [6] always 0.
inline constexpr int PadCount = 7;
extern PadWord Pads[PadCount];

// Keyboard state by DirectInput scan code: non-zero while held.
extern u8 KeyState[256];
// The OR of every device's pad word this frame.
extern PadWord MenuPad;
// This frame's pad word of race players 0-3.
extern PadWord PlayerPad[4];

// The button configuration of one game-pad model; 282 bytes in joystick.inf.
inline constexpr int PadTypeButtons = 10;
inline constexpr std::size_t PadTypeNameSize = 260;
inline constexpr std::size_t PadTypeSize = 282;
inline constexpr std::size_t PadTypesFileSize = 4 * PadTypeSize;
struct PadType {
  char productName[PadTypeNameSize];   // +0, NUL-terminated
  u16 buttonMask[PadTypeButtons];      // +260, the pad bits of button k + 1
  u16 buttonCount;                     // +280
};
extern PadType DefaultPadType;
extern PadType PadTypes[4];
extern s32 JoystickPadType[4];

// The module instance handle, set by WinMain before InitDirectInput.
extern HINSTANCE DIInstance;
// Game pads opened, 0 to 4. The other device globals are in
// devices/input_devices.h.
extern s32 JoystickCount;
// While above 0, GetPads skips the Alt+F4 test and counts it down.
extern s32 AltF4HoldOff;

void InitDefaultKeyMap();
// Builds the pad types and opens the keyboard and game pads; the DirectInput
// error, or 0.
HRESULT InitDirectInput();
// Releases every device and the DirectInput object; safe when they were
// never made.
void CloseDirectInput();
void ReadKeyboardState();
void InitDefaultPadTypes();
// Reads joystick.inf over the pad types; 0 when it cannot be opened.
s32 LoadPadTypes();
// Writes joystick.inf; 0 when it cannot be opened.
s32 SavePadTypes();
void MatchPadTypes();
// Reads every device into the pad words; Alt+F4 (or the window's close
// button) ends the game through QuitGame.
void GetPads();
// The exit GetPads takes on Alt+F4: the shell's QuitTarvex, which the shell
// (above the input) puts here; it does not return.
extern void (*const QuitGame)();

// Test interface: a function that gives the seven device words in place of
// the keyboard and the game pads, for tests and the headless race runner
// that drive the game's own pad readers with scripted words. GetPads clears
// the words and the key state (no key is held) and calls it instead of
// reading the devices; the close-request test still follows. Null restores
// the devices.
using PadSource = void (*)(PadWord (&pads)[PadCount]);
void SetPadSource(PadSource source);

// The joystick.inf image of the four pad types, field by field,
// little-endian; the reader takes the first `size` bytes over the records.
void PadTypesToBytes(const PadType (&types)[4], u8 (&bytes)[PadTypesFileSize]);
void PadTypesFromBytes(PadType (&types)[4], const u8* bytes, std::size_t size);

}  // namespace tarvex
