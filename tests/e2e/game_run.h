// Running the real game binary in a test: a fresh folder with a copy of the
// binary (and, when asked, the sample tree beside it), a headless child
// process with a time-out, an input script and the frame clock when asked,
// and the log, output and exit status it leaves; with the helpers that read
// the log's lines.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/sample_tree.h"
#include "platform/types.h"
#include "support/files.h"
#include "support/ppm_picture.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"

namespace tarvex::e2e {

namespace fs = std::filesystem;

inline constexpr auto RunTimeLimit = std::chrono::seconds(60);

inline const std::string Indent(11, ' ');  // the shut-down lines' indentation

// --- files and text ----------------------------------------------------------

using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::WriteFileBytes;
// A grab: its size and RGB rows, top first; 0 x 0 and no rows when the file
// is missing or not a whole picture.
using testing::ReadPpmPicture;
using testing::RgbPicture;

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches a whole line against a pattern written like the log's own formats:
// "%i" stands for a decimal number (its values are collected in order), "%s"
// for any text, "%%" for a "%".
inline bool MatchFrom(std::string_view p, std::string_view s, std::vector<s64>& numbers) {
  if (p.empty()) return s.empty();
  if (p.starts_with("%i")) {
    std::size_t n = s.starts_with("-") ? 1 : 0;
    const std::size_t first = n;
    s64 value = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
      value = std::min<s64>(value * 10 + (s[n] - '0'), s64{1} << 40);
      ++n;
    }
    if (n == first) return false;
    numbers.push_back(first == 1 ? -value : value);
    if (MatchFrom(p.substr(2), s.substr(n), numbers)) return true;
    numbers.pop_back();
    return false;
  }
  if (p.starts_with("%s")) {
    for (std::size_t k = 0; k <= s.size(); ++k) {
      const std::size_t mark = numbers.size();
      if (MatchFrom(p.substr(2), s.substr(k), numbers)) return true;
      numbers.resize(mark);
    }
    return false;
  }
  if (p.starts_with("%%")) p.remove_prefix(1);
  if (s.empty() || p[0] != s[0]) return false;
  return MatchFrom(p.substr(1), s.substr(1), numbers);
}

inline std::optional<std::vector<s64>> MatchLine(std::string_view pattern, std::string_view line) {
  std::vector<s64> numbers;
  if (!MatchFrom(pattern, line, numbers)) return std::nullopt;
  return numbers;
}

// A text as a pattern that matches exactly that text.
inline std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// The log with the texts of the window procedure taken out. They are
// separate log messages that may arrive between two texts of one line
// ("           DestroyingWindow..." + the WM_DESTROY text + "done"), so
// taking them out of the stream gives back the line as the game's own steps
// wrote it.
inline std::string WithoutInterleavedTexts(const std::string& log) {
  static const std::string_view windowProc = "WindowProc - message=";
  static const std::string_view tails[] = {
      "WM_CREATE\n", "WM_DESTROY\n", "WM_ACTIVATEAPP(TRUE)\n", "WM_ACTIVATEAPP(FALSE)\n",
      "WM_KEYDOWN\n", "WM_KEYUP\n",  "DefWindowProc\n",
  };
  std::string out;
  std::size_t i = 0;
  while (i < log.size()) {
    const std::string_view rest = std::string_view(log).substr(i);
    if (rest.starts_with(windowProc)) {
      std::size_t n = windowProc.size();
      if (n < rest.size() && rest[n] == '-') ++n;
      const std::size_t digits = n;
      while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
      if (n > digits && rest.substr(n).starts_with(" - ")) {
        n += 3;
        for (std::string_view tail : tails) {
          if (rest.substr(n).starts_with(tail)) {
            n += tail.size();
            break;
          }
        }
        i += n;
        continue;
      }
    }
    out += log[i++];
  }
  return out;
}

