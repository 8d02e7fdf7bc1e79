/*
 * Checks how the game settings, the network settings and the key map travel between their global
 * blocks and their files, and what the record defaults put in the save block. The fixture gives
 * each test a fresh working folder and default blocks, so the relative file names never meet real
 * settings. Tests then change a block or write a file by hand, call the save or load function, and
 * compare whole byte images, so that a change to a neighbouring field shows as well. Values that
 * loading replaces are also checked through the lines in tarvex.log.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devices/input.h"
#include "display/framework.h"
#include "base/save_block.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::ScratchFolder;
using testing::WriteFileBytes;

// Entry k is both the start-up binding and the fallback when the code loaded for entry k is
// unusable: a bad KeyMap[1] becomes 203. The order therefore matters as much as the values.
constexpr s32 DefaultKeyCodes[KeyMapEntries] = {28, 203, 205, 200, 208, 57, 30, 44, 45, 2,
                                                15, 79,  81,  76,  80,  82, 78, 49, 50, 3};

// Lowest byte first: 0x014000F0 is stored as F0 00 40 01. The vector must already reach to at + 3,
// since nothing here grows it or checks the range.
void PutLE(std::vector<u8>& bytes, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(v >> (8 * i));
}
// Each byte is widened to u32 before the shift, so a top byte of 0x80 or more does not run into
// the sign bit of an int.
u32 GetLE(const std::vector<u8>& bytes, std::size_t at) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<u32>(bytes[at + i]) << (8 * i);
  return v;
}

// The image takes in the reserved fields too, so one comparison of two images covers the whole
// block without naming its members.
std::vector<u8> GameImage() {
  u8 image[GameSettingsSize];
  GameSettingsToBytes(GameSettings, image);
  return {image, image + GameSettingsSize};
}
std::vector<u8> NetworkImage() {
  u8 image[NetworkSettingsSize];
  NetworkSettingsToBytes(NetworkSettings, image);
  return {image, image + NetworkSettingsSize};
}
std::vector<u8> KeyImage() {
  u8 image[KeyMapSize];
  KeyMapToBytes(KeyMap, image);
  return {image, image + KeyMapSize};
}

// With no log file the text is empty and so is the result, which lets a test treat "no lines" as
// "nothing was reported".
std::vector<std::string> SettingsLogLines() {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileText("tarvex.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The default tarvex.inf words by offset.
struct SettingsWordAt {
  std::size_t offset;
  u32 value;
};
// Offset 36, CurrentMode, has no entry because the defaults do not write it; a test that builds a
// full image must supply it and the bytes from 120 on. DefaultName takes a whole word for each
// character.
constexpr SettingsWordAt DefaultGameWords[] = {
    {0, 1},            // Difficulty
    {4, 1},            // Ghost
    {8, 0},            // WeatherSetting
    {12, 1},           // CatchUp
    {16, 1},           // TrackSparkles
    {20, 1},           // MiniMap
    {24, 0},           // SplitVertical
    {28, 0x014000F0},  // SoftMode 320 x 240
    {32, 0x028001E0},  // D3DMode 640 x 480
    {40, 16},          // SoftBpp
    {44, 1},           // Translucency
    {48, 1},           // Subdivide
    {52, 0},           // Interlace
    {56, 0},           // reserved
    {60, 2},           // DrawDistanceStep
    {64, 4},           // ViewSize
    {68, 1},           // Gouraud
    {72, 2},           // reserved
    {76, 0},           // reserved
    {80, 1},           // reserved
    {84, 1},           // Vocals
    {88, 8},           // SFXVolume
    {92, 1},           // CDMusic
    {96, 'B'},  {100, 'r'}, {104, 'i'}, {108, 's'}, {112, 'k'}, {116, 0},  // DefaultName
};

// folder_ is a member, so the working folder has already changed when SetUp runs, and it stays in
// place until the test body and its teardown are over.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(RenderMode, SWIDTH, SHEIGHT, SBPP);
    FirstLogMessage = 1;
    // Clearing comes before the defaults because InitOptionDefaults skips CurrentMode and the
    // reserved tail, and InitNetworkDefaults leaves the bytes after each name. Without it, values
    // from an earlier test would turn up in the images.
    GameSettings = {};
    NetworkSettings = {};
    std::copy(std::begin(DefaultKeyCodes), std::end(DefaultKeyCodes), KeyMap);
    InitOptionDefaults();
    InitNetworkDefaults();
    // SaveGameState copies the screen in use into the settings. This screen matches the default
    // SoftMode and SoftBpp, so a save leaves those defaults as they are unless a test picks
    // another screen.
    RenderMode = RENDER_SOFT;
    SWIDTH = 320;
    SHEIGHT = 240;
    SBPP = 16;
  }
  ScratchFolder folder_;
  testing::SavedGlobals kept_;
};

TEST_F(SettingsTest, DefaultGameStateFileByteForByte) {
  // CurrentMode and the 40 reserved bytes are not written by the defaults.
  GameSettings.CurrentMode = 0x12345678;
  std::memset(GameSettings.Reserved120, 0xAB, sizeof GameSettings.Reserved120);
  InitOptionDefaults();
  ASSERT_EQ(SaveGameState(), 1);

  // The table and offset 36 together overwrite the first 120 bytes, so 0xAB survives just in the
  // reserved tail, where the block was given the same filler.
  std::vector<u8> expected(GameSettingsSize, 0xAB);
  for (const SettingsWordAt& w : DefaultGameWords) PutLE(expected, w.offset, w.value);
  PutLE(expected, 36, 0x12345678);
  EXPECT_EQ(ReadFileBytes("tarvex.inf"), expected);
}

TEST_F(SettingsTest, DefaultNetworkFileByteForByte) {
  ASSERT_EQ(SaveNetworkState(), 1);
  std::vector<u8> expected(NetworkSettingsSize, 0);
  // Six letters are enough, as the zero-filled vector already holds the terminator and the rest of
  // the field.
  std::memcpy(expected.data(), "Brisko", 6);
  std::memcpy(expected.data() + 16, "MyGame", 6);
  PutLE(expected, 32, 1);
  PutLE(expected, 36, 9600);
  EXPECT_EQ(ReadFileBytes("network.inf"), expected);

  // The names are copied with their terminator; the rest of each field keeps
  // its bytes.
  std::memset(NetworkSettings.PlayerName, 'x', 16);
  std::memset(NetworkSettings.SessionName, 'y', 16);
  InitNetworkDefaults();
  // The explicit length of 16 keeps the comparison going past the null byte: six letters, the
  // terminator and nine filler bytes. A plain conversion from a C string would stop after the
  // name.
  EXPECT_EQ(std::string(NetworkSettings.PlayerName, 16), std::string("Brisko\0xxxxxxxxx", 16));
  EXPECT_EQ(std::string(NetworkSettings.SessionName, 16), std::string("MyGame\0yyyyyyyyy", 16));
}

TEST_F(SettingsTest, KeysFileIsTwentyLittleEndianWords) {
  KeyMap[19] = 0x01020304;  // out of range, but saved as it stands
  ASSERT_EQ(SaveKeys(), 1);
  std::vector<u8> expected(KeyMapSize, 0);
  for (int k = 0; k < KeyMapEntries; ++k)
    PutLE(expected, 4 * k, static_cast<u32>(DefaultKeyCodes[k]));
  // Entry 19 lies at 4 * 19 = 76. Saving does no range check; that happens on loading.
  PutLE(expected, 76, 0x01020304);
  EXPECT_EQ(ReadFileBytes("keys.bin"), expected);
}

// One table of default bindings: what the input devices install at start-up
// is what LoadKeys puts back for codes it cannot use, and both are the
// documented defaults.
TEST_F(SettingsTest, DefaultKeyMapIsTheSameForStartUpAndForLoadKeys) {
  std::fill(std::begin(KeyMap), std::end(KeyMap), 0);
  InitDefaultKeyMap();
  EXPECT_TRUE(std::equal(std::begin(KeyMap), std::end(KeyMap), std::begin(DefaultKeyCodes)));
  const std::vector<u8> unusable(KeyMapSize, 0xFF);  // every code -1
  WriteFileBytes("keys.bin", unusable);
  // Zeroed once more so that the defaults found afterwards must come from LoadKeys and not from
  // the InitDefaultKeyMap call above.
  std::fill(std::begin(KeyMap), std::end(KeyMap), 0);
  ASSERT_EQ(LoadKeys(), 1);
  EXPECT_TRUE(std::equal(std::begin(KeyMap), std::end(KeyMap), std::begin(DefaultKeyCodes)));
}

// The values set here are within range and mostly differ from the defaults, so a load that skipped
// a field or replaced a good value would change the image.
TEST_F(SettingsTest, SaveThenLoadRestoresAllThreeBlocks) {
  GameSettings.Difficulty = 2;
  GameSettings.Ghost = 0;
  GameSettings.WeatherSetting = 3;
  GameSettings.CurrentMode = 0x028001E0;
  GameSettings.Subdivide = 0;
  GameSettings.Interlace = 1;
  GameSettings.DrawDistanceStep = 4;
  GameSettings.ViewSize = 0;
  GameSettings.SFXVolume = 3;
  GameSettings.Reserved72 = -7;
  GameSettings.DefaultName[5] = 0x41424344;
  for (int i = 0; i < 40; ++i) GameSettings.Reserved120[i] = static_cast<u8>(i * 5 + 1);
  // The screen is set here instead of SoftMode and SoftBpp, because SaveGameState would overwrite
  // those two from it.
  SWIDTH = 400;
  SHEIGHT = 300;
  SBPP = 15;
  // Fifteen characters and the terminator fill the 16-byte field exactly, the longest name that
  // loads without being cut.
  std::strcpy(NetworkSettings.PlayerName, "Fifteen chars!!");
  std::strcpy(NetworkSettings.SessionName, "Lobby");
  NetworkSettings.baudRate = 115200;
  NetworkSettings.flowControl = 0xDEADBEEF;
  NetworkSettings.LastCharacter = 9;
  NetworkSettings.LastCourse = 4;
  NetworkSettings.Reserved56[31] = 0x77;
  // Runs from 255 down to 236, so the codes are all valid and no two entries are alike; a swapped
  // pair would show.
  for (int k = 0; k < KeyMapEntries; ++k) KeyMap[k] = 255 - k;
  ASSERT_EQ(SaveGameState(), 1);
  ASSERT_EQ(SaveNetworkState(), 1);
  ASSERT_EQ(SaveKeys(), 1);
  // The images are taken after saving, since SaveGameState itself changes the block by storing the
  // screen.
  const auto game = GameImage(), net = NetworkImage(), keys = KeyImage();

  GameSettings = {};
  NetworkSettings = {};
  std::fill(std::begin(KeyMap), std::end(KeyMap), 0);
  EXPECT_EQ(LoadGameState(), 1);
  EXPECT_EQ(LoadNetworkState(), 1);
  EXPECT_EQ(LoadKeys(), 1);
  EXPECT_EQ(GameImage(), game);
  EXPECT_EQ(NetworkImage(), net);
  EXPECT_EQ(KeyImage(), keys);
  EXPECT_EQ(GameSettings.SoftMode, 400 << 16 | 300);
  EXPECT_EQ(GameSettings.SoftBpp, 15);
  // Values in range are not reported.
  EXPECT_FALSE(std::filesystem::exists("tarvex.log"));
}

TEST_F(SettingsTest, FilesOfOtherSizesAreReadAsFarAsTheyGo) {
  // A file written from other (in-range) settings, cut or padded.
  GameSettingsBlock other = GameSettings;
  // Each field set here differs from its default, so the images show exactly where the bytes of
  // the file stop and the defaults carry on.
  other.Difficulty = 2;
  other.Ghost = 0;
  other.WeatherSetting = 2;
  other.CatchUp = 0;
  other.TrackSparkles = 0;
  other.MiniMap = 0;
  other.SplitVertical = 1;
  other.SoftMode = 0x02800190;
  other.D3DMode = 0x03200258;
  other.CurrentMode = 0x03200258;
  other.SoftBpp = 8;
  other.ViewSize = 1;
  other.CDMusic = 0;
  std::memset(other.Reserved120, 0x33, sizeof other.Reserved120);
  u8 otherImage[GameSettingsSize];
  GameSettingsToBytes(other, otherImage);
  const std::vector<u8> defaults = GameImage();

  // An empty file, one that ends inside the first word, one that ends between two words, and one
  // longer than the block. The sizes must rise: InitOptionDefaults does not reset CurrentMode, so
  // a short file after the 40-byte one would find the loaded value still there instead of the 0 in
  // defaults.
  for (std::size_t size : {0u, 3u, 40u, 1000u}) {
    SCOPED_TRACE(size);
    // The filler 0xEE remains just beyond the end of the block, in the 1000-byte file, and must
    // not reach the settings.
    std::vector<u8> file(size, 0xEE);
    std::copy_n(otherImage, std::min(size, GameSettingsSize), file.begin());
    WriteFileBytes("tarvex.inf", file);
    InitOptionDefaults();
    EXPECT_EQ(LoadGameState(), 1);

    std::vector<u8> expected = defaults;
    std::copy_n(otherImage, std::min(size, GameSettingsSize), expected.begin());
    EXPECT_EQ(GameImage(), expected);
  }
  // 40 bytes: fields +0 to +36 only.
  std::vector<u8> forty(otherImage, otherImage + 40);
  // The word at +36 is the last one held, so SoftBpp at +40 and ViewSize at +64 keep their
  // defaults although the other settings had 8 and 1.
  WriteFileBytes("tarvex.inf", forty);
  InitOptionDefaults();
  ASSERT_EQ(LoadGameState(), 1);
  EXPECT_EQ(GameSettings.CurrentMode, 0x03200258);
  EXPECT_EQ(GameSettings.SoftBpp, 16);
  EXPECT_EQ(GameSettings.ViewSize, 4);
}

// Every word of such a file reads as -1, which is below the range of each field that has one.
TEST_F(SettingsTest, GameStateFullOf0xFFIsBroughtIntoRange) {
  WriteFileBytes("tarvex.inf", std::vector<u8>(GameSettingsSize, 0xFF));
  ASSERT_EQ(LoadGameState(), 1);

  struct Clamped {
    const char* name;
    s32 GameSettingsBlock::*field;
    s32 fallback;
  };
  // The rows stand in the order in which LoadGameState reports the fields, because row i is
  // compared with log line i. A new checked field needs its row at the matching place.
  const Clamped clamped[] = {
      {"Difficulty", &GameSettingsBlock::Difficulty, 1},
      {"Ghost", &GameSettingsBlock::Ghost, 1},
      {"WeatherSetting", &GameSettingsBlock::WeatherSetting, 0},
      {"CatchUp", &GameSettingsBlock::CatchUp, 1},
      {"TrackSparkles", &GameSettingsBlock::TrackSparkles, 1},
      {"MiniMap", &GameSettingsBlock::MiniMap, 1},
      {"SplitVertical", &GameSettingsBlock::SplitVertical, 0},
      {"SoftMode", &GameSettingsBlock::SoftMode, 0x014000F0},
      {"D3DMode", &GameSettingsBlock::D3DMode, 0x028001E0},
      {"SoftBpp", &GameSettingsBlock::SoftBpp, 16},
      {"Translucency", &GameSettingsBlock::Translucency, 1},
      {"Interlace", &GameSettingsBlock::Interlace, 0},
      {"DrawDistanceStep", &GameSettingsBlock::DrawDistanceStep, 2},
      {"ViewSize", &GameSettingsBlock::ViewSize, 4},
      {"Gouraud", &GameSettingsBlock::Gouraud, 1},
      {"Vocals", &GameSettingsBlock::Vocals, 1},
      {"SFXVolume", &GameSettingsBlock::SFXVolume, 8},
      {"CDMusic", &GameSettingsBlock::CDMusic, 1},
  };
  const std::vector<std::string> lines = SettingsLogLines();
  // The exact count also shows that the fields left as they were, such as Subdivide and
  // CurrentMode, are not reported.
  ASSERT_EQ(lines.size(), std::size(clamped));
  for (std::size_t i = 0; i < std::size(clamped); ++i) {
    SCOPED_TRACE(clamped[i].name);
    EXPECT_EQ(GameSettings.*clamped[i].field, clamped[i].fallback);
    // Searching backwards from position 0 can match just at the start of the line, so this is a
    // test for a prefix. The space after the name keeps it from matching a longer name.
    EXPECT_EQ(lines[i].rfind(std::string("LoadGameState: ") + clamped[i].name + " ", 0), 0u)
        << lines[i];
  }
  // Plain fields are reported in decimal and the packed screen modes in hexadecimal.
  EXPECT_EQ(lines[13], "LoadGameState: ViewSize -1 out of range, set to 4");
  EXPECT_EQ(lines[7], "LoadGameState: SoftMode 0xFFFFFFFF out of range, set to 0x014000F0");
  // Fields that index nothing keep what the file holds.
  EXPECT_EQ(GameSettings.Subdivide, -1);
  EXPECT_EQ(GameSettings.CurrentMode, -1);
  EXPECT_EQ(GameSettings.Reserved80, -1);
  EXPECT_EQ(GameSettings.Reserved120[39], 0xFF);
}

TEST_F(SettingsTest, RangeLimitsOfLoadedFields) {
  struct Case {
    std::size_t offset;
    u32 stored;
    s32 loaded;
  };
  // The rows mostly pair a limit with the value just past it. A value out of range takes the
  // default and not the nearest limit: 5 at +60 becomes 2, not 4. A mode packs width above height,
  // each from 1 to 2048, so 0x08000800 is kept, while 0x08010001 (2049 wide) and 0x01400000
  // (height 0) are replaced as a whole.
  const Case cases[] = {
      {0, 2, 2},           {0, 3, 1},            {8, 3, 3},           {8, 4, 0},
      {60, 4, 4},          {60, 5, 2},           {64, 0, 0},          {64, 5, 4},
      {88, 0, 0},          {88, 9, 8},           {40, 8, 8},          {40, 15, 15},
      {40, 24, 16},        {44, 0, 0},           {44, 2, 1},          {52, 2, 0},
      {28, 0x08000800, 0x08000800},               {28, 0x00010001, 0x00010001},
      {28, 0x08010001, 0x014000F0},               {28, 0x00010801, 0x014000F0},
      {28, 0x01400000, 0x014000F0},               {32, 0x000001E0, 0x028001E0},
      {48, 7, 7},  // Subdivide is only tested for non-zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "+" << c.offset << " = " << c.stored);
    // Starting from the defaults again means that the file differs from them in at most the one
    // word under test.
    InitOptionDefaults();
    std::vector<u8> file = GameImage();
    PutLE(file, c.offset, c.stored);
    WriteFileBytes("tarvex.inf", file);
    ASSERT_EQ(LoadGameState(), 1);
    // Reading the result back out of an image lets the offset alone choose the field, with no
    // table of members.
    EXPECT_EQ(static_cast<s32>(GetLE(GameImage(), c.offset)), c.loaded);
  }
}

TEST_F(SettingsTest, NetworkAndKeyFilesOutOfRange) {
  WriteFileBytes("network.inf", std::vector<u8>(NetworkSettingsSize, 0xFF));
  ASSERT_EQ(LoadNetworkState(), 1);
  // With no null byte among the 16, the last one is replaced by a terminator, which leaves fifteen
  // bytes of 0xFF.
  EXPECT_EQ(std::string(NetworkSettings.PlayerName), std::string(15, '\xFF'));
  EXPECT_EQ(std::string(NetworkSettings.SessionName), std::string(15, '\xFF'));
  EXPECT_EQ(NetworkSettings.baudRate, 0xFFFFFFFFu);
  EXPECT_EQ(NetworkSettings.LastCharacter, 0);
  EXPECT_EQ(NetworkSettings.LastGameType, 0);
  EXPECT_EQ(NetworkSettings.LastCourse, 0);
  EXPECT_EQ(NetworkSettings.LastCatchUp, 0);
  EXPECT_EQ(NetworkSettings.Reserved56[0], 0xFF);
  // Two names that were cut and four Last fields that were set to 0; baudRate and the reserved
  // bytes take any value and add no line.
  EXPECT_EQ(SettingsLogLines().size(), 6u);

  std::vector<u8> keys(KeyMapSize, 0);
  // Codes 100 to 119 are valid and differ from the defaults, so an entry that is kept can be told
  // from one that is replaced: KeyMap[4] must stay 104.
  for (int k = 0; k < KeyMapEntries; ++k) PutLE(keys, 4 * k, 100 + k);
  PutLE(keys, 0, 0xFFFFFFFF);   // -1
  PutLE(keys, 4, 256);
  PutLE(keys, 8, 255);          // the last valid code
  PutLE(keys, 12, 0);
  // The sign bit alone, so the word is negative when read as s32 and entry 19 falls back to 3.
  PutLE(keys, 76, 0x80000000);
  WriteFileBytes("keys.bin", keys);
  ASSERT_EQ(LoadKeys(), 1);
  EXPECT_EQ(KeyMap[0], 28);
  EXPECT_EQ(KeyMap[1], 203);
  EXPECT_EQ(KeyMap[2], 255);
  EXPECT_EQ(KeyMap[3], 0);
  EXPECT_EQ(KeyMap[4], 104);
  EXPECT_EQ(KeyMap[19], 3);
  const auto lines = SettingsLogLines();
  // The log goes on from the six network lines: entries 0, 1 and 19 add three more, which puts the
  // line for KeyMap[1] at index 7.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], "LoadKeys: KeyMap[1] 256 out of range, set to 203");

  // A short keys.bin changes only the words it holds.
  std::copy(std::begin(DefaultKeyCodes), std::end(DefaultKeyCodes), KeyMap);
  // One whole word and half of the next. The second entry gets 30 and 0 as its low bytes and keeps
  // the high bytes of 203, which are zero, so it becomes 30; the third is not reached and stays
  // 205.
  WriteFileBytes("keys.bin", {57, 0, 0, 0, 30, 0});
  ASSERT_EQ(LoadKeys(), 1);
  EXPECT_EQ(KeyMap[0], 57);
  EXPECT_EQ(KeyMap[1], 30);
  EXPECT_EQ(KeyMap[2], 205);
}

// A name copied in with its terminator leaves the rest of its 16-byte field
// as it was: a shorter name over a longer one keeps the longer one's tail,
// and the file holds that tail. Such a field is read back byte for byte and
// nothing is logged; only a field with no terminator in any of its 16 bytes
// is cut at byte 15.
TEST_F(SettingsTest, NamesEndAtTheirFirstTerminatorWhateverFollows) {
  struct Case {
    const char* what;
    std::vector<u8> field;   // the 16 bytes in the file
    std::vector<u8> loaded;  // the 16 bytes after loading
    bool logged;
  };
  // There are two terminators here, and the last byte is not zero. Looking at byte 15 alone would
  // wrongly take this name for an unterminated one.
  const std::vector<u8> overwritten = {'B', 'o', 0, 's', 'k', 'o', 0, 'L', 'o', 'n', 'g', 'N', 'a', 'm', 'e', 'X'};
  const std::vector<u8> empty = {0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o'};
  const std::vector<u8> fifteen = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 0, 'p'};
  std::vector<u8> sixteen = fifteen;
  // Replaces the one null byte in the field, so no terminator is left.
  sixteen[14] = 'o';
  std::vector<u8> cut = sixteen;
  cut[15] = 0;
  const Case cases[] = {
      {"a short name over a longer one", overwritten, overwritten, false},
      {"an empty name", empty, empty, false},
      {"a terminator at byte 14", fifteen, fifteen, false},
      {"no terminator", sixteen, cut, true},
  };
  for (const Case& c : cases) {
    // PlayerName fills bytes 0 to 15 of the file and SessionName bytes 16 to 31.
    for (const std::size_t offset : {std::size_t{0}, std::size_t{16}}) {
      SCOPED_TRACE(::testing::Message() << c.what << " at +" << offset);
      // The log starts afresh for each case, otherwise the lines of an earlier case would be
      // counted again.
      FirstLogMessage = 1;
      std::filesystem::remove("tarvex.log");
      InitNetworkDefaults();
      std::vector<u8> file = NetworkImage();
      std::copy(c.field.begin(), c.field.end(), file.begin() + static_cast<long>(offset));
      WriteFileBytes("network.inf", file);
      ASSERT_EQ(LoadNetworkState(), 1);
      const std::vector<u8> image = NetworkImage();
      EXPECT_EQ(std::vector<u8>(image.begin() + static_cast<long>(offset),
                                image.begin() + static_cast<long>(offset) + 16),
                c.loaded);
      const std::vector<std::string> lines = SettingsLogLines();
      if (c.logged) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("LoadNetworkState: ") + (offset == 0 ? "PlayerName" : "SessionName") +
                                " not terminated, cut to 15 characters");
      } else {
        // The message is evaluated just when the check fails, and then there is a first line to
        // print.
        EXPECT_TRUE(lines.empty()) << lines[0];
      }
    }
  }
}

TEST_F(SettingsTest, MissingFilesReturn0AndLeaveTheBlocks) {
  // Not the default of 1, so a load that fell back to the defaults when the file is missing would
  // be noticed.
  GameSettings.Difficulty = 0;
  const auto game = GameImage(), net = NetworkImage(), keys = KeyImage();
  EXPECT_EQ(LoadGameState(), 0);
  EXPECT_EQ(LoadNetworkState(), 0);
  EXPECT_EQ(LoadKeys(), 0);
  EXPECT_EQ(GameImage(), game);
  EXPECT_EQ(NetworkImage(), net);
  EXPECT_EQ(KeyImage(), keys);
  EXPECT_FALSE(std::filesystem::exists("tarvex.log"));
}

TEST_F(SettingsTest, SaveGameStateStoresTheScreenInUse) {
  struct Case {
    s32 mode, width, height, bpp;
    u32 soft, d3d, softBpp;
  };
  // Just the mode of the renderer in use is stored; the other keeps its default. For example, 800
  // x 600 under RENDER_D3D gives 0x03200258 at +32 and leaves SoftMode at 0x014000F0.
  const Case cases[] = {
      {RENDER_SOFT, 640, 480, 8, 0x028001E0, 0x028001E0, 8},
      {RENDER_SOFT, 320, 200, 15, 0x014000C8, 0x028001E0, 15},
      {RENDER_D3D, 800, 600, 16, 0x014000F0, 0x03200258, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // Without this the 320 x 200 stored by the second row would still be in SoftMode when the
    // Direct3D row expects the default.
    InitOptionDefaults();
    RenderMode = c.mode;
    SWIDTH = c.width;
    SHEIGHT = c.height;
    SBPP = c.bpp;
    ASSERT_EQ(SaveGameState(), 1);
    const std::vector<u8> file = ReadFileBytes("tarvex.inf");
    ASSERT_EQ(file.size(), GameSettingsSize);
    EXPECT_EQ(GetLE(file, 28), c.soft);
    EXPECT_EQ(GetLE(file, 32), c.d3d);
    EXPECT_EQ(GetLE(file, 40), c.softBpp);
  }
}

TEST_F(SettingsTest, SaveFailsWhenTheFileCannotBeCreated) {
  // A folder of the same name makes opening the file for writing fail whatever the user's rights,
  // which removing permissions would not do for root.
  std::filesystem::create_directory("tarvex.inf");
  std::filesystem::create_directory("network.inf");
  std::filesystem::create_directory("keys.bin");
  SWIDTH = 512;
  SHEIGHT = 384;
  EXPECT_EQ(SaveGameState(), 0);
  EXPECT_EQ(GameSettings.SoftMode, 512 << 16 | 384);  // the screen is stored first
  EXPECT_EQ(SaveNetworkState(), 0);
  EXPECT_EQ(SaveKeys(), 0);
}

TEST_F(SettingsTest, SaveFailsWhenTheImageDoesNotReachTheDisk) {
  // A device that is always full: the file opens, the write cannot land.
  std::filesystem::create_symlink("/dev/full", "tarvex.inf");
  std::filesystem::create_symlink("/dev/full", "network.inf");
  std::filesystem::create_symlink("/dev/full", "keys.bin");
  // Buffered output can accept such a small image and fail when it is flushed or closed, so a save
  // must count those steps before it returns 1.
  EXPECT_EQ(SaveGameState(), 0);
  EXPECT_EQ(SaveNetworkState(), 0);
  EXPECT_EQ(SaveKeys(), 0);
}

TEST_F(SettingsTest, RecordDefaultsAtTheirOffsets) {
  // The filler tells apart the bytes that InitRecordDefaults clears, sets and leaves alone.
  std::vector<u8> fill(SaveBlockSize, 0x5A);
  SaveBlockFromBytes(SaveBlock, fill.data(), fill.size());
  InitRecordDefaults();
  u8 image[SaveBlockSize];
  SaveBlockToBytes(SaveBlock, image);
  const std::vector<u8> got(image, image + SaveBlockSize);

  // Expected block, word by word from the record layout; fps 30.
  std::vector<u8> expected(SaveBlockSize, 0);
  // Times are counted in frames: 10800 is six minutes at 30 frames a second. FramesPerSecond must
  // be 30 on entry, as nothing before this point sets it.
  const u32 courseRow[8] = {10800, 3600, 10800, 10800, 3600, 3600, 18000, 18000};
  const u32 characterRow[8] = {10800, 3600, 10800, 3600, 10800, 3600, 18000, 18000};
  const u32 courseState[5] = {1, 1, 1, 1, 0};
  const u32 characterState[10] = {2, 2, 2, 2, 1, 0, 0, 0, 0, 0};
  for (int k = 0; k < 5; ++k) PutLE(expected, 4 + 4 * k, courseState[k]);
  for (int k = 0; k < 10; ++k) PutLE(expected, 24 + 4 * k, characterState[k]);
  for (int row = 0; row < 8; ++row)
    for (int c = 0; c < 5; ++c) PutLE(expected, 92 + 20 * row + 4 * c, courseRow[row]);
  // These 64 bytes follow directly on the course table, whose last word is at 92 + 140 + 16 = 248,
  // and they are the one range that the defaults do not touch.
  for (std::size_t at = 252; at < 316; at += 4) PutLE(expected, at, 0x5A5A5A5A);
  // Eight rows of five words take 160 bytes but the tables lie 164 apart, so the word between one
  // table and the next stays zero.
  for (int ch = 0; ch < 10; ++ch)
    for (int row = 0; row < 8; ++row)
      for (int c = 0; c < 5; ++c)
        PutLE(expected, 572 + 164 * ch + 20 * row + 4 * c, characterRow[row]);
  EXPECT_EQ(got, expected);

  const s32 fps = FramesPerSecond;
  FramesPerSecond = 60;
  InitRecordDefaults();
  // Put back before the checks, because the fixture does not keep this global. At 60 frames a
  // second the counts double: 18000 becomes 36000 and 3600 becomes 7200.
  FramesPerSecond = fps;
  EXPECT_EQ(SaveBlock.courseRecord[6][4], 36000);
  EXPECT_EQ(SaveBlock.characterRecord[9].rows[5][0], 7200);
}

}  // namespace
}  // namespace tarvex
