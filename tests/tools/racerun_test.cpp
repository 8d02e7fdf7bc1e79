// The headless race runner as a user runs it: the built program (beside the
// game binary) in a folder holding the sample tree that mkdata writes, or in
// an empty folder. The command line and the pad script are checked before
// anything starts; a run prints a line per frame in a fixed shape, the same
// lines every run, at every colour depth and in both renderers, with the
// start countdown's pre-roll before frame 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/ppm_picture.h"
#include "support/runner_process.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr auto RacerunRunTimeLimit = std::chrono::seconds(120);

fs::path RacerunProgram() { return tarvex::testing::RacerunPath(); }
fs::path RacerunMkDataProgram() { return fs::path(tarvex::testing::GameBinaryPath()).parent_path() / "mkdata"; }

std::vector<std::string> RacerunSplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct RacerunRunResult {
  bool exited = false;  // ended by itself with an exit status (no signal, no time-out)
  int status = -1;
  std::string out, err;
  std::vector<std::string> lines;  // of out

  std::string Describe() const {
    return "exit status " + std::to_string(status) + (exited ? "" : " (did not exit)") +
           "\n--- stderr ---\n" + err;
  }
  // A sanitizer's report means the run went wrong whatever its status.
  bool Clean() const {
    return err.find("Sanitizer") == std::string::npos &&
           err.find("runtime error") == std::string::npos;
  }
};

// Runs racerun with these arguments in `folder`; its output goes to files
// beside the folder.
RacerunRunResult RunRacerun(const fs::path& folder, const std::vector<std::string>& args) {
  RacerunRunResult result;
  const fs::path outPath = folder.string() + ".out";
  const fs::path errPath = folder.string() + ".err";
  const pid_t child = runner_process::Start(RacerunProgram().string(), args, folder, outPath, errPath);
  if (child < 0) {
    ADD_FAILURE() << "cannot start racerun";
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + RacerunRunTimeLimit;
  int wstatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &wstatus, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wstatus, 0);
      ADD_FAILURE() << "racerun did not end within the time limit";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exited = WIFEXITED(wstatus);
  result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
  result.out = testing::ReadFileText(outPath);
  result.err = testing::ReadFileText(errPath);
  result.lines = RacerunSplitLines(result.out);
  return result;
}

// A single race of five racers with one player on course 2; `more` adds
// options, or gives another value to one of these in its place (each option
// is given once). The characters are the first of 3,1,4,0,2, one for each
// racer, unless `more` gives them.
std::vector<std::string> RaceArgs(int frames, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--course", "2",  "--chars",  "",
                                   "--racers", "5",  "--players", "1",
                                   "--frames", std::to_string(frames)};
  bool chars = false;
  for (std::size_t i = 0; i < more.size(); ++i) {
    const auto base = args.begin() + 10;
    const auto at = std::find(args.begin(), base, more[i]);
    if (at != base && (at - args.begin()) % 2 == 0 && i + 1 < more.size()) {
      chars = chars || more[i] == "--chars";
      *(at + 1) = more[++i];
    } else {
      args.push_back(more[i]);
    }
  }
  if (!chars) {
    const bool oneToFive = args[5].size() == 1 && args[5][0] >= '1' && args[5][0] <= '5';
    args[3] = std::string("3,1,4,0,2").substr(0, oneToFive ? 2 * (args[5][0] - '0') - 1 : 9);
  }
  return args;
}

// The sample tree is set up once for the suite, as a copy of the one the
// build wrote with mkdata (each test runs in a process of its own in ./test,
// and a run of the generator costs many times a copy), or written by mkdata
// where that tree is missing; an empty folder stands for a folder without
// data.
class RacerunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::ScratchFolder("racerun", testing::ScratchFolder::Aside);
    if (!folder_->Made()) return;
    root_ = &folder_->Path();
    fs::create_directory(Tree());
    fs::create_directory(Empty());
    std::error_code e;
    const fs::path written = tarvex::testing::SampleTreePath();
    if (fs::exists(written.string() + ".stamp", e)) {
      fs::copy(written, Tree(), fs::copy_options::recursive, e);
      treeMade_ = !e;
    }
    if (!treeMade_) {
      const std::string command =
          "'" + RacerunMkDataProgram().string() + "' '" + Tree().string() + "' > /dev/null";
      treeMade_ = std::system(command.c_str()) == 0;
    }
  }
  static void TearDownTestSuite() {
    root_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(root_, nullptr) << "no temporary folder";
  }

  static fs::path Tree() { return *root_ / "tree"; }
  static fs::path Empty() { return *root_ / "empty"; }
  // Writes a pad script beside the folders; its path.
  static std::string WriteScript(const std::string& name, const std::string& text) {
    const fs::path path = *root_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // A run in the sample tree that must succeed.
  static RacerunRunResult RunInTree(const std::vector<std::string>& args) {
    EXPECT_TRUE(treeMade_) << "mkdata did not write the sample tree";
    RacerunRunResult r = RunRacerun(Tree(), args);
    EXPECT_TRUE(r.exited && r.status == 0 && r.Clean()) << r.Describe();
    return r;
  }

  static testing::ScratchFolder* folder_;
  static const fs::path* root_;
  static bool treeMade_;
};

testing::ScratchFolder* RacerunTest::folder_ = nullptr;
const fs::path* RacerunTest::root_ = nullptr;
bool RacerunTest::treeMade_ = false;

// The kinds of line a run prints, as the word they start with and the
// fields after it: "pre <k> <hash>", "frame <n> <hash>", and
// "racer <i> <x> <y> <z> <heading> <speedFwd> <lap> <place>".
enum class Line { Pre, Frame, Racer };

std::vector<std::string> RacerunWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsNumber(const std::string& w, bool negative) {
  std::size_t i = negative && w.size() > 1 && w[0] == '-' ? 1 : 0;
  if (i == w.size()) return false;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
  }
  return true;
}

