// Game pads as pad words, on virtual SDL joysticks: axes and the dead zone,
// button masks, the shift rule of small pads, pads that are never opened,
// matching the pad types to the pads, joystick.inf, and the fixed layout of
// pads SDL knows as game controllers beside the raw order of those it does
// not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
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

TEST_F(InputGamePadTest, APadOfTwoButtonsIsNeverOpenedYetItsNameEntryIsMatched) {
  testing::VirtualPad& small = AttachPad("Two", 2);
  testing::VirtualPad& large = AttachPad("Pad Y", 4);
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickEnumCount, 2);
  EXPECT_STREQ(JoystickName[0], "Two");
  EXPECT_STREQ(JoystickName[1], "Pad Y");
  EXPECT_EQ(JoystickOpen[0], 0);
  EXPECT_EQ(JoystickOpen[1], 1);
  EXPECT_EQ(JoystickCount, 1);
  // One pad was opened, so one record is matched: name entry 0 against
  // record 0. The closed pad's name, the default masks and its two buttons
  // go into record 0; record 1, which the opened pad 1 is read with, keeps
  // what it held (here the defaults).
  EXPECT_STREQ(PadTypes[0].productName, "Two");
  EXPECT_EQ(PadTypes[0].buttonCount, 2);
  EXPECT_EQ(PadTypes[0].buttonMask[0], 0x0600);
  EXPECT_STREQ(PadTypes[1].productName, "Microsoft Sidewinder game pad");
  EXPECT_EQ(PadTypes[1].buttonCount, 10);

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

// --- game controllers ------------------------------------------------------------

// SDL's game-controller subsystem for the life of the object, so a test can
// add mappings before the devices open.
class GameControllerSubsystem {
 public:
  GameControllerSubsystem() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0); }
  ~GameControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
  GameControllerSubsystem(const GameControllerSubsystem&) = delete;
  GameControllerSubsystem& operator=(const GameControllerSubsystem&) = delete;
};

// Teaches SDL a pad's wiring as a line of its controller database would
// (whose GUIDs leave out the checksum of the name, bytes 2 and 3).
void AddMapping(const testing::VirtualPad& pad, const char* name, const char* binds) {
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad.DeviceIndex()), guid, sizeof guid);
  std::memset(guid + 4, '0', 4);
  const std::string line = std::string(guid) + "," + name + "," + binds;
  ASSERT_GE(SDL_GameControllerAddMapping(line.c_str()), 0) << SDL_GetError();
}

constexpr int NoButton = -1;

