// The session layer over loopback sessions: this process's game is one
// machine, session objects driven by the test are the others.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/net_log.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "net/net_test_support.h"
#include "platform/dplay_test_support.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

class NetSessionTest : public NetGlobalsTest {
 protected:
  void SetUp() override {
    NetGlobalsTest::SetUp();
    saved_ = GetDirectPlaySettings();
    DirectPlaySettings s;
    s.basePort = FreeDplayBasePort(16);
    // Longer than a stall of a loaded machine: no live machine is lost.
    s.keepaliveMs = 15000;
    SetDirectPlaySettings(s);
    ASSERT_NE(s.basePort, 0);
  }
  // A keepalive short enough for a test to see a vanished machine lost,
  // for the objects made from here on.
  static void ShortKeepalive() {
    DirectPlaySettings s = GetDirectPlaySettings();
    s.keepaliveMs = 600;
    SetDirectPlaySettings(s);
  }
  void TearDown() override {
    NetGlobalsTest::TearDown();
    others_.clear();
    SetDirectPlaySettings(saved_);
  }

  // The game's own machine, connected over TCP/IP to address.
  void GameConnect(const char* address) {
    ASSERT_EQ(InitDirectPlay(), 1);
    CopyNetText(IPAddress, sizeof IPAddress, address);
    ASSERT_EQ(Connect(DPSPGUID_TCPIP), 1);
  }
  void GameHost() {
    GameConnect("127.0.0.1");
    CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "Hostess");
    LocalPlayerData.type = 2;
    ASSERT_EQ(CreateSession("Race", "Hostess"), 1);
  }
  // Lists sessions until count answered.
  bool GameFind(u32 count) {
    return WaitFor([&] { return EnumSessions() == DP_OK && SessionCount >= count; });
  }

  DplayMachine& Other(const std::string& address = "127.0.0.1") {
    others_.push_back(std::make_unique<DplayMachine>());
    EXPECT_EQ(others_.back()->Connect(DPSPGUID_TCPIP, address), DP_OK);
    return *others_.back();
  }
  DplayMachine& OtherJoins(const std::string& player) {
    DplayMachine& m = Other();
    const auto found = m.FindSessions(TarvexAppGuid, 1, nullptr);
    EXPECT_EQ(found.size(), 1u);
    if (!found.empty()) {
      EXPECT_EQ(m.Join(found.front().instance, player), DP_OK);
    }
    return m;
  }
  DplayMachine& OtherHosts() {
    DplayMachine& m = Other();
    EXPECT_EQ(m.Host(TarvexAppGuid, "Theirs", "TheHost"), DP_OK);
    return m;
  }
  void SendFrom(DplayMachine& m, DPID to, const std::vector<u8>& bytes) {
    m.dp->Send(m.id, to, 0, const_cast<u8*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }

  // The host sends its table of itself (slot 0, character 3) and this
  // machine (slot 1, character 8); true once the race started here.
  bool StartRace(DplayMachine& host) {
    NetPlayerListMsg table;
    table.hostId = 1;
    table.count = 2;
    table.entries[0] = {1, "TheHost", "", 1, 0, 3, 1};
    table.entries[1] = {1, "Guest", "", LocalPlayerId, 1, 8, 0};
    std::vector<u8> bytes(NetPlayerListSize);
    EncodePlayerList(table, bytes.data());
    SendFrom(host, DPID_ALLPLAYERS, bytes);
    return WaitFor([] {
      std::lock_guard<std::mutex> lock(NetLock);
      return NetGame == 1u;
    });
  }

  DirectPlaySettings saved_;
  std::vector<std::unique_ptr<DplayMachine>> others_;
};

TEST_F(NetSessionTest, ClosingTwiceFindsNoObjectTheSecondTime) {
  ASSERT_EQ(InitDirectPlay(), 1);
  EXPECT_EQ(CloseSession(), DP_OK);
  NetLogSince log;
  EXPECT_EQ(CloseSession(), 0);
  EXPECT_EQ(log.Text(), "NET->CloseSession\nNET-> - No DirectPlay object to close.\n");
}