bool IsHash(const std::string& w) {
  if (w.size() != 16) return false;
  for (char c : w) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The line's number (k, n or i) when it is a line of that kind in its exact
// shape, else -1.
long Number(const std::string& line, Line kind) {
  const std::vector<std::string> w = RacerunWords(line);
  // RacerunWords separated by single blanks, nothing before or after.
  std::string joined;
  for (const std::string& x : w) joined += (joined.empty() ? "" : " ") + x;
  if (joined != line || w.size() < 2 || !IsNumber(w[1], false)) return -1;
  switch (kind) {
    case Line::Pre:
    case Line::Frame:
      if (w.size() != 3 || w[0] != (kind == Line::Pre ? "pre" : "frame")) return -1;
      if (!IsHash(w[2])) return -1;
      break;
    case Line::Racer:
      if (w.size() != 9 || w[0] != "racer" || w[1].size() != 1) return -1;
      for (std::size_t k = 2; k < 9; ++k) {
        if (!IsNumber(w[k], true)) return -1;
      }
      break;
  }
  return std::stol(w[1]);
}

int CountOf(const std::vector<std::string>& lines, Line kind) {
  int n = 0;
  for (const std::string& line : lines) n += Number(line, kind) >= 0 ? 1 : 0;
  return n;
}

TEST_F(RacerunTest, BadCommandLinesAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{}, "--course, --chars, --racers, --players and --frames are all needed"},
      {RaceArgs(5, {"--racers", "0"}), "--racers must be 1 to 5 (got \"0\")"},
      {RaceArgs(5, {"--racers", "6"}), "--racers must be 1 to 5 (got \"6\")"},
      {RaceArgs(5, {"--players", "5"}), "--players must be 1 to 4 (got \"5\")"},
      {RaceArgs(5, {"--racers", "2", "--players", "3"}),
       "--players (3) cannot be more than --racers (2)"},
      {RaceArgs(5, {"--views", "3", "--players", "4"}), "--views must be 1, 2 or 4 (got \"3\")"},
      {RaceArgs(5, {"--views", "0"}), "--views must be 1, 2 or 4 (got \"0\")"},
      {RaceArgs(5, {"--views", "2"}), "--views 2 needs at least as many players (--players 1)"},
      {RaceArgs(5, {"--views", "4", "--players", "3"}),
       "--views 4 needs at least as many players (--players 3)"},
      {RaceArgs(5, {"--chars", "0,1,2,3"}), "--chars gives 4 characters for --racers 5: give one for each racer"},
      {RaceArgs(5, {"--racers", "2", "--chars", "0,1,2"}),
       "--chars gives 3 characters for --racers 2: give one for each racer"},
      {RaceArgs(5, {"--racers", "2", "--chars", "7"}), "--chars gives 1 character for --racers 2"},
      {RaceArgs(5, {"--chars", "0,1,2,3,4,5"}), "--chars takes one to five characters, one for each racer (got 6)"},
      {RaceArgs(5, {"--chars", "0,1,2,3,10"}), "--chars takes characters 0 to 9, one for each racer"},
      {RaceArgs(5, {"--chars", "0,1,,3,4"}), "--chars takes characters 0 to 9"},
      {RaceArgs(5, {"--chars", "0,1,2,3,-1"}), "--chars takes characters 0 to 9"},
      {RaceArgs(5, {"--chars", ""}), "--chars takes characters 0 to 9"},
      {RaceArgs(5, {"--course", "0"}), "unknown course 0 (the courses are 1 to 5)"},
      {RaceArgs(5, {"--course", "6"}), "unknown course 6 (the courses are 1 to 5)"},
      {RaceArgs(5, {"--course", "99999999999999999999"}),
       "unknown course 99999999999999999999 (the courses are 1 to 5)"},
      {RaceArgs(5, {"--course", "island"}), "--course must be a number (got \"island\")"},
      {RaceArgs(-1), "--frames must be a frame count 0 to 2147483647 (got \"-1\")"},
      {RaceArgs(5, {"--frames", "9x"}), "--frames must be a frame count 0 to 2147483647"},
      // Numbers too large say the range they are out of.
      {RaceArgs(5, {"--frames", "2147483648"}), "--frames must be a frame count 0 to 2147483647 (got \"2147483648\")"},
      {RaceArgs(5, {"--frames", "123456789012345678901234567890"}), "--frames must be a frame count 0 to 2147483647"},
      {RaceArgs(5, {"--racers", "4294967301"}), "--racers must be 1 to 5 (got \"4294967301\")"},
      {RaceArgs(5, {"--grab", "g", "--grab-every", "99999999999"}),
       "--grab-every must be a frame count 1 to 2147483647"},
      {RaceArgs(5, {"--difficulty", "3"}), "--difficulty must be 0 (easy), 1 (normal) or 2 (hard) (got \"3\")"},
      {RaceArgs(5, {"--difficulty", "-1"}), "--difficulty must be 0 (easy), 1 (normal) or 2 (hard)"},
      // Each option once, flags too.
      {{"--course", "1", "--course", "2"}, "--course is given twice: give each option once"},
      {RaceArgs(5, {"--weather", "1", "--weather", "1"}), "--weather is given twice"},
      {RaceArgs(5, {"--places", "--places"}), "--places is given twice"},
      {RaceArgs(5, {"--soft", "8", "--soft", "16"}), "--soft is given twice"},
      {RaceArgs(5, {"--pads", "a.pads", "--pads", "b.pads"}), "--pads is given twice"},
      {RaceArgs(5, {"--mode", "5"}), "--mode must be a GameMode 0 to 4"},
      {RaceArgs(5, {"--submode", "4"}), "--submode must be a SubMode 0 to 3"},
      {RaceArgs(5, {"--weather", "3"}), "--weather must be 0 (clear), 1 (rain) or 2 (snow)"},
      {RaceArgs(5, {"--time", "4"}), "--time must be a time of day 0 to 3"},
      {RaceArgs(5, {"--soft", "24"}), "--soft must be 8, 15 or 16 (got \"24\")"},
      {RaceArgs(5, {"--soft", "8", "--d3d"}), "--soft and --d3d choose different renderers"},
      {RaceArgs(5, {"--grab-every", "0"}), "--grab-every must be a frame count 1 to 2147483647"},
      {RaceArgs(5, {"--grab-every", "3"}), "--grab-every needs --grab DIR"},
      {RaceArgs(5, {"--grab", ""}), "--grab needs a folder name"},
      {RaceArgs(5, {"--laps", "3"}), "unknown option \"--laps\""},
      {RaceArgs(5, {"--pads"}), "--pads needs a value"},
      {RaceArgs(5, {"--pickups"}), "--pickups steers the follower: give it with --follow"},
      {RaceArgs(5, {"--follow", "--pickups", "--pickups"}), "--pickups is given twice"},
      {RaceArgs(5, {"--record", "race.dem", "--mode", "2"}),
       "--record writes a demo file, which holds a single or split-screen race: --mode 0 or 1 "
       "with --submode 0"},
      {RaceArgs(5, {"--record", "race.dem", "--submode", "3"}), "--record writes a demo file"},
      // Only the set-ups the game saves, which are the ones a demo may hold.
      {RaceArgs(5, {"--record", "race.dem", "--racers", "3"}),
       "--record writes a demo file of a race the game saves: a single race of --racers 5 and "
       "--players 1, or a split-screen race (--mode 1) of 2 to 4 players who are all its racers, "
       "one view each"},
      {RaceArgs(5, {"--record", "race.dem", "--players", "2"}), "--record writes a demo file of a race the game saves"},
      {RaceArgs(5, {"--record", "race.dem", "--mode", "1", "--racers", "3", "--players", "2"}),
       "--record writes a demo file of a race the game saves"},
      {RaceArgs(5, {"--record", "race.dem", "--mode", "1", "--racers", "2", "--players", "2", "--views", "1"}),
       "--record writes a demo file of a race the game saves"},
      {RaceArgs(5, {"--record", "race.dem", "--mode", "1", "--racers", "1"}),
       "--record writes a demo file of a race the game saves"},
      {{"--demo", "race.dem", "--course", "2"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--chars", "0,1,2,3,4"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--mode", "0"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--weather", "0"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--pads", "x.pads"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--difficulty", "0"}, "--demo takes the race from the demo file"},
      {{"--demo", "race.dem", "--views", "1"}, "--demo takes the race from the demo file"},
      {{"--demo", "a.dem", "--demo", "b.dem"}, "--demo is given twice"},
      {{"--demo", "race.dem", "--record", "again.dem"},
       "--demo plays a recorded race back and records nothing: give --record or --demo"},
      {{"--demo", "race.dem", "--frames", "-2"}, "--frames must be a frame count 0 to 2147483647"},
      {{"--demo"}, "--demo needs a value"},
  };
  // The command line is judged before the data is looked for: the empty
  // folder gives the same answers.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const RacerunRunResult r = RunRacerun(Empty(), c.args);
    EXPECT_TRUE(r.exited && r.status == 2 && r.Clean()) << r.Describe();
    EXPECT_NE(r.err.find(std::string("racerun: ") + c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: racerun"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(RacerunTest, MalformedPadScriptLineIsRefusedWithItsNumber) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"0 10 0\n", 1, "expected FROM TO PLAYER WORD (e.g. \"0 99 0 0x0400\"), found 3 fields"},
      {"0 10 0 0x0400 9\n", 1, "expected FROM TO PLAYER WORD"},
      {"# accelerate\n0 99 0 0x0400\n\n5 x 0 0x1000\n", 4,
       "TO must be a frame number 0 to 2147483647 (got \"x\")"},
      {"-1 3 0 0x0400\n", 1, "FROM must be a frame number 0 to 2147483647"},
      {"0 2147483648 0 0x0400\n", 1, "TO must be a frame number 0 to 2147483647 (got \"2147483648\")"},
      {"\n\t\n 9 2 0 0x0400\n", 3, "TO comes before FROM"},
      {"0 1 4 0x0400\n", 1, "PLAYER must be 0 to 3 (got \"4\")"},
      {"0 1 0 1024\n", 1, "WORD must be a pad word in hex, 0x0000 to 0xFFFF (got \"1024\")"},
      {"0 1 0 0x10000\n", 1, "WORD must be a pad word in hex"},
      {"0 1 0 0x\n", 1, "WORD must be a pad word in hex"},
      {"0 1 0 0x04g0\n", 1, "WORD must be a pad word in hex"},
      {"0 1 0 0x0400 # held\r\n2 3 1 0xFFFF\r\n4 5 x 0x1\r\n", 3, "PLAYER must be 0 to 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string script = WriteScript("bad.pads", c.text);
    const RacerunRunResult r = RunRacerun(Empty(), RaceArgs(5, {"--pads", script}));
    EXPECT_TRUE(r.exited && r.status == 2 && r.Clean()) << r.Describe();
    const std::string wanted = script + ":" + std::to_string(c.line) + ": " + c.message;
    EXPECT_NE(r.err.find(wanted), std::string::npos) << "wanted: " << wanted << "\n" << r.err;
    EXPECT_TRUE(r.out.empty());
  }

  // Lines for a player the race does not have: the first one is named.
  struct PlayerCase {
    const char* text;
    std::vector<std::string> more;
    const char* message;
  };
  const PlayerCase players[] = {
      {"0 9 0 0x0400\n# and the second player\n0 9 1 0x0400\n", {},
       ":3: the race has no player 1 (--players 1: player 0)"},
      {"0 9 3 0x0400\n0 9 2 0x0400\n", {"--mode", "1", "--racers", "3", "--players", "3"},
       ":1: the race has no player 3 (--players 3: players 0 to 2)"},
  };
  for (const PlayerCase& c : players) {
    SCOPED_TRACE(c.text);
    const std::string script = WriteScript("players.pads", c.text);
    std::vector<std::string> more = c.more;
    more.insert(more.end(), {"--pads", script});
    const RacerunRunResult r = RunRacerun(Empty(), RaceArgs(5, more));
    EXPECT_TRUE(r.exited && r.status == 2 && r.Clean()) << r.Describe();
    EXPECT_NE(r.err.find("racerun: " + script + c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }

  // A script that is not there, or a folder in its place.
  for (const std::string& path : {std::string("no-such.pads"), root_->string()}) {
    const RacerunRunResult r = RunRacerun(Empty(), RaceArgs(5, {"--pads", path}));
    EXPECT_TRUE(r.exited && r.status == 2 && r.Clean()) << r.Describe();
    EXPECT_NE(r.err.find("racerun: cannot read the pad script \"" + path + "\""),
              std::string::npos)
        << r.err;
  }
}

TEST_F(RacerunTest, FolderWithoutTheDataSaysWhichFileIsMissing) {
  // Each course's geometry file is the first thing looked for.
  const char* geometry[] = {"island/island_e.bin", "city/city_b.bin", "factory/factry_e.bin",
                            "ruin/ruin_d.bin", "emerald/emrald_b.bin"};
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE(course);
    const RacerunRunResult r = RunRacerun(Empty(), RaceArgs(5, {"--course", std::to_string(course)}));
    EXPECT_TRUE(r.exited && r.status == 1 && r.Clean()) << r.Describe();
    EXPECT_NE(r.err.find("racerun: no data tree in the working folder: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::string(geometry[course - 1]) + " is missing"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(RacerunTest, ShortRunPrintsFramesRacersAndTheEnd) {
  struct Case {
    std::vector<std::string> args;
    int racers;
  };
  const Case cases[] = {
      {RaceArgs(4, {"--racer-state"}), 5},
      {RaceArgs(3, {"--racer-state", "--mode", "1", "--racers", "2", "--players", "2"}), 2},
      {RaceArgs(3, {"--racer-state", "--mode", "2", "--racers", "1"}), 1},
  };
  for (const Case& c : cases) {
    const int frames = std::stoi(c.args[9]);
    SCOPED_TRACE(frames);
    const RacerunRunResult r = RunInTree(c.args);
    ASSERT_FALSE(r.lines.empty());
    std::size_t at = 0;
    // Pre-roll lines numbered from 0, then frames 0 to N-1, each followed
    // by one line per racer in slot order.
    long pre = 0;
    while (at < r.lines.size() && Number(r.lines[at], Line::Pre) >= 0) {
      EXPECT_EQ(Number(r.lines[at], Line::Pre), pre++);
      ++at;
      for (int i = 0; i < c.racers; ++i, ++at) {
        ASSERT_LT(at, r.lines.size());
        EXPECT_EQ(Number(r.lines[at], Line::Racer), i) << r.lines[at];
      }
    }
    for (long f = 0; f < frames; ++f) {
      ASSERT_LT(at, r.lines.size());
      EXPECT_EQ(Number(r.lines[at], Line::Frame), f) << r.lines[at];
      ++at;
      for (int i = 0; i < c.racers; ++i, ++at) {
        ASSERT_LT(at, r.lines.size());
        EXPECT_EQ(Number(r.lines[at], Line::Racer), i) << r.lines[at];
      }
    }
    ASSERT_EQ(at + 1, r.lines.size()) << r.out;
    EXPECT_EQ(r.lines[at], "end frames frames " + std::to_string(frames));
  }

  // Without --racer-state only the frame lines; no frames at all leaves the
  // pre-roll and the end.
  const RacerunRunResult plain = RunInTree(RaceArgs(2));
  EXPECT_EQ(CountOf(plain.lines, Line::Racer), 0);
  EXPECT_EQ(CountOf(plain.lines, Line::Frame), 2);
  const RacerunRunResult none = RunInTree(RaceArgs(0));
  EXPECT_EQ(CountOf(none.lines, Line::Frame), 0);
  ASSERT_FALSE(none.lines.empty());
  EXPECT_EQ(none.lines.back(), "end frames frames 0");
}

// The racers' numbers in place order, the leader first: one "places" line
// after each pre-roll and frame line, naming each racer of the race once.
TEST_F(RacerunTest, PlacesFollowEachFrameLine) {
  struct Case {
    std::vector<std::string> args;
    std::size_t racers;
  };
  const Case cases[] = {
      {RaceArgs(4, {"--places"}), 5},
      {RaceArgs(4, {"--places", "--mode", "1", "--racers", "2", "--players", "2"}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.racers);
    const RacerunRunResult r = RunInTree(c.args);
    ASSERT_FALSE(r.lines.empty());
    int frames = 0;
    bool allLast = false;  // every key 0 at the start: racer 0 is last
    for (std::size_t at = 0; at + 1 < r.lines.size(); ++at) {
      if (Number(r.lines[at], Line::Pre) < 0 && Number(r.lines[at], Line::Frame) < 0) continue;
      ++frames;
      const std::vector<std::string> w = RacerunWords(r.lines[at + 1]);
      ASSERT_EQ(w.size(), c.racers + 1) << r.lines[at + 1];
      EXPECT_EQ(w[0], "places");
      std::vector<bool> seen(c.racers, false);
      for (std::size_t k = 1; k < w.size(); ++k) {
        ASSERT_TRUE(IsNumber(w[k], false)) << r.lines[at + 1];
        const std::size_t racer = std::stoul(w[k]);
        ASSERT_LT(racer, c.racers) << r.lines[at + 1];
        EXPECT_FALSE(seen[racer]) << r.lines[at + 1];
        seen[racer] = true;
      }
      allLast = allLast || w.back() == "0";
    }
    EXPECT_GT(frames, 4);
    EXPECT_TRUE(allLast);
    EXPECT_EQ(r.lines.back(), "end frames frames 4");
  }
}

TEST_F(RacerunTest, SameRaceGivesTheSameLinesEveryRunAndAtEveryDepth) {
  const std::string script = WriteScript("drive.pads",
                                         "# accelerate, then turn and jump\n"
                                         "0 200 0 0x0400\n"
                                         "40 80 0 0x4000   # left\n"
                                         "60 61 0 0x0100\n");
  const std::vector<std::string> args = RaceArgs(120, {"--pads", script, "--racer-state"});
  const RacerunRunResult first = RunInTree(args);
  const RacerunRunResult again = RunInTree(args);
  EXPECT_EQ(CountOf(first.lines, Line::Frame), 120);
  EXPECT_EQ(first.out, again.out);
  // Nothing the race reads comes from the renderer.
  for (const char* depth : {"8", "15"}) {
    std::vector<std::string> at = args;
    at.insert(at.end(), {"--soft", depth});
    EXPECT_EQ(RunInTree(at).out, first.out) << "at " << depth << " bits per pixel";
  }
}

// The Direct3D renderer draws the race through the game's Direct3D path.
// Nothing the race reads comes from the renderer, so every line is the
// software renderer's. The grabs are read back from the presented picture
// and saved as the software grabs are.
TEST_F(RacerunTest, Direct3DRunsTheSoftwareRaceAndSavesItsGrabs) {
  const std::string script = WriteScript("d3d.pads",
                                         "0 300 0 0x0400\n"
                                         "40 90 0 0x4000   # left\n"
                                         "120 121 0 0x0100\n");
  const std::vector<std::string> args = RaceArgs(300, {"--pads", script, "--racer-state"});
  std::vector<std::string> software = args;
  software.insert(software.end(), {"--soft", "16"});
  std::vector<std::string> direct3d = args;
  direct3d.push_back("--d3d");
  const RacerunRunResult soft = RunInTree(software);
  const RacerunRunResult d3d = RunInTree(direct3d);
  EXPECT_EQ(CountOf(d3d.lines, Line::Frame), 300);
  EXPECT_EQ(d3d.out, soft.out);
  EXPECT_EQ(d3d.err.find("not built"), std::string::npos) << d3d.err;

  const fs::path folder = *root_ / "d3d-grabs";
  const RacerunRunResult grabbed =
      RunInTree(RaceArgs(3, {"--d3d", "--grab", folder.string(), "--grab-every", "2"}));
  EXPECT_EQ(grabbed.out, RunInTree(RaceArgs(3, {"--soft", "16"})).out);
  const std::string head = "P6\n640 480\n255\n";
  for (const char* frame : {"frame0", "frame2"}) {
    SCOPED_TRACE(frame);
    const std::string raw = testing::ReadFileText(folder / (std::string(frame) + ".raw"));
    const std::string ppm = testing::ReadFileText(folder / (std::string(frame) + ".ppm"));
    EXPECT_EQ(raw.size(), 640u * 480u * 3u);
    ASSERT_EQ(ppm.compare(0, head.size(), head), 0) << ppm.substr(0, 20);
    EXPECT_TRUE(ppm.compare(head.size(), std::string::npos, raw) == 0);
  }
  EXPECT_FALSE(fs::exists(folder / "frame1.ppm"));
}

// The lines of one kind only.
std::vector<std::string> LinesOf(const std::vector<std::string>& lines, Line kind) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (Number(line, kind) >= 0) out.push_back(line);
  }
  return out;
}

// The lines from race frame 0 on, without the end line.
std::vector<std::string> RacerunRaceLines(const std::vector<std::string>& lines) {
  std::vector<std::string> race;
  bool started = false;
  for (const std::string& line : lines) {
    started = started || Number(line, Line::Frame) == 0;
    if (started && line.rfind("end ", 0) != 0) race.push_back(line);
  }
  return race;
}

// --record writes the demo file of the race run; --demo plays one back as
// the attract mode does, with its own (shorter) pre-roll, by default to the
// end of its streams, at the difficulty the race was run, and every frame
// gives the live race's hash and racers. The difficulties change the race:
// the computer racers' lines differ between them.
TEST_F(RacerunTest, RecordedRaceIsADemoFileThatPlaysBack) {
  const std::string script = WriteScript("demo.pads", "0 119 0 0x1000\n40 80 0 0x4000\n");
  std::vector<std::vector<std::string>> racers;
  for (const char* difficulty : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("difficulty ") + difficulty);
    const RacerunRunResult live = RunInTree(
        RaceArgs(120, {"--pads", script, "--racer-state", "--difficulty", difficulty, "--record", "race.dem"}));
    ASSERT_TRUE(fs::exists(Tree() / "race.dem"));
    const std::string bytes = testing::ReadFileText(Tree() / "race.dem");
    ASSERT_EQ(bytes.size(), 30u + 2 * 120);
    EXPECT_EQ(bytes[12], difficulty[0] - '0');
    EXPECT_FALSE(fs::exists(Tree() / "race.dem.tmp"));

    const RacerunRunResult played = RunInTree({"--demo", "race.dem", "--racer-state"});
    EXPECT_EQ(CountOf(played.lines, Line::Pre), 20);
    EXPECT_EQ(CountOf(played.lines, Line::Frame), 120);
    ASSERT_FALSE(played.lines.empty());
    EXPECT_EQ(played.lines.back(), "end frames frames 120");
    EXPECT_EQ(RacerunRaceLines(played.lines), RacerunRaceLines(live.lines));
    racers.push_back(LinesOf(live.lines, Line::Racer));
  }
  EXPECT_NE(racers[0], racers[1]);
  EXPECT_NE(racers[2], racers[1]);

  // --frames cuts the play-back short.
  const RacerunRunResult part = RunInTree({"--demo", "race.dem", "--frames", "7"});
  EXPECT_EQ(CountOf(part.lines, Line::Frame), 7);
  EXPECT_EQ(part.lines.back(), "end frames frames 7");
  fs::remove(Tree() / "race.dem");
}

// --follow steers player 0 along the racing line once the start countdown
// has ended, which "go N" follows the line of frame N to say, and
// --pads-out writes the words it held as a pad script: given back with
// --pads, the script drives the same race line for line.
TEST_F(RacerunTest, FollowedRaceWrittenAsAPadScriptDrivesTheSameRace) {
  const RacerunRunResult followed =
      RunInTree(RaceArgs(400, {"--follow", "--racer-state", "--pads-out", "followed.pads"}));
  ASSERT_EQ(followed.status, 0) << followed.Describe();
  std::vector<std::string> race;
  for (std::size_t i = 0; i < followed.lines.size(); ++i) {
    if (followed.lines[i].rfind("go ", 0) != 0) {
      race.push_back(followed.lines[i]);
      continue;
    }
    EXPECT_EQ(followed.lines[i], "go 59");
    ASSERT_GT(i, 0u);
    EXPECT_EQ(followed.lines[i - 1].rfind("frame 59 ", 0), 0u) << followed.lines[i - 1];
  }
  EXPECT_EQ(race.size() + 1, followed.lines.size()) << "one go line";
  // It steered both ways.
  const std::string pads = testing::ReadFileText(Tree() / "followed.pads");
  EXPECT_NE(pads.find(" 0 0x5000\n"), std::string::npos) << pads;
  EXPECT_NE(pads.find(" 0 0x9000\n"), std::string::npos) << pads;

  const RacerunRunResult replayed = RunInTree(RaceArgs(400, {"--pads", "followed.pads", "--racer-state"}));
  ASSERT_EQ(replayed.status, 0) << replayed.Describe();
  EXPECT_EQ(replayed.lines, race);
  fs::remove(Tree() / "followed.pads");
}

// Without the course's terrain file the race runs, as the game runs it, on
// an empty terrain, and the log says so.
TEST_F(RacerunTest, MissingTerrainFileGivesAnEmptyTerrain) {
  const fs::path terrain = Tree() / "bin" / "extras" / "city.ter";
  ASSERT_TRUE(fs::exists(terrain));
  const fs::path aside = Tree().string() + "-city.ter";
  fs::rename(terrain, aside);
  const RacerunRunResult r = RunRacerun(Tree(), RaceArgs(3));
  fs::rename(aside, terrain);
  EXPECT_TRUE(r.exited && r.status == 0 && r.Clean()) << r.Describe();
  EXPECT_EQ(CountOf(r.lines, Line::Frame), 3);
  const std::string log = testing::ReadFileText(Tree() / "tarvex.log");
  EXPECT_NE(log.find("InitCollisionPointers: bin\\extras\\city.ter is missing; empty terrain"),
            std::string::npos)
      << log;
}

TEST_F(RacerunTest, DemoThatCannotBePlayedOrWrittenIsAFailure) {
  // Missing, and refused (its course is 9): no frame runs; the log says
  // why a file was refused.
  std::ofstream(Tree() / "bad.dem", std::ios::binary) << std::string("\x01\x00\x05\x00\x01\x00\x09\x00", 8)
                                                       << std::string(24, '\0');
  struct Case {
    const char* file;
    const char* logLine;
  };
  for (const Case& c : {Case{"no-such.dem", nullptr}, Case{"bad.dem", "demo bad.dem refused: Course 9 (1 to 5)"}}) {
    SCOPED_TRACE(c.file);
    const RacerunRunResult r = RunRacerun(Tree(), {"--demo", c.file});
    EXPECT_TRUE(r.exited && r.status == 1 && r.Clean()) << r.Describe();
    EXPECT_NE(r.err.find(std::string("racerun: the demo file ") + c.file + " is missing or refused (see tarvex.log)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(CountOf(r.lines, Line::Frame) + CountOf(r.lines, Line::Pre), 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{"end refused frames 0"});
    if (c.logLine != nullptr) {
      const std::string log = testing::ReadFileText(Tree() / "tarvex.log");
      EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
  }
  fs::remove(Tree() / "bad.dem");

  // A demo file where a file stands in the way of its folder: the race
  // runs, the demo is not written, and the run fails.
  std::ofstream(Tree() / "blocker") << "x";
  const RacerunRunResult r = RunRacerun(Tree(), RaceArgs(3, {"--record", "blocker/race.dem"}));
  EXPECT_TRUE(r.exited && r.status == 1 && r.Clean()) << r.Describe();
  EXPECT_NE(r.err.find("racerun: the demo could not be written to blocker/race.dem (see tarvex.log)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(CountOf(r.lines, Line::Frame), 3);
  fs::remove(Tree() / "blocker");
}

// The files of a grab folder, by name.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each grabbed frame is frame<n>.raw, the screen's R, G, B bytes with no
// header, and frame<n>.ppm, a P6 header of the same size over the same
// bytes; the race is the one run without grabs.
TEST_F(RacerunTest, GrabSavesEveryNthDrawnFrameAsRawAndPpm) {
  struct Case {
    int frames;
    int every;  // 0: --grab-every not given
    const char* depth;
    std::vector<int> grabbed;
  };
  const Case cases[] = {
      {8, 3, "16", {0, 3, 6}},
      {2, 0, "16", {0, 1}},
      {5, 4, "8", {0, 4}},
      {3, 2, "15", {0, 2}},
  };
  int run = 0;
  for (const Case& c : cases) {
    const fs::path folder = *root_ / ("grabs" + std::to_string(run++)) / "made";
    SCOPED_TRACE(folder.string());
    const std::vector<std::string> plain = RaceArgs(c.frames, {"--soft", c.depth});
    std::vector<std::string> args = plain;
    args.insert(args.end(), {"--grab", folder.string()});
    if (c.every != 0) args.insert(args.end(), {"--grab-every", std::to_string(c.every)});
    const RacerunRunResult r = RunInTree(args);
    EXPECT_EQ(r.out, RunInTree(plain).out);
    ASSERT_TRUE(fs::is_directory(folder));

    std::vector<std::string> wanted;
    for (int f : c.grabbed) {
      wanted.push_back("frame" + std::to_string(f) + ".ppm");
      wanted.push_back("frame" + std::to_string(f) + ".raw");
    }
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(FileNames(folder), wanted);
    for (int f : c.grabbed) {
      SCOPED_TRACE(f);
      const fs::path raw = folder / ("frame" + std::to_string(f) + ".raw");
      const fs::path ppm = folder / ("frame" + std::to_string(f) + ".ppm");
      // "P6", the width and height of the runner's screen, the largest value
      // 255, each followed by one newline, then the pixels.
      const std::string head = "P6\n640 480\n255\n";
      EXPECT_EQ(testing::ReadFileText(ppm).substr(0, head.size()), head);
      const testing::RgbPicture picture = testing::ReadPpmPicture(ppm);
      EXPECT_EQ(picture.width, 640);
      EXPECT_EQ(picture.height, 480);
      EXPECT_EQ(testing::ReadFileBytes(raw).size(), std::size_t{640} * 480 * 3);
      EXPECT_TRUE(picture.rgb == testing::ReadFileBytes(raw)) << "the picture's pixels are not the raw file";
    }
  }
}

// --views sets the split-screen views: with two players, one view shows no
// divider, two views the four black rows across the middle of the screen.
TEST_F(RacerunTest, ViewsOptionSplitsTheScreen) {
  struct Case {
    const char* views;
    bool divider;
  };
  const Case cases[] = {{"1", false}, {"2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.views);
    const fs::path folder = *root_ / (std::string("views") + c.views);
    const RacerunRunResult r = RunInTree({"--course", "1", "--chars", "0,1", "--racers", "2",
                                   "--players", "2", "--mode", "1", "--frames", "1", "--views",
                                   c.views, "--grab", folder.string()});
    const std::string raw = testing::ReadFileText(folder / "frame0.raw");
    ASSERT_EQ(raw.size(), std::size_t{640} * 480 * 3);
    int black = 0;
    for (std::size_t i = 238 * 640 * 3; i < 242 * 640 * 3; ++i) black += raw[i] == 0 ? 1 : 0;
    if (c.divider) {
      EXPECT_EQ(black, 4 * 640 * 3);
    } else {
      EXPECT_LT(black, 640 * 3);
    }
    EXPECT_EQ(CountOf(r.lines, Line::Frame), 1);
  }
}

TEST_F(RacerunTest, GrabFolderThatCannotBeMadeIsAFailure) {
  const std::string file = WriteScript("not-a-folder", "x");
  const RacerunRunResult r = RunRacerun(Tree(), RaceArgs(2, {"--grab", file + "/frames"}));
  EXPECT_TRUE(r.exited && r.status == 1 && r.Clean()) << r.Describe();
  EXPECT_NE(r.err.find("racerun: cannot make the grab folder \"" + file + "/frames\""),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.out.empty());
}

// A live race counts down from 210; frame 0 is the frame on which the
// countdown reaches 60, so 150 frames come before it.
TEST_F(RacerunTest, LiveRaceHasAPreRollOf150Frames) {
  const RacerunRunResult r = RunInTree(RaceArgs(3));
  EXPECT_EQ(r.err.find("left the start countdown"), std::string::npos) << r.err;
  ASSERT_EQ(CountOf(r.lines, Line::Pre), 150) << r.out;
  EXPECT_EQ(Number(r.lines[0], Line::Pre), 0);
  EXPECT_EQ(Number(r.lines[149], Line::Pre), 149);
  EXPECT_EQ(Number(r.lines[150], Line::Frame), 0);
}


// The share of the rectangle's pixels over opaque texels of the page cell
// (u, v, tw, th) stretched over it that show that texel (each channel within
// the 16-bit screen's rounding).
double RacerunCellShown(const std::string& frame, const std::string& icons, int x, int y, int w, int h, int u,
                        int v, int tw, int th) {
  int opaque = 0, shown = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::size_t t = (static_cast<std::size_t>(v + j * th / h) * 256 + u + i * tw / w) * 3;
      const int r = static_cast<unsigned char>(icons[t]), g = static_cast<unsigned char>(icons[t + 1]), b = static_cast<unsigned char>(icons[t + 2]);
      if (r < 8 && g >= 248 && b < 8) continue;  // the colour key
      ++opaque;
      const std::size_t p = (static_cast<std::size_t>(y + j) * 640 + x + i) * 3;
      const int pr = static_cast<unsigned char>(frame[p]), pg = static_cast<unsigned char>(frame[p + 1]), pb = static_cast<unsigned char>(frame[p + 2]);
      shown += std::abs(pr - r) <= 8 && std::abs(pg - g) <= 8 && std::abs(pb - b) <= 8 ? 1 : 0;
    }
  }
  return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
}

// The runner's grabs show the HUD of every view: on frame 0 each view's
// race time reads 00:00:00 at (512, 16) of its HUD units and its ring
// counter 000 at (56, 16); a quarter of four views has half the scale.
TEST_F(RacerunTest, GrabsShowTheHudOfEveryView) {
  const std::string icons = testing::ReadFileText(Tree() / "general" / "icon01.raw");
  ASSERT_EQ(icons.size(), std::size_t{256} * 256 * 3);
  struct View {
    int left, top;
  };
  struct Case {
    const char* views;
    int scale;  // pixels per two units
    std::vector<View> at;
  };
  const Case cases[] = {
      {"1", 2, {{0, 0}}},
      {"2", 2, {{0, 0}, {0, 240}}},
      {"4", 1, {{0, 0}, {320, 0}, {0, 240}, {320, 240}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.views) + " views");
    const fs::path folder = *root_ / (std::string("hud") + c.views);
    const RacerunRunResult r =
        RunInTree({"--course", "2", "--chars", "0,1,2,3", "--racers", "4", "--players", "4", "--mode", "1",
                   "--frames", "1", "--views", c.views, "--grab", folder.string()});
    ASSERT_TRUE(r.exited && r.status == 0 && r.Clean()) << r.Describe();
    const std::string frame = testing::ReadFileText(folder / "frame0.raw");
    ASSERT_EQ(frame.size(), std::size_t{640} * 480 * 3);
    for (std::size_t v = 0; v < c.at.size(); ++v) {
      SCOPED_TRACE("view " + std::to_string(v));
      auto shown = [&](int x, int y, int w, int h, int u, int cv, int tw, int th) {
        return RacerunCellShown(frame, icons, c.at[v].left + x * c.scale / 2, c.at[v].top + y * c.scale / 2,
                                    w * c.scale / 2, h * c.scale / 2, u, cv, tw, th);
      };
      for (int x : {512, 528, 552, 568, 592, 608}) {
        const double zero = shown(x, 16, 16, 32, 0, 136, 8, 16);
        EXPECT_GE(zero, 0.95) << "race time digit at " << x;
        EXPECT_LT(shown(x, 16, 16, 32, 8, 136, 8, 16), zero) << "race time digit at " << x;
      }
      for (int x : {546, 586}) EXPECT_GE(shown(x, 16, 6, 32, 80, 136, 3, 16), 0.95) << "separator at " << x;
      for (int x : {56, 72, 88}) EXPECT_GE(shown(x, 16, 16, 32, 0, 136, 8, 16), 0.95) << "ring digit at " << x;
    }
  }
}

// Start pauses a running race: the pause menu shows over the frame and
// nothing moves (every paused frame has the hash of the frame before); Start
// again (on the continue entry) resumes, and the race goes on as the race
// never paused does, frame for frame.
TEST_F(RacerunTest, StartPausesTheRaceAndStartAgainResumesItUnchanged) {
  // The countdown ends on frame 60; Start on frame 80 pauses from frame 81,
  // Start on frame 90 resumes on frame 91: ten frames paused.
  const std::string script = WriteScript("pause.pads", "80 80 0 0x0800\n90 90 0 0x0800\n");
  const fs::path folder = *root_ / "paused";
  const RacerunRunResult plain = RunInTree(RaceArgs(130));
  const RacerunRunResult paused =
      RunInTree(RaceArgs(140, {"--pads", script, "--grab", folder.string(), "--grab-every", "85"}));
  ASSERT_TRUE(paused.exited && paused.status == 0 && paused.Clean()) << paused.Describe();
  std::vector<std::string> a, b;
  for (const std::string& line : plain.lines) {
    if (line.rfind("frame ", 0) == 0) a.push_back(line.substr(line.rfind(' ') + 1));
  }
  for (const std::string& line : paused.lines) {
    if (line.rfind("frame ", 0) == 0) b.push_back(line.substr(line.rfind(' ') + 1));
  }
  ASSERT_EQ(a.size(), 130u);
  ASSERT_EQ(b.size(), 140u);
  for (int f = 0; f <= 80; ++f) EXPECT_EQ(b[f], a[f]) << "frame " << f;
  for (int f = 81; f <= 90; ++f) EXPECT_EQ(b[f], a[80]) << "paused frame " << f;
  for (int f = 91; f < 140; ++f) EXPECT_EQ(b[f], a[f - 10]) << "frame " << f;

  // Frame 85 shows the pause menu with its first entry chosen; frame 0 none.
  const std::string hud = testing::ReadFileText(Tree() / "general" / "icon00.raw");
  ASSERT_EQ(hud.size(), std::size_t{256} * 256 * 3);
  const std::string during = testing::ReadFileText(folder / "frame85.raw");
  const std::string before = testing::ReadFileText(folder / "frame0.raw");
  ASSERT_EQ(during.size(), std::size_t{640} * 480 * 3);
  ASSERT_EQ(before.size(), std::size_t{640} * 480 * 3);
  EXPECT_GE(RacerunCellShown(during, hud, 266, 180, 108, 26, 120, 194, 54, 13), 0.95) << "the title";
  EXPECT_GE(RacerunCellShown(during, hud, 254, 220, 132, 22, 50, 61, 66, 11), 0.95) << "continue, chosen";
  EXPECT_GE(RacerunCellShown(during, hud, 254, 244, 132, 22, 116, 50, 66, 11), 0.95) << "restart";
  EXPECT_GE(RacerunCellShown(during, hud, 254, 268, 132, 22, 182, 50, 66, 11), 0.95) << "leave";
  EXPECT_LT(RacerunCellShown(before, hud, 266, 180, 108, 26, 120, 194, 54, 13), 0.5) << "a title before the pause";
}

// A demo played back shows no race HUD but the replay label over the game
// view, half a second on and half a second off.
TEST_F(RacerunTest, ADemoShowsTheBlinkingReplayLabel) {
  ASSERT_TRUE(RunInTree(RaceArgs(60, {"--record", "label.dem"})).exited);
  const fs::path folder = *root_ / "label";
  const RacerunRunResult r = RunInTree({"--demo", "label.dem", "--grab", folder.string(), "--grab-every", "5"});
  fs::remove(Tree() / "label.dem");
  ASSERT_TRUE(r.exited && r.status == 0 && r.Clean()) << r.Describe();
  const std::string hud = testing::ReadFileText(Tree() / "general" / "icon00.raw");
  const std::string icons = testing::ReadFileText(Tree() / "general" / "icon01.raw");
  ASSERT_EQ(hud.size(), std::size_t{256} * 256 * 3);
  std::vector<bool> shown;
  for (int f = 0; f < 60; f += 5) {
    const std::string frame = testing::ReadFileText(folder / ("frame" + std::to_string(f) + ".raw"));
    ASSERT_EQ(frame.size(), std::size_t{640} * 480 * 3) << f;
    const double label = RacerunCellShown(frame, hud, 226, 214, 188, 52, 162, 24, 94, 26);
    EXPECT_TRUE(label >= 0.95 || label < 0.5) << "frame " << f << ": " << label;
    shown.push_back(label >= 0.95);
    // No race time: its separator's cell is not at its place.
    EXPECT_LT(RacerunCellShown(frame, icons, 546, 16, 6, 32, 80, 136, 3, 16), 0.5) << "frame " << f;
  }
  // 30 frames a second: the label's state turns every 15 frames.
  for (std::size_t i = 0; i + 3 < shown.size(); ++i) EXPECT_NE(shown[i], shown[i + 3]) << "frame " << 5 * i;
  for (std::size_t i = 0; i + 6 < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i + 6]) << "frame " << 5 * i;
}

}  // namespace
}  // namespace tarvex
