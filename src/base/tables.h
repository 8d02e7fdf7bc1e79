// Tables built once at start-up and read everywhere: the sine tables of
// 12-bit angles, the race-time random tables, the game's own random generator
// and the gouraud ramps of the 15- and 16-bit software modes.
#pragma once

#include "platform/types.h"

namespace tarvex {

inline constexpr int SinTableSize = 5120;
extern s32 SinTable[SinTableSize];
extern float SinTableF[SinTableSize];
// cos(a) = CosTable[a] = SinTable[a + 1024].
extern s32* const CosTable;
extern float* const CosTableF;

// 2048 bytes read as 1024 little-endian 16-bit words; 256 bytes.
extern u8 RandomWords[2048];
extern u8 RandomBytes[256];
// Word k of RandomWords.
u16 RandomWord(int k);

// The game's generator: state = state * 1103515245 + 12345 (mod 2^32),
// value = (state >> 16) & 0x7FFF. One generator serves every draw of the
// game; the C library's is never used. GeneratorState is its state, which
// srand sets and rand advances.
extern u32 GeneratorState;
void srand(u32 seed);
s32 rand();

struct GouraudRampSet {
  u16 red[64];
  u16 green[128];
  u16 blue[64];
};
extern GouraudRampSet GouraudRamps[4];

void InitSinTables();
void InitRandomTables();
// For the current SBPP; does nothing at 8 bits per pixel.
void MakeGouraudRamps();

}  // namespace tarvex
