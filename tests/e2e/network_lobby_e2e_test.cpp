// The network lobby through the real game: two game processes on the
// loopback, each typed by its own input script on the frame clock. One
// types a name and hosts (without searching the local network), the other
// types 127.0.0.1 and joins; each sends a chat line, which both show (a grab
// of each lobby), the host presses F1 with two players in its lobby, both
// race (a grab of each race) to the race's end, the host's racer driven by
// keys the race runner's follower held in the same network race
// (e2e/driven_race.h), the visitor's standing on the grid; both leave their
// results for the lobby (a grab of each) and close their windows there:
// network.inf keeps the typed names. The visitor's racer stands because the
// host takes a visitor's latest pad word without waiting for it: only a
// visitor whose word never changes gives the same race in every run. A
// whole race: the suite is among the long ones.
//
// The two games run at speeds of their own, so no step of one waits a fixed
// number of frames for a step of the other: the visitor starts once the
// host's session is open, and the host answers the visitor's chat line
// (the NetChat anchor) with its own, its grab and the start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"
#include "platform/dplay_test_support.h"
#include "base/settings.h"

namespace tarvex::e2e {
namespace {

// A machine of the session: a game folder of its own with the sample tree.
// Its network waits are ten times the game's (TARVEX_NET_TIMEOUTS): on a
// loaded machine either game may get no time for seconds, while the other
// waits for it, and the game's own waits (a peer silent for 5 seconds is
// lost) would end a race that is right. The time limit of a run only ends a
// game that hangs: the runs end on their own, by their scripts.
class LobbyMachine : public EndToEnd {
 public:
  void TestBody() override {}
  void Prepare() {
    SetUp();
    LinkSampleTree();
  }
  void Finish() { TearDown(); }
  RunResult RunScript(const std::string& script, const std::vector<std::string>& env = {}) {
    RunOptions options;
    options.script = script;
    options.env = env;
    options.env.push_back("TARVEX_NET_TIMEOUTS=1000");
    options.trace = true;
    options.timeLimit = std::chrono::seconds(900);
    return Run(options);
  }
  fs::path File(const char* name) const { return GameFile(name); }
};

// The way to the lobby: the software renderer, the title, the fourth item of
// the mode menu.
const std::string LobbyWay =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+40 press Right\nModeSelectScreen+70 press Right\nModeSelectScreen+100 press Right\n"
    "ModeSelectScreen+130 press Space\n";

// Script lines that press each key at `at`, `at` + 6, ... after each entry
// of the anchor (by default the lobby's).
std::string LobbyKeys(int at, const std::vector<std::string>& keys, const char* anchor = "NetworkScreen") {
  std::ostringstream out;
  for (const std::string& k : keys) {
    out << anchor << "+" << at << " press " << k << "\n";
    at += 6;
  }
  return out.str();
}

// A game left waiting for the other ends long before the run's time limit,
// the test failing on what it did not see: no run of the test comes near
// this many reads after an entry of the lobby.
const std::string LobbyGiveUp = "NetworkScreen+20000 quit\n";

// What a failing check shows of a run: its network lines and the end of its
// log (a whole log is far longer than a report keeps).
std::string LobbyDescribe(const RunResult& run) {
  std::string text = "exit code " + std::to_string(run.exitCode) + "\n--- network lines ---\n";
  for (const std::string& line : run.rawLines) {
    if (line.starts_with("NET->") || line.ends_with("Screen") || line == "MAIN GAME LOOP!") text += line + "\n";
  }
  text += "--- the log's last lines ---\n";
  const std::size_t from = run.rawLines.size() > 40 ? run.rawLines.size() - 40 : 0;
  for (std::size_t i = from; i < run.rawLines.size(); ++i) text += run.rawLines[i] + "\n";
  return text + "--- output ---\n" + run.output;
}

// Waits until the game's log has the line, or its run has ended.
bool LobbyLogShows(const fs::path& log, const std::string& line, const std::atomic<bool>& ended) {
  while (!ended) {
    if (ReadFileText(log).find(line) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ReadFileText(log).find(line) != std::string::npos;
}

std::vector<std::string> LobbyLetters(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.push_back(c == '.' ? "." : std::string(1, static_cast<char>(std::toupper(c))));
  return keys;
}

const std::vector<std::string> LobbyClearName(8, "Backspace");

// A grab's bright pixels (every channel above 200) in a part of the 640 x
// 480 layout; -1 when the grab is missing.
int LobbyBrightPixels(const fs::path& path, int x0, int y0, int x1, int y1) {
  const RgbPicture grab = ReadPpmPicture(path);
  if (grab.Empty()) return -1;
  const int w = grab.width, h = grab.height;
  int n = 0;
  for (int y = y0 * h / 480; y < y1 * h / 480; ++y) {
    for (int x = x0 * w / 640; x < x1 * w / 640; ++x) {
      const u8* p = grab.At(x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  }
  return n;
}

// The share of a part of the 640 x 480 layout whose pixels are of the
// lobby's wallpaper, blue well above red and green; -1 when the grab is
// missing.
double LobbyPurpleShare(const fs::path& path, int x0, int y0, int x1, int y1) {
  const RgbPicture grab = ReadPpmPicture(path);
  if (grab.Empty()) return -1;
  const int w = grab.width, h = grab.height;
  int n = 0, all = 0;
  for (int y = y0 * h / 480; y < y1 * h / 480; ++y) {
    for (int x = x0 * w / 640; x < x1 * w / 640; ++x) {
      const u8* p = grab.At(x, y);
      n += p[2] > p[0] + 30 && p[2] > p[1] + 30;
      ++all;
    }
  }
  return all > 0 ? static_cast<double>(n) / all : -1;
}

std::string LobbyNameIn(const fs::path& inf) {
  const std::vector<u8> bytes = ReadFileBytes(inf);
  if (bytes.size() != NetworkSettingsSize) return "(network.inf of " + std::to_string(bytes.size()) + " bytes)";
  return std::string(reinterpret_cast<const char*>(bytes.data()));
}

// The race the lobby's defaults give two machines (the island, both of the
// first character), the host's racer driven by the follower, with the clear
// weather the host's settings ask for.
DrivenRace LobbyDrivenRace(const fs::path& folder) {
  const u16 port = FreeDplayBasePort(1);
  if (port == 0) {
    ADD_FAILURE() << "no free port for the runner's race";
    return {};
  }
  const std::string p = std::to_string(port);
  return DriveRace(folder, "--host " + p + " --peers 2 --course 1 --chars 0,0 --frames 9000 --weather 0 --time 0",
                   "--join 127.0.0.1:" + p);
}

// After the race: the results (after a network race only their leave
// choice), then the lobby, whose grab is taken and whose window is closed
// before the lobby's own lines (counted from each of its entries) act again.
std::string LobbyAfterRace(const std::string& who) {
  return "RaceResultsScreen+80 press Space\nRaceResultsScreen+170 grab " + who + "-back\nRaceResultsScreen+175 quit\n";
}

TEST(EndToEndNetworkLobby, TwoGamesMeetChatAndTheHostStarts) {
  LobbyMachine hostMachine, clientMachine;
  hostMachine.Prepare();
  clientMachine.Prepare();
  const DrivenRace race = LobbyDrivenRace(hostMachine.File("runner"));
  ASSERT_TRUE(race.ran);
  ASSERT_GT(race.finishFrame, 0) << "the follower did not finish the race\n" << race.output;
  WriteClearWeatherSettings(hostMachine.File("tarvex.inf"));

  const u16 base = FreeDplayBasePort(GetDirectPlaySettings().portSpan);
  ASSERT_NE(base, 0);
  ASSERT_EQ(::setenv("TARVEX_NET_PORT", std::to_string(base).c_str(), 1), 0);

  // Host: name, TCP/IP, create (F1 twice: no search runs on the frames
  // between), the stored session name; then it waits for the visitor's
  // line and answers it with its own, grabs its lobby and starts the race.
  // The script types small letters.
  const std::string host = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("hosty")) +
                           LobbyKeys(120, {"Return", "F2"}) + LobbyKeys(140, {"F1"}) + LobbyKeys(150, {"F1"}) +
                           LobbyKeys(160, {"Return"}) + LobbyKeys(20, LobbyLetters("hello"), "NetChat") +
                           LobbyKeys(60, {"Return"}, "NetChat") + "NetChat+150 grab host-chat\n" +
                           LobbyKeys(900, {"F1"}, "NetChat") + "Race+200 grab host-race\n" + DrivenRaceScript(race) +
                           LobbyAfterRace("host") + LobbyGiveUp;
  // Visitor, started once the host's session is open: name, TCP/IP,
  // address, 127.0.0.1 at +600, a chat line at +1000, a grab after each line
  // it is shown (the last after the host's answer, well before the host
  // starts); it races to the race's end.
  const std::string client = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("visitor")) +
                             LobbyKeys(140, {"Return", "F2", "F2"}) + LobbyKeys(170, LobbyLetters("127.0.0.1")) +
                             LobbyKeys(600, {"Return"}) + LobbyKeys(1000, LobbyLetters("yo")) +
                             LobbyKeys(1020, {"Return"}) + "NetChat+60 grab client-chat\n" +
                             "Race+200 grab client-race\n" + LobbyAfterRace("client") + LobbyGiveUp;

  RunResult hostRun, clientRun;
  std::atomic<bool> hostEnded{false};
  std::thread hostThread([&] {
    hostRun = hostMachine.RunScript(host);
    hostEnded = true;
  });
  const bool sessionOpen = LobbyLogShows(hostMachine.File("tarvex.log"), "NET->Created Session: MyGame", hostEnded);
  std::thread clientThread([&] {
    if (sessionOpen) clientRun = clientMachine.RunScript(client);
  });
  hostThread.join();
  clientThread.join();
  ::unsetenv("TARVEX_NET_PORT");
  ASSERT_TRUE(sessionOpen) << LobbyDescribe(hostRun);

  EXPECT_TRUE(hostRun.exited) << LobbyDescribe(hostRun);
  EXPECT_TRUE(clientRun.exited) << LobbyDescribe(clientRun);
  EXPECT_TRUE(LinesInOrder(hostRun.lines, std::vector<std::string>{"NET->Created Session: MyGame", "NET->Found player Player id: %i"})
              << LobbyDescribe(hostRun));
  EXPECT_TRUE(AnyLineMatches(hostRun.lines, "NET->ChatMessage received -> visitor : yo%s")) << LobbyDescribe(hostRun);
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->IPAddress=127.0.0.1")) << LobbyDescribe(clientRun);
  // A chat line is logged without a new line, so the host's welcome, which
  // may come in before the join is logged, leaves "Session Joined" at the end
  // of its line.
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "%sNET->Session Joined")) << LobbyDescribe(clientRun);
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->ChatMessage received -> hosty : hello%s")) << LobbyDescribe(clientRun);
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->ChatMessage received -> visitor has joined the game.%s"))
      << LobbyDescribe(clientRun);
  // The host never searched the local network.
  EXPECT_FALSE(AnyLineMatches(hostRun.lines, "NET->EnumSessions")) << LobbyDescribe(hostRun);
  // F1 with two players starts the race on both machines.
  EXPECT_TRUE(LinesInOrder(hostRun.lines, std::vector<std::string>{"%sNET->Assigned player slot 0", "MAIN GAME LOOP!"}))
      << LobbyDescribe(hostRun);
  EXPECT_TRUE(LinesInOrder(clientRun.lines,
                           std::vector<std::string>{"%sNET->Assigned player slot 1", "NET->Game Started", "MAIN GAME LOOP!"}))
      << LobbyDescribe(clientRun);
  // Both raced the same race frame by frame to its end, its results and
  // back to the lobby.
  const std::vector<std::string> hostHashes = FirstRaceHashes(hostRun.rawLines);
  EXPECT_GT(hostHashes.size(), static_cast<std::size_t>(race.finishFrame));
  EXPECT_EQ(FirstRaceHashes(clientRun.rawLines), hostHashes);
  for (const RunResult* run : {&hostRun, &clientRun}) {
    EXPECT_TRUE(LinesInOrder(run->lines, std::vector<std::string>{"MAIN GAME LOOP!", "results: RaceCount %i, records %s",
                                                                  "NetworkScreen"}))
        << LobbyDescribe(*run);
    EXPECT_FALSE(AnyLineMatches(run->lines, "NET->net_game failed set!")) << LobbyDescribe(*run);
  }
  // Both drew their race and came back to the lobby. The lobby's lower
  // half is its tinted purple wallpaper and its first state shows the name
  // prompt across y 240; the race's lower half is track and racer.
  for (const LobbyMachine* m : {&hostMachine, &clientMachine}) {
    const std::string who = m == &hostMachine ? "host-" : "client-";
    const fs::path raceGrab = m->File("") / (who + "race.ppm"), backGrab = m->File("") / (who + "back.ppm");
    EXPECT_LT(LobbyPurpleShare(raceGrab, 0, 300, 640, 480), 0.1) << who << "race";
    EXPECT_GT(LobbyPurpleShare(backGrab, 0, 300, 640, 480), 0.5) << who << "back";
    EXPECT_GT(LobbyBrightPixels(backGrab, 100, 230, 540, 251), 40) << who << "back: the name prompt";
  }

  // Both chat lines show on both (chat line 1 from y 422 to 442, line 2
  // from y 400 to 420).
  for (const char* who : {"host", "client"}) {
    const fs::path grab = (std::string(who) == "host" ? hostMachine.File("") : clientMachine.File("")) /
                          (std::string(who) + "-chat.ppm");
    EXPECT_GT(LobbyBrightPixels(grab, 8, 400, 400, 421), 20) << who;
    EXPECT_GT(LobbyBrightPixels(grab, 8, 422, 400, 443), 20) << who;
  }
  EXPECT_EQ(LobbyNameIn(hostMachine.File("network.inf")), "hosty");
  EXPECT_EQ(LobbyNameIn(clientMachine.File("network.inf")), "visitor");
  hostMachine.Finish();
  clientMachine.Finish();
}

// Half the visitor's datagrams lost, its player table among them: the
// host's F1 still starts the race on both games (a lock-step race at such a
// loss may drop the visitor later, at the game's own waits). The visitor says its line
// every 100 reads (each may be lost); the host starts at the first it is
// shown, and each quits a while into the race.
TEST(EndToEndNetworkLobby, TheRaceStartsOnBothGamesWhenTheVisitorLosesHalfItsDatagrams) {
  LobbyMachine hostMachine, clientMachine;
  hostMachine.Prepare();
  clientMachine.Prepare();
  const u16 base = FreeDplayBasePort(GetDirectPlaySettings().portSpan);
  ASSERT_NE(base, 0);
  ASSERT_EQ(::setenv("TARVEX_NET_PORT", std::to_string(base).c_str(), 1), 0);
  const std::string host = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("hosty")) +
                           LobbyKeys(120, {"Return", "F2"}) + LobbyKeys(140, {"F1"}) + LobbyKeys(150, {"F1"}) +
                           LobbyKeys(160, {"Return"}) + LobbyKeys(30, {"F1"}, "NetChat") + "Race+60 grab host-race\n" +
                           "Race+90 quit\n" + LobbyGiveUp;
  std::string client = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("visitor")) +
                       LobbyKeys(140, {"Return", "F2", "F2"}) + LobbyKeys(170, LobbyLetters("127.0.0.1")) +
                       LobbyKeys(600, {"Return"});
  for (int at = 1000; at <= 3000; at += 100) client += LobbyKeys(at, {"Y", "Return"});
  client += "Race+60 grab client-race\nRace+90 quit\n" + LobbyGiveUp;
  RunResult hostRun, clientRun;
  std::atomic<bool> hostEnded{false};
  std::thread hostThread([&] {
    hostRun = hostMachine.RunScript(host);
    hostEnded = true;
  });
  const bool sessionOpen = LobbyLogShows(hostMachine.File("tarvex.log"), "NET->Created Session: MyGame", hostEnded);
  std::thread clientThread([&] {
    if (sessionOpen) clientRun = clientMachine.RunScript(client, {"TARVEX_NET_DROP=50", "TARVEX_NET_SEED=5"});
  });
  hostThread.join();
  clientThread.join();
  ::unsetenv("TARVEX_NET_PORT");
  ASSERT_TRUE(sessionOpen) << LobbyDescribe(hostRun);
  EXPECT_TRUE(hostRun.exited) << LobbyDescribe(hostRun);
  EXPECT_TRUE(clientRun.exited) << LobbyDescribe(clientRun);
  EXPECT_TRUE(LinesInOrder(hostRun.lines, std::vector<std::string>{"%sNET->Assigned player slot 0", "MAIN GAME LOOP!"}))
      << LobbyDescribe(hostRun);
  EXPECT_TRUE(LinesInOrder(clientRun.lines,
                           std::vector<std::string>{"%sNET->Assigned player slot 1", "NET->Game Started", "MAIN GAME LOOP!"}))
      << LobbyDescribe(clientRun);
  hostMachine.Finish();
  clientMachine.Finish();
}

}  // namespace
}  // namespace tarvex::e2e
