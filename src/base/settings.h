// The settings files: tarvex.inf (GameSettings, 160 bytes), network.inf
// (NetworkSettings, 88 bytes) and keys.bin (KeyMap, 80 bytes), each the raw
// little-endian image of its block, and the progress defaults of the save
// block.
#pragma once

#include <cstdio>

#include "platform/types.h"

namespace tarvex {

// tarvex.inf, all fields int32, in file order.
struct GameSettingsBlock {
  s32 Difficulty;        // +0   0 easy, 1 normal, 2 hard
  s32 Ghost;             // +4
  s32 WeatherSetting;    // +8   0 random, 1 clear, 2 rain, 3 snow
  s32 CatchUp;           // +12
  s32 TrackSparkles;     // +16
  s32 MiniMap;           // +20
  s32 SplitVertical;     // +24
  s32 SoftMode;          // +28  width << 16 | height
  s32 D3DMode;           // +32
  s32 CurrentMode;       // +36
  s32 SoftBpp;           // +40  8, 15 or 16
  s32 Translucency;      // +44
  s32 Subdivide;         // +48
  s32 Interlace;         // +52
  s32 Reserved56;        // +56
  s32 DrawDistanceStep;  // +60  0-4
  s32 ViewSize;          // +64  0-4
  s32 Gouraud;           // +68
  s32 Reserved72;        // +72
  s32 Reserved76;        // +76
  s32 Reserved80;        // +80
  s32 Vocals;            // +84
  s32 SFXVolume;         // +88  0-8
  s32 CDMusic;           // +92
  s32 DefaultName[6];    // +96
  u8 Reserved120[40];    // +120
};
inline constexpr std::size_t GameSettingsSize = 160;

// network.inf, in file order.
struct NetworkSettingsBlock {
  char PlayerName[16];   // +0
  char SessionName[16];  // +16
  u32 comPort;           // +32
  u32 baudRate;          // +36
  u32 stopBits;          // +40
  u32 parity;            // +44
  u32 flowControl;       // +48
  u8 LastCharacter;      // +52
  u8 LastGameType;       // +53
  u8 LastCourse;         // +54
  u8 LastCatchUp;        // +55
  u8 Reserved56[32];     // +56
};
inline constexpr std::size_t NetworkSettingsSize = 88;

inline constexpr int KeyMapEntries = 20;
inline constexpr std::size_t KeyMapSize = KeyMapEntries * 4;

extern GameSettingsBlock GameSettings;
extern NetworkSettingsBlock NetworkSettings;
extern s32 KeyMap[KeyMapEntries];
// The default bindings by DirectInput scan code, in KeyMap order: start,
// left, right, up, down, A, B, L, R, X for keyboard player 1, then the same
// for player 2. InitDefaultKeyMap installs them; LoadKeys puts an unusable
// code from keys.bin back to its default from here.
extern const s32 DefaultKeyMap[KeyMapEntries];

// Frames per second of the game's timing, set by start-up; the record
// defaults are given in seconds times this.
extern s32 FramesPerSecond;

// The one read handle and the one write handle that every loader and saver
// uses (each opens, transfers and closes in one call).
extern std::FILE* InFile;
extern std::FILE* OutFile;

void InitOptionDefaults();
void InitNetworkDefaults();
// 1 when tarvex.inf was opened and read, 0 when it cannot be opened.
s32 LoadGameState();
// 0 when the file cannot be created, else 1.
s32 SaveGameState();
s32 LoadNetworkState();
s32 SaveNetworkState();
// 0 when keys.bin is missing.
s32 LoadKeys();
s32 SaveKeys();
// Progress and record defaults in the live SaveBlock.
void InitRecordDefaults();

// The file images, field by field, little-endian. The readers take the first
// `size` bytes of `bytes` over the block and leave the rest of it unchanged.
void GameSettingsToBytes(const GameSettingsBlock& block, u8 (&bytes)[GameSettingsSize]);
void GameSettingsFromBytes(GameSettingsBlock& block, const u8* bytes, std::size_t size);
void NetworkSettingsToBytes(const NetworkSettingsBlock& block, u8 (&bytes)[NetworkSettingsSize]);
void NetworkSettingsFromBytes(NetworkSettingsBlock& block, const u8* bytes, std::size_t size);
void KeyMapToBytes(const s32 (&keys)[KeyMapEntries], u8 (&bytes)[KeyMapSize]);
void KeyMapFromBytes(s32 (&keys)[KeyMapEntries], const u8* bytes, std::size_t size);

}  // namespace tarvex
