// The input script's lines and its schedule: what a line means, which lines
// are malformed (and on which line the parse stops), and when each action
// acts: counted from the start or from every entry of its anchor, a press
// held for three reads.
#include "platform/input_script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Checks an input script in two stages: parsing text into lines, and playing those lines through a
// schedule. Tables of well-formed key and pad lines are compared field by field, and a
// parameterized suite feeds in one malformed line at a time and looks for its line number and part
// of its message. The schedule tests then call Start, Read and Enter in a fixed order and compare
// the events each call returns, written as short strings. The order of those calls is the clock:
// only Read advances the count, while Start and Enter give what is due at that moment.
struct InputScriptLineCase {
  const char* text;
  const char* anchor;
  u32 reads;
  ScriptAction action;
  int scancode;
  const char* name;
};

TEST(InputScript, WellFormedLines) {
  // Between them the rows cover tabs and repeated blanks, a trailing comment, a carriage return at
  // the end, a key name in lower case and one with a space in it. 999999999 is the largest count
  // accepted; one more digit is refused in the malformed cases below.
  const InputScriptLineCase cases[] = {
      {"0 quit", "", 0, ScriptAction::Quit, 0, ""},
      {"TitleScreen+40 press Return", "TitleScreen", 40, ScriptAction::Press, SDL_SCANCODE_RETURN, ""},
      {"  12\tdown   Keypad 0  # the keypad's 0", "", 12, ScriptAction::Down, SDL_SCANCODE_KP_0, ""},
      {"Race+0 up escape", "Race", 0, ScriptAction::Up, SDL_SCANCODE_ESCAPE, ""},
      {"_a1+3 down F8\r", "_a1", 3, ScriptAction::Down, SDL_SCANCODE_F8, ""},
      {"7 grab title_1.b-2", "", 7, ScriptAction::Grab, 0, "title_1.b-2"},
      {"999999999 quit #", "", 999999999, ScriptAction::Quit, 0, ""},
  };
  for (const InputScriptLineCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptParseResult parsed = ParseInputScript(c.text);
    ASSERT_EQ(parsed.errorLine, 0) << parsed.error;
    // Fatal, because lines[0] is read next. It ends the whole test, so the rows after a failing
    // one are not run.
    ASSERT_EQ(parsed.lines.size(), 1u);
    const ScriptLine& line = parsed.lines[0];
    EXPECT_EQ(line.number, 1);
    EXPECT_EQ(line.anchor, c.anchor);
    EXPECT_EQ(line.reads, c.reads);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.scancode, c.scancode);
    EXPECT_EQ(line.name, c.name);
  }
}

TEST(InputScript, CommentsAndBlankLinesCountAsLines) {
  const ScriptParseResult parsed =
      ParseInputScript("# a script\n\n3 press Space\n   \n# more\nCourseSelectScreen+2 quit");
  ASSERT_EQ(parsed.errorLine, 0) << parsed.error;
  ASSERT_EQ(parsed.lines.size(), 2u);
  EXPECT_EQ(parsed.lines[0].number, 3);
  EXPECT_EQ(parsed.lines[1].number, 6);
  EXPECT_TRUE(ParseInputScript("").lines.empty());
  EXPECT_EQ(ParseInputScript("\n#\n").errorLine, 0);
}

// Pad lines: the pad, the control (a button by number or by the pad word
// the default configuration gives it, a stick direction, an axis) and the
// axis value; words of the controls and axes in any case.
struct InputScriptPadCase {
  const char* text;
  int pad;
  ScriptAction action;
  int control;
  s32 value;
};