TEST_F(NetSessionTest, AnEmptyAddressIsAOneByteElement) {
  ASSERT_EQ(InitDirectPlay(), 1);
  IPAddress[0] = '\0';
  NetLogSince log;
  ASSERT_EQ(Connect(DPSPGUID_TCPIP), 1);
  EXPECT_EQ(log.Text(), "NET->Connect...NET->service provider connection OK\n");
  // {provider, 16, GUID} then {INet, 1, ""}.
  ASSERT_EQ(ConnectionAddressSize, 16u + 4 + 16 + 16 + 4 + 1);
  EXPECT_EQ(lpConnectionAddress[52], 1);
  EXPECT_EQ(lpConnectionAddress[56], 0);
}

TEST_F(NetSessionTest, ModemAndSerialConnectionsFail) {
  ASSERT_EQ(InitDirectPlay(), 1);
  CopyNetText(PhoneNumber, sizeof PhoneNumber, "5551234");
  NetLogSince log;
  EXPECT_EQ(Connect(DPSPGUID_MODEM), 0);
  EXPECT_EQ(Connect(DPSPGUID_SERIAL), 0);
  EXPECT_EQ(log.Text(),
            "NET->Connect...NET->Phone number=5551234\nNET->connection failed\nNET->Connect...NET->connection failed\n");
}

TEST_F(NetSessionTest, TwelveAnsweringSessionsListEight) {
  for (int i = 0; i < 12; ++i) {
    DplayMachine& m = Other();
    ASSERT_EQ(m.Host(TarvexAppGuid, "Session " + std::to_string(i), "H"), DP_OK);
  }
  GameConnect("127.0.0.1");
  ASSERT_TRUE(GameFind(8));
  NetLogSince log;
  EXPECT_EQ(EnumSessions(), DP_OK);
  EXPECT_EQ(SessionCount, 8u);
  EXPECT_EQ(log.Count("NET->Found:>Session "), 8);
  EXPECT_EQ(log.Count("NET->timeout\n"), 0) << "the list stops when it is full";
  EXPECT_EQ(std::string(SessionNames[7]).rfind("Session ", 0), 0u);
}

TEST_F(NetSessionTest, ARefusedSessionLeavesItsTextOpen) {
  auto* fake = new NetFakeSession;
  fake->openResult = DPERR_NONEWPLAYERS;
  lpDirectPlay3A = fake;
  NetLogSince log;
  EXPECT_EQ(CreateSession("S", "P"), 0);
  EXPECT_EQ(log.Text(), "NET->CreateSession\nNET->created session hr=" + std::to_string(DPERR_NONEWPLAYERS) +
                            "\nNET->DPERR_NONEWPLAYERS  ");
}

