// The session stand-in over loopback: machines in one process (each an
// object of its own) and, where a machine must die without a word, a
// second process of this test binary.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay.h"
#include "platform/dplay_test_support.h"

extern char** environ;

namespace tarvex {
namespace {

using namespace std::chrono_literals;

const GUID DplayTestApp = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

class DplaySessionTest : public DplayMachinesTest {
 protected:
  DplaySessionTest() : DplayMachinesTest(600, 2000) {}

  DplayMachine& NewHost(const std::string& name, const std::string& player = "Host") {
    DplayMachine& m = NewMachine();
    EXPECT_EQ(m.Host(DplayTestApp, name, player), DP_OK);
    return m;
  }
  // A machine that found the session named name and joined it.
  DplayMachine& NewClient(const std::string& session, const std::string& player) {
    DplayMachine& m = NewMachine();
    const auto found = m.FindSessions(DplayTestApp, 1, [&](const DplayFound& f) { return f.name == session; });
    EXPECT_FALSE(found.empty()) << session;
    if (!found.empty()) {
      EXPECT_EQ(m.Join(found.front().instance, player), DP_OK);
    }
    return m;
  }
};

TEST_F(DplaySessionTest, FourPlayersJoinInOrderAndAFifthIsRefused) {
  DplayMachine& host = NewHost("Four");
  EXPECT_EQ(host.id, DPID_SERVERPLAYER);
  DplayMachine& a = NewClient("Four", "Ann");
  DplayMachine& b = NewClient("Four", "Bob");
  DplayMachine& c = NewClient("Four", "Cy");
  const std::vector<std::string> order = {"Host", "Ann", "Bob", "Cy"};
  for (DplayMachine* m : {&host, &a, &b, &c}) {
    EXPECT_TRUE(WaitFor([&] { return m->PlayerNames() == order; })) << m->id;
  }
  // Each machine hears of the players that came after it.
  EXPECT_EQ(host.CountSystem(DPSYS_CREATEPLAYERORGROUP, 1s, 3), 3);
  EXPECT_EQ(a.CountSystem(DPSYS_CREATEPLAYERORGROUP, 1s, 2), 2);
  EXPECT_EQ(c.CountSystem(DPSYS_CREATEPLAYERORGROUP, 200ms, 1), 0);

  // A full session is listed only without the "available" filter, and a
  // join is refused.
  DplayMachine& e = NewMachine();
  EXPECT_TRUE(e.FindSessions(DplayTestApp, 1, nullptr, 0).size() == 1);
  EXPECT_TRUE(e.FindSessions(DplayTestApp, 1, nullptr, DPENUMSESSIONS_AVAILABLE, 300ms).empty());
  const auto all = e.FindSessions(DplayTestApp, 1, nullptr, 0);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().players, 4u);
  DPSESSIONDESC2 desc;
  desc.guidInstance = all.front().instance;
  EXPECT_EQ(e.dp->Open(&desc, DPOPEN_JOIN), DPERR_NONEWPLAYERS);
}

TEST_F(DplaySessionTest, OnlySessionsOfTheApplicationAreListed) {
  NewHost("Ours");
  DplayMachine& other = NewMachine();
  const GUID otherApp = {0x99, 0, 0, {0}};
  ASSERT_EQ(other.Host(otherApp, "Theirs", "X"), DP_OK);
  DplayMachine& seeker = NewMachine();
  const auto found = seeker.FindSessions(DplayTestApp, 2, nullptr, DPENUMSESSIONS_AVAILABLE, 1000ms);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().name, "Ours");
}

TEST_F(DplaySessionTest, AnAddressWithAPortQueriesThatPortOnly) {
  DplayMachine& first = NewHost("First");
  NewHost("Second");
  DplayMachine& seeker = NewMachine("127.0.0.1:" + std::to_string(DirectPlayPortForTest(first.dp)));
  const auto found = seeker.FindSessions(DplayTestApp, 2, nullptr, 0, 1000ms);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().name, "First");
}

// A game whose searches come further apart than the age limit (a slow
// machine's frames) still lists a session that answered its last search;
// one that no longer answers goes once it is old and missed a search.
TEST_F(DplaySessionTest, ASearchListsTheAnswersToThePreviousSearchHoweverOld) {
  DirectPlaySettings s = GetDirectPlaySettings();
  s.sessionStaleMs = 50;
  SetDirectPlaySettings(s);
  DplayMachine& host = NewHost("Slow");
  DplayMachine& seeker = NewMachine();
  const auto searchOnce = [&] { return seeker.FindSessions(DplayTestApp, 1, nullptr, 0, 0ms).size(); };
  EXPECT_EQ(searchOnce(), 0u);  // the first search: no answer yet
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(searchOnce(), 1u) << "the answer to the first search, heard long before this one";
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(searchOnce(), 1u);
  ASSERT_EQ(host.dp->Close(), DP_OK);
  std::this_thread::sleep_for(300ms);
  searchOnce();  // answered before the host closed
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(searchOnce(), 0u) << "a session that missed a search and is old";
}

