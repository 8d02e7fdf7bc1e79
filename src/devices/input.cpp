// The input devices: DirectInput's keyboard and game pads turned into the
// seven device words, the pad types of joystick.inf, the default key map and
// the Alt+F4 exit.
#include "devices/input.h"

#include <cstdio>
#include <cstring>

#include "devices/input_devices.h"
#include "platform/files.h"
#include "platform/record_fields.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/startup_state.h"

namespace tarvex {

PadWord Pads[PadCount];
u8 KeyState[256];

PadType DefaultPadType;
PadType PadTypes[4];
s32 JoystickPadType[4] = {0, 1, 2, 3};

HINSTANCE DIInstance = nullptr;
IDirectInputA* lpDI = nullptr;
IDirectInputDeviceA* lpKeyboard = nullptr;
s32 KeyboardAcquired = 0;
GUID JoystickGuid[4];
char JoystickName[4][260];
s32 JoystickEnumCount = 0;
IDirectInputDevice2A* lpJoystick[4] = {};
s32 JoystickButtons[4];
s32 JoystickOpen[4];
s32 JoystickCount = 0;
DIJOYSTATE JoyState[4];
s32 AltF4HoldOff = 0;

namespace {

PadSource ScriptedPads = nullptr;

constexpr const char* PadTypesFile = "joystick.inf";

// The pad bit of each keyboard function, in KeyMap order: start, left,
// right, up, down, A, B, L, R, X.
constexpr PadWord KeyFunctionBits[10] = {PAD_START, PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN,
                                         PAD_A,     PAD_B,    PAD_L,     PAD_R,  PAD_X};

// True while the key of a KeyMap code is held. A code outside the key state
// (a keys.bin written elsewhere, an unset binding) is never held.
bool KeyHeld(s32 code) { return code >= 0 && code < 256 && KeyState[code] != 0; }

// One pad type of joystick.inf, walked both ways (see
// platform/record_fields.h).
template <class Io, class Type>
constexpr void PadTypeFields(Io& io, Type& t) {
  io.Bytes(0, t.productName);
  for (int k = 0; k < PadTypeButtons; ++k) io.U16(260 + 2 * k, t.buttonMask[k]);
  io.U16(280, t.buttonCount);
}
static_assert([] {
  const LayoutExtent e = ExtentOf<PadType>([](FieldExtent& io, const PadType& t) { PadTypeFields(io, t); });
  return e.ordered && e.gapless && e.end == PadTypeSize;
}());

PadWord ReadGamePad(int j) {
  IDirectInputDevice2A* pad = lpJoystick[j];
  if (pad->Poll() != DI_OK) pad->Acquire();
  if (pad->GetDeviceState(sizeof(DIJOYSTATE), &JoyState[j]) != DI_OK) pad->Acquire();
  const DIJOYSTATE& state = JoyState[j];

  PadWord word = 0;
  if (state.lX < 0x6000) word |= PAD_LEFT;
  if (state.lX > 0xA000) word |= PAD_RIGHT;
  if (state.lY < 0x6000) word |= PAD_UP;
  if (state.lY > 0xA000) word |= PAD_DOWN;

  const PadType& type = PadTypes[JoystickPadType[j]];
  // A count read from joystick.inf never reaches past the ten masks.
  const int buttons = type.buttonCount < PadTypeButtons ? type.buttonCount : PadTypeButtons;
  for (int k = 0; k < buttons; ++k) {
    if (state.rgbButtons[k] != 0) word |= type.buttonMask[k];
  }

  // The shift rule: a small pad's sideways push is also its shoulder button.
  if (type.buttonCount < 4) word |= PAD_SHIFT;
  if (word & PAD_SHIFT) {
    const bool left = (word & PAD_LEFT) != 0;
    const bool right = (word & PAD_RIGHT) != 0;
    if (left && !right) {
      word |= PAD_L;
    } else if (right && !left) {
      word |= PAD_R;
    } else if (type.buttonCount >= 4) {
      word |= PAD_L | PAD_R;
    }
  }
  return word;
}

void OpenKeyboard() {
  if (lpDI->CreateDevice(GUID_SysKeyboard, &lpKeyboard, nullptr) != DI_OK) return;
  if (lpKeyboard->SetDataFormat(&c_dfDIKeyboard) != DI_OK) return;
  if (lpKeyboard->SetCooperativeLevel(hWndGame, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK) {
    return;
  }
  if (lpKeyboard->Acquire() != DI_OK) return;
  KeyboardAcquired = 1;
}

void OpenGamePad(int i) {
  IDirectInputDeviceA* device = nullptr;
  if (lpDI->CreateDevice(JoystickGuid[i], &device, nullptr) != DI_OK) return;
  void* second = nullptr;
  const HRESULT asked = device->QueryInterface(IID_IDirectInputDevice2A, &second);
  // Only the second interface is kept.
  device->Release();
  if (asked != DI_OK) return;
  lpJoystick[i] = static_cast<IDirectInputDevice2A*>(second);

  JoystickButtons[i] = 0;
  lpJoystick[i]->EnumObjects(CountJoystickButtonsCallback, &JoystickButtons[i], DIDFT_BUTTON);
  if (JoystickButtons[i] < 3) return;
  if (lpJoystick[i]->SetDataFormat(&c_dfDIJoystick) != DI_OK) return;
  if (lpJoystick[i]->SetCooperativeLevel(hWndGame, DISCL_EXCLUSIVE | DISCL_FOREGROUND) != DI_OK) {
    return;
  }
  if (lpJoystick[i]->Acquire() != DI_OK) return;
  JoystickOpen[i] = 1;
  ++JoystickCount;
}

}  // namespace

void InitDefaultKeyMap() {
  for (int i = 0; i < KeyMapEntries; ++i) KeyMap[i] = DefaultKeyMap[i];
}

void InitDefaultPadTypes() {
  static constexpr u16 Masks[PadTypeButtons] = {0x0600, 0x0100, 0x0200, 0x0040, 0x0040,
                                                0x0040, 0x0008, 0x0080, 0x0800, 0x0800};
  std::memset(&DefaultPadType, 0, sizeof DefaultPadType);
  std::strcpy(DefaultPadType.productName, "Microsoft Sidewinder game pad");
  std::memcpy(DefaultPadType.buttonMask, Masks, sizeof Masks);
  DefaultPadType.buttonCount = 10;
  for (int j = 0; j < 4; ++j) {
    PadTypes[j] = DefaultPadType;
    JoystickPadType[j] = j;
  }
}

void PadTypesToBytes(const PadType (&types)[4], u8 (&bytes)[PadTypesFileSize]) {
  for (int r = 0; r < 4; ++r) {
    FieldStorer io(bytes + r * PadTypeSize);
    PadTypeFields(io, types[r]);
  }
}

void PadTypesFromBytes(PadType (&types)[4], const u8* bytes, std::size_t size) {
  u8 image[PadTypesFileSize];
  PadTypesToBytes(types, image);
  std::memcpy(image, bytes, size < sizeof image ? size : sizeof image);
  for (int r = 0; r < 4; ++r) {
    FieldLoader io(image + r * PadTypeSize);
    PadTypeFields(io, types[r]);
  }
}

s32 LoadPadTypes() {
  InFile = OpenGameFile(PadTypesFile, "rb");
  if (InFile == nullptr) return 0;
  u8 buffer[PadTypesFileSize];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, InFile);
  std::fclose(InFile);
  InFile = nullptr;
  // Whatever was read replaces the defaults.
  PadTypesFromBytes(PadTypes, buffer, got);
  return 1;
}

s32 SavePadTypes() {
  OutFile = OpenGameFile(PadTypesFile, "wb");
  if (OutFile == nullptr) return 0;
  u8 image[PadTypesFileSize];
  PadTypesToBytes(PadTypes, image);
  std::fwrite(image, 1, sizeof image, OutFile);
  std::fclose(OutFile);
  OutFile = nullptr;
  return 1;
}

void MatchPadTypes() {
  // Entry i of the names against record i, for as many entries as pads were
  // opened: a record whose name differs takes the name, the default masks
  // and the entry's button count; a matching one keeps what it holds.
  for (int i = 0; i < JoystickCount && i < 4; ++i) {
    PadType& type = PadTypes[i];
    if (std::strncmp(JoystickName[i], type.productName, PadTypeNameSize) == 0) continue;
    std::memcpy(type.productName, JoystickName[i], PadTypeNameSize);
    std::memcpy(type.buttonMask, DefaultPadType.buttonMask, sizeof type.buttonMask);
    type.buttonCount = static_cast<u16>(JoystickButtons[i]);
  }
}

BOOL EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, void* /*context*/) {
  if (JoystickEnumCount >= 4) return DIENUM_STOP;
  JoystickGuid[JoystickEnumCount] = instance->guidInstance;
  std::memcpy(JoystickName[JoystickEnumCount], instance->tszProductName, 260);
  ++JoystickEnumCount;
  return JoystickEnumCount >= 4 ? DIENUM_STOP : DIENUM_CONTINUE;
}

