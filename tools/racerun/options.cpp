/*
 * Turns the runner's arguments into the settings of one race, in two stages. A loop takes the
 * arguments from left to right, refuses unknown or repeated names and stores each value as soon as
 * its own range check passes. Only then are the options checked against one another, so their
 * order on the command line does not matter. The first problem found ends the parse with its
 * reason in the error string, and the settings may by then be partly filled, so a caller uses them
 * only after a true result. The network parser passes through here too, with options of its own
 * added to the user's.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>

#include "base/play_state.h"

namespace tarvex::racerun {

namespace {

// Two kinds of failure are kept apart because --course words them differently; the other callers
// only compare with Ok.
enum class Number { Ok, NotANumber, OutOfRange };

// A whole decimal number (digits, a minus sign before them at most) and
// whether it lies within [low, high]; however many digits it has, a number
// is a number, and one too large is out of range.
Number ParseNumber(std::string_view text, long low, long high, int* value) {
  // Only a minus sign is skipped, so "+5" and " 5" fail the digit test below. A lone "-" has no
  // digits left and is refused together with the empty text.
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == sign) return Number::NotANumber;
  for (std::size_t k = sign; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return Number::NotANumber;
  }
  // Leading zeros are dropped so that the length test counts significant digits:
  // "0000000000000007" is still 7. The last digit is kept whatever it is, so "000" becomes "0" and
  // not an empty text.
  std::size_t first = sign;
  while (first + 1 < text.size() && text[first] == '0') ++first;
  // Twelve digits fit a long long, so the conversion below cannot overflow. The largest limit used
  // in this file, 2147483647, has ten digits, so a longer number lies outside every range asked
  // for here; a caller with wider limits would need this bound raised.
  if (text.size() - first > 12) return Number::OutOfRange;
  // strtoll needs a terminated string, and the view may be a piece from the middle of "0,1,2",
  // hence the copy.
  long long v = std::strtoll(std::string(text.substr(first)).c_str(), nullptr, 10);
  if (sign != 0) v = -v;
  // *value is written only on success, so a refused number leaves the caller's default as it was.
  // The limits must themselves fit an int for the cast to keep the number.
  if (v < low || v > high) return Number::OutOfRange;
  *value = static_cast<int>(v);
  return Number::Ok;
}

// Characters "A,B,...", one to five of them, each 0-9, into the first slots;
// their count into *count.
bool ParseCharacters(std::string_view text, int (&chars)[5], int* count, std::string* error) {
  *count = 0;
  std::size_t start = 0;
  // Takes one piece between commas on each turn: "3,7" gives 3, then 7, and stops at the piece
  // with no comma after it. An empty piece is not a number, so an empty text, "1,,2" and "1,2,"
  // all fail, and a successful count is at least one.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    int c = 0;
    if (ParseNumber(text.substr(start, end - start), 0, 9, &c) != Number::Ok) {
      *error = "--chars takes characters 0 to 9, one for each racer, as 0,1,2,3,4 (got \"" +
               std::string(text) + "\")";
      return false;
    }
    // Characters past the fifth are counted but not stored, which keeps the writes inside the
    // array and lets the message below give the real count: "0,1,2,3,4,5" reports 6.
    if (*count < 5) chars[*count] = c;
    ++*count;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (*count > 5) {
    *error = "--chars takes one to five characters, one for each racer (got " +
             std::to_string(*count) + ")";
    return false;
  }
  // The unused slots are set as well, so what the array holds on success depends on the text
  // alone.
  for (int k = *count; k < 5; ++k) chars[k] = 0;
  return true;
}

// Every option the runner knows.
constexpr std::string_view KnownOptions[] = {
    "--course", "--chars", "--racers",      "--players", "--views",      "--frames",
    "--mode",   "--submode", "--difficulty", "--pads",   "--weather",    "--time",
    "--racer-state", "--places", "--soft",  "--d3d",     "--grab",       "--grab-every",
    "--record", "--demo", "--follow", "--pads-out", "--pickups",
};

}  // namespace

// The ranges and defaults in this text are written by hand and repeat the checks in ParseOptions,
// so a changed limit has to change in both places. The network usage is printed straight after it,
// which is why it ends with a newline.
const char* UsageText() {
  return "usage: racerun --course N --chars A,B,... --racers N --players N --frames N\n"
         "               [--mode M --submode S] [--difficulty D] [--pads FILE] [--weather W]\n"
         "               [--time T] [--follow [--pickups]] [--pads-out FILE]\n"
         "               [--racer-state] [--places] [--soft 8|15|16 | --d3d]\n"
         "               [--grab DIR [--grab-every N]] [--record FILE] [--views 1|2|4]\n"
         "       racerun --demo FILE [--frames N] [--racer-state] [--places] [--soft 8|15|16 | --d3d]\n"
         "               [--grab DIR [--grab-every N]]\n"
         "  --course N      course 1 to 5\n"
         "  --chars         the characters (0 to 9) of the racers, one for each\n"
         "  --racers N      racers in the race, 1 to 5\n"
         "  --players N     players driven by pads, 1 to 4 and at most --racers\n"
         "  --views V       split-screen views 1, 2 or 4, at most --players\n"
         "                  (default: one view per player)\n"
         "  --frames N      frames to run after the start countdown's pre-roll\n"
         "                  (and, racing over the network with --sync 3, after\n"
         "                  every machine's go), 0 to 2147483647\n"
         "  --mode M        GameMode, 0 to 4 (default 0, a single race)\n"
         "  --submode S     SubMode, 0 to 3 (default 0)\n"
         "  --difficulty D  0 easy, 1 normal, 2 hard (default 1)\n"
         "  --pads FILE     pad script: lines FROM TO PLAYER 0xWORD, # comments;\n"
         "                  PLAYER one of the race's players\n"
         "  --follow        player 0 steers along the course's racing line and accelerates\n"
         "                  (its lines of --pads are not used); \"go N\" follows the line of\n"
         "                  frame N, on which the start countdown ended\n"
         "  --pickups       with --follow: player 0 also steers through the course's tokens and\n"
         "                  emeralds still on it, each as it comes a little ahead; the last\n"
         "                  lines say how many tokens (\"tokens N\") and which emeralds\n"
         "                  (\"emeralds BITS\", bit 0 the first) player 0 took\n"
         "  --pads-out FILE write the pad words the players held as a pad script\n"
         "  --weather W     0 clear, 1 rain, 2 snow (default: the game's choice)\n"
         "  --time T        time of day 0 to 3 (default: the game's choice)\n"
         "  --racer-state   each racer's x y z heading speedFwd lap place after each frame\n"
         "  --places        the racers' numbers in place order, the leader first, after each frame\n"
         "  --soft D        software renderer at D bits per pixel (default 16)\n"
         "  --d3d           the Direct3D renderer\n"
         "  --grab DIR      save drawn frames into DIR (made if missing) as frame<n>.raw,\n"
         "                  the screen's R G B bytes, and frame<n>.ppm, the same as a picture\n"
         "  --grab-every N  every Nth drawn frame from frame 0 (default 1)\n"
         "  --record FILE   write the race run as a demo file: a single race (--racers 5\n"
         "                  --players 1) or a split-screen race (--mode 1, every racer a\n"
         "                  player with a view)\n"
         "  --demo FILE     play a demo file back as the attract mode does; its header sets the\n"
         "                  race up, and --frames (default: the whole demo) how far it runs\n"
         "Each option is given once. Run it in the folder that holds the data tree\n"
         "(mkdata DIR writes a sample one).\n";
}

// *o must come in with its defaults: views and grabEvery at 0 and an unset weather or time are
// read below as "not given".
bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  // These record that an option appeared, which its stored value cannot always tell: --soft 16
  // leaves the same depth as the default. --mode and --submode share one flag because it is only
  // used to refuse either of them beside --demo.
  bool haveCourse = false, haveChars = false, haveRacers = false, havePlayers = false,
       haveFrames = false, haveSoft = false, haveMode = false, haveDifficulty = false;
  int charCount = 0;
  std::set<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (std::find(std::begin(KnownOptions), std::end(KnownOptions), name) == std::end(KnownOptions)) {
      *error = "unknown option \"" + std::string(name) + "\"";
      return false;
    }
    // insert reports false for a name already in the set. Because of this rule the network parser
    // adds its own --frames for a joining machine only when the user gave none.
    if (!given.insert(name).second) {
      *error = std::string(name) + " is given twice: give each option once";
      return false;
    }
    // The option's value: the next argument.
    auto value = [&](std::string_view* out) {
      // Taking the value moves the loop's own index, so the next turn starts at the argument after
      // it. The value is not tested for leading dashes, so "--course -3" gets as far as the range
      // check and is reported as an unknown course.
      if (i + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // A numeric option within [low, high], with what it means for the
    // message, which names the range whatever was wrong with the number.
    auto number = [&](long low, long high, const char* range, int* out) {
      std::string_view text;
      // When the value is absent, value() has already written the message, and it must not be
      // replaced by the one about the range.
      if (!value(&text)) return false;
      if (ParseNumber(text, low, high, out) != Number::Ok) {
        *error = std::string(name) + " must be " + range + " (got \"" + std::string(text) + "\")";
        return false;
      }
      return true;
    };
    std::string_view text;
    // A new option needs both a branch here and an entry in KnownOptions: without the entry it is
    // refused above, and without the branch it is accepted and does nothing.
    if (name == "--course") {
      if (!value(&text)) return false;
      const Number n = ParseNumber(text, COURSE_ISLAND, CourseCount, &o->course);
      if (n == Number::NotANumber) {
        *error = "--course must be a number (got \"" + std::string(text) + "\")";
        return false;
      }
      if (n == Number::OutOfRange) {
        *error = "unknown course " + std::string(text) + " (the courses are 1 to 5)";
        return false;
      }
      haveCourse = true;
    } else if (name == "--chars") {
      if (!value(&text) || !ParseCharacters(text, o->chars, &charCount, error)) return false;
      haveChars = true;
    } else if (name == "--racers") {
      if (!number(1, 5, "1 to 5", &o->racers)) return false;
      haveRacers = true;
    } else if (name == "--players") {
      if (!number(1, 4, "1 to 4", &o->players)) return false;
      havePlayers = true;
    } else if (name == "--views") {
      if (!value(&text)) return false;
      if (text != "1" && text != "2" && text != "4") {
        *error = "--views must be 1, 2 or 4 (got \"" + std::string(text) + "\")";
        return false;
      }
      // The text is known to be a single digit here, so subtracting '0' gives its number.
      o->views = text[0] - '0';
    } else if (name == "--frames") {
      if (!number(0, 2147483647L, "a frame count 0 to 2147483647", &o->frames)) return false;
      haveFrames = true;
    } else if (name == "--mode") {
      if (!number(MODE_SINGLE, MODE_RIVAL_RACE, "a GameMode 0 to 4", &o->mode)) return false;
      haveMode = true;
    } else if (name == "--submode") {
      if (!number(SUB_RACE, SUB_BALLOONS, "a SubMode 0 to 3", &o->submode)) return false;
      haveMode = true;
    } else if (name == "--difficulty") {
      if (!number(0, 2, "0 (easy), 1 (normal) or 2 (hard)", &o->difficulty)) return false;
      haveDifficulty = true;
    } else if (name == "--pads") {
      if (!value(&text)) return false;
      o->pads = text;
    } else if (name == "--follow") {
      o->follow = true;
    } else if (name == "--pickups") {
      o->pickups = true;
    } else if (name == "--pads-out") {
      if (!value(&text)) return false;
      o->padsOut = text;
    } else if (name == "--weather") {
      int w = 0;
      if (!number(0, 2, "0 (clear), 1 (rain) or 2 (snow)", &w)) return false;
      // Goes through a local because the setting is optional: giving 0 (clear) is a choice, while
      // leaving it unset lets the game choose. The time of day works the same way.
      o->weather = w;
    } else if (name == "--time") {
      int t = 0;
      if (!number(0, 3, "a time of day 0 to 3", &t)) return false;
      o->timeOfDay = t;
    } else if (name == "--racer-state") {
      o->racerState = true;
    } else if (name == "--places") {
      o->places = true;
    } else if (name == "--soft") {
      if (!value(&text)) return false;
      if (text != "8" && text != "15" && text != "16") {
        *error = "--soft must be 8, 15 or 16 (got \"" + std::string(text) + "\")";
        return false;
      }
      o->depth = text == "8" ? 8 : (text == "15" ? 15 : 16);
      haveSoft = true;
    } else if (name == "--d3d") {
      o->direct3d = true;
    } else if (name == "--grab") {
      if (!value(&text)) return false;
      // An empty folder name means "no grabbing" to the rest of the runner, so it cannot be
      // accepted as a folder.
      if (text.empty()) {
        *error = "--grab needs a folder name";
        return false;
      }
      o->grabFolder = text;
    } else if (name == "--grab-every") {
      // The lower limit of 1 keeps 0 free to mean that the option was not given.
      if (!number(1, 2147483647L, "a frame count 1 to 2147483647", &o->grabEvery)) return false;
    } else if (name == "--record") {
      if (!value(&text)) return false;
      o->recordFile = text;
    } else if (name == "--demo") {
      if (!value(&text)) return false;
      o->demoFile = text;
    }
  }
  if (!o->demoFile.empty()) {
    // The demo file's header sets the race up; its streams drive it.
    if (haveCourse || haveChars || haveRacers || havePlayers || haveMode || haveDifficulty ||
        o->views != 0 || o->weather || o->timeOfDay || !o->pads.empty() || o->follow) {
      *error = "--demo takes the race from the demo file: give no --course, --chars, --racers, "
               "--players, --views, --mode, --submode, --difficulty, --weather, --time, --pads or "
               "--follow "
               "with it";
      return false;
    }
    if (!o->recordFile.empty()) {
      *error = "--demo plays a recorded race back and records nothing: give --record or --demo";
      return false;
    }
    // Stands for the whole demo; it cannot be typed, since --frames starts at 0.
    if (!haveFrames) o->frames = -1;
  } else if (!haveCourse || !haveChars || !haveRacers || !havePlayers || !haveFrames) {
    *error = "--course, --chars, --racers, --players and --frames are all needed";
    return false;
  }
  if (o->pickups && !o->follow) {
    *error = "--pickups steers the follower: give it with --follow";
    return false;
  }
  if (haveSoft && o->direct3d) {
    *error = "--soft and --d3d choose different renderers: give one of them";
    return false;
  }
  if (o->grabEvery != 0 && o->grabFolder.empty()) {
    *error = "--grab-every needs --grab DIR, the folder the frames go to";
    return false;
  }
  // A demo run is left out because it has no --chars, so its count is 0.
  if (o->demoFile.empty() && charCount != o->racers) {
    *error = "--chars gives " + std::to_string(charCount) + " character" +
             (charCount == 1 ? "" : "s") + " for --racers " + std::to_string(o->racers) +
             ": give one for each racer";
    return false;
  }
  if (o->demoFile.empty() && o->players > o->racers) {
    *error = "--players (" + std::to_string(o->players) + ") cannot be more than --racers (" +
             std::to_string(o->racers) + ")";
    return false;
  }
  // Views left at 0, one for each player, always pass; --views 4 with --players 2 does not.
  if (o->views > o->players) {
    *error = "--views " + std::to_string(o->views) + " needs at least as many players (--players " +
             std::to_string(o->players) + ")";
    return false;
  }
  // Relies on the single and split-screen modes being the two lowest GameMode values, 0 and 1.
  if (!o->recordFile.empty() && (o->mode > MODE_MULTIPLAYER || o->submode != SUB_RACE)) {
    *error = "--record writes a demo file, which holds a single or split-screen race: --mode 0 or "
             "1 with --submode 0";
    return false;
  }
  // Only the set-ups the game saves as demos, which are the ones it plays.
  if (!o->recordFile.empty()) {
    // Resolves the default before comparing. A three-player split-screen race can therefore be
    // recorded only by leaving --views out, which gives 3 here; --views 2 or 4 would not equal the
    // players.
    const int views = o->views != 0 ? o->views : o->players;
    const bool single = o->mode == MODE_SINGLE && o->racers == 5 && o->players == 1;
    const bool split = o->mode == MODE_MULTIPLAYER && o->players >= 2 && o->racers == o->players && views == o->players;
    if (!single && !split) {
      *error = "--record writes a demo file of a race the game saves: a single race of --racers 5 "
               "and --players 1, or a split-screen race (--mode 1) of 2 to 4 players who are all "
               "its racers, one view each";
      return false;
    }
  }
  return true;
}

}  // namespace tarvex::racerun
