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
// where KEY is the rest of the line, an SDL scancode name as
// SDL_GetScancodeFromName reads it ("Return", "Keypad 0", "F8").
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tarvex {

enum class ScriptAction { Down, Up, Press, Grab, Quit };

struct ScriptLine {
  int number = 0;      // line number in the file, from 1
  std::string anchor;  // empty: counted from the start
  u32 reads = 0;       // N
  ScriptAction action = ScriptAction::Quit;
  int scancode = 0;    // SDL scancode of down, up and press
  std::string name;    // of grab
};

struct ScriptParseResult {
  std::vector<ScriptLine> lines;
  int errorLine = 0;  // 0: the script is well formed
  std::string error;  // what is wrong with that line
};

ScriptParseResult ParseInputScript(std::string_view text);

// What acts at one moment: a key going down or up, a grab or the quit.
// (A press is given as its down and, three reads later, its up.)
struct ScriptEvent {
  ScriptAction action = ScriptAction::Quit;
  int scancode = 0;
  std::string name;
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