TEST(InputScript, PadLines) {
  // Letters map to button numbers, so A is 1, x is 4, L is 7 and Start is 9, and "09" is read as
  // decimal 9. The same word can mean different things by position: x is a button after down but
  // an axis after axis, and in "down down" the second word is a stick direction. The value stays 0
  // unless the action is an axis move.
  const InputScriptPadCase cases[] = {
      {"0 pad 1 down 1", 1, ScriptAction::Down, 1, 0},
      {"Race+3 pad 4 up 10", 4, ScriptAction::Up, 10, 0},
      {"5 pad 2 press 09", 2, ScriptAction::Press, 9, 0},
      {"5 pad 3 down A", 3, ScriptAction::Down, 1, 0},
      {"5 pad 3 down b", 3, ScriptAction::Down, 2, 0},
      {"5 pad 3 down c", 3, ScriptAction::Down, 3, 0},
      {"5 pad 3 down x", 3, ScriptAction::Down, 4, 0},
      {"5 pad 3 down L", 3, ScriptAction::Down, 7, 0},
      {"5 pad 3 down r", 3, ScriptAction::Down, 8, 0},
      {"5 pad 3 press Start  # the start button", 3, ScriptAction::Press, 9, 0},
      {"5 pad 1 down left", 1, ScriptAction::Down, PadStickLeft, 0},
      {"5 pad 1 up RIGHT", 1, ScriptAction::Up, PadStickRight, 0},
      {"5 pad 1 press up", 1, ScriptAction::Press, PadStickUp, 0},
      {"5 pad 1 down down", 1, ScriptAction::Down, PadStickDown, 0},
      {"5 pad 2 axis x 0", 2, ScriptAction::Axis, PadAxisX, 0},
      {"5 pad 2 axis Y 65535", 2, ScriptAction::Axis, PadAxisY, 65535},
      {"5\tpad  2\taxis x   24576 ", 2, ScriptAction::Axis, PadAxisX, 24576},
  };
  for (const InputScriptPadCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptParseResult parsed = ParseInputScript(c.text);
    ASSERT_EQ(parsed.errorLine, 0) << parsed.error;
    ASSERT_EQ(parsed.lines.size(), 1u);
    const ScriptLine& line = parsed.lines[0];
    EXPECT_EQ(line.pad, c.pad);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.control, c.control);
    EXPECT_EQ(line.value, c.value);
    EXPECT_EQ(line.scancode, 0);
  }
  // Key lines name no pad; a script has the pads up to the highest named.
  EXPECT_EQ(ParseInputScript("5 down A\n").lines[0].pad, 0);
  EXPECT_EQ(ScriptPadsNamed(ParseInputScript("0 down A\n1 quit\n").lines), 0);
  // The result is the highest pad number, not a count of pads: pads 3 and 1 are named, and the
  // answer is 3. The key line adds nothing.
  EXPECT_EQ(ScriptPadsNamed(ParseInputScript("0 pad 3 down a\n1 pad 1 up a\n2 down B\n").lines), 3);
}