TEST_F(NetSessionTest, TheHostEnumeratesItsPlayersInJoiningOrder) {
  GameHost();
  EXPECT_EQ(LocalPlayerId, DPID_SERVERPLAYER);
  EXPECT_EQ(IsHost, 1u);
  DplayMachine& a = OtherJoins("Ann");
  DplayMachine& b = OtherJoins("ABCDEFGHIJKLMNOPQRST");
  std::vector<u8> data(NetPlayerDataSize, 0);
  data[4] = 12;  // no such character
  std::memcpy(&data[8], "Bee", 4);
  ASSERT_EQ(b.dp->SetPlayerData(b.id, data.data(), 24, DPSET_GUARANTEED), DP_OK);
  data[4] = 5;
  std::memcpy(&data[8], "Annie", 6);
  ASSERT_EQ(a.dp->SetPlayerData(a.id, data.data(), 24, DPSET_GUARANTEED), DP_OK);
  ASSERT_TRUE(WaitFor([&] {
    return EnumeratePlayers() == 1 && ePlyrCount == 3 && PlayerList.entries[1].type == 5 &&
           std::strcmp(PlayerList.entries[2].dataName, "Bee") == 0;
  }));
  EXPECT_EQ(PlayerList.type, NetPlayerListType);
  EXPECT_EQ(PlayerList.count, 3u);
  EXPECT_EQ(PlayerList.hostId, 1u);
  EXPECT_EQ(PlayerList.entries[0].HostFlag, 1u);
  EXPECT_EQ(PlayerList.entries[1].HostFlag, 0u);
  EXPECT_STREQ(PlayerList.entries[0].name, "Hostess");
  EXPECT_EQ(PlayerList.entries[0].type, 2u);
  EXPECT_STREQ(PlayerList.entries[1].dataName, "Annie");
  EXPECT_STREQ(PlayerList.entries[2].name, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(PlayerList.entries[2].type, 0u) << "a character out of range reads as 0";
  EXPECT_EQ(PlayerList.entries[2].SlotNum, 2u);
  EXPECT_EQ(Players[1].type, 5);
}

TEST_F(NetSessionTest, TheHostsThreadHearsPlayersAndTheirData) {
  ShortKeepalive();
  GameHost();
  CreateMsgThread();
  DplayMachine& a = OtherJoins("Ann");
  EXPECT_TRUE(WaitFor([] { return enumflag == 1u; }));
  ASSERT_EQ(EnumeratePlayers(), 1);
  SetDataFlag = 255;
  std::vector<u8> data(NetPlayerDataSize, 0);
  data[4] = 4;
  ASSERT_EQ(a.dp->SetPlayerData(a.id, data.data(), 24, DPSET_GUARANTEED), DP_OK);
  EXPECT_TRUE(WaitFor([] { return SetDataFlag == 1u; }));
  // Its pads, in a lock-step race.
  {
    std::lock_guard<std::mutex> lock(NetLock);
    Players[1].netSlotUsed = 1;
  }
  SendFrom(a, DPID_SERVERPLAYER, NetPadToHostBytes(1, 0x0808));
  EXPECT_TRUE(WaitFor([] { return HostPads[1] == 0x0808; }));
  // A player whose machine vanishes is lost after the keepalive time-out.
  NetLogSince log;
  enumflag = 0;
  DirectPlayVanishForTest(a.dp);
  EXPECT_TRUE(WaitFor([] { return enumflag == 1u; }, 4000ms));
  EXPECT_TRUE(WaitFor([&] { return log.Count("NET->Lost connection with Ann\n") == 1; }));
  std::lock_guard<std::mutex> lock(NetLock);
  EXPECT_EQ(Players[1].netSlotUsed, 0);
}

TEST_F(NetSessionTest, AClientJoinsAndItsRaceStartsFromTheHostsTable) {
  DplayMachine& host = OtherHosts();
  GameConnect("127.0.0.1");
  ASSERT_TRUE(GameFind(1));
  EXPECT_STREQ(SessionNames[0], "Theirs");
  NetLogSince log;
  ASSERT_EQ(JoinSession(0, "Guest"), 1);
  EXPECT_EQ(log.Text(), "NET->Session Joined\nNET->Created Session Player: Guest\n");
  EXPECT_EQ(IsHost, 0u);
  CreateMsgThread();
  ASSERT_EQ(EnumeratePlayers(), 1);
  EXPECT_EQ(ePlyrCount, 2u);
  // The lobby's game settings.
  NetGameInfo g{};
  g.Course = 1;
  std::vector<u8> info(NetGameInfoSize);
  EncodeGameInfo(g, info.data());
  SendFrom(host, DPID_ALLPLAYERS, info);
  EXPECT_TRUE(WaitFor([] { return GameInfoReceived == 255u; }));
  // The race.
  EXPECT_TRUE(StartRace(host));
  std::lock_guard<std::mutex> lock(NetLock);
  EXPECT_EQ(PlayerSlot, 1);
  EXPECT_EQ(Players[1].type, 8);
  EXPECT_EQ(ServerPlayerId, 1u);
}

// The host starts the race: a table of its session, slots in joining order,
// every player's racer in the race, sent whole to every machine.
TEST_F(NetSessionTest, TheHostStartsTheRaceWithATableOfItsSession) {
  GameHost();
  DplayMachine& ann = OtherJoins("Ann");
  DplayMachine& bob = OtherJoins("Bob");
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 3; }));
  CurrentGameInfo = NetGameInfo{};
  CurrentGameInfo.type = NetGameInfoType;
  CurrentGameInfo.Course = 3;
  Players[3].status = Players[3].netSlotUsed = 1;
  Players[4].netSlotUsed = 1;
  NetLogSince log;
  StartNetGame();
  EXPECT_EQ(NetGame, 1u);
  EXPECT_EQ(PlayerSlot, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Players[i].netSlotUsed, i < 3 ? 1 : 0) << "racer " << i;
    if (i < 4) {
      EXPECT_EQ(Players[i].status, i < 3 ? 1 : 0) << "racer " << i;
    }
  }
  const std::string text = log.Text();
  EXPECT_NE(text.find("NET->Assigned player slot 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NET->Num:0  ID:1  SlotNum:0  HostFlag:1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NET->Num:2  ID:" + std::to_string(bob.id) + "  SlotNum:2  HostFlag:0\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("NET->ePlyrCount = 3\nNET->Host = 1\n"), std::string::npos) << text;
  for (DplayMachine* m : {&ann, &bob}) {
    std::optional<DplayMessage> got;
    while ((got = m->WaitGame(10000ms)) && NetRecordType(got->bytes.data(), got->bytes.size()) != NetPlayerListType) {
    }
    ASSERT_TRUE(got.has_value());
    NetPlayerListMsg table;
    ASSERT_TRUE(DecodePlayerList(got->bytes.data(), got->bytes.size(), table));
    EXPECT_EQ(table.count, 3u);
    EXPECT_EQ(table.entries[1].ID, ann.id);
    EXPECT_EQ(table.entries[2].SlotNum, 2);
    EXPECT_EQ(table.gameInfo.Course, 3);
  }
}

// --- the two threads at work --------------------------------------------------

// A minute of lock-step frames (1800) between the game and two other
// machines, the receive thread and the main thread each doing its share,
// with chat lines and settings going by. Run under ThreadSanitizer too.
TEST_F(NetSessionTest, AMinuteOfLockStepFramesAsHost) {
  GameHost();
  DplayMachine& a = OtherJoins("Ann");
  DplayMachine& b = OtherJoins("Bob");
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 3; }));
  {
    std::lock_guard<std::mutex> lock(NetLock);
    for (int i = 0; i < 3; ++i) Players[i].netSlotUsed = Players[i].status = 1;
    PlayerSlot = 0;
  }
  CreateMsgThread();
  constexpr u32 kFrames = 1800;
  std::atomic<u32> frameShown{0};
  std::atomic<bool> done{false};
  // The clients: each frame, their pad, then the acknowledgement of the
  // frame the host shows (re-sent until the host moves on).
  auto client = [&](DplayMachine* m, u16 slot) {
    u32 acked = 0;
    while (!done) {
      const u32 frame = frameShown;
      SendFrom(*m, DPID_SERVERPLAYER, NetPadToHostBytes(slot, static_cast<u16>(frame + slot)));
      SendFrom(*m, DPID_SERVERPLAYER, NetAckBytes(slot, static_cast<u16>(frame & 0xFFFF)));
      if (frame % 100 == 0 && frame != acked) {
        NetChatMsg chat;
        CopyNetText(chat.text, sizeof chat.text, "chat line");
        std::vector<u8> line(NetChatSize);
        EncodeChat(chat, line.data());
        SendFrom(*m, DPID_ALLPLAYERS, line);
        acked = frame;
      }
      std::this_thread::sleep_for(200us);
      while (m->WaitGame(0ms).has_value()) {
      }
    }
  };
  std::thread ta(client, &a, 1), tb(client, &b, 2);
  u32 completed = 0;
  for (u32 frame = 1; frame <= kFrames; ++frame) {
    // The merge, as the race does it.
    SetEvent(hHandshake1);
    u16 merged[4] = {};
    {
      std::lock_guard<std::mutex> lock(NetLock);
      for (int i = 0; i < 3; ++i) {
        merged[i] = HostPads[i];
        PadReceived[i] = 0;
        AckReceived[i] = Players[i].netSlotUsed == 0 ? 1 : 0;
      }
      AckReceived[0] = 1;
    }
    ResetEvent(hHandshake1);
    NetFrame = frame;
    frameShown = frame;
    std::vector<u8> bytes(NetPadFrameSize);
    EncodePadFrame(frame, merged, bytes.data());
    NetSendToAll(LocalPlayerId, bytes.data(), 16);
    if (WaitForSingleObject(hHandshake6, 500) == WAIT_OBJECT_0) ++completed;
    ResetEvent(hHandshake6);
    if (frame % 64 == 0) {
      std::lock_guard<std::mutex> lock(NetLock);
      EXPECT_LT(std::strlen(ChatReceivedText), NetChatTextSize);
    }
  }
  done = true;
  ta.join();
  tb.join();
  // Nearly every frame is acknowledged in time; a loaded machine may miss a few.
  EXPECT_GT(completed, kFrames / 2);
  EXPECT_EQ(DestroyThread(), 1);
}

