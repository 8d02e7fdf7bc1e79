// Network races of the runner on loopback: a host and its clients as
// separate processes, each in a folder of its own that shows the sample
// tree, each driven by its own pad script. In lock-step every machine
// simulates every racer, so every machine prints the same frame lines; a
// machine that goes silent is dropped by the host, a host that goes silent
// ends its clients' races as failed.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/net_session.h"
#include "net/net_sync.h"
#include "platform/dplay_test_support.h"
#include "support/files.h"
#include "support/runner_process.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using NetRunClock = std::chrono::steady_clock;

constexpr auto NetRunTimeLimit = std::chrono::seconds(360);

// The network's waits of a machine that must not time out, as a percentage
// of the game's: a loaded machine stalls for seconds now and then, and a
// live machine must outlast such a stall. The frame's acknowledgements are
// then awaited 5 s, twice, before a silent machine is dropped; a client
// waits 30 s for a frame; the session gives up on a machine after 50 s.
// A wait that is answered ends at once, so a race costs no more for it.
constexpr const char* kNetRunPatient = "1000";
// The host drops a silent machine after two of its frame's waits of 500 ms.
constexpr double kNetRunDropSeconds = 2 * 0.5 * 10;

std::vector<std::string> NetRunLines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

int NetRunCount(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Whether a process holds the UDP port (a socket of ours cannot have it).
bool NetRunPortTaken(int port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<in_port_t>(port));
  const bool taken = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
  ::close(s);
  return taken;
}

// One machine: a runner process in its own folder.
struct NetRunMachine {
  fs::path folder;
  pid_t pid = -1;
  bool exited = false;
  int status = -1;

  fs::path Out() const { return folder.string() + ".out"; }
  fs::path Err() const { return folder.string() + ".err"; }
  std::string OutText() const { return testing::ReadFileText(Out()); }
  std::string Log() const { return testing::ReadFileText(folder / "tarvex.log"); }
  std::string Describe() const {
    return folder.filename().string() + ": exit status " + std::to_string(status) +
           (exited ? "" : " (did not exit)") + "\n--- stderr ---\n" + testing::ReadFileText(Err()) +
           "--- last of stdout ---\n" + OutText().substr(OutText().size() > 400 ? OutText().size() - 400 : 0);
  }

  void Start(const std::vector<std::string>& args, const runner_process::Environment& env) {
    pid = runner_process::Start(tarvex::testing::RacerunPath(), args, folder, Out(), Err(), env);
  }
  bool Poll() {
    if (pid <= 0) return true;
    int w = 0;
    if (::waitpid(pid, &w, WNOHANG) != pid) return false;
    exited = WIFEXITED(w);
    status = exited ? WEXITSTATUS(w) : -1;
    pid = -1;
    return true;
  }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int w = 0;
    ::waitpid(pid, &w, 0);
    pid = -1;
  }
};

class NetRacerunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::ScratchFolder("netrun", testing::ScratchFolder::Aside);
    if (folder_->Made()) root_ = &folder_->Path();
  }
  static void TearDownTestSuite() {
    root_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(root_, nullptr);
    ASSERT_TRUE(fs::is_directory(tarvex::testing::SampleTreePath())) << "no sample tree";
  }
  void TearDown() override {
    for (NetRunMachine& m : machines_) m.Kill();
  }

  // A machine in a new folder that shows the sample tree (its own log).
  NetRunMachine& Machine() {
    const fs::path folder = *root_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                      "-" + std::to_string(machines_.size()));
    runner_process::LinkEntries(tarvex::testing::SampleTreePath(), folder,
                                [](const fs::directory_entry& e) { return e.path().filename() == "tarvex.log"; });
    machines_.emplace_back();
    machines_.back().folder = folder;
    return machines_.back();
  }
  std::string Script(const std::string& name, const std::string& text) {
    const fs::path path = *root_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Waits until every machine has ended; false on the time limit.
  bool WaitAll() {
    const auto until = NetRunClock::now() + NetRunTimeLimit;
    for (;;) {
      bool all = true;
      for (NetRunMachine& m : machines_) all = m.Poll() && all;
      if (all) return true;
      if (NetRunClock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Waits until the machine's output holds `text`; false once it ended
  // without or on the time limit.
  static bool WaitForOutput(NetRunMachine& m, const std::string& text) {
    const auto until = NetRunClock::now() + NetRunTimeLimit;
    while (NetRunClock::now() < until) {
      if (m.OutText().find(text) != std::string::npos) return true;
      if (m.Poll()) return m.OutText().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // A race of `peers` machines: the host and its clients started, each with
  // a pad script of its own (its racer turns its own way).
  // `lastMore` and `lastEnv`, when given, are the last client's in place of
  // `clientMore` and `clientEnv`.
  void StartRace(int peers, int frames, const std::vector<std::string>& hostMore,
                 const std::vector<std::string>& clientMore, const std::vector<std::pair<std::string, std::string>>& env,
                 const std::vector<std::pair<std::string, std::string>>& clientEnv = {},
                 const std::optional<std::vector<std::string>>& lastMore = std::nullopt,
                 const std::vector<std::pair<std::string, std::string>>& lastEnv = {}) {
    const std::string chars = std::string("3,1,4,0").substr(0, 2 * static_cast<std::size_t>(peers) - 1);
    static const char* turns[] = {"0x4000", "0x8000", "0x0000", "0x4080"};
    auto scriptOf = [&](int k) {
      return Script("machine" + std::to_string(k) + ".pads",
                    "60 899 0 0x1000\n" + std::to_string(100 + 40 * k) + " " + std::to_string(160 + 40 * k) +
                        " 0 " + turns[k] + "\n400 401 0 0x0400\n");
    };
    const bool lastApart = lastMore.has_value();
    auto seeded = [&](int k) {
      auto e = env;
      const auto& own = lastApart && k == peers - 1 ? lastEnv : clientEnv;
      if (k > 0) e.insert(e.end(), own.begin(), own.end());
      e.emplace_back("TARVEX_NET_SEED", std::to_string(17 + k));
      return e;
    };
    NetRunMachine& hosting = Machine();
    // A port found free may be taken by another process's socket (the
    // network tests side by side open many) before the host opens it: the
    // host then fails at once with that reason, and starts again on
    // another port.
    for (int attempt = 1;; ++attempt) {
      port_ = runner_process::FreeLoopbackPort();
      ASSERT_NE(port_, 0);
      std::vector<std::string> host = {"--host", std::to_string(port_), "--peers", std::to_string(peers),
                                       "--course", "2", "--chars", chars, "--frames", std::to_string(frames),
                                       "--weather", "0", "--time", "0", "--pads", scriptOf(0)};
      host.insert(host.end(), hostMore.begin(), hostMore.end());
      hosting.Start(host, seeded(0));
      // The clients look for the session once it is open (the host's log
      // says so): a loaded machine may take longer to start the host than a
      // client looks for it.
      const auto until = NetRunClock::now() + NetRunTimeLimit;
      while (hosting.Log().find("NET->Created Session") == std::string::npos && !hosting.Poll() &&
             NetRunClock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const bool portTaken = hosting.pid <= 0 &&
                             testing::ReadFileText(hosting.Err()).find("no session could be opened") != std::string::npos;
      if (!portTaken || attempt == 3) break;
    }
    for (int k = 1; k < peers; ++k) {
      std::vector<std::string> client = {"--join", "127.0.0.1:" + std::to_string(port_), "--frames",
                                         std::to_string(frames), "--pads", scriptOf(k)};
      const std::vector<std::string>& more = lastApart && k == peers - 1 ? *lastMore : clientMore;
      client.insert(client.end(), more.begin(), more.end());
      Machine().Start(client, seeded(k));
    }
  }

  // Every machine ran `frames` frames, ended well and printed the same
  // frame lines as the host.
  void ExpectSameFrames(int frames) {
    const std::vector<std::string> host = NetRunLines(machines_[0].OutText(), "frame ");
    ASSERT_EQ(host.size(), static_cast<std::size_t>(frames)) << machines_[0].Describe();
    for (NetRunMachine& m : machines_) {
      EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
      const std::string out = m.OutText();
      EXPECT_NE(out.find("end frames frames " + std::to_string(frames) + "\n"), std::string::npos) << m.Describe();
      const std::vector<std::string> lines = NetRunLines(out, "frame ");
      ASSERT_EQ(lines.size(), host.size()) << m.Describe();
      for (std::size_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(lines[k], host[k]) << m.folder.filename() << " differs from the host from frame " << k;
      }
    }
  }

  // Races of `peers` lock-step machines, without and with lost datagrams:
  // every machine prints the host's frames.
  void ExpectLockStepRaces(int peers) {
    for (const char* drop : {"0", "10"}) {
      SCOPED_TRACE(std::to_string(peers) + " machines, TARVEX_NET_DROP=" + drop);
      for (NetRunMachine& m : machines_) m.Kill();
      machines_.clear();
      StartRace(peers, 900, {"--net-timeouts", kNetRunPatient}, {"--net-timeouts", kNetRunPatient},
                {{"TARVEX_NET_DROP", drop}});
      ASSERT_TRUE(WaitAll());
      ExpectSameFrames(900);
      if (HasFatalFailure()) return;
      // The machines raced apart: the frames are not those of idle racers.
      const std::vector<std::string> lines = NetRunLines(machines_[0].OutText(), "frame ");
      ASSERT_EQ(lines.size(), 900u);
      EXPECT_NE(lines[100].substr(lines[100].find(' ', 6)), lines[800].substr(lines[800].find(' ', 6)));
    }
  }

  static inline testing::ScratchFolder* folder_ = nullptr;
  static inline const fs::path* root_ = nullptr;
  std::vector<NetRunMachine> machines_;
  int port_ = 0;
};

TEST_F(NetRacerunTest, TwoLockStepMachinesPrintTheSameFrames) { ExpectLockStepRaces(2); }

TEST_F(NetRacerunTest, FourLockStepMachinesPrintTheSameFrames) { ExpectLockStepRaces(4); }

TEST_F(NetRacerunTest, AClientThatVanishesIsDroppedAndTheRaceGoesOn) {
  // Every machine outlasts a stall of the machine; the host drops the
  // silent one after its frame's two waits, well before the session's
  // keepalive would.
  StartRace(3, 900, {"--net-timeouts", kNetRunPatient}, {"--net-timeouts", kNetRunPatient}, {});
  NetRunMachine& gone = machines_[1];
  ASSERT_TRUE(WaitForOutput(gone, "frame 300 ")) << gone.Describe();
  gone.Kill();
  const auto killed = NetRunClock::now();
  std::optional<double> seconds;
  std::string log;
  std::size_t dropped = std::string::npos;
  while (NetRunClock::now() - killed < std::chrono::seconds(60)) {
    // Its slot is 1 or 2, as the machines happened to join.
    log = machines_[0].Log();
    dropped = std::min(log.find("NET->Player 1 Destroyed\n"), log.find("NET->Player 2 Destroyed\n"));
    if (dropped != std::string::npos) {
      seconds = std::chrono::duration<double>(NetRunClock::now() - killed).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(seconds.has_value()) << machines_[0].Describe();
  // Not before the waits can have run out (a wait ends late on a busy
  // machine, never early); dropped by the frame's waits, which write that
  // line, not by the session's keepalive, which would have told the host
  // of a lost connection before it.
  EXPECT_GT(*seconds, kNetRunDropSeconds / 2);
  EXPECT_GT(log.find("NET->Lost connection with"), dropped) << log;
  ASSERT_TRUE(WaitAll());
  for (std::size_t k : {0u, 2u}) {
    const NetRunMachine& m = machines_[k];
    EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
    EXPECT_NE(m.OutText().find("end frames frames 900\n"), std::string::npos) << m.Describe();
  }
  // The machines that stayed still agree.
  EXPECT_EQ(NetRunLines(machines_[0].OutText(), "frame "), NetRunLines(machines_[2].OutText(), "frame "));
}

TEST_F(NetRacerunTest, AHostThatVanishesEndsItsClientsRacesAsFailed) {
  // The clients wait twice the game's time for each frame, 6 s, longer than
  // a stall of the machine; the host outlasts one too.
  StartRace(3, 900, {"--net-timeouts", kNetRunPatient}, {"--net-timeouts", "200"}, {});
  ASSERT_TRUE(WaitForOutput(machines_[0], "frame 300 ")) << machines_[0].Describe();
  machines_[0].Kill();
  ASSERT_TRUE(WaitAll());
  // The last frame the host simulated (its lines are written as they come);
  // a client can go no further than the frame the host last sent, the one
  // after it at most: its time-outs wait for the next frame, they do not
  // run one. (The count of a client's frames is one more than the number
  // of its last.)
  const std::vector<std::string> hostFrames = NetRunLines(machines_[0].OutText(), "frame ");
  ASSERT_FALSE(hostFrames.empty());
  const int hostLast = std::atoi(hostFrames.back().c_str() + 6);
  for (std::size_t k : {1u, 2u}) {
    const NetRunMachine& m = machines_[k];
    EXPECT_TRUE(m.exited && m.status == 1) << m.Describe();
    const std::vector<std::string> end = NetRunLines(m.OutText(), "end ");
    ASSERT_EQ(end.size(), 1u) << m.Describe();
    EXPECT_EQ(end[0].rfind("end failed frames ", 0), 0u) << end[0];
    const int frames = std::atoi(end[0].c_str() + 18);
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, hostLast + 2);
    // Five waits in a row, then the race gives up; the first wait may still
    // hear the copies of the host's last frame, and then does not count.
    const std::string log = m.Log();
    const int failed = NetRunCount(log, "NET->net_game failed set!");
    EXPECT_TRUE(failed == 5 || failed == 6) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  }
}

// A client stopped for longer than the host waits for it: the host drops
// it and races on to its last frame; the client, when it goes on, learns
// that it was destroyed and ends its race at once, however long it would
// wait for a frame. The host's waits are twice the game's (its drop after
// 2 s, the session's keepalive 10 s): a drop that took four times as long
// would not come within the 5 s stop.
TEST_F(NetRacerunTest, AClientStoppedAWhileIsDroppedAndEndsWhenItGoesOn) {
  StartRace(2, 900, {"--net-timeouts", "200"}, {"--net-timeouts", kNetRunPatient}, {});
  NetRunMachine& client = machines_[1];
  ASSERT_TRUE(WaitForOutput(client, "frame 300 ")) << client.Describe();
  ::kill(client.pid, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ::kill(client.pid, SIGCONT);
  ASSERT_TRUE(WaitAll());
  const NetRunMachine& host = machines_[0];
  EXPECT_TRUE(host.exited && host.status == 0) << host.Describe();
  EXPECT_NE(host.OutText().find("end frames frames 900\n"), std::string::npos) << host.Describe();
  EXPECT_NE(host.Log().find("NET->Player 1 Destroyed\n"), std::string::npos);
  EXPECT_TRUE(client.exited && client.status == 1) << client.Describe();
  EXPECT_EQ(NetRunLines(client.OutText(), "end failed frames ").size(), 1u) << client.Describe();
  const std::string log = client.Log();
  EXPECT_NE(log.find("NET->I AM DESTROYED!\n"), std::string::npos);
  // Not through five waits for frames that never come (30 s each here).
  std::size_t failed = 0;
  for (std::size_t at = log.find("NET->net_game failed set!"); at != std::string::npos;
       at = log.find("NET->net_game failed set!", at + 1)) {
    ++failed;
  }
  EXPECT_LE(failed, 2u);
}

// Three machines; one is late at the race's first frame (TARVEX_NET_HOLD:
// its main thread stops, as a machine still loading its course would, once
// the host's first frame has come and before it acknowledges it). The host
// waits long for the first frame's acknowledgements; the punctual client,
// which waits for the second frame meanwhile, times out (its waits are
// half the game's) and waits again for the same frame, hearing the first
// again from the host while it waits. Every machine finishes the race with
// the same frames. The stops: 3.5 s, two of the punctual client's waits;
// 10 s, longer than its five time-outs in a row (7.5 s), so it would give
// up if the host's copies of the frame did not end the run.
TEST_F(NetRacerunTest, AMachineLateAtTheFirstFrameCostsTheOthersAWaitNotTheirRace) {
  const struct {
    const char* hold;
    const char* hostPercent;
  } cases[] = {{"1:3500", kNetRunPatient}, {"1:10000", "300"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TARVEX_NET_HOLD=") + c.hold);
    for (NetRunMachine& m : machines_) m.Kill();
    machines_.clear();
    StartRace(3, 150, {"--net-timeouts", c.hostPercent}, {"--net-timeouts", "50"}, {}, {},
              std::vector<std::string>{"--net-timeouts", kNetRunPatient}, {{"TARVEX_NET_HOLD", c.hold}});
    ASSERT_TRUE(WaitAll());
    ExpectSameFrames(150);
    EXPECT_EQ(NetRunCount(machines_[0].Log(), "Destroyed"), 0);
    for (const NetRunMachine& m : machines_) EXPECT_EQ(NetRunCount(m.Log(), "Session ID is wrong"), 0);
  }
}

// The late machine stopped past the host's wait for the first frame (30 s,
// then 0.5 s after a resend, at the game's times): the host drops it by
// that wait, before the session's keepalive would, and races on with the
// punctual client, which heard the first frame again every 0.5 s meanwhile
// (its five time-outs in a row would take 15 s); both finish with the same
// frames. The late machine, when it goes on, learns that it was destroyed
// and fails.
TEST_F(NetRacerunTest, AMachineLatePastTheFirstFramesWaitIsDroppedAndAloneFails) {
  StartRace(3, 150, {"--net-timeouts", "100"}, {"--net-timeouts", "100"}, {}, {},
            std::vector<std::string>{"--net-timeouts", kNetRunPatient}, {{"TARVEX_NET_HOLD", "1:36000"}});
  ASSERT_TRUE(WaitAll());
  const NetRunMachine& late = machines_[2];
  EXPECT_TRUE(late.exited && late.status == 1) << late.Describe();
  EXPECT_EQ(NetRunLines(late.OutText(), "end failed frames ").size(), 1u) << late.Describe();
  EXPECT_NE(late.Log().find("NET->I AM DESTROYED!\n"), std::string::npos);
  const std::string hostLog = machines_[0].Log();
  const std::size_t dropped = std::min(hostLog.find("NET->Player 1 Destroyed\n"), hostLog.find("NET->Player 2 Destroyed\n"));
  ASSERT_NE(dropped, std::string::npos) << hostLog;
  EXPECT_EQ(NetRunCount(hostLog, "Destroyed"), 1);
  EXPECT_GT(hostLog.find("NET->Lost connection with"), dropped) << hostLog;
  for (std::size_t k : {0u, 1u}) {
    const NetRunMachine& m = machines_[k];
    EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
    EXPECT_NE(m.OutText().find("end frames frames 150\n"), std::string::npos) << m.Describe();
  }
  EXPECT_EQ(NetRunLines(machines_[0].OutText(), "frame "), NetRunLines(machines_[1].OutText(), "frame "));
  EXPECT_EQ(NetRunCount(machines_[1].Log(), "Session ID is wrong"), 0);
}

// Two machines, the host stopped in mid-race before it sends a frame (its
// client waits half the game's time, 1.5 s, for each): stopped 4.9 s, the
// client times out and waits again, and both finish with the same frames;
// stopped 10 s, past the client's five time-outs in a row (7.5 s), the
// client gives up after those five, with the frames it ran the host's.
TEST_F(NetRacerunTest, AHostStoppedInMidRaceCostsItsClientAWaitOrAfterFiveTimeOutsItsRace) {
  for (const char* hold : {"100:4900", "100:10000"}) {
    SCOPED_TRACE(std::string("TARVEX_NET_HOLD=") + hold);
    for (NetRunMachine& m : machines_) m.Kill();
    machines_.clear();
    // The hold is the host's: the client's empty one holds nothing.
    StartRace(2, 200, {"--net-timeouts", kNetRunPatient}, {"--net-timeouts", "50"}, {{"TARVEX_NET_HOLD", hold}},
              {{"TARVEX_NET_HOLD", ""}});
    ASSERT_TRUE(WaitAll());
    const NetRunMachine& client = machines_[1];
    const std::string log = client.Log();
    EXPECT_EQ(NetRunCount(log, "Session ID is wrong"), 0);
    if (std::string(hold) == "100:4900") {
      ExpectSameFrames(200);
      continue;
    }
    EXPECT_TRUE(client.exited && client.status == 1) << client.Describe();
    EXPECT_EQ(NetRunLines(client.OutText(), "end failed frames ").size(), 1u) << client.Describe();
    // Five waits in a row without a frame; the copies of the frame before,
    // which the host sends while it runs that frame, may still come during
    // the first wait, which then does not count.
    const int timeOuts = NetRunCount(log, "NET->net_game failed set!");
    EXPECT_TRUE(timeOuts == 5 || timeOuts == 6) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    const std::vector<std::string> hostFrames = NetRunLines(machines_[0].OutText(), "frame ");
    const std::vector<std::string> clientFrames = NetRunLines(client.OutText(), "frame ");
    ASSERT_LE(clientFrames.size(), hostFrames.size());
    EXPECT_TRUE(std::equal(clientFrames.begin(), clientFrames.end(), hostFrames.begin()));
  }
}

// A third machine joins a running race and sends a hundred empty messages
// to everyone: in either mode both machines of the race print every frame
// (lock-step: the same frames).
TEST_F(NetRacerunTest, AMachineSendingEmptyMessagesStopsNoRace) {
  for (const char* sync : {"1", "3"}) {
    SCOPED_TRACE(std::string("--sync ") + sync);
    for (NetRunMachine& m : machines_) m.Kill();
    machines_.clear();
    StartRace(2, 300, {"--sync", sync, "--net-timeouts", kNetRunPatient}, {"--net-timeouts", kNetRunPatient}, {});
    // The session is found as soon as the race runs, with time to spare on
    // a busy machine (a racer-state client may draw its frames in seconds),
    // and joined once the race is well under way.
    ASSERT_TRUE(WaitForOutput(machines_[1], "frame 1 ")) << machines_[1].Describe();
    DplayMachine hostile;
    ASSERT_EQ(hostile.Connect(DPSPGUID_TCPIP, "127.0.0.1:" + std::to_string(port_)), DP_OK);
    const auto found =
        hostile.FindSessions(TarvexAppGuid, 1, nullptr, DPENUMSESSIONS_AVAILABLE, std::chrono::seconds(20));
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(WaitForOutput(machines_[1], "frame 100 ")) << machines_[1].Describe();
    ASSERT_EQ(hostile.Join(found[0].instance, "Hostile"), DP_OK);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(hostile.dp->Send(hostile.id, DPID_ALLPLAYERS, 0, nullptr, 0), DP_OK);
    ASSERT_TRUE(WaitAll());
    if (sync[0] == '1') {
      ExpectSameFrames(300);
    } else {
      for (const NetRunMachine& m : machines_) {
        EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
        EXPECT_NE(m.OutText().find("end frames frames 300\n"), std::string::npos) << m.Describe();
      }
    }
    EXPECT_NE(machines_[0].Log().find("NET->Dropped a message of 0 bytes"), std::string::npos);
  }
}

// Racer-state: the host killed mid-race ends its clients' races as failed
// (the session lost, or the host silent as long as a lock-step client
// waits), where they would otherwise draw frozen racers for ever.
TEST_F(NetRacerunTest, ARacerStateHostThatVanishesEndsItsClientsRacesAsFailed) {
  // The clients draw as fast as they can: a race longer than they could
  // draw before the session's keepalive runs out.
  StartRace(3, 1000000, {"--sync", "3", "--net-timeouts", kNetRunPatient}, {"--net-timeouts", "200"}, {});
  ASSERT_TRUE(WaitForOutput(machines_[1], "frame 200 ")) << machines_[1].Describe();
  machines_[0].Kill();
  ASSERT_TRUE(WaitAll());
  for (std::size_t k : {1u, 2u}) {
    const NetRunMachine& m = machines_[k];
    EXPECT_TRUE(m.exited && m.status == 1) << m.Describe();
    const std::vector<std::string> end = NetRunLines(m.OutText(), "end ");
    ASSERT_EQ(end.size(), 1u) << m.Describe();
    EXPECT_EQ(end[0].rfind("end failed frames ", 0), 0u) << end[0];
  }
}

// Half the datagrams of the client lost, its player table among them: the
// host sends the table again until the client answers, so the race starts
// on both machines in either mode, and in lock-step both print the same
// frames.
TEST_F(NetRacerunTest, TheRaceStartsWhenTheClientLosesHalfItsDatagrams) {
  for (const char* sync : {"1", "3"}) {
    SCOPED_TRACE(std::string("--sync ") + sync);
    for (NetRunMachine& m : machines_) m.Kill();
    machines_.clear();
    StartRace(2, 60, {"--sync", sync, "--net-timeouts", kNetRunPatient}, {"--net-timeouts", kNetRunPatient}, {},
              {{"TARVEX_NET_DROP", "50"}});
    ASSERT_TRUE(WaitAll());
    if (sync[0] == '1') {
      ExpectSameFrames(60);
    } else {
      for (const NetRunMachine& m : machines_) {
        EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
        EXPECT_NE(m.OutText().find("end frames frames 60\n"), std::string::npos) << m.Describe();
      }
    }
  }
}

TEST_F(NetRacerunTest, ARacerStateRaceRunsOnEveryMachine) {
  StartRace(2, 300, {"--sync", "3", "--net-timeouts", kNetRunPatient, "--racer-state"},
            {"--net-timeouts", kNetRunPatient, "--racer-state"}, {});
  ASSERT_TRUE(WaitAll());
  for (const NetRunMachine& m : machines_) {
    EXPECT_TRUE(m.exited && m.status == 0) << m.Describe();
    EXPECT_NE(m.OutText().find("end frames frames 300\n"), std::string::npos) << m.Describe();
  }
  EXPECT_NE(machines_[1].Log().find("NET->Received go message from player in slot 0"), std::string::npos);
  // The client draws the host's racers: every state it printed of each of
  // the two racers is one the host printed, and both moved.
  const std::vector<std::string> hostStates = NetRunLines(machines_[0].OutText(), "racer ");
  const std::vector<std::string> clientStates = NetRunLines(machines_[1].OutText(), "racer ");
  ASSERT_FALSE(clientStates.empty());
  const std::set<std::string> known(hostStates.begin(), hostStates.end());
  std::set<std::string> seen[2];
  for (const std::string& line : clientStates) {
    const int racer = line[6] - '0';
    if (racer > 1) continue;
    seen[racer].insert(line);
    // A racer the host has not sent yet stands where the race set it up.
    EXPECT_TRUE(known.count(line) == 1 || seen[racer].size() == 1) << line;
  }
  // How many of the host's states reach the client depends on how fast each
  // machine draws (the client does not wait for the host), so the bound is
  // low: a client that takes none, or only the first, stays at one or two.
  EXPECT_GT(seen[0].size(), 10u) << "the host's racer moved";
  EXPECT_GT(seen[1].size(), 10u) << "the client's own racer, moved by the host";
}

TEST_F(NetRacerunTest, BadOrUnreachableAddressesFailWithAMessage) {
  const std::string unused = "127.0.0.1:" + std::to_string(runner_process::FreeLoopbackPort());
  const struct {
    const char* address;
    const char* message;
  } cases[] = {
      {"127.0.0.1", "not an address and port"},
      {"127.0.0.1:0", "not an address and port"},
      {":4000", "not an address and port"},
      {"127.0.0.1:99999", "not an address and port"},
      {unused.c_str(), "no session answers at"},
      {"no.such.host.invalid:4000", ""},
  };
  for (const auto& c : cases) {
    machines_.clear();
    NetRunMachine& m = Machine();
    m.Start({"--join", c.address, "--frames", "10", "--net-timeouts", "10"}, {});
    ASSERT_TRUE(WaitAll());
    EXPECT_TRUE(m.exited && m.status == 1) << c.address << "\n" << m.Describe();
    const std::string err = testing::ReadFileText(m.Err());
    EXPECT_EQ(err.rfind("racerun: ", 0), 0u) << c.address << "\n" << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.address << "\n" << err;
    EXPECT_TRUE(NetRunLines(m.OutText(), "frame ").empty());
  }
}

TEST_F(NetRacerunTest, AHostWhosePortIsTakenOrWhosePeersNeverComeFails) {
  port_ = runner_process::FreeLoopbackPort();
  const int lonelyPort = runner_process::FreeLoopbackPort();
  const int span = runner_process::FreeLoopbackPort();
  ASSERT_NE(port_, 0);
  ASSERT_NE(lonelyPort, 0);
  ASSERT_NE(span, 0);
  auto hostOn = [](int port, const char* percent) {
    return std::vector<std::string>{"--host", std::to_string(port), "--peers", "2", "--course", "2",
                                    "--chars", "3,1", "--frames", "10", "--net-timeouts", percent};
  };
  // The span of ports the game's own sessions may take moves no host: a
  // host is refused its port rather than given another.
  const runner_process::Environment env = {{"TARVEX_NET_PORT", std::to_string(span)}};
  machines_.reserve(3);  // the three machines stay where they are
  // A host that waits a fifth of the game's minute for a second machine
  // that never comes.
  NetRunMachine& lonely = Machine();
  lonely.Start(hostOn(lonelyPort, "20"), env);
  // Two hosts on one port, the second started once the first holds it; the
  // first waits the game's minute, longer than the second takes to start
  // however loaded the machine, and is ended once the second has failed.
  NetRunMachine& holder = Machine();
  holder.Start(hostOn(port_, "100"), env);
  const auto until = NetRunClock::now() + NetRunTimeLimit;
  while (!NetRunPortTaken(port_) && !holder.Poll() && NetRunClock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(NetRunPortTaken(port_)) << holder.Describe();
  NetRunMachine& refused = Machine();
  refused.Start(hostOn(port_, "1"), env);
  while (!(refused.Poll() && lonely.Poll()) && NetRunClock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(holder.Poll()) << "the port's holder ended before the second host was refused\n" << holder.Describe();
  holder.Kill();
  for (const NetRunMachine* m : {&lonely, &refused}) {
    EXPECT_TRUE(m->exited && m->status == 1) << m->Describe();
  }
  const std::string lonelyErr = testing::ReadFileText(lonely.Err());
  const std::string refusedErr = testing::ReadFileText(refused.Err());
  EXPECT_NE(lonelyErr.find("racerun: only 1 of 2 machines joined the session on port " + std::to_string(lonelyPort)),
            std::string::npos)
      << lonelyErr;
  EXPECT_NE(refusedErr.find("racerun: no session could be opened on port " + std::to_string(port_)),
            std::string::npos)
      << refusedErr;
}

}  // namespace
}  // namespace tarvex
