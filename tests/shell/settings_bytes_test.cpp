// tarvex.inf and network.inf laid out by hand, every field at its offset with
// a value of its own, read into the blocks and written back: two fields taken
// in each other's place, or a word in the wrong byte order, show even when
// the image reader and writer mirror each other.
#include <gtest/gtest.h>

#include <vector>

#include "base/settings.h"
#include "support/byte_builder.h"

namespace tarvex {
namespace {

using testing::Bytes;

// The word at a tarvex.inf offset: four bytes of their own, some negative.
s32 SettingsBytesWordAt(std::size_t offset) {
  const u32 o = static_cast<u32>(offset);
  return static_cast<s32>((o % 8 == 4 ? 0x80000000u : 0x10000000u) | (o + 1) << 16 | (o + 2) << 8 | (o + 3));
}

TEST(SettingsBytes, GameSettingsFileFieldByField) {
  struct Word {
    std::size_t offset;
    s32 GameSettingsBlock::*field;
  };
  const Word words[] = {
      {0, &GameSettingsBlock::Difficulty},      {4, &GameSettingsBlock::Ghost},
      {8, &GameSettingsBlock::WeatherSetting},  {12, &GameSettingsBlock::CatchUp},
      {16, &GameSettingsBlock::TrackSparkles},  {20, &GameSettingsBlock::MiniMap},
      {24, &GameSettingsBlock::SplitVertical},  {28, &GameSettingsBlock::SoftMode},
      {32, &GameSettingsBlock::D3DMode},        {36, &GameSettingsBlock::CurrentMode},
      {40, &GameSettingsBlock::SoftBpp},        {44, &GameSettingsBlock::Translucency},
      {48, &GameSettingsBlock::Subdivide},      {52, &GameSettingsBlock::Interlace},
      {56, &GameSettingsBlock::Reserved56},     {60, &GameSettingsBlock::DrawDistanceStep},
      {64, &GameSettingsBlock::ViewSize},       {68, &GameSettingsBlock::Gouraud},
      {72, &GameSettingsBlock::Reserved72},     {76, &GameSettingsBlock::Reserved76},
      {80, &GameSettingsBlock::Reserved80},     {84, &GameSettingsBlock::Vocals},
      {88, &GameSettingsBlock::SFXVolume},      {92, &GameSettingsBlock::CDMusic},
  };
  Bytes f;
  for (std::size_t at = 0; at < 120; at += 4) f.Le32(static_cast<u32>(SettingsBytesWordAt(at)));  // the words, DefaultName
  for (u32 i = 0; i < 40; ++i) f.U8(i * 5 + 7);                                    // 40 reserved bytes
  ASSERT_EQ(f.bytes.size(), GameSettingsSize);

  GameSettingsBlock block{};
  GameSettingsFromBytes(block, f.bytes.data(), f.bytes.size());
  for (const Word& w : words) EXPECT_EQ(block.*w.field, SettingsBytesWordAt(w.offset)) << "+" << w.offset;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(block.DefaultName[k], SettingsBytesWordAt(96 + 4 * k)) << "DefaultName " << k;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(block.Reserved120[i], i * 5 + 7) << "+" << 120 + i;

  u8 image[GameSettingsSize];
  GameSettingsToBytes(block, image);
  EXPECT_EQ(std::vector<u8>(image, image + GameSettingsSize), f.bytes);
}

TEST(SettingsBytes, NetworkSettingsFileFieldByField) {
  Bytes f;
  for (u32 i = 0; i < 16; ++i) f.U8('A' + i);  // PlayerName: the whole field, terminator or not
  for (u32 i = 0; i < 16; ++i) f.U8('a' + i);  // SessionName
  f.Le32(0x01020304).Le32(0x05060708).Le32(0x090A0B0C).Le32(0x0D0E0F10).Le32(0x81828384);
  f.U8(0x51).U8(0x52).U8(0x53).U8(0x54);       // last character, game type, course, catch-up
  for (u32 i = 0; i < 32; ++i) f.U8(i * 3 + 100);
  ASSERT_EQ(f.bytes.size(), NetworkSettingsSize);

  NetworkSettingsBlock block{};
  NetworkSettingsFromBytes(block, f.bytes.data(), f.bytes.size());
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(block.PlayerName[i], 'A' + i) << i;
    EXPECT_EQ(block.SessionName[i], 'a' + i) << i;
  }
  EXPECT_EQ(block.comPort, 0x01020304u);
  EXPECT_EQ(block.baudRate, 0x05060708u);
  EXPECT_EQ(block.stopBits, 0x090A0B0Cu);
  EXPECT_EQ(block.parity, 0x0D0E0F10u);
  EXPECT_EQ(block.flowControl, 0x81828384u);
  EXPECT_EQ(block.LastCharacter, 0x51);
  EXPECT_EQ(block.LastGameType, 0x52);
  EXPECT_EQ(block.LastCourse, 0x53);
  EXPECT_EQ(block.LastCatchUp, 0x54);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(block.Reserved56[i], i * 3 + 100) << "+" << 56 + i;

  u8 image[NetworkSettingsSize];
  NetworkSettingsToBytes(block, image);
  EXPECT_EQ(std::vector<u8>(image, image + NetworkSettingsSize), f.bytes);
}

}  // namespace
}  // namespace tarvex
