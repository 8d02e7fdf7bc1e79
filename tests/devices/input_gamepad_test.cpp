// Game pads as pad words, on virtual SDL joysticks: axes and the dead zone,
// button masks, the shift rule of small pads, pads that are never opened,
// matching the pad types to the pads, and joystick.inf.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "devices/input_fixture.h"
#include "platform/dinput.h"

namespace tarvex {
namespace {

using testing::InputTest;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

using InputGamePadTest = InputTest;

constexpr u16 DefaultMasks[10] = {0x0600, 0x0100, 0x0200, 0x0040, 0x0040,
                                  0x0040, 0x0008, 0x0080, 0x0800, 0x0800};

PadWord ReadPad(int j) {
  GetPads();
  return Pads[2 + j];
}

TEST_F(InputGamePadTest, StickAndButtonsOfTheDefaultTypeMakeThePadWord) {
  testing::VirtualPad& pad = AttachPad("Pad X", 10);
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickEnumCount, 1);
  ASSERT_EQ(JoystickCount, 1);
  EXPECT_STREQ(JoystickName[0], "Pad X");
  EXPECT_EQ(JoystickButtons[0], 10);

  // The dead zone is 0x6000 to 0xA000 inclusive (SDL's value + 32768).
  struct Stick {
    Sint16 x, y;
    PadWord word;
  };
  for (const Stick& s : {Stick{0, 0, 0}, Stick{-8192, 8192, 0},
                         Stick{-8193, 0, PAD_LEFT}, Stick{8193, 0, PAD_RIGHT},
                         Stick{0, -8193, PAD_UP}, Stick{0, 8193, PAD_DOWN},
                         Stick{-32768, 32767, PAD_LEFT | PAD_DOWN}}) {
    pad.Stick(s.x, s.y);
    EXPECT_EQ(ReadPad(0), s.word) << s.x << "," << s.y;
  }
  pad.Stick(0, 0);
  for (int button = 1; button <= 10; ++button) {
    pad.Button(button, true);
    EXPECT_EQ(ReadPad(0), DefaultMasks[button - 1]) << button;
    pad.Button(button, false);
  }
  pad.Button(1, true);
  pad.Button(9, true);
  EXPECT_EQ(ReadPad(0), PAD_A | PAD_C | PAD_START);
  EXPECT_EQ(Pads[0] | Pads[1] | Pads[3] | Pads[6], 0);
}

TEST_F(InputGamePadTest, SmallPadsTurnSidewaysPushesIntoShoulderButtons) {
  testing::VirtualPad& pad = AttachPad("Three", 3);
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(PadTypes[0].buttonCount, 3);
  struct Case {
    Sint16 x;
    PadWord word;
  };
  for (const Case& c : {Case{0, PAD_SHIFT}, Case{-32768, PAD_LEFT | PAD_SHIFT | PAD_L},
                        Case{32767, PAD_RIGHT | PAD_SHIFT | PAD_R}}) {
    pad.Stick(c.x, 0);
    EXPECT_EQ(ReadPad(0), c.word) << c.x;
  }
}

TEST_F(InputGamePadTest, AShiftButtonOnALargePadAddsShoulderButtons) {
  testing::VirtualPad& pad = AttachPad("Ten", 10);
  ASSERT_EQ(InitDirectInput(), 0);
  PadTypes[0].buttonMask[3] = PAD_SHIFT;  // edited on the options screen
  pad.Button(4, true);
  EXPECT_EQ(ReadPad(0), PAD_SHIFT | PAD_L | PAD_R);
  pad.Stick(-32768, 0);
  EXPECT_EQ(ReadPad(0), PAD_LEFT | PAD_SHIFT | PAD_L);
}

TEST_F(InputGamePadTest, ButtonsBeyondTheTenMasksSetNothing) {
  testing::VirtualPad& pad = AttachPad("Twelve", 12);
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_EQ(PadTypes[0].buttonCount, 12);
  pad.Button(11, true);
  pad.Button(12, true);
  EXPECT_EQ(ReadPad(0), 0);
}

TEST_F(InputGamePadTest, APadOfTwoButtonsIsNeverOpenedAndMatchingSkipsIt) {
  testing::VirtualPad& small = AttachPad("Two", 2);
  testing::VirtualPad& large = AttachPad("Pad Y", 4);
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickEnumCount, 2);
  EXPECT_STREQ(JoystickName[0], "Two");
  EXPECT_STREQ(JoystickName[1], "Pad Y");
  EXPECT_EQ(JoystickOpen[0], 0);
  EXPECT_EQ(JoystickOpen[1], 1);
  EXPECT_EQ(JoystickCount, 1);
  // The opened pad 1 is read with PadTypes[1], so that record is the one
  // matched to it; record 0 is left alone.
  EXPECT_STREQ(PadTypes[1].productName, "Pad Y");
  EXPECT_EQ(PadTypes[1].buttonCount, 4);
  EXPECT_STREQ(PadTypes[0].productName, "Microsoft Sidewinder game pad");
  EXPECT_EQ(PadTypes[0].buttonCount, 10);

  small.Button(1, true);
  small.Stick(-32768, 0);
  large.Button(2, true);
  GetPads();
  EXPECT_EQ(Pads[2], 0);
  EXPECT_EQ(Pads[3], PAD_B);
}

