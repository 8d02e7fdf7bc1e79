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
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"
#include "platform/dplay_test_support.h"
#include "shell/settings.h"

namespace tarvex::e2e {
namespace {

// A machine of the session: a game folder of its own with the sample tree.
class LobbyMachine : public EndToEnd {
 public:
  void TestBody() override {}
  void Prepare() {
    SetUp();
    LinkSampleTree();
  }
  void Finish() { TearDown(); }
  RunResult RunScript(const std::string& script) {
    RunOptions options;
    options.script = script;
    options.trace = true;
    options.timeLimit = std::chrono::seconds(600);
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

// Script lines that press each key at `at`, `at` + 6, ... in the lobby.
std::string LobbyKeys(int at, const std::vector<std::string>& keys) {
  std::ostringstream out;
  for (const std::string& k : keys) {
    out << "NetworkScreen+" << at << " press " << k << "\n";
    at += 6;
  }
  return out.str();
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
  const std::vector<u8> bytes = ReadBytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int w = 0, h = 0, top = 0;
  if (!(in >> magic >> w >> h >> top) || magic != "P6" || w <= 0 || h <= 0) return -1;
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  if (bytes.size() != start + 3 * static_cast<std::size_t>(w) * h) return -1;
  int n = 0;
  for (int y = y0 * h / 480; y < y1 * h / 480; ++y) {
    for (int x = x0 * w / 640; x < x1 * w / 640; ++x) {
      const u8* p = &bytes[start + 3 * (static_cast<std::size_t>(y) * w + x)];
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  }
  return n;
}

std::string LobbyNameIn(const fs::path& inf) {
  const std::vector<u8> bytes = ReadBytes(inf);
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

  // The two games run at their own speeds: each step of one comes long
  // enough after the steps of the other it needs. Host: name, TCP/IP,
  // create (F1 twice: no search runs on the frames between), the stored
  // session name; a chat line at +1800, the start at +2900. The script types
  // small letters.
  const std::string host = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("hosty")) +
                           LobbyKeys(120, {"Return", "F2"}) + LobbyKeys(140, {"F1"}) + LobbyKeys(150, {"F1"}) +
                           LobbyKeys(160, {"Return"}) + LobbyKeys(1800, LobbyLetters("hello")) +
                           LobbyKeys(1830, {"Return"}) + "NetworkScreen+2300 grab host-chat\n" +
                           LobbyKeys(2900, {"F1"}) + "Race+200 grab host-race\n" + DrivenRaceScript(race) +
                           LobbyAfterRace("host");
  // Client: name, TCP/IP, address, 127.0.0.1 at +600 (the host is in its
  // lobby by then); a chat line at +1000, its grab before the host starts;
  // it races to the race's end.
  const std::string client = LobbyWay + LobbyKeys(40, LobbyClearName) + LobbyKeys(90, LobbyLetters("visitor")) +
                             LobbyKeys(140, {"Return", "F2", "F2"}) + LobbyKeys(170, LobbyLetters("127.0.0.1")) +
                             LobbyKeys(600, {"Return"}) + LobbyKeys(1000, LobbyLetters("yo")) +
                             LobbyKeys(1020, {"Return"}) + "NetworkScreen+2300 grab client-chat\n" +
                             "Race+200 grab client-race\n" + LobbyAfterRace("client");

  RunResult hostRun, clientRun;
  std::thread hostThread([&] { hostRun = hostMachine.RunScript(host); });
  std::thread clientThread([&] { clientRun = clientMachine.RunScript(client); });
  hostThread.join();
  clientThread.join();
  ::unsetenv("TARVEX_NET_PORT");

  EXPECT_TRUE(hostRun.exited) << hostRun.Describe();
  EXPECT_TRUE(clientRun.exited) << clientRun.Describe();
  EXPECT_TRUE(LinesInOrder(hostRun.lines, std::vector<std::string>{"NET->Created Session: MyGame", "NET->Found player Player id: %i"})
              << hostRun.Describe());
  EXPECT_TRUE(AnyLineMatches(hostRun.lines, "NET->ChatMessage received -> visitor : yo%s")) << hostRun.Describe();
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->IPAddress=127.0.0.1")) << clientRun.Describe();
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->Session Joined")) << clientRun.Describe();
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->ChatMessage received -> hosty : hello%s")) << clientRun.Describe();
  EXPECT_TRUE(AnyLineMatches(clientRun.lines, "NET->ChatMessage received -> visitor has joined the game.%s"))
      << clientRun.Describe();
  // The host never searched the local network.
  EXPECT_FALSE(AnyLineMatches(hostRun.lines, "NET->EnumSessions")) << hostRun.Describe();
  // F1 with two players starts the race on both machines.
  EXPECT_TRUE(LinesInOrder(hostRun.lines, std::vector<std::string>{"NET->Assigned player slot 0", "MAIN GAME LOOP!"}))
      << hostRun.Describe();
  EXPECT_TRUE(LinesInOrder(clientRun.lines,
                           std::vector<std::string>{"NET->Assigned player slot 1", "NET->Game Started", "MAIN GAME LOOP!"}))
      << clientRun.Describe();
  // Both raced the same race frame by frame to its end, its results and
  // back to the lobby.
  const std::vector<std::string> hostHashes = FirstRaceHashes(hostRun.rawLines);
  EXPECT_GT(hostHashes.size(), static_cast<std::size_t>(race.finishFrame));
  EXPECT_EQ(FirstRaceHashes(clientRun.rawLines), hostHashes);
  for (const RunResult* run : {&hostRun, &clientRun}) {
    EXPECT_TRUE(LinesInOrder(run->lines, std::vector<std::string>{"MAIN GAME LOOP!", "results: RaceCount %i, records %s",
                                                                  "NetworkScreen"}))
        << run->Describe();
    EXPECT_FALSE(AnyLineMatches(run->lines, "NET->net_game failed set!")) << run->Describe();
  }
  // Both drew their race, each from its own racer's camera, and the lobby
  // they came back to.
  for (const LobbyMachine* m : {&hostMachine, &clientMachine}) {
    for (const char* name : {"race", "back"}) {
      const fs::path grab = m->File("") / ((m == &hostMachine ? "host-" : "client-") + std::string(name) + ".ppm");
      EXPECT_GE(LobbyBrightPixels(grab, 0, 0, 640, 480), 0) << grab;
    }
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

}  // namespace
}  // namespace tarvex::e2e
