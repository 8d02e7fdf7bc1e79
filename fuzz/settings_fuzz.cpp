// Settings files: the two low bits of the first byte pick tarvex.inf,
// network.inf, keys.bin or joystick.inf, and the rest is the file or damages
// the defaults' image of it (fuzz_support.h). Each loader either leaves its
// block as the defaults or takes the file over them; what it keeps holds
// the ranges its users index and divide with, and saving and loading the
// block again gives the same block. The loaded key bindings and pad types
// then feed the pad reader, with every key held and game pads in the state
// the file's bytes give.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/input.h"
#include "devices/input_devices.h"
#include "display/framework.h"
#include "fuzz_support.h"
#include "platform/dinput.h"
#include "base/settings.h"

namespace {

using namespace tarvex;

// A device that reads as the state it is given.
class FixedDevice : public IDirectInputDevice2A {
 public:
  std::vector<u8> state;

  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) override { return DI_OK; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
  HRESULT Acquire() override { return DI_OK; }
  HRESULT Unacquire() override { return DI_OK; }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    fuzz::Require(size == state.size());
    std::memcpy(data, state.data(), size);
    return DI_OK;
  }
  HRESULT Poll() override { return DI_OK; }
};

void SetDefaults() {
  InitOptionDefaults();
  InitNetworkDefaults();
  InitDefaultKeyMap();
  InitDefaultPadTypes();
}

// Saving the block and loading it over the defaults gives it back.
template <class Block>
void CheckReload(Block& live, s32 (*save)(), s32 (*load)()) {
  unsigned char loaded[sizeof(Block)];
  std::memcpy(loaded, &live, sizeof loaded);
  fuzz::Require(save() == 1);
  SetDefaults();
  fuzz::Require(load() == 1);
  fuzz::Require(std::memcmp(&live, loaded, sizeof loaded) == 0);
}

void CheckGameSettings() {
  const GameSettingsBlock& s = GameSettings;
  auto in = [](s32 v, s32 low, s32 high) { return v >= low && v <= high; };
  auto mode = [](s32 m) {
    const u32 width = static_cast<u32>(m) >> 16, height = static_cast<u32>(m) & 0xFFFF;
    return width >= 1 && width <= 2048 && height >= 1 && height <= 2048;
  };
  fuzz::Require(in(s.Difficulty, 0, 2) && in(s.Ghost, 0, 1) && in(s.WeatherSetting, 0, 3));
  fuzz::Require(in(s.CatchUp, 0, 1) && in(s.TrackSparkles, 0, 1) && in(s.MiniMap, 0, 1) && in(s.SplitVertical, 0, 1));
  fuzz::Require(mode(s.SoftMode) && mode(s.D3DMode));
  fuzz::Require(s.SoftBpp == 8 || s.SoftBpp == 15 || s.SoftBpp == 16);
  fuzz::Require(in(s.Translucency, 0, 1) && in(s.Interlace, 0, 1) && in(s.Gouraud, 0, 1));
  fuzz::Require(in(s.DrawDistanceStep, 0, 4) && in(s.ViewSize, 0, 4));
  fuzz::Require(in(s.Vocals, 0, 1) && in(s.SFXVolume, 0, 8) && in(s.CDMusic, 0, 1));
}

void CheckNetworkSettings() {
  const NetworkSettingsBlock& s = NetworkSettings;
  fuzz::Require(std::memchr(s.PlayerName, 0, sizeof s.PlayerName) != nullptr);
  fuzz::Require(std::memchr(s.SessionName, 0, sizeof s.SessionName) != nullptr);
  fuzz::Require(s.LastCharacter <= 9 && s.LastGameType <= 1 && s.LastCourse <= 4 && s.LastCatchUp <= 1);
}