TEST_F(DplaySessionTest, MessagesReachTheirPlayersThroughTheHost) {
  DplayMachine& host = NewHost("Talk");
  DplayMachine& a = NewClient("Talk", "Ann");
  DplayMachine& b = NewClient("Talk", "Bob");
  ASSERT_TRUE(WaitFor([&] { return a.PlayerNames().size() == 3 && host.PlayerNames().size() == 3; }));
  a.DrainSystem();
  b.DrainSystem();
  host.DrainSystem();

  // To every other player, to the host by its fixed id, to one client.
  std::vector<u8> hello = {1, 2, 3, 4, 5};
  ASSERT_EQ(host.dp->Send(host.id, DPID_ALLPLAYERS, 0, hello.data(), 5), DP_OK);
  for (DplayMachine* m : {&a, &b}) {
    auto got = m->WaitGame(1s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->from, host.id);
    EXPECT_EQ(got->bytes, hello);
  }
  EXPECT_FALSE(host.WaitGame(100ms).has_value()) << "a sender does not hear itself";

  std::vector<u8> toHost = {9, 9};
  ASSERT_EQ(a.dp->Send(a.id, DPID_SERVERPLAYER, 0, toHost.data(), 2), DP_OK);
  auto got = host.WaitGame(1s);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->from, a.id);
  EXPECT_EQ(got->to, DPID_SERVERPLAYER);
  EXPECT_FALSE(b.WaitGame(100ms).has_value());

  std::vector<u8> toBob(300, 7);
  ASSERT_EQ(a.dp->Send(a.id, b.id, 0, toBob.data(), 300), DP_OK);
  // A receive without a buffer or with a short one is told the size and
  // leaves the message queued.
  ASSERT_EQ(WaitForSingleObject(b.event, 1000), WAIT_OBJECT_0);
  ASSERT_TRUE(WaitFor([&] {
    DPID from = 0, to = 0;
    DWORD size = 0;
    return b.dp->Receive(&from, &to, DPRECEIVE_ALL, nullptr, &size) == DPERR_BUFFERTOOSMALL && size == 300;
  }));
  std::vector<u8> small(10);
  DPID from = 0, to = 0;
  DWORD size = 10;
  EXPECT_EQ(b.dp->Receive(&from, &to, DPRECEIVE_ALL, small.data(), &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 300u);
  std::vector<u8> big(size);
  EXPECT_EQ(b.dp->Receive(&from, &to, DPRECEIVE_ALL, big.data(), &size), DP_OK);
  EXPECT_EQ(big, toBob);
  EXPECT_EQ(from, a.id);
  EXPECT_EQ(b.dp->Receive(&from, &to, DPRECEIVE_ALL, big.data(), &size), DPERR_NOMESSAGES);
  EXPECT_FALSE(host.WaitGame(100ms).has_value());

  // Nobody sends in another player's name.
  EXPECT_EQ(a.dp->Send(b.id, host.id, 0, toHost.data(), 2), DPERR_INVALIDPLAYER);
}

TEST_F(DplaySessionTest, PlayerDataChangedArrivesWithItsMessage) {
  DplayMachine& host = NewHost("Data");
  DplayMachine& a = NewClient("Data", "Ann");
  DplayMachine& b = NewClient("Data", "Bob");
  ASSERT_TRUE(WaitFor([&] { return a.PlayerNames().size() == 3 && b.PlayerNames().size() == 3; }));
  for (DplayMachine* m : {&host, &a, &b}) m->DrainSystem();

  std::vector<u8> data(24, 0);
  data[4] = 7;
  std::memcpy(&data[8], "Annie", 6);
  ASSERT_EQ(a.dp->SetPlayerData(a.id, data.data(), 24, DPSET_GUARANTEED), DP_OK);
  for (DplayMachine* m : {&host, &b}) {
    auto msg = m->WaitSystem(DPSYS_SETPLAYERORGROUPDATA, 1s);
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(DplaySystemId(*msg), a.id);
    std::vector<u8> read(24);
    DWORD size = 24;
    ASSERT_EQ(m->dp->GetPlayerData(a.id, read.data(), &size, DPGET_REMOTE), DP_OK);
    EXPECT_EQ(read, data);
  }
  EXPECT_FALSE(a.WaitSystem(DPSYS_SETPLAYERORGROUPDATA, 100ms).has_value());
  // A machine changes only its own players' data.
  EXPECT_EQ(b.dp->SetPlayerData(a.id, data.data(), 24, DPSET_GUARANTEED), DPERR_INVALIDPLAYER);
}