TEST_F(NetSessionTest, AMinuteOfLockStepFramesAsClient) {
  DplayMachine& host = OtherHosts();
  GameConnect("127.0.0.1");
  ASSERT_TRUE(GameFind(1));
  ASSERT_EQ(JoinSession(0, "Guest"), 1);
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 2; }));
  CreateMsgThread();
  ASSERT_TRUE(StartRace(host));
  std::atomic<bool> done{false};
  std::atomic<u32> acks{0};
  // The host: a pad frame, re-sent until acknowledged; settings now and then.
  std::thread hostThread([&] {
    u32 frame = 1;
    while (!done) {
      const u16 pads[4] = {static_cast<u16>(frame), static_cast<u16>(frame * 3), 0, 0};
      std::vector<u8> bytes(NetPadFrameSize);
      EncodePadFrame(frame, pads, bytes.data());
      SendFrom(host, DPID_ALLPLAYERS, bytes);
      if (frame % 50 == 0) {
        NetGameInfo g{};
        g.Course = static_cast<s16>(frame % 5);
        std::vector<u8> info(NetGameInfoSize);
        EncodeGameInfo(g, info.data());
        SendFrom(host, DPID_ALLPLAYERS, info);
      }
      // Every 5 ms: a host sending faster than a slowed machine (a sanitiser's
      // build) answers would bury each new frame under copies of the last.
      for (auto m = host.WaitGame(5ms); m.has_value(); m = host.WaitGame(0ms)) {
        if (DplayWord(m->bytes, 0) == NetAckType && static_cast<u32>(m->bytes[6] | m->bytes[7] << 8) == (frame & 0xFFFF)) {
          ++frame;
          ++acks;
        }
      }
    }
  });
  u32 taken = 0;
  for (u32 frame = 1; frame <= 1800 && taken < 1800;) {
    // Longer than a stall of a loaded machine; the frames come at once.
    if (WaitForSingleObject(hHandshake2, 15000) != WAIT_OBJECT_0) break;
    std::lock_guard<std::mutex> lock(NetLock);
    const u16 got = static_cast<u16>(PadFrameMsg[6] | PadFrameMsg[7] << 8);
    if (LastPadFrame == static_cast<u16>(frame)) {
      EXPECT_EQ(got, static_cast<u16>(frame));
      AckMsg = {NetAckType, PlayerSlot, LastPadFrame};
      u8 ack[NetAckSize];
      EncodeAck(AckMsg, ack);
      NetSendToHost(LocalPlayerId, ack, sizeof ack);
      ++taken;
      ++frame;
    }
    ResetEvent(hHandshake2);
  }
  done = true;
  hostThread.join();
  EXPECT_EQ(taken, 1800u);
  EXPECT_EQ(DestroyThread(), 1);
}