// Each pattern matches a whole line, in this order; other lines may lie
// between. On failure, names the first pattern not found.
inline ::testing::AssertionResult LinesInOrder(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& patterns) {
  std::size_t at = 0;
  for (const std::string& pattern : patterns) {
    while (at < lines.size() && !MatchLine(pattern, lines[at])) ++at;
    if (at == lines.size()) {
      return ::testing::AssertionFailure() << "no line matching \"" << pattern << "\" in its place";
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// The numbers of the first line matching the pattern.
inline std::optional<std::vector<s64>> FirstMatch(const std::vector<std::string>& lines,
                                           const std::string& pattern) {
  for (const std::string& line : lines) {
    if (auto numbers = MatchLine(pattern, line)) return numbers;
  }
  return std::nullopt;
}

inline bool AnyLineMatches(const std::vector<std::string>& lines, const std::string& pattern) {
  return FirstMatch(lines, pattern).has_value();
}

// The shut-down lines, in order; the last is the last line of the log.
inline std::vector<std::string> ShutDownLines() {
  return {
      "FreeTrackArrays done",
      "ShutDown...SaveGameState done",
      "SaveNetworkState done",
      Indent + "SavePadTypes done",
      "RestoreCDAutoRun done",
      Indent + "CloseCDDevice done",
      Indent + "CoUninitialize done",
      Indent + "Parallax done",
      Indent + "Parallax2 done",
      Indent + "DrawList done",
      Indent + "FreeTextures done",
      Indent + "CloseDirectInput done",
      Indent + "CloseDirectSound done",
      Indent + "ClosePaletteStuff done",
      Indent + "D3DAppDestroy done",
      Indent + "ShowCursor done",
      Indent + "DestroyingWindow...done",
  };
}

inline std::vector<std::string> Literals(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(Literal(t));
  return out;
}

// --- running the game --------------------------------------------------------

// The script line that accepts the renderer choice (Space is keyboard 1's A)
// once its fade-in is over, where a start in Direct3D mode shows it.
inline const std::string AcceptTheRenderer = "SwitchDriverScreen+30 press Space\n";

struct RunOptions {
  std::string lang = "en_US.UTF-8";
  std::string videoDriver = "offscreen";
  // The input script the game is given (TARVEX_INPUT_SCRIPT); none when
  // empty. By default the renderer choice's highlighted Direct3D accepted
  // once it has faded in, then the window's close button on the title's
  // first frame.
  std::string script = AcceptTheRenderer + "TitleScreen+1 quit\n";
  // TARVEX_CLOCK, unset when empty; "frames", the frame clock, by default:
  // the logos and the title then take their seconds as fast as the machine
  // draws.
  std::string clock = "frames";
  // Sent to the game once the title runs (0: none).
  int signalOnTitle = 0;
  // TARVEX_TEST_TRACE=1: the race frames' hashes and the results screen's
  // record line in the log.
  bool trace = false;
  // TARVEX_MACHINE, unset when empty: changes of the machine the display
  // stand-ins describe ("rgb555", "refuse=WxHxB").
  std::string machine;
  // The run is killed (and the test fails) after this long.
  std::chrono::seconds timeLimit = RunTimeLimit;
  // Further variables of the run's environment, "NAME=value" each.
  std::vector<std::string> env;
  // Run by root, the game runs as the user nobody (through setpriv), so
  // that a folder's permissions hold for it as they would for a player.
  bool asNobody = false;
};

struct RunResult {
  bool exited = false;  // ended by itself, not by a signal or the time-out
  int exitCode = -1;
  bool signalSent = false;
  std::string output;  // the child's stdout and stderr
  std::string log;     // tarvex.log as the run left it
  std::vector<std::string> rawLines;
  std::vector<std::string> lines;  // without the window procedure's texts

  std::string Describe() const {
    return "exit code " + std::to_string(exitCode) + "\n--- tarvex.log ---\n" + log +
           "--- output ---\n" + output;
  }
};

// A fresh folder per test: game/ holds the binary and nothing else (the
// game's files appear there) unless the test links the sample tree in,
// config/ is the child's XDG_CONFIG_HOME.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    root_ = scratch_.Path();
    fs::create_directory(ConfigHome());
    UseGameFolder(root_ / "game");
  }

  // Puts a copy of the binary into the folder (made with its parents) and
  // runs the game from there.
  void UseGameFolder(const fs::path& folder) {
    const char* binary = std::getenv("TARVEX_BINARY");
    if (binary == nullptr || binary[0] == '\0') binary = tarvex::testing::GameBinaryPath();
    game_ = folder;
    fs::create_directories(GameFolder());
    fs::copy_file(binary, GameBinary());
    fs::permissions(GameBinary(), fs::perms::owner_all);
  }

  // The sample tree's folders, linked into the game folder: the game reads
  // its data there and writes its own files beside them.
  void LinkSampleTree() {
    const fs::path& tree = tarvex::testing::SampleTree::Root();
    ASSERT_FALSE(tree.empty()) << "no sample tree";
    for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
      fs::create_symlink(entry.path(), GameFolder() / entry.path().filename());
    }
  }

  fs::path Root() const { return root_; }
  fs::path GameFolder() const { return game_; }
  fs::path ConfigHome() const { return root_ / "config"; }
  fs::path GameBinary() const { return GameFolder() / "tarvex"; }
  fs::path GameFile(const char* name) const { return GameFolder() / name; }

  // Runs the copied binary to its end (killed after the time limit).
  RunResult Run(const RunOptions& options = {}) {
    RunResult result;
    const std::map<std::string, std::string> overrides = {
        {"SDL_VIDEODRIVER", options.videoDriver},
        {"SDL_AUDIODRIVER", "dummy"},
        {"ALSOFT_DRIVERS", "null"},
        {"LANG", options.lang},
        {"XDG_CONFIG_HOME", ConfigHome().string()},
        // Nobody answers a message box in these runs.
        {"TARVEX_TEST_MESSAGEBOX_LOG", "1"},
    };
    // LC_ALL and LC_MESSAGES would take precedence over LANG; the test
    // switches are the run's own.
    const std::set<std::string> removed = {"LC_ALL", "LC_MESSAGES", "TARVEX_INPUT_SCRIPT",
                                           "TARVEX_CLOCK", "TARVEX_TEST_TRACE", "TARVEX_MACHINE"};
    const fs::path logPath = GameFile("tarvex.log");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (overrides.count(name) == 0 && removed.count(name) == 0) env.push_back(entry);
    }
    for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
    if (!options.script.empty()) {
      const fs::path script = root_ / "input.script";
      std::ofstream(script, std::ios::binary | std::ios::trunc) << options.script;
      env.push_back("TARVEX_INPUT_SCRIPT=" + script.string());
    }
    if (!options.clock.empty()) env.push_back("TARVEX_CLOCK=" + options.clock);
    if (options.trace) env.push_back("TARVEX_TEST_TRACE=1");
    if (!options.machine.empty()) env.push_back("TARVEX_MACHINE=" + options.machine);
    env.insert(env.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string game = GameBinary().string();
    std::vector<std::string> words = {game};
    if (options.asNobody && ::geteuid() == 0) {
      words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", game};
    }
    std::string program = words.front();
    std::vector<char*> argvList;
    for (std::string& w : words) argvList.push_back(w.data());
    argvList.push_back(nullptr);
    char** argv = argvList.data();

    const fs::path outputPath = root_ / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The game starts with the end signals unblocked and at their defaults,
    // whatever this process was given.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
      return result;
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        return result;
      }
      // The title logs its name at its entry.
      if (options.signalOnTitle != 0 && !result.signalSent &&
          ReadFileText(logPath).find("TitleScreen\n") != std::string::npos) {
        ::kill(pid, options.signalOnTitle);
        result.signalSent = true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the game did not end within the time limit; killed";
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) {
      result.exited = true;
      result.exitCode = WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
      ADD_FAILURE() << "the game ended by signal " << WTERMSIG(status);
    }
    result.output = ReadFileText(outputPath);
    result.log = ReadFileText(GameFile("tarvex.log"));
    result.rawLines = SplitLines(result.log);
    result.lines = SplitLines(WithoutInterleavedTexts(result.log));
    return result;
  }

  // The log's lines with those that hold an address (a code address,
  // different in every run of a relocated program, and the Direct3D page
  // buffers' heap addresses) cut to their text: the same in every run of
  // the same script on the frame clock.
  static std::vector<std::string> StableLines(const RunResult& run) {
    std::vector<std::string> lines = run.rawLines;
    for (std::string& line : lines) {
      if (line.starts_with("(pRender->Sprite3D=")) line = "(pRender->Sprite3D=)";
      if (line.starts_with("TPage[")) line = line.substr(0, line.find('=') + 1);
    }
    return lines;
  }

  // Exit code 0 and the whole shut-down, ending the log.
  static void ExpectCleanEnd(const RunResult& run) {
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.Describe();
    EXPECT_TRUE(LinesInOrder(run.lines, Literals(ShutDownLines()))) << run.Describe();
    ASSERT_FALSE(run.lines.empty()) << run.Describe();
    EXPECT_EQ(run.lines.back(), Indent + "DestroyingWindow...done") << run.Describe();
    EXPECT_TRUE(run.log.ends_with("done\n")) << run.Describe();
  }

 private:
  testing::ScratchFolder scratch_{"e2e", testing::ScratchFolder::Aside};  // removed when the test ends
  fs::path root_;
  fs::path game_;
};

}  // namespace tarvex::e2e