TEST_F(InputGamePadTest, AnUnpluggedPadReadsItsLastState) {
  testing::VirtualPad& pad = AttachPad("Pad X", 4);
  ASSERT_EQ(InitDirectInput(), 0);
  pad.Button(2, true);
  ASSERT_EQ(ReadPad(0), PAD_B);
  pads_.clear();  // detached
  EXPECT_EQ(ReadPad(0), PAD_B);
  EXPECT_EQ(ReadPad(0), PAD_B);
}

// joystick.inf: 4 records of 282 bytes, name, ten masks, count.
std::vector<u8> PadTypesImage(const char* name0, u16 mask0, u16 count0) {
  PadType types[4];
  InitDefaultPadTypes();
  for (int r = 0; r < 4; ++r) types[r] = DefaultPadType;
  std::memset(types[0].productName, 0, sizeof types[0].productName);
  std::strcpy(types[0].productName, name0);
  types[0].buttonMask[0] = mask0;
  types[0].buttonCount = count0;
  u8 bytes[PadTypesFileSize];
  PadTypesToBytes(types, bytes);
  return std::vector<u8>(bytes, bytes + sizeof bytes);
}

TEST_F(InputGamePadTest, PadTypesAreWrittenAndReadAsJoystickInf) {
  AttachPad("Pad X", 4);
  ASSERT_FALSE(std::filesystem::exists("joystick.inf"));
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_EQ(SavePadTypes(), 1);
  const std::vector<u8> file = ReadFileBytes("joystick.inf");
  ASSERT_EQ(file.size(), 1128u);
  EXPECT_EQ(file, PadTypesImage("Pad X", 0x0600, 4));
  // The layout itself: record 1 starts at 282 with the default name; masks
  // little-endian at 260, the count at 280.
  EXPECT_EQ(std::memcmp(&file[282], "Microsoft Sidewinder game pad", 30), 0);
  EXPECT_EQ(file[260], 0x00);
  EXPECT_EQ(file[261], 0x06);
  EXPECT_EQ(file[280], 4);
  EXPECT_EQ(file[281], 0);
}

TEST_F(InputGamePadTest, AStoredTypeOfTheSameNameKeepsItsMasks) {
  testing::VirtualPad& pad = AttachPad("Pad X", 4);
  WriteFileBytes("joystick.inf", PadTypesImage("Pad X", PAD_Y, 4));
  ASSERT_EQ(InitDirectInput(), 0);
  pad.Button(1, true);
  EXPECT_EQ(ReadPad(0), PAD_Y);
}

TEST_F(InputGamePadTest, AStoredTypeOfAnotherNameIsReplacedByTheDefaults) {
  testing::VirtualPad& pad = AttachPad("Pad X", 5);
  WriteFileBytes("joystick.inf", PadTypesImage("Other pad", PAD_Y, 4));
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_STREQ(PadTypes[0].productName, "Pad X");
  EXPECT_EQ(PadTypes[0].buttonCount, 5);
  pad.Button(1, true);
  EXPECT_EQ(ReadPad(0), PAD_A | PAD_C);
}

TEST_F(InputGamePadTest, ShortOrOddJoystickInfNeverReachesPastTheMasks) {
  // A huge button count and a name without its terminator.
  std::vector<u8> image = PadTypesImage("Pad X", PAD_Y, 0xFFFF);
  std::memset(image.data(), 'x', 260);
  WriteFileBytes("joystick.inf", image);
  InitDefaultPadTypes();
  ASSERT_EQ(LoadPadTypes(), 1);
  EXPECT_EQ(PadTypes[0].buttonCount, 0xFFFF);

  // Only the first 300 bytes: record 0 whole, record 1 keeps its defaults
  // past byte 18.
  image = PadTypesImage("Short", PAD_Y, 7);
  image.resize(300);
  WriteFileBytes("joystick.inf", image);
  InitDefaultPadTypes();
  ASSERT_EQ(LoadPadTypes(), 1);
  EXPECT_STREQ(PadTypes[0].productName, "Short");
  EXPECT_EQ(PadTypes[0].buttonCount, 7);
  EXPECT_STREQ(PadTypes[1].productName, "Microsoft Sidewinder game pad");
  EXPECT_EQ(PadTypes[1].buttonCount, 10);

  std::filesystem::remove("joystick.inf");
  EXPECT_EQ(LoadPadTypes(), 0);

  // A stored type of the pad's name keeps its huge count: the read stops at
  // the ten masks. An unterminated stored name is compared within its 260
  // bytes.
  testing::VirtualPad& pad = AttachPad("Pad Z", 12);
  image = PadTypesImage("Pad Z", PAD_Y, 0xFFFF);
  std::memset(image.data() + 282, 'x', 260);
  WriteFileBytes("joystick.inf", image);
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_EQ(PadTypes[0].buttonCount, 0xFFFF);
  for (int b = 1; b <= 12; ++b) pad.Button(b, true);
  EXPECT_EQ(ReadPad(0), PAD_Y | 0x0100 | 0x0200 | 0x0040 | 0x0008 | 0x0080 | 0x0800);
}

}  // namespace
}  // namespace tarvex
