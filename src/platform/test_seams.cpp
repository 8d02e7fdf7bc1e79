// The scripted input and the frame clock at run time: the script read at the
// start, its schedule stepped at every read of the window messages and at
// every anchor, the keys it holds, its close request and its grabs. Main
// thread only, like the window messages.
#include "platform/test_seams.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/input_script.h"
#include "platform/machine_profile.h"
#include "platform/timer.h"

namespace tarvex {

namespace {

struct ScriptState {
  std::unique_ptr<ScriptSchedule> schedule;
  std::array<bool, SDL_NUM_SCANCODES> held{};
  bool close = false;
  std::vector<std::string> grabs;
};

ScriptState gScript;

// --- the script's game pads ----------------------------------------------------
// SDL virtual joysticks of a type SDL's game-controller database does not
// know, so the DirectInput stand-in reads them in their own order: buttons
// 1 to ScriptPadButtons, the stick as axes 0 (x) and 1 (y). They are plugged
// in before the game enumerates its devices and stay for the whole run (or
// until a test's next script).

struct ScriptPad {
  SDL_JoystickID id = -1;
  SDL_Joystick* handle = nullptr;
};

std::vector<ScriptPad> gPads;
bool gPadSubsystem = false;

void DetachPads() {
  for (const ScriptPad& pad : gPads) {
    if (pad.handle != nullptr) SDL_JoystickClose(pad.handle);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
  }
  gPads.clear();
  if (gPadSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  gPadSubsystem = false;
}

// Pads 1 to `count`; false, with the reason on stderr, when SDL cannot make
// them.
bool AttachPads(int count) {
  if (count == 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "TARVEX_INPUT_SCRIPT: no game pads: %s\n", SDL_GetError());
    return false;
  }
  gPadSubsystem = true;
  for (int p = 1; p <= count; ++p) {
    const std::string name = "Script pad " + std::to_string(p);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = ScriptPadButtons;
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ScriptPad pad;
    if (index >= 0) {
      pad.id = SDL_JoystickGetDeviceInstanceID(index);
      pad.handle = SDL_JoystickOpen(index);
    }
    if (pad.handle == nullptr) {
      std::fprintf(stderr, "TARVEX_INPUT_SCRIPT: game pad %d: %s\n", p, SDL_GetError());
      gPads.push_back(pad);
      DetachPads();
      return false;
    }
    gPads.push_back(pad);
  }
  return true;
}

// A pad line's control: a button held or let go, a stick direction pushed
// to its end or centred, an axis moved.
void ApplyPadEvent(const ScriptEvent& event) {
  if (event.pad < 1 || event.pad > static_cast<int>(gPads.size())) return;
  SDL_Joystick* pad = gPads[static_cast<std::size_t>(event.pad - 1)].handle;
  const bool down = event.action == ScriptAction::Down;
  auto axis = [pad](int which, s32 value) {
    SDL_JoystickSetVirtualAxis(pad, which, static_cast<Sint16>(value - PadAxisCentre));
  };
  switch (event.control) {
    case PadStickLeft: axis(0, down ? PadAxisLow : PadAxisCentre); break;
    case PadStickRight: axis(0, down ? PadAxisHigh : PadAxisCentre); break;
    case PadStickUp: axis(1, down ? PadAxisLow : PadAxisCentre); break;
    case PadStickDown: axis(1, down ? PadAxisHigh : PadAxisCentre); break;
    case PadAxisX: axis(0, event.value); break;
    case PadAxisY: axis(1, event.value); break;
    default:
      if (event.control >= 1 && event.control <= ScriptPadButtons) {
        SDL_JoystickSetVirtualButton(pad, event.control - 1, down ? SDL_PRESSED : SDL_RELEASED);
      }
      break;
  }
}

// A key event into SDL's queue, where the window's message pump takes it
// as it takes a typed key. Without video there is no window to type into.
void PushKeyEvent(int scancode, bool down) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  SDL_PushEvent(&e);
}

void Apply(const std::vector<ScriptEvent>& events) {
  for (const ScriptEvent& event : events) {
    switch (event.action) {
      case ScriptAction::Axis: ApplyPadEvent(event); break;
      case ScriptAction::Down:
      case ScriptAction::Up: {
        if (event.pad != 0) {
          ApplyPadEvent(event);
          break;
        }
        const bool down = event.action == ScriptAction::Down;
        if (event.scancode > 0 && event.scancode < SDL_NUM_SCANCODES) {
          gScript.held[static_cast<std::size_t>(event.scancode)] = down;
        }
        PushKeyEvent(event.scancode, down);
        break;
      }
      case ScriptAction::Grab: gScript.grabs.push_back(event.name); break;
      case ScriptAction::Quit: gScript.close = true; break;
      case ScriptAction::Press: break;  // the schedule gives its down and up
    }
  }
}

bool RunScript(std::vector<ScriptLine> lines) {
  gScript = ScriptState{};
  DetachPads();
  if (!AttachPads(ScriptPadsNamed(lines))) return false;
  gScript.schedule = std::make_unique<ScriptSchedule>(std::move(lines));
  Apply(gScript.schedule->Start());
  return true;
}

bool StartClock() {
  const char* clock = std::getenv("TARVEX_CLOCK");
  if (clock == nullptr) return true;
  if (std::strcmp(clock, "frames") != 0) {
    std::fprintf(stderr, "TARVEX_CLOCK: unknown clock \"%s\" (only \"frames\")\n", clock);
    return false;
  }
  StartFrameClock();
  return true;
}

bool StartScript() {
  const char* path = std::getenv("TARVEX_INPUT_SCRIPT");
  if (path == nullptr) return true;
  // A path that opens but cannot be read (a folder) is refused like one that
  // does not open, rather than taken for an empty script.
  std::string text;
  bool read = false;
  if (std::FILE* in = std::fopen(path, "rb")) {
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
    read = std::ferror(in) == 0;
    std::fclose(in);
  }
  if (!read) {
    std::fprintf(stderr, "TARVEX_INPUT_SCRIPT: %s: cannot be read\n", path);
    return false;
  }
  ScriptParseResult parsed = ParseInputScript(text);
  if (parsed.errorLine != 0) {
    std::fprintf(stderr, "TARVEX_INPUT_SCRIPT: %s: line %d: %s\n", path, parsed.errorLine,
                 parsed.error.c_str());
    return false;
  }
  return RunScript(std::move(parsed.lines));
}

bool StartMachine() {
  const char* words = std::getenv("TARVEX_MACHINE");
  if (words == nullptr) return true;
  MachineProfile profile = CurrentMachineProfile();
  if (!ApplyMachineWords(profile, words)) {
    std::fprintf(stderr, "TARVEX_MACHINE: \"%s\" is not understood\n", words);
    return false;
  }
  InstallMachineProfile(profile);
  return true;
}

}  // namespace