// One pad read: every key but F4 held (Alt+F4 would quit), game pads j in
// the state of the file's bytes, j odd a model the pad types do not name.
void ReadPads(const std::vector<unsigned char>& file) {
  static FixedDevice keyboard, pads[4];
  keyboard.state.assign(256, 0x80);
  keyboard.state[62] = 0;
  lpKeyboard = &keyboard;
  KeyboardAcquired = 1;
  JoystickEnumCount = 4;
  for (int j = 0; j < 4; ++j) {
    pads[j].state.assign(sizeof(DIJOYSTATE), 0);
    const std::size_t from = static_cast<std::size_t>(j) * 20;
    for (std::size_t i = 0; i < sizeof(DIJOYSTATE) && from + i < file.size(); ++i) pads[j].state[i] = file[from + i];
    lpJoystick[j] = &pads[j];
    JoystickOpen[j] = 1;
    JoystickButtons[j] = 2 + 3 * j;
    static const char kOtherModel[PadTypeNameSize] = "fuzz pad";
    std::memcpy(JoystickName[j], j % 2 == 0 ? PadTypes[j].productName : kOtherModel, PadTypeNameSize);
  }
  MatchPadTypes();
  AltF4HoldOff = 1;
  GetPads();
  fuzz::Require(Pads[6] == 0);
  lpKeyboard = nullptr;
  KeyboardAcquired = 0;
  for (int j = 0; j < 4; ++j) {
    lpJoystick[j] = nullptr;
    JoystickOpen[j] = 0;
  }
  JoystickEnumCount = 0;
}

// The file image of the live block.
std::vector<unsigned char> Image(int file) {
  switch (file) {
    case 0: {
      u8 bytes[GameSettingsSize];
      GameSettingsToBytes(GameSettings, bytes);
      return {bytes, bytes + sizeof bytes};
    }
    case 1: {
      u8 bytes[NetworkSettingsSize];
      NetworkSettingsToBytes(NetworkSettings, bytes);
      return {bytes, bytes + sizeof bytes};
    }
    case 2: {
      u8 bytes[KeyMapSize];
      KeyMapToBytes(KeyMap, bytes);
      return {bytes, bytes + sizeof bytes};
    }
    default: {
      u8 bytes[PadTypesFileSize];
      PadTypesToBytes(PadTypes, bytes);
      return {bytes, bytes + sizeof bytes};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  SetDefaults();
  static const std::vector<unsigned char> images[4] = {Image(0), Image(1), Image(2), Image(3)};
  static const char* const names[4] = {"tarvex.inf", "network.inf", "keys.bin", "joystick.inf"};
  const int which = data[0] & 3;  // bit 6 picks the damaged image (fuzz_support.h)
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, images[which]);
  fuzz::WriteFile(names[which], file);
  const std::vector<unsigned char> defaults = Image(which);
  switch (which) {
    case 0:
      fuzz::Require(LoadGameState() == 1);
      CheckGameSettings();
      // The saver stores the screen in use; run on the loaded software
      // screen, so that what it stores is what was loaded.
      RenderMode = RENDER_SOFT;
      SWIDTH = GameSettings.SoftMode >> 16;
      SHEIGHT = GameSettings.SoftMode & 0xFFFF;
      SBPP = GameSettings.SoftBpp;
      CheckReload(GameSettings, SaveGameState, LoadGameState);
      break;
    case 1:
      fuzz::Require(LoadNetworkState() == 1);
      CheckNetworkSettings();
      CheckReload(NetworkSettings, SaveNetworkState, LoadNetworkState);
      break;
    case 2:
      fuzz::Require(LoadKeys() == 1);
      for (s32 key : KeyMap) fuzz::Require(key >= 0 && key <= 255);
      CheckReload(KeyMap, SaveKeys, LoadKeys);
      break;
    default:
      fuzz::Require(LoadPadTypes() == 1);
      CheckReload(PadTypes, SavePadTypes, LoadPadTypes);
      break;
  }
  // What a short file does not reach keeps the defaults, but for the last
  // byte of a network name that, with the file's bytes before it and the
  // field's own after them, had no terminator: it is cut there.
  const std::vector<unsigned char> loaded = Image(which);
  for (std::size_t i = file.size(); i < loaded.size(); ++i) {
    if (which == 1 && (i == 15 || i == 31) && loaded[i] == 0) continue;
    fuzz::Require(loaded[i] == defaults[i]);
  }
  if (which >= 2) ReadPads(file);
  return 0;
}
