// What the input tests share: a game window under the offscreen driver for
// the devices' cooperative level, the input devices opened on it, scripted
// keys, and virtual SDL game pads (plain joysticks and game controllers).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "platform/dinput.h"
#include "platform/win32.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "support/files.h"
#include "support/scratch_folder.h"

namespace tarvex::testing {

inline LRESULT QuietWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A plain (not full-screen) game window, made the devices' window.
inline HWND MakeGameWindow(const char* title = "BackBuffer") {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = QuietWindowProc;
  wc.lpszClassName = "InputTestWindow";
  if (RegisterClassExA(&wc) == 0) return nullptr;
  HWND w = CreateWindowExA(0, "InputTestWindow", title, WS_POPUP, 0, 0, 160, 120, nullptr,
                           nullptr, nullptr, nullptr);
  if (w != nullptr) ShowWindow(w, SW_SHOWNORMAL);
  hWndGame = w;
  return w;
}

inline void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A game pad that exists only in SDL, attached for the life of the object.
// A plain one is a joystick SDL's game-controller database does not know,
// so it keeps its own button order. A controller one is SDL's virtual game
// controller: SDL maps it itself, virtual button i as SDL_GameControllerButton
// i and axis i as SDL_GameControllerAxis i.
class VirtualPad {
 public:
  VirtualPad(const char* name, int buttons, int axes = 2, int hats = 0, bool controller = false) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                               : SDL_JOYSTICK_TYPE_UNKNOWN);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
      ADD_FAILURE() << "virtual pad: " << SDL_GetError();
      return;
    }
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    handle_ = SDL_JoystickOpen(index);
  }
  ~VirtualPad() {
    if (handle_ != nullptr) SDL_JoystickClose(handle_);
    const int index = DeviceIndex();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // SDL's device index of the pad, or -1.
  int DeviceIndex() const {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) return i;
    }
    return -1;
  }

  // SDL's range: -32768 left/up .. 32767 right/down.
  void Stick(Sint16 x, Sint16 y) {
    SDL_JoystickSetVirtualAxis(handle_, 0, x);
    SDL_JoystickSetVirtualAxis(handle_, 1, y);
  }
  // Buttons numbered from 1, as the pad types count them.
  void Button(int number, bool held) {
    SDL_JoystickSetVirtualButton(handle_, number - 1, held ? SDL_PRESSED : SDL_RELEASED);
  }
  // The virtual button at SDL's index (for a controller one, the
  // SDL_GameControllerButton of that number).
  void RawButton(int index, bool held) {
    SDL_JoystickSetVirtualButton(handle_, index, held ? SDL_PRESSED : SDL_RELEASED);
  }
  void Hat(Uint8 position) { SDL_JoystickSetVirtualHat(handle_, 0, position); }

 private:
  SDL_JoystickID id_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

// Each test in a scratch folder of its own (joystick.inf is read and
// written there), with a game window and no key held.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dinput_test::ReleaseAllKeys();
    dinput_test::ClearFaults();
    // Virtual pads are attached before the devices open, as a pad plugged
    // in before start-up.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    window_ = MakeGameWindow();
    ASSERT_NE(window_, nullptr);
    InitDefaultKeyMap();
    AltF4HoldOff = 0;
  }
  void TearDown() override {
    CloseDirectInput();
    EXPECT_EQ(dinput_test::LiveObjects(), 0);
    pads_.clear();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    DestroyWindow(window_);
    hWndGame = nullptr;
    DrainMessages();
    dinput_test::ReleaseAllKeys();
    dinput_test::ClearFaults();
  }

  VirtualPad& AttachPad(const char* name, int buttons, int axes = 2, int hats = 0,
                        bool controller = false) {
    pads_.push_back(std::make_unique<VirtualPad>(name, buttons, axes, hats, controller));
    return *pads_.back();
  }
  // SDL's virtual game controller with every button and axis SDL names.
  VirtualPad& AttachController(const char* name) {
    return AttachPad(name, SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_MAX, 0, true);
  }

  // Exactly these keys held.
  static void Hold(std::initializer_list<u8> codes) {
    dinput_test::ReleaseAllKeys();
    for (u8 code : codes) dinput_test::SetKey(code, true);
  }

  ScratchFolder folder_;
  HWND window_ = nullptr;
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

}  // namespace tarvex::testing