// Random datagrams from another machine: record type words with random
// contents and lengths, and plain noise. Nothing may reach past an array,
// and whatever was taken stays in range.
void NetSessionNoise(DplayMachine& from, DPID to, u32 seed) {
  std::mt19937 gen(seed);
  const u32 types[] = {NetPlayerListType, NetGameInfoType, NetChatType, NetPadToHostType, NetPadFrameType,
                       NetAckType,        NetGoType,       NetEndGameType, NetRacerStateType};
  for (int i = 0; i < 10000; ++i) {
    std::vector<u8> bytes(gen() % 400);
    for (u8& b : bytes) b = static_cast<u8>(gen());
    if (bytes.size() >= 4 && gen() % 4 != 0) {
      const u32 type = types[gen() % 9];
      for (int k = 0; k < 4; ++k) bytes[k] = static_cast<u8>(type >> (8 * k));
    }
    from.dp->Send(from.id, to, 0, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (i % 200 == 199) std::this_thread::sleep_for(2ms);
  }
}

void NetSessionExpectInRange() {
  std::lock_guard<std::mutex> lock(NetLock);
  EXPECT_LE(ePlyrCount, 4u);
  EXPECT_LT(PlayerSlot, 4);
  for (int i = 0; i < 5; ++i) {
    EXPECT_GE(Players[i].type, 0);
    EXPECT_LT(Players[i].type, 10);
  }
  EXPECT_TRUE(GameInfoReceived == 0u || GameInfoValid(ReceivedGameInfo));
  EXPECT_LT(std::strlen(ChatReceivedText), NetChatTextSize);
}

TEST_F(NetSessionTest, TenThousandRandomDatagramsToAHostAndToAClient) {
  GameHost();
  DplayMachine& a = OtherJoins("Ann");
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 2; }));
  {
    std::lock_guard<std::mutex> lock(NetLock);
    Players[1].netSlotUsed = 1;
  }
  CreateMsgThread();
  NetSessionNoise(a, DPID_SERVERPLAYER, 1);
  std::this_thread::sleep_for(100ms);
  NetSessionExpectInRange();
  EXPECT_EQ(DestroyThread(), 1);
  CloseSession();
  others_.clear();

  DplayMachine& host = OtherHosts();
  GameConnect("127.0.0.1");
  ASSERT_TRUE(GameFind(1));
  ASSERT_EQ(JoinSession(0, "Guest"), 1);
  CreateMsgThread();
  // The main thread keeps taking pad frames as a racing client would.
  std::atomic<bool> done{false};
  std::thread taker([&] {
    while (!done) {
      if (WaitForSingleObject(hHandshake2, 5) == WAIT_OBJECT_0) {
        std::lock_guard<std::mutex> lock(NetLock);
        ResetEvent(hHandshake2);
      }
    }
  });
  NetSessionNoise(host, DPID_ALLPLAYERS, 2);
  std::this_thread::sleep_for(100ms);
  done = true;
  taker.join();
  NetSessionExpectInRange();
  EXPECT_EQ(DestroyThread(), 1);
}

