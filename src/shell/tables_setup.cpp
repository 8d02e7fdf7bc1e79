#include "base/tables.h"

#include <algorithm>
#include <cmath>

#include "display/framework.h"

namespace tarvex {

s32 SinTable[SinTableSize];
float SinTableF[SinTableSize];
s32* const CosTable = SinTable + 1024;
float* const CosTableF = SinTableF + 1024;

u8 RandomWords[2048];
u8 RandomBytes[256];

GouraudRampSet GouraudRamps[4];

u32 GeneratorState = 1;

void srand(u32 seed) { GeneratorState = seed; }

s32 rand() {
  GeneratorState = GeneratorState * 1103515245u + 12345u;
  return static_cast<s32>((GeneratorState >> 16) & 0x7FFF);
}

u16 RandomWord(int k) {
  // The word cursor may run past the table within a frame; it wraps.
  const unsigned w = static_cast<unsigned>(k) % 1024u;
  return static_cast<u16>(RandomWords[2 * w] | RandomWords[2 * w + 1] << 8);
}

void InitSinTables() {
  // The angle advances by the float nearest 2 pi / 4096, summed in extended
  // precision; each sine is taken in extended precision and kept as a float,
  // and the fixed-point table is made from the float (which gives exactly
  // +-16384 at a quarter and three quarters of a turn). Demos and peers
  // depend on every build making the same table.
  constexpr float step = 0.0015339808305725455f;
  long double theta = 0.0L;
  for (int i = 0; i < SinTableSize; ++i) {
    SinTableF[i] = static_cast<float>(std::sin(theta));
    SinTable[i] = static_cast<s32>(SinTableF[i] * 16384.0f);
    theta += static_cast<long double>(step);
  }
}

void InitRandomTables() {
  srand(19438);
  for (u8& b : RandomWords) b = static_cast<u8>((rand() >> 6) & 255);
  for (u8& b : RandomBytes) b = static_cast<u8>(rand() / 128);
}

namespace {

// c = index - bias limited to 0..top.
int LightLevel(int index, int bias, int top) { return std::clamp(index - bias, 0, top); }

// Brightness fractions of the four sets, over 32 (red, blue, and every
// channel at 15 bits) and over 64 (green at 16 bits).
constexpr int Fraction32[4] = {32, 10, 17, 25};
constexpr int Fraction64[4] = {64, 18, 33, 49};

}  // namespace

void MakeGouraudRamps() {
  if (SBPP == 16) {
    for (int s = 0; s < 4; ++s) {
      GouraudRampSet& set = GouraudRamps[s];
      for (int i = 0; i < 64; ++i) {
        const int c = LightLevel(i, 12, 31) * Fraction32[s] / 32;
        set.red[i] = static_cast<u16>(c << 11);
        set.blue[i] = static_cast<u16>(c);
      }
      for (int i = 0; i < 128; ++i) {
        const int c = LightLevel(i, 24, 63) * Fraction64[s] / 64;
        set.green[i] = static_cast<u16>(c << 5);
      }
    }
  } else if (SBPP == 15) {
    // Green has 64 entries at 15 bits; the upper 64 are left as they are.
    for (int s = 0; s < 4; ++s) {
      GouraudRampSet& set = GouraudRamps[s];
      for (int i = 0; i < 64; ++i) {
        const int c = LightLevel(i, 12, 31) * Fraction32[s] / 32;
        set.red[i] = static_cast<u16>(c << 10);
        set.green[i] = static_cast<u16>(c << 5);
        set.blue[i] = static_cast<u16>(c);
      }
    }
  }
}

}  // namespace tarvex
