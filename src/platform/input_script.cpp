/*
 * Turns script text into checked lines, then plays them out against a counter of reads. Parsing
 * takes words off the front of each line; an empty error string means success, and the first bad
 * line ends the parse. The schedule keeps the parsed lines: the start and each anchor entry pick
 * from them, returning what acts at once and queueing the rest by due read. Each read advances the
 * counter and drains what has come due. Presses are split into a down and a queued up on the way
 * out, so callers never receive a Press event.
 */
#include "platform/input_script.h"

#include <SDL.h>

#include <algorithm>

#include "platform/ascii_case.h"

namespace tarvex {

namespace {

// A key pressed stays down for this many reads.
constexpr u64 PressReads = 3;
// Nine digits reach at most 999999999, which fits the u32 count without an overflow check.
constexpr std::size_t MaxCountDigits = 9;
constexpr std::size_t MaxGrabName = 64;

// Counting the carriage return as a blank lets scripts with CRLF line ends parse like those with
// plain newlines.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of s (up to a blank), and s after it.
std::string_view TakeWord(std::string_view* s) {
  // Expects *s to have no leading blank, or the word comes out empty. The remainder is trimmed
  // again, so calls can be chained and an empty word means that nothing is left.
  std::size_t n = 0;
  while (n < s->size() && !Blank((*s)[n])) ++n;
  const std::string_view word = s->substr(0, n);
  *s = Trimmed(s->substr(n));
  return word;
}

bool AnchorName(std::string_view s) {
  if (s.empty() || Digit(s[0])) return false;
  for (char c : s) {
    if (!Letter(c) && !Digit(c) && c != '_') return false;
  }
  return true;
}

bool GrabName(std::string_view s) {
  if (s.empty() || s.size() > MaxGrabName || s[0] == '.') return false;
  for (char c : s) {
    if (!Letter(c) && !Digit(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// A whole decimal number of at most `digits` digits into *value.
bool SmallNumber(std::string_view s, std::size_t digits, s32* value) {
  // The length limit also guards the arithmetic: callers ask for at most 5 digits, so v stays
  // within 99999. Signs are refused, as they are not digits.
  if (s.empty() || s.size() > digits) return false;
  s32 v = 0;
  for (char c : s) {
    if (!Digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The control a pad line names: a button number, a button of the default
// pad configuration by the pad word it gives, or a stick direction; 0 when
// the word names none.
int PadControlNamed(std::string_view word) {
  s32 button = 0;
  // A word that reads as a number is settled here: "10" gives button 10, while "0" and "11" give
  // 0. Longer numbers fall through to the names and match none.
  if (SmallNumber(word, 2, &button)) return button >= 1 && button <= ScriptPadButtons ? button : 0;
  struct Named {
    const char* name;
    int control;
  };
  static constexpr Named kNamed[] = {
      {"a", 1},  {"b", 2},  {"c", 3},         {"x", 4},          {"l", 7},
      {"r", 8},  {"start", 9}, {"left", PadStickLeft}, {"right", PadStickRight},
      {"up", PadStickUp}, {"down", PadStickDown},
  };
  const std::string lowered = Lowered(word);
  for (const Named& n : kNamed) {
    if (lowered == n.name) return n.control;
  }
  return 0;
}

// The rest of a pad line after "pad": "P ACTION CONTROL" or "P axis x|y
// VALUE".
std::string ParsePad(std::string_view rest, ScriptLine* line) {
  const std::string_view number = TakeWord(&rest);
  if (number.empty()) return "pad without a pad number";
  s32 pad = 0;
  if (!SmallNumber(number, 1, &pad) || pad < 1 || pad > ScriptPadCount) {
    return "bad pad number \"" + std::string(number) + "\" (1 to " + std::to_string(ScriptPadCount) + ")";
  }
  line->pad = pad;
  const std::string action(TakeWord(&rest));
  if (action.empty()) return "pad " + std::string(number) + " without an action";
  if (action == "down" || action == "up" || action == "press") {
    line->action = action == "down" ? ScriptAction::Down : action == "up" ? ScriptAction::Up : ScriptAction::Press;
    if (rest.empty()) return "pad " + action + " without a button or direction";
    // The whole remainder is looked up, so a stray word after the control makes it unknown.
    line->control = PadControlNamed(rest);
    if (line->control == 0) return "unknown pad button or direction \"" + std::string(rest) + "\"";
    return {};
  }
  if (action == "axis") {
    line->action = ScriptAction::Axis;
    const std::string axis = Lowered(TakeWord(&rest));
    if (axis != "x" && axis != "y") return "pad axis without x or y";
    if (rest.empty()) return "pad axis without a value";
    line->control = axis == "x" ? PadAxisX : PadAxisY;
    // Five digits still allow 65536 to 99999, hence the separate upper check; the lower end needs
    // none because a minus sign does not parse.
    if (!SmallNumber(rest, 5, &line->value) || line->value > PadAxisHigh) {
      return "bad axis value \"" + std::string(rest) + "\" (0 to " + std::to_string(PadAxisHigh) + ")";
    }
    return {};
  }
  return "unknown pad action \"" + action + "\"";
}

// Parses one line that is not blank; an empty string when it is well formed.
std::string ParseLine(std::string_view text, ScriptLine* line) {
  std::string_view rest = text;
  std::string_view when = TakeWord(&rest);
  // Only the first word is searched, so a plus sign in a key name is left alone. "menu+30" gives
  // the anchor "menu" and leaves "30" as the count; "+30" fails on its empty anchor.
  if (const std::size_t plus = when.find('+'); plus != std::string_view::npos) {
    line->anchor = std::string(when.substr(0, plus));
    if (!AnchorName(line->anchor)) return "bad anchor \"" + line->anchor + "\"";
    when.remove_prefix(plus + 1);
  }
  if (when.empty()) return "no read count";
  if (when.size() > MaxCountDigits) return "read count \"" + std::string(when) + "\" too long";
  u32 reads = 0;
  for (char c : when) {
    if (!Digit(c)) return "bad read count \"" + std::string(when) + "\"";
    reads = reads * 10 + static_cast<u32>(c - '0');
  }
  line->reads = reads;

  const std::string_view action = TakeWord(&rest);
  if (action.empty()) return "no action";
  if (action == "down" || action == "up" || action == "press") {
    line->action = action == "down" ? ScriptAction::Down
                   : action == "up" ? ScriptAction::Up
                                    : ScriptAction::Press;
    if (rest.empty()) return std::string(action) + " without a key";
    // Takes everything left rather than one word, because SDL key names may contain blanks, and
    // copies it because SDL needs a terminated string.
    const std::string key(rest);
    const SDL_Scancode code = SDL_GetScancodeFromName(key.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return "unknown key \"" + key + "\"";
    line->scancode = static_cast<int>(code);
    return {};
  }
  if (action == "grab") {
    line->action = ScriptAction::Grab;
    if (rest.empty()) return "grab without a name";
    if (!GrabName(rest)) return "bad grab name \"" + std::string(rest) + "\"";
    line->name = std::string(rest);
    return {};
  }
  if (action == "pad") return ParsePad(rest, line);
  if (action == "quit") {
    line->action = ScriptAction::Quit;
    if (!rest.empty()) return "quit takes nothing after it";
    return {};
  }
  return "unknown action \"" + std::string(action) + "\"";
}

// The up that ends a press of the same key or pad control.
ScriptEvent ReleaseOf(const ScriptEvent& press) {
  // Copies what identifies the key or control; name and value keep their defaults, as an up uses
  // neither.
  ScriptEvent up;
  up.action = ScriptAction::Up;
  up.scancode = press.scancode;
  up.pad = press.pad;
  up.control = press.control;
  return up;
}

}  // namespace

ScriptParseResult ParseInputScript(std::string_view text) {
  ScriptParseResult result;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // Without a newline, end is npos and substr takes all that remains, so a last line with no
    // line end is still parsed.
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) {
      raw = raw.substr(0, hash);
    }
    raw = Trimmed(raw);
    if (raw.empty()) continue;
    ScriptLine line;
    line.number = number;
    if (std::string error = ParseLine(raw, &line); !error.empty()) {
      // A script is accepted whole or not at all: the good lines before the bad one are dropped
      // too.
      result.lines.clear();
      result.errorLine = number;
      result.error = std::move(error);
      return result;
    }
    result.lines.push_back(std::move(line));
  }
  return result;
}

// Lines without a pad hold 0 and do not raise the maximum. Naming only pad 3 gives 3, not 1.
int ScriptPadsNamed(const std::vector<ScriptLine>& lines) {
  int pads = 0;
  for (const ScriptLine& line : lines) pads = std::max(pads, line.pad);
  return pads;
}

ScriptSchedule::ScriptSchedule(std::vector<ScriptLine> lines) : lines_(std::move(lines)) {}

// The rising order number makes each key unique, so emplace never drops an event, and events due
// at the same read come out in the order they were queued.
void ScriptSchedule::Queue(u64 due, ScriptEvent event) {
  pending_.emplace(std::make_pair(due, order_++), std::move(event));
}

// A delayed press is queued whole and split only when Read reaches it. The event copies the line's
// data because an anchored line can be scheduled again at a later entry.
void ScriptSchedule::Schedule(const ScriptLine& line, u64 after, std::vector<ScriptEvent>* now) {
  ScriptEvent event{line.action, line.scancode, line.name, line.pad, line.control, line.value};
  if (after > 0) {
    Queue(reads_ + after, std::move(event));
    return;
  }
  if (event.action == ScriptAction::Press) {
    Queue(reads_ + PressReads, ReleaseOf(event));
    event.action = ScriptAction::Down;
  }
  now->push_back(std::move(event));
}

// Meant to be called once, before the first read: counts are taken from the current reads_, and a
// second call would queue the same lines again.
std::vector<ScriptEvent> ScriptSchedule::Start() {
  std::vector<ScriptEvent> now;
  for (const ScriptLine& line : lines_) {
    if (line.anchor.empty()) Schedule(line, line.reads, &now);
  }
  return now;
}

// Entering again adds a fresh set of events and cancels none still pending from the earlier entry.
std::vector<ScriptEvent> ScriptSchedule::Enter(std::string_view anchor) {
  std::vector<ScriptEvent> now;
  for (const ScriptLine& line : lines_) {
    if (!line.anchor.empty() && line.anchor == anchor) Schedule(line, line.reads, &now);
  }
  return now;
}

// The counter moves first, so a count of 1 acts at the first call after scheduling. With "2 press
// Return" the second read returns the down and the fifth the up.
std::vector<ScriptEvent> ScriptSchedule::Read() {
  ++reads_;
  std::vector<ScriptEvent> now;
  // The map is sorted by due read, so checking its front is enough. The loop ends even when
  // presses add events, since those fall due three reads later.
  while (!pending_.empty() && pending_.begin()->first.first <= reads_) {
    ScriptEvent event = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    if (event.action == ScriptAction::Press) {
      // Its up is queued behind everything already due at that read.
      Queue(reads_ + PressReads, ReleaseOf(event));
      event.action = ScriptAction::Down;
    }
    now.push_back(std::move(event));
  }
  return now;
}

}  // namespace tarvex
