// The input script's game pads read by the game's pad reading: a script
// that names pads plugs them in before the devices open, each as a pad of
// ten buttons that the default configuration reads, and its pad lines move
// their buttons and sticks at the reads they name; a script without pad
// lines plugs none in, and the next script unplugs them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "devices/input_fixture.h"
#include "platform/test_seams.h"

namespace tarvex {
namespace {

class InputScriptPadsTest : public testing::InputTest {
 protected:
  void TearDown() override {
    CloseDirectInput();
    StartInputScriptForTest(nullptr);
    InputTest::TearDown();
  }
};

// One read of the window messages (the script acts), then the pads.
void ScriptPadsRead() {
  NoteWindowMessageRead();
  GetPads();
}

TEST_F(InputScriptPadsTest, PadLinesMoveTheButtonsAndSticksOfTheirPads) {
  StartInputScriptForTest(
      "1 pad 2 down a\n2 pad 2 up 1\n2 pad 2 down left\n3 pad 2 up left\n3 pad 2 press start\n"
      "4 pad 1 axis x 24575\n5 pad 1 axis x 24576\n6 pad 1 axis x 40960\n7 pad 1 axis x 40961\n"
      "8 pad 1 axis y 0\n8 pad 1 axis x 32768\n9 pad 1 down down\n9 pad 2 down 8\n9 pad 2 down r\n"
      "10 pad 2 up 8\n10 pad 1 up down\n10 pad 2 down 10\n");
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickEnumCount, 2);
  ASSERT_EQ(JoystickCount, 2);
  EXPECT_STREQ(JoystickName[0], "Script pad 1");
  EXPECT_STREQ(JoystickName[1], "Script pad 2");
  EXPECT_EQ(JoystickButtons[0], 10);
  EXPECT_EQ(JoystickButtons[1], 10);

  // Each read's words of pads 1 and 2: the default configuration's masks
  // (button 1 A and C, 8 R, 9 and 10 START) and the dead zone from 0x6000
  // to 0xA000 inclusive.
  struct Expected {
    PadWord pad1, pad2;
  };
  const std::vector<Expected> expected = {
      {0, PAD_A | PAD_C},          // 1: button 1 down
      {0, PAD_LEFT},               // 2: let go, the stick left
      {0, PAD_START},              // 3: centred, start pressed
      {PAD_LEFT, PAD_START},       // 4: x 0x5FFF
      {0, PAD_START},              // 5: x 0x6000, start still held
      {0, 0},                      // 6: x 0xA000; the press let go
      {PAD_RIGHT, 0},              // 7: x 0xA001
      {PAD_UP, 0},                 // 8: y 0, x centred
      {PAD_DOWN, PAD_R},           // 9: the stick down; button 8 twice
      {0, PAD_START},              // 10: centred; button 8 up, 10 down
      {0, PAD_START},              // 11: nothing more
  };
  for (std::size_t n = 0; n < expected.size(); ++n) {
    ScriptPadsRead();
    EXPECT_EQ(Pads[2], expected[n].pad1) << "read " << n + 1;
    EXPECT_EQ(Pads[3], expected[n].pad2) << "read " << n + 1;
    EXPECT_EQ(Pads[0] | Pads[1] | Pads[4] | Pads[5], 0) << "read " << n + 1;
  }

  // The next script unplugs them.
  CloseDirectInput();
  StartInputScriptForTest("0 quit\n");
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_EQ(JoystickEnumCount, 0);
}

TEST_F(InputScriptPadsTest, AScriptNamingPadThreeHasPadsOneToThreeAndKeysStillType) {
  StartInputScriptForTest("1 pad 3 press b\n1 down Space\n");
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(JoystickCount, 3);
  ScriptPadsRead();
  EXPECT_EQ(Pads[2], 0);
  EXPECT_EQ(Pads[3], 0);
  EXPECT_EQ(Pads[4], PAD_B);
  EXPECT_EQ(Pads[0], PAD_A);  // Space is keyboard 1's A
}

}  // namespace
}  // namespace tarvex