// --- what other machines put into the log ----------------------------------

// The log's clock for the thinning of peers' lines, moved by the test.
std::atomic<s64> NetLogNow{0};
s64 NetLogTestClock() { return NetLogNow; }

class NetSessionLogTest : public NetSessionTest {
 protected:
  void SetUp() override {
    NetSessionTest::SetUp();
    NetLogNow = 1000;
    SetNetLogClock(NetLogTestClock);
  }
  void TearDown() override {
    NetSessionTest::TearDown();
    SetNetLogClock(nullptr);
  }
  static std::vector<u8> Chat(const std::string& text) {
    NetChatMsg m;
    CopyNetText(m.text, sizeof m.text, text.c_str());
    std::vector<u8> b(NetChatSize);
    EncodeChat(m, b.data());
    return b;
  }
  // Sends a chat line until the game's thread has taken it: every message
  // the machine sent before it has been handled then.
  void ChatUntilTaken(DplayMachine& m, const std::string& text) {
    EXPECT_TRUE(WaitFor([&] {
      SendFrom(m, DPID_ALLPLAYERS, Chat(text));
      std::this_thread::sleep_for(5ms);
      std::lock_guard<std::mutex> lock(NetLock);
      return std::string(ChatReceivedText) == text;
    }));
  }
  // The count in the last "lines like the next were not logged" note.
  static long LeftOutNoted(const std::string& log) {
    const std::string tail = " lines like the next were not logged\n";
    const std::size_t at = log.rfind(tail);
    if (at == std::string::npos) return -1;
    const std::size_t from = log.rfind("NET->", at) + 5;
    return std::stol(log.substr(from, at - from));
  }
};

