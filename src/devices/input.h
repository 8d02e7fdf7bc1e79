// Pad words from the keyboard and game pads, and the race pad reader.
#pragma once

#include "platform/types.h"

namespace tarvex {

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
extern u16 MenuPad;
extern u16 PlayerPad[4];

void InitDefaultKeyMap();
void InitDirectInput();
void CloseDirectInput();
void SavePadTypes();
void GetPads();
void ReadRacePads();

}  // namespace tarvex
