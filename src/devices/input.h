// Pad words from the keyboard and game pads, and the race pad reader.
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

// Keyboard state by scan code: non-zero while held.
extern u8 KeyState[256];
// The OR of every device's pad word this frame.
extern PadWord MenuPad;
// This frame's pad word of race players 0-3.
extern PadWord PlayerPad[4];

void InitDefaultKeyMap();
// Opens the keyboard and game pads; the DirectInput error, or 0.
HRESULT InitDirectInput();
void CloseDirectInput();
// Writes joystick.inf; 0 when it cannot be opened.
s32 SavePadTypes();
// Reads every device into the pad words; Alt+F4 ends the game.
void GetPads();
// Fills PlayerPad for one race frame from the pads, a demo, a replay or the
// ghost, and records the live words.
void ReadRacePads();

}  // namespace tarvex