TEST_F(DplaySessionTest, PlayersLeavingAreDestroyedEverywhere) {
  DplayMachine& host = NewHost("Leave");
  DplayMachine& a = NewClient("Leave", "Ann");
  DplayMachine& b = NewClient("Leave", "Bob");
  DplayMachine& c = NewClient("Leave", "Cy");
  ASSERT_TRUE(WaitFor([&] { return c.PlayerNames().size() == 4 && a.PlayerNames().size() == 4; }));
  for (DplayMachine* m : {&host, &a, &b, &c}) m->DrainSystem();
  const DPID annId = a.id, bobId = b.id, cyId = c.id;

  // A machine that closes: at once.
  a.dp->Close();
  for (DplayMachine* m : {&host, &b, &c}) {
    auto msg = m->WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 1s);
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(DplaySystemId(*msg), annId);
    EXPECT_STREQ(DplaySystemName(*msg).c_str(), "Ann");
  }
  // The host destroys a player: its own machine hears it too.
  ASSERT_EQ(host.dp->DestroyPlayer(bobId), DP_OK);
  for (DplayMachine* m : {&host, &b, &c}) {
    auto msg = m->WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 1s);
    ASSERT_TRUE(msg.has_value()) << m->id;
    EXPECT_EQ(DplaySystemId(*msg), bobId);
  }
  // A machine that vanishes: after the keepalive time-out (600 ms here).
  const auto start = std::chrono::steady_clock::now();
  DirectPlayVanishForTest(c.dp);
  auto msg = host.WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 3s);
  ASSERT_TRUE(msg.has_value());
  EXPECT_EQ(DplaySystemId(*msg), cyId);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(host.PlayerNames(), std::vector<std::string>{"Host"});
}

TEST_F(DplaySessionTest, TheHostVanishingLosesTheSession) {
  DplayMachine& host = NewHost("Lost");
  DplayMachine& a = NewClient("Lost", "Ann");
  DplayMachine& b = NewClient("Lost", "Bob");
  ASSERT_TRUE(WaitFor([&] { return a.PlayerNames().size() == 3; }));
  a.DrainSystem();
  b.DrainSystem();
  const DPID hostId = host.id, annId = a.id, bobId = b.id;
  DirectPlayVanishForTest(host.dp);
  // Each machine sees every other player leave, then loses the session,
  // and is left with its own player alone.
  for (DplayMachine* m : {&a, &b}) {
    ASSERT_TRUE(m->WaitSystem(DPSYS_SESSIONLOST, 3s).has_value());
    std::vector<DPID> gone;
    while (auto msg = m->WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 0ms)) gone.push_back(DplaySystemId(*msg));
    std::sort(gone.begin(), gone.end());
    std::vector<DPID> others = {hostId, m == &a ? bobId : annId};
    std::sort(others.begin(), others.end());
    EXPECT_EQ(gone, others);
    EXPECT_EQ(m->PlayerNames(), std::vector<std::string>{m == &a ? "Ann" : "Bob"});
  }
}

// A message of no bytes is delivered as any other: a receive asked with no
// buffer takes it (it needs none), so no receiver is told "too small" for
// ever.
TEST_F(DplaySessionTest, AnEmptyMessageIsDeliveredWithoutABuffer) {
  DplayMachine& host = NewHost("Empty");
  DplayMachine& a = NewClient("Empty", "Ann");
  ASSERT_TRUE(WaitFor([&] { return host.PlayerNames().size() == 2; }));
  host.DrainSystem();
  ASSERT_EQ(a.dp->Send(a.id, DPID_SERVERPLAYER, 0, nullptr, 0), DP_OK);
  DPID from = 0, to = 0;
  DWORD size = 0;
  ASSERT_TRUE(WaitFor([&] {
    size = 0;
    return host.dp->Receive(&from, &to, DPRECEIVE_ALL, nullptr, &size) == DP_OK;
  }));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(from, a.id);
}