struct InputScriptBadCase {
  const char* line;
  const char* error;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. It makes a failing case show its script line instead of the raw bytes of two pointers.
void PrintTo(const InputScriptBadCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class InputScriptMalformed : public ::testing::TestWithParam<InputScriptBadCase> {};

// The bad line is line 3, after a good line and a comment; nothing of the
// script is kept.
TEST_P(InputScriptMalformed, StopsAtTheLineWithItsNumber) {
  // The good line before the bad one shows that lines already parsed are dropped as well, and the
  // one after it that parsing doesn't resume.
  const std::string text = std::string("1 press Return\n# fine so far\n") + GetParam().line +
                           "\n4 quit\n";
  const ScriptParseResult parsed = ParseInputScript(text);
  EXPECT_EQ(parsed.errorLine, 3);
  EXPECT_NE(parsed.error.find(GetParam().error), std::string::npos) << parsed.error;
  EXPECT_TRUE(parsed.lines.empty());
}

// The expected message shows which check refuses a line first. Without a plus sign the first word
// is taken as the count, so "quit" alone is a bad read count; with one, the text is split at the
// first plus, so "Title+Race+5" has the anchor Title and the bad count "Race+5". Action words are
// case-sensitive, unlike the names of keys and controls. Several rows sit just outside a limit:
// pads 0 and 5, buttons 0 and 11, and axis value 65536. The long grab name has 65 characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptMalformed,
    ::testing::Values(InputScriptBadCase{"quit", "bad read count"},
                      InputScriptBadCase{"5", "no action"},
                      InputScriptBadCase{"+5 quit", "bad anchor"},
                      InputScriptBadCase{"Title+ quit", "no read count"},
                      InputScriptBadCase{"1Title+5 quit", "bad anchor"},
                      InputScriptBadCase{"Ti-tle+5 quit", "bad anchor"},
                      InputScriptBadCase{"Title+Race+5 quit", "bad read count"},
                      InputScriptBadCase{"-1 quit", "bad read count"},
                      InputScriptBadCase{"5x quit", "bad read count"},
                      InputScriptBadCase{"1000000000 quit", "too long"},
                      InputScriptBadCase{"5 jump", "unknown action"},
                      InputScriptBadCase{"5 Quit", "unknown action"},
                      InputScriptBadCase{"5 press", "without a key"},
                      InputScriptBadCase{"5 down NoSuchKey", "unknown key"},
                      InputScriptBadCase{"5 up Return Return", "unknown key"},
                      InputScriptBadCase{"5 grab", "without a name"},
                      InputScriptBadCase{"5 grab ../title", "bad grab name"},
                      InputScriptBadCase{"5 grab a b", "bad grab name"},
                      InputScriptBadCase{"5 grab .title", "bad grab name"},
                      InputScriptBadCase{"5 grab "
                                         "a123456789a123456789a123456789a123456789a123456789a1234"
                                         "56789abcde",
                                         "bad grab name"},
                      InputScriptBadCase{"5 quit now", "quit takes nothing"},
                      InputScriptBadCase{"5 pad", "without a pad number"},
                      InputScriptBadCase{"5 pad 0 down a", "bad pad number"},
                      InputScriptBadCase{"5 pad 5 down a", "bad pad number"},
                      InputScriptBadCase{"5 pad 12 down a", "bad pad number"},
                      InputScriptBadCase{"5 pad one down a", "bad pad number"},
                      InputScriptBadCase{"5 pad 1", "without an action"},
                      InputScriptBadCase{"5 pad 1 hold a", "unknown pad action"},
                      InputScriptBadCase{"5 pad 1 Down a", "unknown pad action"},
                      InputScriptBadCase{"5 pad 1 down", "without a button or direction"},
                      InputScriptBadCase{"5 pad 1 press 0", "unknown pad button"},
                      InputScriptBadCase{"5 pad 1 press 11", "unknown pad button"},
                      InputScriptBadCase{"5 pad 1 down y", "unknown pad button"},
                      InputScriptBadCase{"5 pad 1 down Return", "unknown pad button"},
                      InputScriptBadCase{"5 pad 1 down a b", "unknown pad button"},
                      InputScriptBadCase{"5 pad 1 axis", "without x or y"},
                      InputScriptBadCase{"5 pad 1 axis z 100", "without x or y"},
                      InputScriptBadCase{"5 pad 1 axis x", "without a value"},
                      InputScriptBadCase{"5 pad 1 axis x 65536", "bad axis value"},
                      InputScriptBadCase{"5 pad 1 axis x -1", "bad axis value"},
                      InputScriptBadCase{"5 pad 1 axis x 100000", "bad axis value"},
                      InputScriptBadCase{"5 pad 1 axis x 1 2", "bad axis value"}));

// What acts, as "down KEY", "up KEY", "grab NAME" or "quit"; a pad's
// control as "down pad P/C", "up pad P/C" or "axis pad P/C V".
std::vector<std::string> InputScriptActs(const std::vector<ScriptEvent>& events) {
  std::vector<std::string> out;
  for (const ScriptEvent& e : events) {
    // Pad 0 marks a key event. The string is built for each event, but grab and quit don't use it.
    const std::string key = e.pad != 0 ? "pad " + std::to_string(e.pad) + "/" + std::to_string(e.control)
                                       : SDL_GetScancodeName(static_cast<SDL_Scancode>(e.scancode));
    switch (e.action) {
      case ScriptAction::Down: out.push_back("down " + key); break;
      case ScriptAction::Up: out.push_back("up " + key); break;
      case ScriptAction::Grab: out.push_back("grab " + e.name); break;
      case ScriptAction::Quit: out.push_back("quit"); break;
      // The schedule has to turn a press into a down and a later up. If one came through whole,
      // this text would show up in the comparison instead of the event going missing.
      case ScriptAction::Press: out.push_back("press, not split"); break;
      case ScriptAction::Axis: out.push_back("axis " + key + " " + std::to_string(e.value)); break;
    }
  }
  return out;
}

using Acts = std::vector<std::string>;

TEST(InputScriptSchedule, LinesWithoutAnAnchorActOnceCountedFromTheStart) {
  // The last line waits for an anchor that this test never enters, so its quit must not appear.
  ScriptSchedule s(ParseInputScript("0 down A\n2 up A\n3 press B\n3 grab g\n5 quit\n"
                                    "Title+0 quit\n").lines);
  EXPECT_EQ(InputScriptActs(s.Start()), (Acts{"down A"}));
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up A"}));
  // Events due at the same read come in script order. The parentheses keep the preprocessor from
  // splitting the macro argument at the comma inside the braces.
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"down B", "grab g"}));
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"quit"}));
  // B went down at read 3, so its release is due at read 6. It still comes although quit was
  // returned at read 5: the schedule itself doesn't stop there.
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up B"}));  // three reads after its down
  for (int i = 0; i < 10; ++i) EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  // Six reads above and ten in the loop; Start doesn't count as one.
  EXPECT_EQ(s.Reads(), 16u);
}