// Three pads side by side: SDL's virtual game controller, a joystick of its
// own wiring that SDL's database maps (Start on its first button, the D-pad
// on a hat), and a joystick SDL does not know. Both known pads present the
// controller layout, so Start starts and the D-pad steers; the unknown one
// keeps its own order, so the same presses land elsewhere.
TEST_F(InputGamePadTest, KnownPadsPresentTheControllerLayoutUnknownOnesTheirOwnOrder) {
  GameControllerSubsystem controllers;
  testing::VirtualPad& known = AttachController("Virtual controller");
  testing::VirtualPad& mapped = AttachPad("Mapped joystick", 12, 2, 1);
  AddMapping(mapped, "Mapped joystick",
             "a:b5,b:b4,x:b3,y:b2,back:b6,start:b0,guide:b1,leftshoulder:b7,rightshoulder:b8,"
             "leftstick:b9,rightstick:b10,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
             "leftx:a0,lefty:a1,");
  testing::VirtualPad& unknown = AttachPad("Plain joystick", 15, 2, 1);
  ASSERT_TRUE(SDL_IsGameController(known.DeviceIndex()));
  ASSERT_TRUE(SDL_IsGameController(mapped.DeviceIndex()));
  ASSERT_FALSE(SDL_IsGameController(unknown.DeviceIndex()));

  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickCount, 3);
  // Every button of the layout but the four of the D-pad; the raw count.
  EXPECT_EQ(JoystickButtons[0], SDL_CONTROLLER_BUTTON_MAX - 4);
  EXPECT_EQ(JoystickButtons[1], SDL_CONTROLLER_BUTTON_MAX - 4);
  EXPECT_EQ(JoystickButtons[2], 15);

  testing::VirtualPad* const pads[] = {&known, &mapped, &unknown};
  struct Press {
    int pad;
    int button;  // SDL's index of the virtual button, or NoButton
    Uint8 hat;
    PadWord word;
  };
  const Press presses[] = {
      // The controller, through the default pad type.
      {0, SDL_CONTROLLER_BUTTON_A, 0, PAD_A | PAD_C},
      {0, SDL_CONTROLLER_BUTTON_B, 0, PAD_B},
      {0, SDL_CONTROLLER_BUTTON_X, 0, PAD_C},
      {0, SDL_CONTROLLER_BUTTON_Y, 0, PAD_X},
      {0, SDL_CONTROLLER_BUTTON_BACK, 0, PAD_X},
      {0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0, PAD_X},
      {0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, PAD_L},
      {0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, PAD_R},
      {0, SDL_CONTROLLER_BUTTON_START, 0, PAD_START},
      {0, SDL_CONTROLLER_BUTTON_GUIDE, 0, PAD_START},
      {0, SDL_CONTROLLER_BUTTON_LEFTSTICK, 0, 0},
      {0, SDL_CONTROLLER_BUTTON_TOUCHPAD, 0, 0},
      {0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, PAD_LEFT},
      {0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, PAD_RIGHT},
      {0, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, PAD_UP},
      {0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, PAD_DOWN},
      // The mapped joystick: its wiring is SDL's business.
      {1, 0, 0, PAD_START},
      {1, 5, 0, PAD_A | PAD_C},
      {1, 7, 0, PAD_L},
      {1, NoButton, SDL_HAT_LEFT, PAD_LEFT},
      {1, NoButton, SDL_HAT_RIGHTUP, PAD_RIGHT | PAD_UP},
      {1, NoButton, SDL_HAT_DOWN, PAD_DOWN},
      // The unknown joystick: button k + 1 is its own k-th, a hat steers
      // nothing.
      {2, SDL_CONTROLLER_BUTTON_START, 0, PAD_L},
      {2, 8, 0, PAD_START},
      {2, 0, 0, PAD_A | PAD_C},
      {2, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0},
      {2, NoButton, SDL_HAT_LEFT, 0},
  };
  for (const Press& p : presses) {
    testing::VirtualPad& pad = *pads[p.pad];
    if (p.button != NoButton) pad.RawButton(p.button, true);
    if (p.button == NoButton) pad.Hat(p.hat);
    GetPads();
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(Pads[2 + j], j == p.pad ? p.word : 0)
          << "pad " << p.pad << " button " << p.button << " hat " << int(p.hat) << " read " << j;
    }
    if (p.button != NoButton) pad.RawButton(p.button, false);
    if (p.button == NoButton) pad.Hat(SDL_HAT_CENTERED);
  }

  // Hats: the controller's D-pad and the unknown joystick's hat as POV 0.
  known.RawButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  unknown.Hat(SDL_HAT_LEFT);
  GetPads();
  EXPECT_EQ(JoyState[0].rgdwPOV[0], 27000u);
  EXPECT_EQ(JoyState[0].lX, 0);
  EXPECT_EQ(JoyState[2].rgdwPOV[0], 27000u);
  EXPECT_EQ(JoyState[2].lX, 32768);
}

// The D-pad drives an axis only while the stick rests inside the dead zone
// on that axis; opposite directions together cancel.
TEST_F(InputGamePadTest, TheDPadSteersWhileTheStickRests) {
  testing::VirtualPad& pad = AttachController("Virtual controller");
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickCount, 1);
  constexpr auto Left = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  constexpr auto Right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  constexpr auto Up = SDL_CONTROLLER_BUTTON_DPAD_UP;
  struct Case {
    Sint16 x, y;
    std::vector<SDL_GameControllerButton> dpad;
    PadWord word;
    LONG lX, lY;
    DWORD pov;
  };
  const Case cases[] = {
      {0, 0, {}, 0, 32768, 32768, 0xFFFFFFFFu},
      {0, 0, {Left}, PAD_LEFT, 0, 32768, 27000},
      {-8192, 8192, {Right}, PAD_RIGHT, 65535, 40960, 9000},
      {8192, 0, {Up}, PAD_UP, 40960, 0, 0},
      // The stick past the dead zone wins on its axis.
      {-32768, 0, {Right}, PAD_LEFT, 0, 32768, 9000},
      {8193, 0, {Left}, PAD_RIGHT, 40961, 32768, 27000},
      // Each axis on its own: the stick up, the D-pad left.
      {0, -32768, {Left}, PAD_UP | PAD_LEFT, 0, 0, 27000},
      {0, 0, {Left, Right}, 0, 32768, 32768, 0xFFFFFFFFu},
      {0, 0, {Up, Right}, PAD_UP | PAD_RIGHT, 65535, 0, 4500},
  };
  for (const Case& c : cases) {
    pad.Stick(c.x, c.y);
    for (SDL_GameControllerButton b : c.dpad) pad.RawButton(b, true);
    GetPads();
    EXPECT_EQ(Pads[2], c.word) << c.x << "," << c.y << " " << c.dpad.size();
    EXPECT_EQ(JoyState[0].lX, c.lX) << c.x << "," << c.y << " " << c.dpad.size();
    EXPECT_EQ(JoyState[0].lY, c.lY) << c.x << "," << c.y << " " << c.dpad.size();
    EXPECT_EQ(JoyState[0].rgdwPOV[0], c.pov) << c.x << "," << c.y << " " << c.dpad.size();
    for (SDL_GameControllerButton b : c.dpad) pad.RawButton(b, false);
  }
}

}  // namespace
}  // namespace tarvex