bool TestTrace = false;

bool TestTraceOn() { return TestTrace; }

bool StartTestSeams() {
  const char* trace = std::getenv("TARVEX_TEST_TRACE");
  TestTrace = trace != nullptr && std::strcmp(trace, "1") == 0;
  const bool ok = StartClock() && StartScript() && StartMachine();
  std::fflush(stderr);
  return ok;
}

void StartInputScriptForTest(const char* text) {
  if (text == nullptr) {
    gScript = ScriptState{};
    DetachPads();
    return;
  }
  ScriptParseResult parsed = ParseInputScript(text);
  RunScript(std::move(parsed.lines));
}

void NoteScriptAnchor(const char* name) {
  if (gScript.schedule != nullptr && name != nullptr) Apply(gScript.schedule->Enter(name));
}

void NoteWindowMessageRead() {
  AdvanceFrameClock();
  if (gScript.schedule != nullptr) Apply(gScript.schedule->Read());
}

bool ScriptKeyHeld(int scancode) {
  return scancode > 0 && scancode < SDL_NUM_SCANCODES &&
         gScript.held[static_cast<std::size_t>(scancode)];
}

bool ScriptCloseRequested() { return gScript.close; }

std::vector<std::string> TakeScriptGrabs() {
  std::vector<std::string> grabs;
  grabs.swap(gScript.grabs);
  return grabs;
}

void SaveScriptGrab(const std::string& name, s32 width, s32 height, const u32* pixels) {
  const std::string file = name + ".ppm";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  std::vector<char> row(static_cast<std::size_t>(width > 0 ? width : 0) * 3);
  for (s32 y = 0; y < height; ++y) {
    for (s32 x = 0; x < width; ++x) {
      const u32 p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)];
      row[3 * static_cast<std::size_t>(x) + 0] = static_cast<char>(p >> 16);
      row[3 * static_cast<std::size_t>(x) + 1] = static_cast<char>(p >> 8);
      row[3 * static_cast<std::size_t>(x) + 2] = static_cast<char>(p);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  out.close();
  if (!out) std::fprintf(stderr, "grab %s: cannot be written\n", file.c_str());
}

}  // namespace tarvex
