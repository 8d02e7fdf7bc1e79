// The keyboard as pad words: the default key map and rebindings for both
// keyboard players, key codes outside the key state, focus loss and the
// set-up failures, and releasing devices that were never made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "devices/input_fixture.h"
#include "platform/dinput.h"
#include "base/settings.h"

namespace tarvex {
namespace {

using testing::InputTest;

using InputKeyboardTest = InputTest;

TEST_F(InputKeyboardTest, EveryDefaultBindingSetsItsBitForItsPlayerOnly) {
  ASSERT_EQ(InitDirectInput(), 0);
  ASSERT_EQ(KeyboardAcquired, 1);
  struct Binding {
    u8 code;
    int player;
    PadWord bit;
  };
  // One row for each of the ten functions of both keyboard players, so a changed default shows up
  // as one failing key code.
  const Binding bindings[] = {
      {DIK_RETURN, 0, PAD_START},  {DIK_LEFT, 0, PAD_LEFT},      {DIK_RIGHT, 0, PAD_RIGHT},
      {DIK_UP, 0, PAD_UP},         {DIK_DOWN, 0, PAD_DOWN},      {DIK_SPACE, 0, PAD_A},
      {DIK_A, 0, PAD_B},           {DIK_Z, 0, PAD_L},            {DIK_X, 0, PAD_R},
      {DIK_1, 0, PAD_X},           {DIK_TAB, 1, PAD_START},      {DIK_NUMPAD1, 1, PAD_LEFT},
      {DIK_NUMPAD3, 1, PAD_RIGHT}, {DIK_NUMPAD5, 1, PAD_UP},     {DIK_NUMPAD2, 1, PAD_DOWN},
      {DIK_NUMPAD0, 1, PAD_A},     {DIK_ADD, 1, PAD_B},          {DIK_N, 1, PAD_L},
      {DIK_M, 1, PAD_R},           {DIK_2, 1, PAD_X},
  };
  for (const Binding& b : bindings) {
    // Hold replaces the keys held before, so each pass tests one key alone and no bit carries over
    // from the previous row.
    Hold({b.code});
    GetPads();
    // DirectInput marks a held key by the high bit of its byte, hence 0x80 and not 1.
    EXPECT_EQ(KeyState[b.code], 0x80) << int(b.code);
    EXPECT_EQ(Pads[b.player], b.bit) << int(b.code);
    EXPECT_EQ(Pads[1 - b.player], 0) << int(b.code);
  }
  Hold({DIK_RETURN, DIK_RIGHT, DIK_TAB});
  GetPads();
  // PAD_START and PAD_RIGHT joined, written as a number so that a change to the values of the bits
  // fails here too.
  EXPECT_EQ(Pads[0], 0x8800);
  EXPECT_EQ(Pads[1], PAD_START);
  for (int i = 2; i < PadCount; ++i) EXPECT_EQ(Pads[i], 0) << i;
  Hold({});
  GetPads();
  EXPECT_EQ(Pads[0] | Pads[1], 0);
}

TEST_F(InputKeyboardTest, RebindingMovesAFunctionAndSharedKeysSetEveryBitBoundToThem) {
  ASSERT_EQ(InitDirectInput(), 0);
  // The same function lies ten entries apart for the two players: A is entry 5 for player 1 and 15
  // for player 2.
  KeyMap[5] = DIK_LCONTROL;   // player 1 accelerates with Ctrl
  KeyMap[15] = DIK_SPACE;     // player 2 takes Space
  KeyMap[10] = DIK_RETURN;    // both players start with Return
  KeyMap[3] = DIK_LEFT;       // player 1: left is also up
  Hold({DIK_SPACE});
  GetPads();
  // Space was player 1's A by default; with entry 5 moved to Ctrl it must no longer reach this
  // word.
  EXPECT_EQ(Pads[0], 0);
  EXPECT_EQ(Pads[1], PAD_A);
  Hold({DIK_LCONTROL, DIK_RETURN, DIK_LEFT});
  GetPads();
  // Left gives two bits because entry 1 still holds its default beside the rebound entry 3.
  EXPECT_EQ(Pads[0], PAD_A | PAD_START | PAD_LEFT | PAD_UP);
  EXPECT_EQ(Pads[1], PAD_START);
}

TEST_F(InputKeyboardTest, KeyCodesOutsideTheKeyStateAreNeverHeld) {
  ASSERT_EQ(InitDirectInput(), 0);
  // The key state has 256 bytes, so 256 is the first index past it; the others cover a negative
  // index and both ends of the 32-bit range.
  KeyMap[0] = 256;
  KeyMap[1] = -1;
  KeyMap[12] = 0x7FFFFFFF;
  KeyMap[13] = static_cast<s32>(0x80000000u);
  // The first four are the default keys of the entries just overwritten, so falling back to a
  // default would set a bit; Space shows that valid entries still work.
  Hold({DIK_RETURN, DIK_LEFT, DIK_NUMPAD3, DIK_NUMPAD5, DIK_SPACE});
  GetPads();
  EXPECT_EQ(Pads[0], PAD_A);
  EXPECT_EQ(Pads[1], 0);
}

TEST_F(InputKeyboardTest, LosingFocusReadsAllKeysUpUntilFocusReturns) {
  ASSERT_EQ(InitDirectInput(), 0);
  Hold({DIK_SPACE});
  GetPads();
  ASSERT_EQ(Pads[0], PAD_A);

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(SdlWindowOf(window_));
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // Space stays held throughout, so the zeros come from the lost focus, and they must last beyond
  // the first read.
  for (int frame = 0; frame < 3; ++frame) {
    GetPads();
    EXPECT_EQ(Pads[0], 0) << frame;
    EXPECT_EQ(KeyState[DIK_SPACE], 0) << frame;
  }
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  GetPads();  // acquires again after the failed read
  GetPads();
  EXPECT_EQ(Pads[0], PAD_A);
  EXPECT_EQ(KeyboardAcquired, 1);
}

TEST_F(InputKeyboardTest, AFailedReadClearsTheKeysForThatCallOnly) {
  ASSERT_EQ(InitDirectInput(), 0);
  Hold({DIK_RETURN});
  dinput_test::InjectFault(dinput_test::Fault::KeyboardRead, DIERR_INPUTLOST);
  GetPads();
  EXPECT_EQ(Pads[0], 0);
  dinput_test::ClearFaults();
  // Return was never let go and Hold is not called again: the key comes back from the device
  // itself once the read succeeds.
  GetPads();
  EXPECT_EQ(Pads[0], PAD_START);
}

TEST_F(InputKeyboardTest, AKeyboardThatCannotBeSetUpIsNeverReadAndClosesSafely) {
  struct Case {
    dinput_test::Fault fault;
    bool deviceMade;
  };
  // Both failures leave InitDirectInput returning 0, but only the second leaves a device behind
  // that closing has to release.
  for (const Case& c : {Case{dinput_test::Fault::KeyboardDevice, false},
                        Case{dinput_test::Fault::KeyboardAcquire, true}}) {
    dinput_test::ClearFaults();
    dinput_test::InjectFault(c.fault, DIERR_GENERIC);
    Hold({DIK_RETURN});
    EXPECT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(KeyboardAcquired, 0);
    EXPECT_EQ(lpKeyboard != nullptr, c.deviceMade);
    // With the fault gone a read could succeed, so the zero below depends on the keyboard not
    // being acquired.
    dinput_test::ClearFaults();
    GetPads();
    EXPECT_EQ(Pads[0], 0);
    CloseDirectInput();
    EXPECT_EQ(lpDI, nullptr);
    EXPECT_EQ(dinput_test::LiveObjects(), 0);
  }
}

TEST_F(InputKeyboardTest, FailedDirectInputLeavesEveryPadAtZero) {
  dinput_test::InjectFault(dinput_test::Fault::Create, DIERR_GENERIC);
  EXPECT_EQ(InitDirectInput(), DIERR_GENERIC);
  EXPECT_EQ(lpDI, nullptr);
  Hold({DIK_RETURN});
  GetPads();
  for (PadWord pad : Pads) EXPECT_EQ(pad, 0);
  CloseDirectInput();  // nothing was made

  // Enumeration failing after the keyboard was set up: the keyboard works.
  dinput_test::ClearFaults();
  dinput_test::InjectFault(dinput_test::Fault::EnumDevices, DIERR_GENERIC);
  // The error is returned although the keyboard is in use, so a nonzero result does not mean that
  // there is no input.
  EXPECT_EQ(InitDirectInput(), DIERR_GENERIC);
  EXPECT_EQ(KeyboardAcquired, 1);
  GetPads();
  EXPECT_EQ(Pads[0], PAD_START);
}

TEST_F(InputKeyboardTest, ClosingTwiceOrWithoutOpeningIsSafeAndStopsTheReads) {
  CloseDirectInput();
  ASSERT_EQ(InitDirectInput(), 0);
  // Shows that the count does rise, without which the zero after closing would prove nothing.
  EXPECT_GT(dinput_test::LiveObjects(), 0);
  CloseDirectInput();
  EXPECT_EQ(dinput_test::LiveObjects(), 0);
  EXPECT_EQ(lpKeyboard, nullptr);
  CloseDirectInput();
  Hold({DIK_RETURN});
  GetPads();
  EXPECT_EQ(Pads[0], 0);
}

TEST_F(InputKeyboardTest, KeyboardNeedsTheGameWindowForItsForegroundLevel) {
  // DirectInput ties a device's cooperative level to a window; without one the keyboard stays
  // unacquired, yet set-up as a whole still returns 0.
  hWndGame = nullptr;
  ASSERT_EQ(InitDirectInput(), 0);
  EXPECT_EQ(KeyboardAcquired, 0);
}

}  // namespace
}  // namespace tarvex
