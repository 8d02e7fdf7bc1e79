// The input script that a test hands the game (TARVEX_INPUT_SCRIPT): its
// lines, and the schedule that says what acts at each read of the window
// messages. Pure: no window, no clock, no files; test_seams.cpp applies what
// the schedule gives.
//
// A line is "[ANCHOR+]N ACTION"; everything from a "#" on is a comment, and
// blank lines are skipped. N (decimal, at most 9 digits) counts reads of the
// window messages: without an anchor the line acts once, at the N-th read
// after the start (N = 0: at the start); with an anchor (a name of letters,
// digits and underscores that does not begin with a digit) it acts at the
// N-th read after every entry of the anchor (N = 0: at the entry itself).
// ACTION is one of
//   down KEY, up KEY   the key goes down or up
//   press KEY          down now, up three reads later
//   grab NAME          the next presented picture is saved as NAME.ppm
//                      (NAME: letters, digits, "_", "-" and ".", not
//                      beginning with "."; at most 64 characters)
//   quit               the window's close button
//   pad P down CONTROL, pad P up CONTROL, pad P press CONTROL
//                      a control of game pad P (1-4) goes down, up, or down
//                      and up three reads later, as the keys do
//   pad P axis x VALUE, pad P axis y VALUE
//                      the stick of game pad P moves to VALUE on that axis,
//                      in DirectInput's range 0 (left, up) to 65535 (right,
//                      down), 32768 centred
// where KEY is the rest of the line, an SDL scancode name as
// SDL_GetScancodeFromName reads it ("Return", "Keypad 0", "F8"), and
// CONTROL is a button number 1 to ScriptPadButtons, a button of the default
// pad configuration by the pad word it gives ("a" 1, "b" 2, "c" 3, "x" 4,
// "l" 7, "r" 8, "start" 9) or a direction of the stick ("left", "right",
// "up", "down": down moves the stick to that end of its axis, up centres
// the axis); controls and axis letters in any case. A script that names
// game pad P has pads 1 to P, plugged in before the game starts.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tarvex {

enum class ScriptAction { Down, Up, Press, Grab, Quit, Axis };

// The game pads a script can drive, and the buttons each has.
inline constexpr int ScriptPadCount = 4;
inline constexpr int ScriptPadButtons = 10;

// A game pad's control in a pad line: a button 1 to ScriptPadButtons, or
// one of these.
inline constexpr int PadStickLeft = -1;
inline constexpr int PadStickRight = -2;
inline constexpr int PadStickUp = -3;
inline constexpr int PadStickDown = -4;
inline constexpr int PadAxisX = -5;  // of axis lines
inline constexpr int PadAxisY = -6;
// The stick's axes at rest and at their ends, in DirectInput's range.
inline constexpr s32 PadAxisLow = 0;
inline constexpr s32 PadAxisCentre = 32768;
inline constexpr s32 PadAxisHigh = 65535;

struct ScriptLine {
  int number = 0;      // line number in the file, from 1
  std::string anchor;  // empty: counted from the start
  u32 reads = 0;       // N
  ScriptAction action = ScriptAction::Quit;
  int scancode = 0;    // SDL scancode of down, up and press of a key
  std::string name;    // of grab
  int pad = 0;         // the pad a pad line names (from one), none on other lines
  int control = 0;     // the pad's control (button number, PadStick*, PadAxis*)
  s32 value = 0;       // of axis lines: the axis position
};

struct ScriptParseResult {
  std::vector<ScriptLine> lines;
  int errorLine = 0;  // 0: the script is well formed
  std::string error;  // what is wrong with that line
};

ScriptParseResult ParseInputScript(std::string_view text);

// The highest game pad the lines name (0: none), the pads a run plugs in.
int ScriptPadsNamed(const std::vector<ScriptLine>& lines);

// What acts at one moment: a key or a pad's control going down or up, an
// axis move, a grab or the quit. (A press is given as its down and, three
// reads later, its up.)
struct ScriptEvent {
  ScriptAction action = ScriptAction::Quit;
  int scancode = 0;
  std::string name;
  int pad = 0;  // the pad of a pad's control (from one); none for a key
  int control = 0;
  s32 value = 0;
};

class ScriptSchedule {
 public:
  explicit ScriptSchedule(std::vector<ScriptLine> lines);

  // The start: what the lines without an anchor and with N = 0 do.
  std::vector<ScriptEvent> Start();
  // An entry of the anchor: what its lines with N = 0 do now; the others
  // are due N reads later.
  std::vector<ScriptEvent> Enter(std::string_view anchor);
  // One more read of the window messages: what is due at it, in the order
  // the lines (and the entries) came.
  std::vector<ScriptEvent> Read();

  u64 Reads() const { return reads_; }

 private:
  // Queues what the line does `after` reads from now (0: now, into *now).
  void Schedule(const ScriptLine& line, u64 after, std::vector<ScriptEvent>* now);
  void Queue(u64 due, ScriptEvent event);

  std::vector<ScriptLine> lines_;
  u64 reads_ = 0;
  u64 order_ = 0;
  // By (read due, order queued).
  std::map<std::pair<u64, u64>, ScriptEvent> pending_;
};

}  // namespace tarvex