// A member sending chat lines and player data as fast as its budget lets it
// writes a burst of each kind of line, then as many a second as honest play
// could, and a count of those left out; the lobby still gets every line.
TEST_F(NetSessionLogTest, AFloodOfChatOrPlayerDataWritesABurstThenAFewLinesASecond) {
  GameHost();
  CreateMsgThread();
  DplayMachine& a = OtherJoins("Ann");
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 2; }));
  NetLogSince log;
  ChatUntilTaken(a, "first");
  for (int i = 0; i < 3000; ++i) {
    SendFrom(a, DPID_ALLPLAYERS, Chat("spam"));
    if (i % 200 == 199) std::this_thread::sleep_for(2ms);
  }
  ChatUntilTaken(a, "flooded");
  // The clock stood still: a burst of 64 lines.
  EXPECT_EQ(log.Count("NET->ChatMessage received -> "), 64);
  EXPECT_EQ(log.Count(" lines like the next were not logged\n"), 0);
  // Two seconds later, eight more lines may be written, the first after the
  // count of those left out.
  NetLogNow += 2000;
  for (int i = 0; i < 20; ++i) SendFrom(a, DPID_ALLPLAYERS, Chat("later"));
  ChatUntilTaken(a, "last");
  const std::string text = log.Text();
  EXPECT_EQ(log.Count("NET->ChatMessage received -> "), 64 + 8);
  EXPECT_GE(LeftOutNoted(text), 100) << "most of the flood was counted, not written";
  EXPECT_EQ(log.Count(" lines like the next were not logged\n"), 1);

  // Player data changes: 300 of them, every one reaching the session.
  NetLogSince dataLog;
  std::vector<u8> data(NetPlayerDataSize, 0);
  for (int i = 0; i < 300; ++i) {
    data[4] = static_cast<u8>(i % 10);
    data[5] = static_cast<u8>(i);
    ASSERT_EQ(a.dp->SetPlayerData(a.id, data.data(), NetPlayerDataSize, DPSET_GUARANTEED), DP_OK);
  }
  EXPECT_TRUE(WaitFor([&] {
    u8 got[NetPlayerDataSize] = {};
    DWORD size = sizeof got;
    return lpDirectPlay3A->GetPlayerData(a.id, got, &size, DPGET_REMOTE) == DP_OK && got[5] == 299 % 256;
  }));
  ChatUntilTaken(a, "after the data");
  EXPECT_EQ(dataLog.Count("NET->DPSYS_SETPLAYERORGROUPDATA\n"), 64);
}

