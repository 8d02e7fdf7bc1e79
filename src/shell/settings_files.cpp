#include "base/settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/framework.h"
#include "base/save_block.h"
#include "platform/files.h"
#include "platform/record_fields.h"
#include "base/debug_log.h"

namespace tarvex {

GameSettingsBlock GameSettings = {};
NetworkSettingsBlock NetworkSettings = {};
s32 KeyMap[KeyMapEntries] = {};

const s32 DefaultKeyMap[KeyMapEntries] = {
    28, 203, 205, 200, 208, 57, 30, 44, 45, 2,   // keyboard player 1
    15, 79,  81,  76,  80,  82, 78, 49, 50, 3,   // keyboard player 2
};

std::FILE* InFile = nullptr;
std::FILE* OutFile = nullptr;
s32 FramesPerSecond = 30;

namespace {

constexpr const char* GameStateFile = "tarvex.inf";
constexpr const char* NetworkStateFile = "network.inf";
constexpr const char* KeysFile = "keys.bin";

// Character 0's name: the local player's default name, and (cut to five
// characters) the default name of the options block.
constexpr const char* DefaultPlayerName = "Brisko";
constexpr const char* DefaultSessionName = "MyGame";

constexpr s32 DefaultSoftMode = 0x014000F0;  // 320 x 240
constexpr s32 DefaultD3DMode = 0x028001E0;   // 640 x 480

// The option defaults; InitOptionDefaults copies every field but CurrentMode
// and the 40 reserved bytes, which it leaves alone.
constexpr GameSettingsBlock OptionDefaults = {
    .Difficulty = 1,
    .Ghost = 1,
    .WeatherSetting = 0,
    .CatchUp = 1,
    .TrackSparkles = 1,
    .MiniMap = 1,
    .SplitVertical = 0,
    .SoftMode = DefaultSoftMode,
    .D3DMode = DefaultD3DMode,
    .CurrentMode = 0,
    .SoftBpp = 16,
    .Translucency = 1,
    .Subdivide = 1,
    .Interlace = 0,
    .Reserved56 = 0,
    .DrawDistanceStep = 2,
    .ViewSize = 4,
    .Gouraud = 1,
    .Reserved72 = 2,
    .Reserved76 = 0,
    .Reserved80 = 1,
    .Vocals = 1,
    .SFXVolume = 8,
    .CDMusic = 1,
    .DefaultName = {'B', 'r', 'i', 's', 'k', 0},
    .Reserved120 = {},
};


// The int32 fields of tarvex.inf in file order, +0 to +92.
constexpr s32 GameSettingsBlock::*GameSettingsWords[] = {
    &GameSettingsBlock::Difficulty,       &GameSettingsBlock::Ghost,
    &GameSettingsBlock::WeatherSetting,   &GameSettingsBlock::CatchUp,
    &GameSettingsBlock::TrackSparkles,    &GameSettingsBlock::MiniMap,
    &GameSettingsBlock::SplitVertical,    &GameSettingsBlock::SoftMode,
    &GameSettingsBlock::D3DMode,          &GameSettingsBlock::CurrentMode,
    &GameSettingsBlock::SoftBpp,          &GameSettingsBlock::Translucency,
    &GameSettingsBlock::Subdivide,        &GameSettingsBlock::Interlace,
    &GameSettingsBlock::Reserved56,       &GameSettingsBlock::DrawDistanceStep,
    &GameSettingsBlock::ViewSize,         &GameSettingsBlock::Gouraud,
    &GameSettingsBlock::Reserved72,       &GameSettingsBlock::Reserved76,
    &GameSettingsBlock::Reserved80,       &GameSettingsBlock::Vocals,
    &GameSettingsBlock::SFXVolume,        &GameSettingsBlock::CDMusic,
};
constexpr std::size_t DefaultNameOffset = 96;
constexpr std::size_t GameReservedOffset = 120;
static_assert(std::size(GameSettingsWords) * 4 == DefaultNameOffset);
static_assert(GameReservedOffset + sizeof(GameSettingsBlock::Reserved120) == GameSettingsSize);

// The layouts of the three files, each listed once and walked both ways
// (see platform/record_fields.h).
template <class Io, class Block>
constexpr void GameSettingsFields(Io& io, Block& b) {
  for (std::size_t i = 0; i < std::size(GameSettingsWords); ++i) io.S32(4 * i, b.*GameSettingsWords[i]);
  for (std::size_t i = 0; i < std::size(b.DefaultName); ++i) io.S32(DefaultNameOffset + 4 * i, b.DefaultName[i]);
  io.Bytes(GameReservedOffset, b.Reserved120);
}

template <class Io, class Block>
constexpr void NetworkSettingsFields(Io& io, Block& b) {
  io.Bytes(0, b.PlayerName);
  io.Bytes(16, b.SessionName);
  io.U32(32, b.comPort);
  io.U32(36, b.baudRate);
  io.U32(40, b.stopBits);
  io.U32(44, b.parity);
  io.U32(48, b.flowControl);
  io.U8(52, b.LastCharacter);
  io.U8(53, b.LastGameType);
  io.U8(54, b.LastCourse);
  io.U8(55, b.LastCatchUp);
  io.Bytes(56, b.Reserved56);
}

// The key map as a record of its own, for its layout.
struct KeyMapImage {
  s32 keys[KeyMapEntries];
};
template <class Io, class Keys>
constexpr void KeyMapFields(Io& io, Keys& k) {
  for (int i = 0; i < KeyMapEntries; ++i) io.S32(4 * i, k.keys[i]);
}

// Each layout covers its file edge to edge.
template <class Block, std::size_t Size, class Walk>
constexpr bool CoversFile(Walk walk) {
  const LayoutExtent e = ExtentOf<Block>(walk);
  return e.ordered && e.gapless && e.end == Size;
}
static_assert(CoversFile<GameSettingsBlock, GameSettingsSize>(
    [](FieldExtent& io, const GameSettingsBlock& b) { GameSettingsFields(io, b); }));
static_assert(CoversFile<NetworkSettingsBlock, NetworkSettingsSize>(
    [](FieldExtent& io, const NetworkSettingsBlock& b) { NetworkSettingsFields(io, b); }));
static_assert(CoversFile<KeyMapImage, KeyMapSize>(
    [](FieldExtent& io, const KeyMapImage& k) { KeyMapFields(io, k); }));

// Overlays the first `size` bytes of `bytes` on `image` (at most its size).
template <std::size_t N>
void Overlay(u8 (&image)[N], const u8* bytes, std::size_t size) {
  if (size != 0) std::memcpy(image, bytes, std::min(size, N));
}

// Reads at most `capacity` bytes of a game file through InFile. Returns the
// number of bytes read, or -1 when the file cannot be opened.
long ReadWholeFile(const char* name, u8* buffer, std::size_t capacity) {
  InFile = OpenGameFile(name, "rb");
  if (InFile == nullptr) return -1;
  const std::size_t got = std::fread(buffer, 1, capacity, InFile);
  std::fclose(InFile);
  InFile = nullptr;
  return static_cast<long>(got);
}

// Creates a game file through OutFile and writes the image; 0 when the file
// cannot be created or the image did not reach it whole (a full disk), so a
// failed save is never reported as done.
s32 WriteWholeFile(const char* name, const u8* bytes, std::size_t size) {
  OutFile = OpenGameFile(name, "wb");
  if (OutFile == nullptr) return 0;
  const bool written = std::fwrite(bytes, 1, size, OutFile) == size;
  const bool closed = std::fclose(OutFile) == 0;
  OutFile = nullptr;
  return written && closed ? 1 : 0;
}

// A field read from a file that later indexes a table or divides is brought
// back to its default when outside its range, with a log line.
void KeepInRange(const char* loader, const char* name, s32& field, s32 low, s32 high,
                 s32 fallback) {
  if (field >= low && field <= high) return;
  DebugLog("%s: %s %i out of range, set to %i\n", loader, name, field, fallback);
  field = fallback;
}

void KeepModeInRange(const char* loader, const char* name, s32& mode, s32 fallback) {
  const u32 width = static_cast<u32>(mode) >> 16;
  const u32 height = static_cast<u32>(mode) & 0xFFFF;
  if (width >= 1 && width <= 2048 && height >= 1 && height <= 2048) return;
  DebugLog("%s: %s 0x%08X out of range, set to 0x%08X\n", loader, name,
           static_cast<unsigned>(mode), static_cast<unsigned>(fallback));
  mode = fallback;
}

void KeepByteInRange(const char* loader, const char* name, u8& field, u8 high) {
  if (field <= high) return;
  DebugLog("%s: %s %i out of range, set to 0\n", loader, name, field);
  field = 0;
}

// A name ends at its first terminator; the bytes after it are what the
// field held before and are kept. Only a field with no terminator at all is
// cut, at its last byte.
void KeepTerminated(const char* loader, const char* name, char (&text)[16]) {
  if (std::memchr(text, 0, sizeof text) != nullptr) return;
  DebugLog("%s: %s not terminated, cut to 15 characters\n", loader, name);
  text[15] = 0;
}

void CheckGameSettings(GameSettingsBlock& s) {
  const char* const who = "LoadGameState";
  const GameSettingsBlock& d = OptionDefaults;
  KeepInRange(who, "Difficulty", s.Difficulty, 0, 2, d.Difficulty);
  KeepInRange(who, "Ghost", s.Ghost, 0, 1, d.Ghost);
  KeepInRange(who, "WeatherSetting", s.WeatherSetting, 0, 3, d.WeatherSetting);
  KeepInRange(who, "CatchUp", s.CatchUp, 0, 1, d.CatchUp);
  KeepInRange(who, "TrackSparkles", s.TrackSparkles, 0, 1, d.TrackSparkles);
  KeepInRange(who, "MiniMap", s.MiniMap, 0, 1, d.MiniMap);
  KeepInRange(who, "SplitVertical", s.SplitVertical, 0, 1, d.SplitVertical);
  KeepModeInRange(who, "SoftMode", s.SoftMode, d.SoftMode);
  KeepModeInRange(who, "D3DMode", s.D3DMode, d.D3DMode);
  if (s.SoftBpp != 8 && s.SoftBpp != 15 && s.SoftBpp != 16) {
    DebugLog("%s: SoftBpp %i out of range, set to %i\n", who, s.SoftBpp, d.SoftBpp);
    s.SoftBpp = d.SoftBpp;
  }
  KeepInRange(who, "Translucency", s.Translucency, 0, 1, d.Translucency);
  KeepInRange(who, "Interlace", s.Interlace, 0, 1, d.Interlace);
  KeepInRange(who, "DrawDistanceStep", s.DrawDistanceStep, 0, 4, d.DrawDistanceStep);
  KeepInRange(who, "ViewSize", s.ViewSize, 0, 4, d.ViewSize);
  KeepInRange(who, "Gouraud", s.Gouraud, 0, 1, d.Gouraud);
  KeepInRange(who, "Vocals", s.Vocals, 0, 1, d.Vocals);
  KeepInRange(who, "SFXVolume", s.SFXVolume, 0, 8, d.SFXVolume);
  KeepInRange(who, "CDMusic", s.CDMusic, 0, 1, d.CDMusic);
}

void CheckNetworkSettings(NetworkSettingsBlock& s) {
  const char* const who = "LoadNetworkState";
  KeepTerminated(who, "PlayerName", s.PlayerName);
  KeepTerminated(who, "SessionName", s.SessionName);
  // The lobby uses these as a character, a game type, a course choice and an
  // on/off choice.
  KeepByteInRange(who, "LastCharacter", s.LastCharacter, 9);
  KeepByteInRange(who, "LastGameType", s.LastGameType, 1);
  KeepByteInRange(who, "LastCourse", s.LastCourse, 4);
  KeepByteInRange(who, "LastCatchUp", s.LastCatchUp, 1);
}

void CheckKeyMap(s32 (&keys)[KeyMapEntries]) {
  for (int k = 0; k < KeyMapEntries; ++k) {
    if (keys[k] >= 0 && keys[k] <= 255) continue;
    DebugLog("LoadKeys: KeyMap[%i] %i out of range, set to %i\n", k, keys[k], DefaultKeyMap[k]);
    keys[k] = DefaultKeyMap[k];
  }
}

void CopyName(char (&field)[16], const char* name) {
  // With the terminator; the rest of the field keeps its bytes.
  std::memcpy(field, name, std::strlen(name) + 1);
}

}  // namespace

// --- file images -------------------------------------------------------------

void GameSettingsToBytes(const GameSettingsBlock& block, u8 (&bytes)[GameSettingsSize]) {
  FieldStorer io(bytes);
  GameSettingsFields(io, block);
}

void GameSettingsFromBytes(GameSettingsBlock& block, const u8* bytes, std::size_t size) {
  u8 image[GameSettingsSize];
  GameSettingsToBytes(block, image);
  Overlay(image, bytes, size);
  FieldLoader io(image);
  GameSettingsFields(io, block);
}

void NetworkSettingsToBytes(const NetworkSettingsBlock& block, u8 (&bytes)[NetworkSettingsSize]) {
  FieldStorer io(bytes);
  NetworkSettingsFields(io, block);
}

void NetworkSettingsFromBytes(NetworkSettingsBlock& block, const u8* bytes, std::size_t size) {
  u8 image[NetworkSettingsSize];
  NetworkSettingsToBytes(block, image);
  Overlay(image, bytes, size);
  FieldLoader io(image);
  NetworkSettingsFields(io, block);
}

void KeyMapToBytes(const s32 (&keys)[KeyMapEntries], u8 (&bytes)[KeyMapSize]) {
  KeyMapImage k;
  std::copy(std::begin(keys), std::end(keys), k.keys);
  FieldStorer io(bytes);
  KeyMapFields(io, k);
}

void KeyMapFromBytes(s32 (&keys)[KeyMapEntries], const u8* bytes, std::size_t size) {
  u8 image[KeyMapSize];
  KeyMapToBytes(keys, image);
  Overlay(image, bytes, size);
  KeyMapImage k;
  FieldLoader io(image);
  KeyMapFields(io, k);
  std::copy(std::begin(k.keys), std::end(k.keys), keys);
}

// --- defaults ----------------------------------------------------------------

void InitOptionDefaults() {
  const s32 currentMode = GameSettings.CurrentMode;
  u8 reserved[sizeof GameSettings.Reserved120];
  std::memcpy(reserved, GameSettings.Reserved120, sizeof reserved);
  GameSettings = OptionDefaults;
  GameSettings.CurrentMode = currentMode;
  std::memcpy(GameSettings.Reserved120, reserved, sizeof reserved);
}

void InitNetworkDefaults() {
  CopyName(NetworkSettings.PlayerName, DefaultPlayerName);
  CopyName(NetworkSettings.SessionName, DefaultSessionName);
  NetworkSettings.comPort = 1;
  NetworkSettings.baudRate = 9600;
  NetworkSettings.stopBits = 0;
  NetworkSettings.parity = 0;
  NetworkSettings.flowControl = 0;
  NetworkSettings.LastCharacter = 0;
  NetworkSettings.LastGameType = 0;
  NetworkSettings.LastCourse = 0;
  NetworkSettings.LastCatchUp = 0;
}

void InitRecordDefaults() {
  const s32 fps = FramesPerSecond;
  SaveBlockRecord& b = SaveBlock;
  b.mirrorAvailable = 0;
  constexpr s32 courseStates[CourseCount] = {1, 1, 1, 1, 0};
  std::copy(std::begin(courseStates), std::end(courseStates), b.courseState);
  constexpr s32 characterStates[10] = {2, 2, 2, 2, 1, 0, 0, 0, 0, 0};
  std::copy(std::begin(characterStates), std::end(characterStates), b.characterState);
  std::fill(std::begin(b.emeraldState), std::end(b.emeraldState), 0);

  // Default times by row, in seconds; the two tables order their rows
  // differently (see the record kinds of the save block).
  constexpr s32 courseRowSeconds[8] = {360, 120, 360, 360, 120, 120, 600, 600};
  constexpr s32 characterRowSeconds[8] = {360, 120, 360, 120, 360, 120, 600, 600};
  for (int row = 0; row < 8; ++row)
    std::fill(std::begin(b.courseRecord[row]), std::end(b.courseRecord[row]),
              courseRowSeconds[row] * fps);

  std::fill(std::begin(b.playerWins), std::end(b.playerWins), 0);
  for (auto& row : b.characterCourseWon) std::fill(std::begin(row), std::end(row), 0);
  std::fill(std::begin(b.characterWins), std::end(b.characterWins), 0);
  for (auto& rec : b.characterRecord) {
    for (int row = 0; row < 8; ++row)
      std::fill(std::begin(rec.rows[row]), std::end(rec.rows[row]),
                characterRowSeconds[row] * fps);
    rec.races = 0;
  }
  b.RaceCount = 0;
  // The 16 reserved words are left as they are.
}

// --- loaders and savers ---------------------------------------------------------

s32 LoadGameState() {
  u8 buffer[GameSettingsSize];
  const long got = ReadWholeFile(GameStateFile, buffer, sizeof buffer);
  if (got < 0) return 0;
  GameSettingsFromBytes(GameSettings, buffer, static_cast<std::size_t>(got));
  CheckGameSettings(GameSettings);
  return 1;
}

s32 SaveGameState() {
  // Keep the screen in use for the next start.
  const s32 screen = SWIDTH << 16 | SHEIGHT;
  if (UsesSoftwareRenderer()) {
    GameSettings.SoftMode = screen;
    GameSettings.SoftBpp = SBPP;
  } else {
    GameSettings.D3DMode = screen;
  }
  u8 image[GameSettingsSize];
  GameSettingsToBytes(GameSettings, image);
  return WriteWholeFile(GameStateFile, image, sizeof image);
}

s32 LoadNetworkState() {
  u8 buffer[NetworkSettingsSize];
  const long got = ReadWholeFile(NetworkStateFile, buffer, sizeof buffer);
  if (got < 0) return 0;
  NetworkSettingsFromBytes(NetworkSettings, buffer, static_cast<std::size_t>(got));
  CheckNetworkSettings(NetworkSettings);
  return 1;
}

s32 SaveNetworkState() {
  u8 image[NetworkSettingsSize];
  NetworkSettingsToBytes(NetworkSettings, image);
  return WriteWholeFile(NetworkStateFile, image, sizeof image);
}

s32 LoadKeys() {
  u8 buffer[KeyMapSize];
  const long got = ReadWholeFile(KeysFile, buffer, sizeof buffer);
  if (got < 0) return 0;
  KeyMapFromBytes(KeyMap, buffer, static_cast<std::size_t>(got));
  CheckKeyMap(KeyMap);
  return 1;
}

s32 SaveKeys() {
  u8 image[KeyMapSize];
  KeyMapToBytes(KeyMap, image);
  return WriteWholeFile(KeysFile, image, sizeof image);
}

}  // namespace tarvex