// A pad's press is its control's down and, three reads later, the up of the
// same pad and control; axis moves act once, like the other actions.
TEST(InputScriptSchedule, PadControlsActAsKeysDo) {
  ScriptSchedule s(ParseInputScript("0 pad 2 press a\n1 pad 1 press left\n1 pad 3 axis y 100\n"
                                    "T+0 pad 4 press 10\n").lines);
  EXPECT_EQ(InputScriptActs(s.Start()), (Acts{"down pad 2/1"}));
  // Directions and axes are negative control numbers, here -1 for left and -6 for the y axis, so
  // they can't collide with buttons 1 to 10.
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"down pad 1/-1", "axis pad 3/-6 100"}));
  // Entered after read 1, so the +0 line acts at once and its release falls at read 4, the same
  // read as that of the stick pressed at read 1.
  EXPECT_EQ(InputScriptActs(s.Enter("T")), (Acts{"down pad 4/10"}));
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up pad 2/1"}));
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up pad 1/-1", "up pad 4/10"}));
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
}

TEST(InputScriptSchedule, AnchoredLinesActAfterEveryEntryOfTheirAnchor) {
  ScriptSchedule s(ParseInputScript("T+0 press X\nT+2 grab t\nU+1 quit\n").lines);
  EXPECT_EQ(InputScriptActs(s.Start()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Enter("T")), (Acts{"down X"}));  // after read 2
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"grab t"}));
  // Pressed on entry after read 2, released at read 5. The next entry follows this release, so the
  // second press starts with the key up.
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up X"}));
  // Entered again at read 5, and the other anchor too; names are exact.
  EXPECT_EQ(InputScriptActs(s.Enter("T")), (Acts{"down X"}));
  EXPECT_EQ(InputScriptActs(s.Enter("U")), Acts{});
  // Anchor names are case-sensitive: "t" matches no line, and the entry of "T" still pending is
  // not disturbed.
  EXPECT_EQ(InputScriptActs(s.Enter("t")), Acts{});
  // Both anchors were entered after read 5 and run side by side: U+1 falls at read 6, T+2 at read
  // 7 and the release of X at read 8.
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"quit"}));
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"grab t"}));
  EXPECT_EQ(InputScriptActs(s.Read()), (Acts{"up X"}));
  // Once an entry's lines have acted they stay quiet until the anchor is entered again.
  EXPECT_EQ(InputScriptActs(s.Read()), Acts{});
}

}  // namespace
}  // namespace tarvex