BOOL CountJoystickButtonsCallback(const DIDEVICEOBJECTINSTANCEA* /*object*/, void* context) {
  ++*static_cast<s32*>(context);
  return DIENUM_CONTINUE;
}

HRESULT InitDirectInput() {
  InitDefaultPadTypes();
  LoadPadTypes();
  KeyboardAcquired = 0;
  for (s32& open : JoystickOpen) open = 0;
  JoystickCount = 0;
  JoystickEnumCount = 0;

  const HRESULT created = DirectInputCreateA(DIInstance, DIRECTINPUT_VERSION, &lpDI, nullptr);
  if (created != DI_OK) return created;

  OpenKeyboard();

  const HRESULT listed =
      lpDI->EnumDevices(DIDEVTYPE_JOYSTICK, EnumJoysticksCallback, nullptr, DIEDFL_ATTACHEDONLY);
  if (listed != DI_OK) return listed;
  for (int i = 0; i < JoystickEnumCount; ++i) OpenGamePad(i);
  MatchPadTypes();
  return 0;
}

void CloseDirectInput() {
  if (lpDI == nullptr) return;
  // The keyboard may never have been made (its set-up failed).
  if (lpKeyboard != nullptr) {
    lpKeyboard->Unacquire();
    lpKeyboard->Release();
    lpKeyboard = nullptr;
  }
  for (IDirectInputDevice2A*& pad : lpJoystick) {
    if (pad == nullptr) continue;
    pad->Unacquire();
    pad->Release();
    pad = nullptr;
  }
  lpDI->Release();
  lpDI = nullptr;
  // Released devices are no longer read.
  KeyboardAcquired = 0;
  for (s32& open : JoystickOpen) open = 0;
}