// The racer-state host's poll: a member's go messages and pad words beyond
// honest play write a burst each, while honest play, a pad word each frame
// at 30 frames a second, is logged whole.
TEST_F(NetSessionLogTest, TheRacerStatePollLogsHonestPadsWholeAndAFloodInPart) {
  GameHost();
  DplayMachine& a = OtherJoins("Ann");
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 2; }));
  {
    std::lock_guard<std::mutex> lock(NetLock);
    Players[1].netSlotUsed = 1;
  }
  const auto sendUntilTaken = [&](u16 pad) {
    return WaitFor([&] {
      SendFrom(a, DPID_SERVERPLAYER, NetPadToHostBytes(1, pad));
      std::this_thread::sleep_for(2ms);
      NetPollMessages();
      return HostPads[1] == pad;
    });
  };
  NetLogSince honest;
  for (u16 frame = 1; frame <= 200; ++frame) {
    NetLogNow += 33;
    ASSERT_TRUE(sendUntilTaken(static_cast<u16>(0x100 + frame)));
  }
  const int honestLines = honest.Count("NET->Received pad data from player 1\n");
  EXPECT_GE(honestLines, 200);
  EXPECT_EQ(honest.Count("were not logged"), 0) << "a frame's pad word, resent or not, is never left out";

  // A full burst again after ten quiet seconds.
  NetLogNow += 10000;
  NetLogSince flood;
  std::vector<u8> go(NetGoSize);
  EncodeGo(NetGoMsg{NetGoType, a.id, 1}, go.data());
  for (int i = 0; i < 2000; ++i) {
    SendFrom(a, DPID_SERVERPLAYER, NetPadToHostBytes(1, static_cast<u16>(i)));
    SendFrom(a, DPID_ALLPLAYERS, go);
    if (i % 100 == 99) {
      std::this_thread::sleep_for(2ms);
      NetPollMessages();
    }
  }
  ASSERT_TRUE(sendUntilTaken(0x7777));
  EXPECT_EQ(flood.Count("NET->Received pad data from player 1\n"), 64);
  EXPECT_EQ(flood.Count("NET->Received go message from player in slot 1\n"), 64);
}

// Names come from other machines: escaped in the log, a name with a line
// break in it writes no line of its own.
TEST_F(NetSessionLogTest, PlayerAndSessionNamesReachTheLogEscaped) {
  const std::string forged = "\nNET->Session  id: 2";
  {
    DplayMachine& host = Other();
    ASSERT_EQ(host.Host(TarvexAppGuid, forged, "TheHost"), DP_OK);
    GameConnect("127.0.0.1");
    NetLogSince log;
    ASSERT_TRUE(GameFind(1));
    EXPECT_GE(log.Count("NET->Found:>\\x0ANET->Session  id: 2\n"), 1);
    EXPECT_EQ(log.Count("\nNET->Session"), 0);
    CloseSession();
    others_.clear();
  }
  ShortKeepalive();
  GameHost();
  CreateMsgThread();
  DplayMachine& a = OtherJoins(forged);
  NetLogSince log;
  ASSERT_TRUE(WaitFor([] { return EnumeratePlayers() == 1 && ePlyrCount == 2; }));
  // The table keeps 15 characters of a name.
  EXPECT_EQ(log.Count("NET->Found player \\x0ANET->Session   id: "), 1);
  DirectPlayVanishForTest(a.dp);
  EXPECT_TRUE(WaitFor([&] { return log.Count("NET->Lost connection with \\x0ANET->Session") == 1; }, 4000ms));
  EXPECT_EQ(log.Count("\nNET->Session"), 0);
}

}  // namespace
}  // namespace tarvex
