// The DirectInput stand-in over SDL2: the keyboard state by scan code from
// SDL's keyboard state, game pads from SDL joysticks (in the fixed layout of
// a game controller when SDL knows the pad), acquisition and the foreground
// rule. Main thread only.
#include "platform/dinput.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>

#include "platform/test_seams.h"

namespace tarvex {

const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectInputA = {0x54584449, 0x0001, 0x0500, {'d', 'i', 'n', 'p', 'u', 't', 0, 1}};
const IID IID_IDirectInputDeviceA = {0x54584449, 0x0002, 0x0500, {'d', 'i', 'n', 'p', 'u', 't', 0, 2}};
const IID IID_IDirectInputDevice2A = {0x54584449, 0x0003, 0x0500, {'d', 'i', 'n', 'p', 'u', 't', 0, 3}};
const GUID GUID_Button = {0x54584449, 0x0010, 0x0500, {'b', 'u', 't', 't', 'o', 'n', 0, 0}};

// SetDataFormat tells the two formats apart by dwDataSize alone. The keyboard's 256 is one state
// byte for each possible u8 scan code.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE)};

namespace {

// --- test interface state ----------------------------------------------------

constexpr int kFaultCount = 6;
// Indexed by the Fault value with no range check, so kFaultCount must stay above the highest
// enumerator. Zero means no fault; anything else is returned as the result of the call it belongs
// to.
std::array<HRESULT, kFaultCount> gFaults{};
// Indexed by DirectInput scan code, not by SDL scancode. ReadKeyboard lays these keys over the
// real keyboard state.
std::array<u8, 256> gTestKeys{};
// Counts DirectInput and Device objects together: up in each constructor, down in the final
// Release.
s32 gLiveObjects = 0;

HRESULT FaultOf(dinput_test::Fault fault) { return gFaults[static_cast<int>(fault)]; }

// --- scan codes ------------------------------------------------------------------

// The DirectInput scan code of each SDL scancode; 0 for keys without one.
std::array<u8, SDL_NUM_SCANCODES> BuildScanCodeTable() {
  // The zero fill matters: ReadKeyboard and EnumObjects take 0 to mean that a key has no scan
  // code.
  std::array<u8, SDL_NUM_SCANCODES> t{};
  // SDL numbers the letters alphabetically, but DirectInput's codes follow the rows of the
  // keyboard, so the letters need a table rather than an offset.
  static constexpr u8 kLetters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G,
                                      DIK_H, DIK_I, DIK_J, DIK_K, DIK_L, DIK_M, DIK_N,
                                      DIK_O, DIK_P, DIK_Q, DIK_R, DIK_S, DIK_T, DIK_U,
                                      DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = kLetters[i];
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<u8>(DIK_1 + i);
  t[SDL_SCANCODE_0] = DIK_0;
  // Only F1 to F10 have consecutive DirectInput codes. F11 and later lie elsewhere and are listed
  // one by one below.
  for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<u8>(DIK_F1 + i);
  // Two SDL keys may share one DirectInput code, as BACKSLASH and NONUSHASH do; either of them
  // then sets the same state byte.
  const std::pair<SDL_Scancode, u8> others[] = {
      {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_BACKSPACE, DIK_BACK},
      {SDL_SCANCODE_TAB, DIK_TAB},
      {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_MINUS, DIK_MINUS},
      {SDL_SCANCODE_EQUALS, DIK_EQUALS},
      {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
      {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
      {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
      {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
      {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
      {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},
      {SDL_SCANCODE_COMMA, DIK_COMMA},
      {SDL_SCANCODE_PERIOD, DIK_PERIOD},
      {SDL_SCANCODE_SLASH, DIK_SLASH},
      {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
      {SDL_SCANCODE_F11, DIK_F11},
      {SDL_SCANCODE_F12, DIK_F12},
      {SDL_SCANCODE_F13, DIK_F13},
      {SDL_SCANCODE_F14, DIK_F14},
      {SDL_SCANCODE_F15, DIK_F15},
      {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
      {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
      {SDL_SCANCODE_PAUSE, DIK_PAUSE},
      {SDL_SCANCODE_INSERT, DIK_INSERT},
      {SDL_SCANCODE_HOME, DIK_HOME},
      {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
      {SDL_SCANCODE_DELETE, DIK_DELETE},
      {SDL_SCANCODE_END, DIK_END},
      {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
      {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
      {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
      {SDL_SCANCODE_KP_PLUS, DIK_ADD},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
      {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
      {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
      {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
      {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
      {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
      {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
      {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
      {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
      {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
      {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
      {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
      {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
      {SDL_SCANCODE_APPLICATION, DIK_APPS},
      {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_LALT, DIK_LMENU},
      {SDL_SCANCODE_LGUI, DIK_LWIN},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      {SDL_SCANCODE_RALT, DIK_RMENU},
      {SDL_SCANCODE_RGUI, DIK_RWIN},
  };
  for (const auto& [sdl, dik] : others) t[sdl] = dik;
  return t;
}

const std::array<u8, SDL_NUM_SCANCODES>& ScanCodeTable() {
  // Built on the first call and shared from then on, so reading the keyboard does not rebuild it.
  static const std::array<u8, SDL_NUM_SCANCODES> table = BuildScanCodeTable();
  return table;
}

// --- the foreground rule -------------------------------------------------------
// SDL windows that lost the input focus and have not regained it. Kept by an
// event watch, which sees every event as it enters SDL's queue, whoever
// drains the queue later.

std::set<Uint32> gUnfocusedWindows;
// The number of living DirectInput objects. The first one installs WatchFocus and the last one
// removes it.
s32 gWatchUsers = 0;

// Runs whenever SDL queues an event, so a pump is enough to bring the set up to date. Repeated
// losses or gains do no harm, since a set ignores a second insert and a missing erase. SDL ignores
// the result of an event watch.
int SDLCALL WatchFocus(void*, SDL_Event* e) {
  if (e->type != SDL_WINDOWEVENT) return 0;
  if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    gUnfocusedWindows.insert(e->window.windowID);
  } else if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    gUnfocusedWindows.erase(e->window.windowID);
  }
  return 0;
}

// A window counts as in front until a focus loss has been seen for it, so one that has never had
// the focus passes too. A handle with no SDL window behind it never passes.
bool InForeground(HWND hwnd) {
  SDL_Window* window = SdlWindowOf(hwnd);
  if (window == nullptr) return false;
  return gUnfocusedWindows.count(SDL_GetWindowID(window)) == 0;
}

// --- game pad identities -----------------------------------------------------------
// An instance GUID carries SDL's instance id of the joystick in Data1 and a
// mark of ours in the rest.

constexpr u16 kPadMark2 = 0x5458;
constexpr u16 kPadMark3 = 0x4A59;
constexpr u8 kPadMark4[8] = {'g', 'a', 'm', 'e', 'p', 'a', 'd', 0};

// The instance id stays with a pad while it is connected, whereas its device index can shift when
// another pad is unplugged. That is why the GUID carries the id: the pad with id 5 gets Data1 = 5.
GUID PadInstanceGuid(SDL_JoystickID id) {
  GUID g{};
  g.Data1 = static_cast<u32>(id);
  g.Data2 = kPadMark2;
  g.Data3 = kPadMark3;
  std::memcpy(g.Data4, kPadMark4, 8);
  return g;
}

// The SDL device index of a game pad's instance GUID, or -1.
int PadIndexOf(const GUID& g) {
  // The mark is checked first, so that a foreign GUID whose Data1 happens to equal an instance id
  // is not taken for a pad.
  if (g.Data2 != kPadMark2 || g.Data3 != kPadMark3 || std::memcmp(g.Data4, kPadMark4, 8) != 0) {
    return -1;
  }
  // The index found holds only until SDL's device list changes, so callers should use it at once,
  // as CreateDevice does. With ids 0 and 1 connected, unplugging pad 0 moves id 1 from index 1 to
  // index 0.
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (static_cast<u32>(SDL_JoystickGetDeviceInstanceID(i)) == g.Data1) return i;
  }
  return -1;
}

// --- game controllers ------------------------------------------------------------
// The buttons a pad known to SDL's game-controller database presents, in
// DirectInput's order (rgbButtons[k] is kControllerButtons[k]). The D-pad is
// not among them: it is POV 0 and steers the stick's axes.

constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,            SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,         SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_START,        SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,      SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,      SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
constexpr int kControllerButtonCount = static_cast<int>(std::size(kControllerButtons));
// The 4 stands for the D-pad directions left out of the table. If SDL's headers gain a button, the
// build stops here until the table is extended.
static_assert(kControllerButtonCount == SDL_CONTROLLER_BUTTON_MAX - 4);

// The stick's dead zone in DirectInput's range (three eighths to five
// eighths of it, inclusive): inside it on an axis, the D-pad drives the axis.
constexpr LONG kDeadZoneLow = 0x6000;
// The rest position is 32768, so the zone runs from 24576 to 40960, which is 8192 to either side
// of it.
constexpr LONG kDeadZoneHigh = 0xA000;
constexpr LONG kAxisMin = 0;
constexpr LONG kAxisMax = 65535;

// A stick axis of SDL's range in DirectInput's range.
LONG StickAxis(Sint16 value) { return static_cast<LONG>(value) + 32768; }
// A trigger (SDL: 0 released to 32767 pressed) from 0 to 65534.
LONG TriggerAxis(Sint16 value) { return value > 0 ? static_cast<LONG>(value) * 2 : 0; }

// The POV direction of a hat position; 0xFFFFFFFF centred.
DWORD HatToPov(Uint8 hat) {
  // Directions are in hundredths of a degree, clockwise from up. Centred and impossible
  // combinations, such as up with down, fall to the default.
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// A stick axis with the D-pad folded in: while the stick rests inside the
// dead zone on this axis, the D-pad's low direction (left, up) puts it at
// the low end and the high one (right, down) at the high end; both at once
// or neither leave the stick as it is.
LONG FoldDPad(LONG stick, bool low, bool high) {
  // Comparing low with high covers both "neither" and "both" in one test. With left held, a stick
  // at 33000 becomes 0, but one at 50000 is outside the dead zone and stays 50000.
  if (stick < kDeadZoneLow || stick > kDeadZoneHigh || low == high) return stick;
  return low ? kAxisMin : kAxisMax;
}

// Taking the array by reference keeps sizeof at 260. At most 259 characters are copied over the
// zeroed field, so a long name is cut but still terminated; strncpy alone would not ensure that. A
// null name gives an empty string.
void CopyName(char (&field)[260], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name != nullptr) std::strncpy(field, name, sizeof field - 1);
}

// --- objects -----------------------------------------------------------------------

class DirectInput;

// One class serves both the keyboard and the pads; a null joystick_ marks the keyboard. A data
// format must be set before Acquire, and Acquire must succeed before Poll or GetDeviceState can.
// Each device holds a reference on its DirectInput, which keeps the SDL subsystems running until
// the last device is gone.
class Device final : public IDirectInputDevice2A {
 public:
  // A game pad is a joystick, and a game controller too when SDL knows it
  // (then `controller` owns `joystick`).
  Device(DirectInput* owner, SDL_Joystick* joystick, SDL_GameController* controller);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                      DWORD flags) override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT Poll() override;

 private:
  // Relies on CreateDevice never building a pad device without an open joystick.
  bool IsKeyboard() const { return joystick_ == nullptr; }
  // Pumps events, then drops the acquisition when the device cannot be read
  // any longer; the read's result.
  HRESULT CheckReadable();
  void ReadKeyboard(u8* state) const;
  // The buttons a game pad reports.
  int ButtonCount() const;
  void ReadJoystick(DIJOYSTATE* state) const;
  void ReadController(DIJOYSTATE* state) const;

  // A counted reference, taken in the constructor and given back at the end of the last Release.
  DirectInput* owner_;
  SDL_Joystick* joystick_;          // null for the keyboard
  SDL_GameController* controller_;  // null unless SDL knows the pad
  // Starts at 1 for the pointer that CreateDevice hands to its caller.
  ULONG refs_ = 1;
  // Null until SetDataFormat succeeds, then one of the two static formats above, never the
  // caller's pointer.
  const DIDATAFORMAT* format_ = nullptr;
  // Consulted only while level_ contains DISCL_FOREGROUND.
  HWND window_ = nullptr;
  // The background default lets a device be acquired without any call to SetCooperativeLevel. Only
  // the foreground bit is acted on; the exclusive bit is checked and stored but changes nothing
  // here.
  DWORD level_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  // Set by Acquire; cleared by Unacquire, and by CheckReadable when the pad is detached or the
  // foreground is lost.
  bool acquired_ = false;
};

// Finds the devices and creates them, and owns this object's share of the SDL subsystems. It takes
// over initializations already made by DirectInputCreateA and undoes them in its last Release.
class DirectInput final : public IDirectInputA {
 public:
  // `pads`: the SDL subsystem started for the game pads (SDL_INIT_GAMECONTROLLER,
  // or SDL_INIT_JOYSTICK alone, or 0 when neither started).
  explicit DirectInput(Uint32 pads)
      : joysticks_(pads != 0), controllers_(pads == SDL_INIT_GAMECONTROLLER), pads_(pads) {
    ++gLiveObjects;
    // All DirectInput objects share one watch. A second registration would only run WatchFocus
    // twice for each event.
    if (gWatchUsers++ == 0) SDL_AddEventWatch(WatchFocus, nullptr);
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return DIERR_INVALIDPARAM;
    if (iid == IID_IUnknown || iid == IID_IDirectInputA) {
      *out = static_cast<IDirectInputA*>(this);
      AddRef();
      return DI_OK;
    }
    *out = nullptr;
    return DIERR_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied because refs_ is gone once the object deletes itself.
    const ULONG left = --refs_;
    if (left == 0) {
      if (--gWatchUsers == 0) {
        SDL_DelEventWatch(WatchFocus, nullptr);
        // With no watch installed, a regained focus would go unseen. An old entry left here could
        // keep a later DirectInput object from ever finding that window in front.
        gUnfocusedWindows.clear();
      }
      // These calls pair with the SDL_InitSubSystem calls in DirectInputCreateA. SDL counts them,
      // so other users of the same subsystems keep theirs running.
      if (pads_ != 0) SDL_QuitSubSystem(pads_);
      SDL_QuitSubSystem(SDL_INIT_EVENTS);
      --gLiveObjects;
      delete this;
    }
    return left;
  }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** out, IUnknown* outer) override {
    if (out == nullptr) return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Aggregation is not supported, so an outer object is refused.
    if (outer != nullptr) return DIERR_NOINTERFACE;
    if (guid == GUID_SysKeyboard) {
      if (HRESULT fault = FaultOf(dinput_test::Fault::KeyboardDevice)) return fault;
      *out = new Device(this, nullptr, nullptr);
      return DI_OK;
    }
    // With no joystick subsystem running, any GUID but the keyboard's is reported as not
    // registered.
    const int index = joysticks_ ? PadIndexOf(guid) : -1;
    if (index < 0) return DIERR_DEVICENOTREG;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    if (controllers_ && SDL_IsGameController(index)) {
      controller = SDL_GameControllerOpen(index);
      // This joystick belongs to the controller, so Device::Release closes the controller alone.
      if (controller != nullptr) joystick = SDL_GameControllerGetJoystick(controller);
      // A controller that yields no joystick is closed again and forgotten, so that the fallback
      // below does not leave a controller_ that would send reads to ReadController.
      if (joystick == nullptr && controller != nullptr) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
      }
    }
    // A pad whose controller cannot be opened is read as a plain joystick.
    if (joystick == nullptr) joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) return DIERR_DEVICENOTREG;
    *out = new Device(this, joystick, controller);
    return DI_OK;
  }

  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, void* context,
                      DWORD /*flags*/) override {
    if (HRESULT fault = FaultOf(dinput_test::Fault::EnumDevices)) return fault;
    if (callback == nullptr) return DIERR_INVALIDPARAM;
    // Every device SDL lists is attached, so DIEDFL_ATTACHEDONLY changes nothing.
    if (devType == 0 || devType == DIDEVTYPE_KEYBOARD) {
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      instance.guidInstance = GUID_SysKeyboard;
      instance.guidProduct = GUID_SysKeyboard;
      instance.dwDevType = DIDEVTYPE_KEYBOARD;
      CopyName(instance.tszInstanceName, "Keyboard");
      CopyName(instance.tszProductName, "Keyboard");
      // A stop here ends the whole enumeration, pads included, and still counts as success.
      if (callback(&instance, context) == DIENUM_STOP) return DI_OK;
    }
    if ((devType == 0 || devType == DIDEVTYPE_JOYSTICK) && joysticks_) {
      // Gives SDL a chance to notice pads plugged in or removed since the last update, before they
      // are counted.
      SDL_JoystickUpdate();
      const int count = SDL_NumJoysticks();
      for (int i = 0; i < count; ++i) {
        DIDEVICEINSTANCEA instance{};
        instance.dwSize = sizeof instance;
        // CreateDevice turns this GUID back into a device index through PadIndexOf.
        instance.guidInstance = PadInstanceGuid(SDL_JoystickGetDeviceInstanceID(i));
        const SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(i);
        static_assert(sizeof product.data == sizeof(GUID::Data4) * 2);
        // SDL's 16 bytes are split 4 + 2 + 2 + 8 over the GUID's fields and copied unconverted.
        // SDL's GUID describes the kind of device, so two pads of the same model can share
        // guidProduct while guidInstance keeps them apart.
        std::memcpy(&instance.guidProduct.Data1, product.data, 4);
        std::memcpy(&instance.guidProduct.Data2, product.data + 4, 2);
        std::memcpy(&instance.guidProduct.Data3, product.data + 6, 2);
        std::memcpy(instance.guidProduct.Data4, product.data + 8, 8);
        instance.dwDevType = DIDEVTYPE_JOYSTICK;
        const char* name = SDL_JoystickNameForIndex(i);
        if (name == nullptr) name = "Game pad";
        CopyName(instance.tszInstanceName, name);
        CopyName(instance.tszProductName, name);
        if (callback(&instance, context) == DIENUM_STOP) break;
      }
    }
    return DI_OK;
  }

 private:
  // Private, so that the object can end only through Release.
  ~DirectInput() = default;

  ULONG refs_ = 1;
  bool joysticks_;    // the joystick subsystem started
  bool controllers_;  // the game-controller subsystem started
  Uint32 pads_;       // the subsystem to stop at the end
};

Device::Device(DirectInput* owner, SDL_Joystick* joystick, SDL_GameController* controller)
    : owner_(owner), joystick_(joystick), controller_(controller) {
  owner_->AddRef();
  ++gLiveObjects;
}

HRESULT Device::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  // One pointer answers all three ids, since IDirectInputDevice2A extends IDirectInputDeviceA.
  if (iid == IID_IUnknown || iid == IID_IDirectInputDeviceA || iid == IID_IDirectInputDevice2A) {
    *out = static_cast<IDirectInputDevice2A*>(this);
    AddRef();
    return DI_OK;
  }
  *out = nullptr;
  return DIERR_NOINTERFACE;
}

ULONG Device::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    // Closing the controller also closes the joystick it owns. Closing both would release the
    // joystick twice.
    if (controller_ != nullptr) {
      SDL_GameControllerClose(controller_);
    } else if (joystick_ != nullptr) {
      SDL_JoystickClose(joystick_);
    }
    // The owner is saved because the member is gone after the delete. Its Release comes last: it
    // may shut down the SDL subsystem that the close calls above still need.
    DirectInput* owner = owner_;
    --gLiveObjects;
    delete this;
    owner->Release();
  }
  return left;
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) {
  if (callback == nullptr) return DIERR_INVALIDPARAM;
  // Only buttons (keys, for the keyboard) are told of.
  if (flags != 0 && (flags & DIDFT_BUTTON) == 0) return DI_OK;
  DIDEVICEOBJECTINSTANCEA object{};
  object.dwSize = sizeof object;
  object.guidType = GUID_Button;
  if (IsKeyboard()) {
    // Collecting the codes in a flag array first reports a code shared by two SDL keys only once,
    // and in ascending order. Code 0 stays false, so unmapped keys are left out.
    std::array<bool, 256> present{};
    for (u8 code : ScanCodeTable()) present[code] = code != 0;
    for (DWORD code = 0; code < 256; ++code) {
      if (!present[code]) continue;
      // The offset equals the scan code because the keyboard state is one byte per code.
      object.dwOfs = code;
      // The object's number sits above the low type byte: code 30 adds 30 << 8, or 0x1E00.
      object.dwType = DIDFT_PSHBUTTON | code << 8;
      std::snprintf(object.tszName, sizeof object.tszName, "Key %u", static_cast<unsigned>(code));
      if (callback(&object, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  const int buttons = ButtonCount();
  for (int b = 0; b < buttons; ++b) {
    // The offset is held inside the 32 entries of rgbButtons, so button index 35 is given the
    // offset of entry 31, while dwType still carries 35.
    object.dwOfs = static_cast<DWORD>(offsetof(DIJOYSTATE, rgbButtons) + (b < 32 ? b : 31));
    object.dwType = DIDFT_PSHBUTTON | static_cast<DWORD>(b) << 8;
    std::snprintf(object.tszName, sizeof object.tszName, "Button %d", b + 1);
    if (callback(&object, context) == DIENUM_STOP) break;
  }
  return DI_OK;
}

HRESULT Device::SetDataFormat(const DIDATAFORMAT* format) {
  // GetDeviceState checks the caller's buffer size against format_, so the format may not change
  // during an acquisition.
  if (acquired_) return DIERR_ACQUIRED;
  const DIDATAFORMAT* wanted = IsKeyboard() ? &c_dfDIKeyboard : &c_dfDIJoystick;
  // Only the size is compared, so a caller's own format structure of the right size is accepted as
  // the standard one.
  if (format == nullptr || format->dwDataSize != wanted->dwDataSize) return DIERR_INVALIDPARAM;
  format_ = wanted;
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  const DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD place = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  // Exactly one flag of each pair must be given; neither or both is refused. A refused call leaves
  // the earlier window and level in force.
  if (sharing == 0 || sharing == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
  if (place == 0 || place == (DISCL_FOREGROUND | DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
  // Only the foreground level needs a real window; a background device may pass a null one.
  if (place == DISCL_FOREGROUND && !IsWindow(hwnd)) return DIERR_INVALIDPARAM;
  window_ = hwnd;
  level_ = flags;
  return DI_OK;
}

// The tests run from injected fault to data format, attached pad and foreground. A failed call
// leaves acquired_ as it was, and acquiring again while acquired simply succeeds.
HRESULT Device::Acquire() {
  const HRESULT fault = FaultOf(IsKeyboard() ? dinput_test::Fault::KeyboardAcquire
                                             : dinput_test::Fault::JoystickAcquire);
  if (fault != 0) return fault;
  if (format_ == nullptr) return DIERR_INVALIDPARAM;
  if (joystick_ != nullptr && !SDL_JoystickGetAttached(joystick_)) return DIERR_INPUTLOST;
  if ((level_ & DISCL_FOREGROUND) != 0) {
    // Delivers waiting focus events to WatchFocus, so that the test below sees the present state.
    SDL_PumpEvents();
    if (!InForeground(window_)) return DIERR_OTHERAPPHASPRIO;
  }
  acquired_ = true;
  return DI_OK;
}

HRESULT Device::Unacquire() {
  acquired_ = false;
  return DI_OK;
}

// The call that discovers a loss returns DIERR_INPUTLOST; later ones return DIERR_NOTACQUIRED
// until Acquire succeeds again. Regaining the focus alone does not restore the acquisition.
HRESULT Device::CheckReadable() {
  if (!acquired_) return DIERR_NOTACQUIRED;
  // The pump refreshes both the focus set tested next and the keyboard state that ReadKeyboard
  // copies.
  SDL_PumpEvents();
  const bool lost = (joystick_ != nullptr && !SDL_JoystickGetAttached(joystick_)) ||
                    ((level_ & DISCL_FOREGROUND) != 0 && !InForeground(window_));
  if (lost) {
    acquired_ = false;
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

HRESULT Device::Poll() {
  const HRESULT result = CheckReadable();
  // The keyboard needs nothing more, as the pump has already refreshed it. Polling is optional for
  // pads too, because GetDeviceState updates them itself.
  if (result == DI_OK && joystick_ != nullptr) SDL_JoystickUpdate();
  return result;
}

HRESULT Device::GetDeviceState(DWORD size, void* data) {
  // The size must match exactly, since the readers write the whole structure without checking
  // again. A bad call returns before it can pump events or drop the acquisition.
  if (data == nullptr || format_ == nullptr || size != format_->dwDataSize) {
    return DIERR_INVALIDPARAM;
  }
  if (IsKeyboard()) {
    // Returned before CheckReadable, so an injected read fault leaves the device acquired.
    if (HRESULT fault = FaultOf(dinput_test::Fault::KeyboardRead)) return fault;
  }
  if (HRESULT result = CheckReadable(); result != DI_OK) return result;
  if (IsKeyboard()) {
    ReadKeyboard(static_cast<u8*>(data));
  } else {
    SDL_JoystickUpdate();
    if (controller_ != nullptr) {
      ReadController(static_cast<DIJOYSTATE*>(data));
    } else {
      ReadJoystick(static_cast<DIJOYSTATE*>(data));
    }
  }
  return DI_OK;
}

int Device::ButtonCount() const {
  if (controller_ != nullptr) return kControllerButtonCount;
  const int buttons = SDL_JoystickNumButtons(joystick_);
  // SDL reports an error as a negative count, which becomes no buttons.
  return buttons > 0 ? buttons : 0;
}

void Device::ReadKeyboard(u8* state) const {
  std::memset(state, 0, 256);
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const auto& table = ScanCodeTable();
  // Keeps the index inside the scan code table, whatever length SDL reports.
  if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
  for (int sc = 0; sc < count; ++sc) {
    // A key is down if SDL or ScriptKeyHeld says so; both are asked by SDL scancode. The high bit,
    // 0x80, is DirectInput's mark for a pressed key.
    if ((keys[sc] != 0 || ScriptKeyHeld(sc)) && table[sc] != 0) state[table[sc]] = 0x80;
  }
  // Applied last and only ever adding keys: a test can press a key but cannot hide one that is
  // really held.
  for (int code = 0; code < 256; ++code) {
    if (gTestKeys[code] != 0) state[code] = 0x80;
  }
}

void Device::ReadJoystick(DIJOYSTATE* state) const {
  *state = DIJOYSTATE{};
  const int axes = SDL_JoystickNumAxes(joystick_);
  auto axis = [&](int i) -> LONG {
    if (i >= axes) return 32768;  // an axis the pad lacks reads as centred
    // Shifts SDL's signed range to 0 to 65535: -32768 gives 0, 0 gives 32768 and 32767 gives
    // 65535.
    return static_cast<LONG>(SDL_JoystickGetAxis(joystick_, i)) + 32768;
  };
  state->lX = axis(0);
  state->lY = axis(1);
  state->lZ = axis(2);
  state->lRx = axis(3);
  state->lRy = axis(4);
  state->lRz = axis(5);
  state->rglSlider[0] = axis(6);
  state->rglSlider[1] = axis(7);

  const int hats = SDL_JoystickNumHats(joystick_);
  for (int h = 0; h < 4; ++h) {
    // A hat the pad lacks must read as centred explicitly, because the zero left by clearing the
    // structure would mean up.
    state->rgdwPOV[h] = h < hats ? HatToPov(SDL_JoystickGetHat(joystick_, h)) : 0xFFFFFFFFu;
  }

  const int buttons = SDL_JoystickNumButtons(joystick_);
  // The state has room for 32 buttons; any beyond that are not read.
  for (int b = 0; b < buttons && b < 32; ++b) {
    state->rgbButtons[b] = SDL_JoystickGetButton(joystick_, b) != 0 ? 0x80 : 0;
  }
}

void Device::ReadController(DIJOYSTATE* state) const {
  *state = DIJOYSTATE{};
  auto held = [&](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(controller_, b) != 0;
  };
  auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(controller_, a); };

  // The D-pad is read once and used twice, for the left stick's axes and for POV 0, so the two
  // agree within one state.
  const bool up = held(SDL_CONTROLLER_BUTTON_DPAD_UP);
  const bool down = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  const bool left = held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  const bool right = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

  // With the stick at rest and left held, lX becomes 0 and POV 0 becomes 27000. The right stick is
  // never folded.
  state->lX = FoldDPad(StickAxis(axis(SDL_CONTROLLER_AXIS_LEFTX)), left, right);
  state->lY = FoldDPad(StickAxis(axis(SDL_CONTROLLER_AXIS_LEFTY)), up, down);
  // A trigger rests at 0, not at the centre as a stick does, and reaches 65534 when fully pressed.
  state->lZ = TriggerAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  state->lRx = StickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTX));
  state->lRy = StickAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY));
  state->lRz = TriggerAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  state->rglSlider[0] = state->rglSlider[1] = 32768;  // none

  // The D-pad as a hat: opposite directions held together cancel.
  Uint8 hat = SDL_HAT_CENTERED;
  // Up with right gives 4500. Up, down and right together leave only right, 9000.
  if (up != down) hat |= up ? SDL_HAT_UP : SDL_HAT_DOWN;
  if (left != right) hat |= left ? SDL_HAT_LEFT : SDL_HAT_RIGHT;
  state->rgdwPOV[0] = HatToPov(hat);
  for (int h = 1; h < 4; ++h) state->rgdwPOV[h] = 0xFFFFFFFFu;

  for (int b = 0; b < kControllerButtonCount; ++b) {
    state->rgbButtons[b] = held(kControllerButtons[b]) ? 0x80 : 0;
  }
}

}  // namespace

HRESULT DirectInputCreateA(HINSTANCE /*instance*/, DWORD version, IDirectInputA** out,
                           IUnknown* outer) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Checked before any SDL subsystem starts, so an injected failure leaves nothing to undo.
  if (HRESULT fault = FaultOf(dinput_test::Fault::Create)) return fault;
  if (outer != nullptr) return DIERR_NOINTERFACE;
  // Only versions older than DIRECTINPUT_VERSION are refused; newer ones are accepted.
  if (version < DIRECTINPUT_VERSION) return DIERR_INVALIDPARAM;
  // Events are required, because the focus watch and the keyboard state depend on them. A failure
  // to start the pads is only logged: pads stays 0, the keyboard still works and no pads are
  // listed.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL events: %s\n", SDL_GetError());
    return DIERR_NOTINITIALIZED;
  }
  // The foreground rule is ours; SDL must not drop game-pad input while no
  // window of the process has the focus (headless, or before focus arrives).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Game controllers (which bring the joysticks with them) when SDL can;
  // plain joysticks otherwise.
  Uint32 pads = 0;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    pads = SDL_INIT_GAMECONTROLLER;
  } else {
    std::fprintf(stderr, "SDL game controllers: %s\n", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
      pads = SDL_INIT_JOYSTICK;
    } else {
      std::fprintf(stderr, "SDL joysticks: %s\n", SDL_GetError());
    }
  }
  *out = new DirectInput(pads);
  return DI_OK;
}

namespace dinput_test {

// Takes a DirectInput scan code. The key stays down in every keyboard read until it is cleared
// here or by ReleaseAllKeys.
void SetKey(u8 code, bool held) { gTestKeys[code] = held ? 1 : 0; }
void ReleaseAllKeys() { gTestKeys.fill(0); }
// The fault repeats on every matching call until it is replaced or cleared; a code of 0 removes
// just this one.
void InjectFault(Fault fault, HRESULT code) { gFaults[static_cast<int>(fault)] = code; }
void ClearFaults() { gFaults.fill(0); }
// Returns to 0 once every device and DirectInput object has been fully released, so a test can
// detect a leaked reference.
s32 LiveObjects() { return gLiveObjects; }

}  // namespace dinput_test

}  // namespace tarvex