void ReadKeyboardState() {
  std::memset(KeyState, 0, sizeof KeyState);
  if (lpKeyboard->GetDeviceState(sizeof KeyState, KeyState) != DI_OK) lpKeyboard->Acquire();
}

void SetPadSource(PadSource source) { ScriptedPads = source; }

void GetPads() {
  for (PadWord& pad : Pads) pad = 0;

  if (ScriptedPads != nullptr) {
    std::memset(KeyState, 0, sizeof KeyState);
    ScriptedPads(Pads);
  } else {
    if (KeyboardAcquired) {
      ReadKeyboardState();
      for (int p = 0; p < 2; ++p) {
        for (int f = 0; f < 10; ++f) {
          if (KeyHeld(KeyMap[10 * p + f])) Pads[p] |= KeyFunctionBits[f];
        }
      }
    }
    for (int j = 0; j < 4; ++j) {
      if (JoystickOpen[j]) Pads[2 + j] = ReadGamePad(j);
    }
  }

  if (AltF4HoldOff > 0) {
    --AltF4HoldOff;
    return;
  }
  // The window manager's close button counts as Alt+F4: on this system the
  // window manager usually takes Alt+F4 itself and asks the window to close.
  // Ctrl+C and the termination signals make the same request.
  const bool altF4 = (KeyState[56] != 0 || KeyState[184] != 0) && KeyState[62] != 0;
  if (altF4 || WindowCloseRequested()) {
    DebugLog("QuitTarvex called from GetPads (Alt_F4)\n");
    QuitGame();
  }
}

}  // namespace tarvex