// Machines that connect and never make a player hold their seats only for
// a while: a full session of them still lets a real player in.
TEST_F(DplaySessionTest, ConnectionsThatNeverMakeAPlayerLoseTheirSeats) {
  DirectPlaySettings s = GetDirectPlaySettings();
  s.seatHoldMs = 300;
  SetDirectPlaySettings(s);
  DplayMachine& host = NewHost("Seats");
  for (int i = 0; i < 3; ++i) {
    DplayMachine& silent = NewMachine();
    const auto found = silent.FindSessions(DplayTestApp, 1, nullptr);
    ASSERT_EQ(found.size(), 1u);
    DPSESSIONDESC2 desc;
    desc.guidInstance = found[0].instance;
    ASSERT_EQ(silent.dp->Open(&desc, DPOPEN_JOIN), DP_OK) << i;
  }
  DplayMachine& late = NewMachine();
  bool joined = false;
  ASSERT_TRUE(WaitFor([&] {
    const auto found = late.FindSessions(DplayTestApp, 1, nullptr, DPENUMSESSIONS_AVAILABLE, 200ms);
    joined = !found.empty() && late.Join(found[0].instance, "Late") == DP_OK;
    return joined;
  }));
  EXPECT_TRUE(joined);
  EXPECT_EQ(late.PlayerNames(), (std::vector<std::string>{"Host", "Late"}));
  // A machine that made its player keeps its connection past the hold:
  // when its player is destroyed it is told so.
  std::this_thread::sleep_for(600ms);
  late.DrainSystem();
  ASSERT_EQ(host.dp->DestroyPlayer(late.id), DP_OK);
  const auto gone = late.WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 3s);
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(DplaySystemId(*gone), late.id);
}

TEST_F(DplaySessionTest, ModemAndSerialHaveNoConnection) {
  for (const GUID* provider : {&DPSPGUID_MODEM, &DPSPGUID_SERIAL}) {
    DplayMachine m;
    EXPECT_EQ(m.Connect(*provider, "5551234"), DPERR_UNAVAILABLE);
  }
}

TEST_F(DplaySessionTest, TheDropSeamLosesAboutItsShareOfUnguaranteedDatagrams) {
  DirectPlaySettings s = GetDirectPlaySettings();
  s.dropPercent = 50;
  s.dropSeed = 7;
  SetDirectPlaySettings(s);
  DplayMachine& host = NewHost("Drop");
  DplayMachine& a = NewClient("Drop", "Ann");
  ASSERT_TRUE(WaitFor([&] { return host.PlayerNames().size() == 2; }));
  host.DrainSystem();
  std::vector<u8> word = {1, 2, 3, 4};
  for (int i = 0; i < 400; ++i) {
    a.dp->Send(a.id, DPID_SERVERPLAYER, 0, word.data(), 4);
    if (i % 50 == 49) std::this_thread::sleep_for(5ms);
  }
  std::this_thread::sleep_for(300ms);
  int arrived = 0;
  while (host.WaitGame(50ms).has_value()) ++arrived;
  // Half dropped as sent, half of the rest as received: about a quarter.
  EXPECT_GT(arrived, 60);
  EXPECT_LT(arrived, 140);
  // Guaranteed data is never dropped.
  std::vector<u8> data(24, 3);
  ASSERT_EQ(a.dp->SetPlayerData(a.id, data.data(), 24, DPSET_GUARANTEED), DP_OK);
  EXPECT_TRUE(host.WaitSystem(DPSYS_SETPLAYERORGROUPDATA, 1s).has_value());
}

// A machine that floods the session: the host takes from it no more than
// its budget of messages a second and passes on no more, so the others do
// not drown in its messages; the others' own messages still go through,
// and the flooder's again once its budget has filled up.
TEST_F(DplaySessionTest, AMachineThatFloodsIsHeldToItsBudgetOfMessages) {
  DirectPlaySettings s = GetDirectPlaySettings();
  s.messagesPerSecond = 100;
  SetDirectPlaySettings(s);
  DplayMachine& host = NewHost("Flood");
  DplayMachine& flooder = NewClient("Flood", "Ann");
  DplayMachine& b = NewClient("Flood", "Bob");
  ASSERT_TRUE(WaitFor([&] { return b.PlayerNames().size() == 3 && host.PlayerNames().size() == 3; }));
  host.DrainSystem();
  b.DrainSystem();

  const auto start = std::chrono::steady_clock::now();
  std::vector<u8> word = {1, 2, 3, 4};
  constexpr int kFlood = 3000;
  for (int i = 0; i < kFlood; ++i) ASSERT_EQ(flooder.dp->Send(flooder.id, DPID_ALLPLAYERS, 0, word.data(), 4), DP_OK);
  int atHost = 0, atBob = 0;
  while (host.WaitGame(300ms).has_value()) ++atHost;
  while (b.WaitGame(300ms).has_value()) ++atBob;
  // A second's worth at once, and what the budget refilled while the flood
  // was sent and taken (however long the machine took for it).
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int most = 100 + static_cast<int>(100 * seconds) + 1;
  EXPECT_GT(atHost, 0);
  EXPECT_LE(atHost, most) << "of " << kFlood << " in " << seconds << " s";
  EXPECT_LE(atBob, most) << "of " << kFlood << " in " << seconds << " s";

  // Bob's own message reaches the host whatever Ann sent.
  std::vector<u8> hello = {5, 6};
  ASSERT_EQ(b.dp->Send(b.id, DPID_SERVERPLAYER, 0, hello.data(), 2), DP_OK);
  auto got = host.WaitGame(2s);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->from, b.id);
  EXPECT_EQ(got->bytes, hello);

  // Its budget refilled, Ann is heard again.
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(flooder.dp->Send(flooder.id, b.id, 0, hello.data(), 2), DP_OK);
  got = b.WaitGame(2s);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->from, flooder.id);
}

// --- a second process ---------------------------------------------------

// Run as a child: joins the session at TARVEX_DPLAY_PEER_JOIN (an
// "address:port") or hosts one from TARVEX_DPLAY_PEER_HOST (a base port),
// then waits to be killed.
TEST(DplayPeerProcess, Run) {
  const char* join = std::getenv("TARVEX_DPLAY_PEER_JOIN");
  const char* host = std::getenv("TARVEX_DPLAY_PEER_HOST");
  if (join == nullptr && host == nullptr) GTEST_SKIP() << "run by DplayProcessTest only";
  DirectPlaySettings s;
  s.keepaliveMs = 600;
  if (host != nullptr) s.basePort = static_cast<u16>(std::atoi(host));
  SetDirectPlaySettings(s);
  DplayMachine m;
  ASSERT_EQ(m.Connect(DPSPGUID_TCPIP, join != nullptr ? join : "127.0.0.1"), DP_OK);
  if (host != nullptr) {
    ASSERT_EQ(m.Host(DplayTestApp, "Child", "ChildHost"), DP_OK);
  } else {
    const auto found = m.FindSessions(DplayTestApp, 1, nullptr, 0, 3s);
    ASSERT_FALSE(found.empty());
    ASSERT_EQ(m.Join(found.front().instance, "Child"), DP_OK);
    std::vector<u8> hello = {'h', 'i'};
    m.dp->Send(m.id, DPID_SERVERPLAYER, 0, hello.data(), 2);
  }
  // Killed without a word: nothing of this process is left behind (its
  // scratch folder goes now).
  const std::filesystem::path folder = std::filesystem::current_path();
  if (folder.string().rfind("/tmp/tarvex-tests-", 0) == 0 && chdir("/") == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::this_thread::sleep_for(20s);
}

class DplayProcessTest : public DplaySessionTest {
 protected:
  pid_t Spawn(const std::string& variable, const std::string& value) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(variable + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=DplayPeerProcess.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // The child's test output is not this test's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  }
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

TEST_F(DplayProcessTest, AClientProcessKilledIsDestroyedAfterTheKeepalive) {
  DplayMachine& host = NewHost("Parent");
  const pid_t child = Spawn("TARVEX_DPLAY_PEER_JOIN", "127.0.0.1:" + std::to_string(DirectPlayPortForTest(host.dp)));
  auto created = host.WaitSystem(DPSYS_CREATEPLAYERORGROUP, 10s);
  ASSERT_TRUE(created.has_value());
  auto hello = host.WaitGame(5s);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->bytes, (std::vector<u8>{'h', 'i'}));
  Kill(child);
  auto destroyed = host.WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 5s);
  ASSERT_TRUE(destroyed.has_value());
  EXPECT_EQ(DplaySystemName(*destroyed), "Child");
}

TEST_F(DplayProcessTest, AHostProcessKilledLosesTheSession) {
  const u16 base = GetDirectPlaySettings().basePort;
  const pid_t child = Spawn("TARVEX_DPLAY_PEER_HOST", std::to_string(base));
  DplayMachine& me = NewMachine();
  const auto found = me.FindSessions(DplayTestApp, 1, nullptr, 0, 10s);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(me.Join(found.front().instance, "Parent"), DP_OK);
  EXPECT_TRUE(WaitFor([&] { return me.PlayerNames() == std::vector<std::string>{"ChildHost", "Parent"}; }));
  Kill(child);
  EXPECT_TRUE(me.WaitSystem(DPSYS_SESSIONLOST, 5s).has_value());
}

}  // namespace
}  // namespace tarvex
