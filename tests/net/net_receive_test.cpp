// The receive handlers, the message thread and the racer-state poll, on a
// session object that plays back queued messages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "display/screen_fade.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "net/net_test_support.h"
#include "platform/dplay_test_support.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// A pad frame whose last two slots carry words of their own.
std::vector<u8> ReceivePadFrame(u32 frame, u16 a, u16 b) { return NetPadFrameBytes(frame, a, b, 0x3333, 0x4444); }
std::vector<u8> ReceiveSystem(u32 code, u32 id, const char* name) {
  std::vector<u8> b(DPSYS_MSG_SIZE, 0);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<u8>(code >> (8 * i));
    b[DPSYS_MSG_ID + i] = static_cast<u8>(id >> (8 * i));
  }
  std::strncpy(reinterpret_cast<char*>(b.data() + DPSYS_MSG_NAME), name, DPSYS_MSG_NAME_SIZE - 1);
  return b;
}
std::vector<u8> ReceiveChat(const char* text) {
  NetChatMsg c;
  CopyNetText(c.text, sizeof c.text, text);
  std::vector<u8> b(NetChatSize);
  EncodeChat(c, b.data());
  return b;
}
std::vector<u8> ReceiveGameInfo(s16 course) {
  NetGameInfo g{};
  g.Course = course;
  g.Mode = 1;
  std::vector<u8> b(NetGameInfoSize);
  EncodeGameInfo(g, b.data());
  return b;
}
u16 ReceiveFramePad(int slot) { return static_cast<u16>(PadFrameMsg[6 + 2 * slot] | PadFrameMsg[7 + 2 * slot] << 8); }

class NetReceiveTest : public NetGlobalsTest {
 protected:
  // A fake session as lpDirectPlay3A; the test keeps a reference.
  NetFakeSession* Fake() {
    auto* fake = new NetFakeSession;
    fake->AddRef();
    std::lock_guard<std::mutex> lock(NetLock);
    lpDirectPlay3A = fake;
    fake_ = fake;
    return fake;
  }
  void TearDown() override {
    NetGlobalsTest::TearDown();
    if (fake_ != nullptr) fake_->Release();
  }
  NetFakeSession* fake_ = nullptr;
};

TEST_F(NetReceiveTest, RecordsOfNoUseHereChangeNothing) {
  Table(3, 0, true);
  std::vector<u8> unknown = NetPadToHostBytes(1, 5);
  unknown[0] = 0x42;
  std::vector<u8> seven = NetPadToHostBytes(1, 5);
  seven[8] = 7;
  std::vector<u8> shortPad = NetPadToHostBytes(1, 5);
  shortPad.pop_back();
  const std::vector<std::pair<std::string, std::vector<u8>>> cases = {
      {"unknown type word", unknown},
      {"short pad", shortPad},
      {"slot 7", seven},
      {"three bytes", {1, 2, 3}},
      {"a client's record on the host", ReceivePadFrame(3, 1, 2)},
      {"a short system message", {5, 0, 0, 0, 2}},
  };
  const std::vector<u8> before = NetGlobalsSnapshot();
  for (const auto& [name, bytes] : cases) {
    for (NetReceiver receiver : {NetReceiver::kThread, NetReceiver::kPoll}) {
      EXPECT_EQ(Handle(receiver, name == "a short system message" ? 0 : 2, bytes), NetRefused) << name;
    }
  }
  EXPECT_EQ(NetGlobalsSnapshot(), before);
}

TEST_F(NetReceiveTest, TheHostTakesPadsOnlyFromTheSlotsOwnPlayer) {
  Table(3, 0, true);
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, NetPadToHostBytes(1, 0x0102)), 0);
  EXPECT_EQ(HostPads[1], 0x0102);
  EXPECT_EQ(PadReceived[1], 1u);
  // Player 3 (slot 2) claiming slot 1 is refused; so is a dropped slot.
  EXPECT_EQ(Handle(NetReceiver::kThread, 3, NetPadToHostBytes(1, 0x0BAD)), NetRefused);
  Players[2].netSlotUsed = 0;
  EXPECT_EQ(Handle(NetReceiver::kThread, 3, NetPadToHostBytes(2, 0x0BAD)), NetRefused);
  EXPECT_EQ(Handle(NetReceiver::kPoll, 3, NetPadToHostBytes(2, 0x0BAD)), NetRefused);
  EXPECT_EQ(HostPads[1], 0x0102);
  EXPECT_EQ(HostPads[2], 0);
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kPoll, 2, NetPadToHostBytes(1, 7)), 0);
  EXPECT_EQ(log.Text(), "NET->Received pad data from player 1\n");
}

TEST_F(NetReceiveTest, TheLastAcknowledgementSetsHandshake6AndRearms) {
  Table(3, 0, true);
  NetFrame = 0x10005;
  for (u32 i = 0; i < 3; ++i) AckReceived[i] = 0;
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 4)), NetRefused) << "another frame's";
  EXPECT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(1, 5)), NetRefused) << "another player's";
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 5)), 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Players[2].netSlotUsed = 0;
  EXPECT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(2, 5)), 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), WAIT_OBJECT_0);
  EXPECT_EQ(AckReceived[0], 1u);
  EXPECT_EQ(AckReceived[1], 0u);
  EXPECT_EQ(AckReceived[2], 1u) << "a dropped slot counts as acknowledged";
}

TEST_F(NetReceiveTest, AResentPadFrameIsAcknowledgedAgain) {
  NetFakeSession* fake = Fake();
  Table(2, 1, false);
  AckMsg.frame = 8;
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, ReceivePadFrame(8, 0xAAAA, 0xBBBB)), 0);
  EXPECT_EQ(LastPadFrame, 8);
  EXPECT_EQ(ReceiveFramePad(0), 0xAAAA);
  EXPECT_EQ(ReceiveFramePad(1), 0xBBBB);
  EXPECT_EQ(ReceiveFramePad(2), 0) << "only the players' slots";
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), WAIT_OBJECT_0);
  ResetEvent(hHandshake2);  // the main thread took the pads
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, ReceivePadFrame(8, 0xCCCC, 0xCCCC)), 0);
  EXPECT_EQ(LastPadFrame, 8);
  EXPECT_EQ(ReceiveFramePad(0), 0xAAAA);
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  const std::vector<NetTestMessage> sent = fake->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, DPID_SERVERPLAYER);
  EXPECT_EQ(sent[0].from, 2u);
  std::vector<u8> ack(NetAckSize);
  EncodeAck({NetAckType, 1, 8}, ack.data());
  EXPECT_EQ(sent[0].bytes, ack);
  // Pad frames come from the host only.
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceivePadFrame(9, 1, 1)), NetRefused);
}

TEST_F(NetReceiveTest, GameInfoAndChatReachTheLobby) {
  Table(2, 1, false);
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceiveGameInfo(3)), NetRefused) << "not from the host";
  EXPECT_EQ(GameInfoReceived, 0u);
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, ReceiveGameInfo(3)), 0);
  EXPECT_EQ(GameInfoReceived, 255u);
  EXPECT_EQ(ReceivedGameInfo.Course, 3);
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, ReceiveGameInfo(5)), NetRefused) << "course out of range";
  EXPECT_EQ(ReceivedGameInfo.Course, 3);
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceiveChat("Ann : hello")), 0);
  EXPECT_EQ(ChatReceived, 1u);
  EXPECT_STREQ(ChatReceivedText, "Ann : hello");
  EXPECT_EQ(log.Text(),
            "NET->NetGameInfo received. Course=3. Mode=1\nNET->ChatMessage received -> Ann : hello");
  // The host takes chat lines too.
  Table(2, 0, true);
  ChatReceived = 0;
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceiveChat("Bob : hi")), 0);
  EXPECT_EQ(ChatReceived, 1u);
}

TEST_F(NetReceiveTest, ThePlayerTableStartsTheRaceOnce) {
  Table(1, 2, false);  // the lobby's own enumeration: this machine is id 3
  NetGame = 0;         // no race yet
  NetPlayerListMsg m;
  m.hostId = 1;
  m.count = 3;
  for (u32 i = 0; i < 3; ++i) {
    m.entries[i].status = 1;
    m.entries[i].ID = i + 1;
    m.entries[i].SlotNum = static_cast<u16>(i);
    m.entries[i].type = 4 + i;
  }
  m.gameInfo.Course = 4;
  std::vector<u8> bytes(NetPlayerListSize);
  EncodePlayerList(m, bytes.data());
  // The race's first pad frame overtaking the table is no frame yet: taken,
  // it would stand for the race's first and fail it as a wrong frame.
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, ReceivePadFrame(1, 5, 5)), NetRefused);
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, bytes), NetRefused) << "not from the host";
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, bytes), 0);
  EXPECT_EQ(ePlyrCount, 3u);
  EXPECT_EQ(PlayerSlot, 2);
  EXPECT_EQ(NetGame, 1u);
  EXPECT_EQ(Players[2].type, 6);
  EXPECT_EQ(Players[2].netSlotUsed, 1);
  EXPECT_EQ(Players[3].status, 0);
  EXPECT_EQ(ReceivedGameInfo.Course, 4);
  EXPECT_EQ(LastPadFrame, 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "no frame is waiting";
  const std::string text = log.Text();
  EXPECT_NE(text.find("NET->Assigned player slot 2\n"), std::string::npos);
  EXPECT_NE(text.find("NET->Players[2].status=1,.type=6\n"), std::string::npos);
  EXPECT_NE(text.find("NET->ePlyrCount = 3\nNET->Game Started\n"), std::string::npos);
  // A second table in the same lobby visit is refused, as is one without
  // this machine's player.
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, bytes), NetRefused);
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetReceiveThreadStart();
  }
  LocalPlayerId = 9;
  EXPECT_EQ(Handle(NetReceiver::kThread, 1, bytes), NetRefused);
}

TEST_F(NetReceiveTest, SystemMessagesOfPlayersComingGoingAndChanging) {
  Table(3, 0, true);
  std::strcpy(PlayerList.entries[2].name, "Cy");
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_CREATEPLAYERORGROUP, 4, "Dee")), 0);
  EXPECT_EQ(enumflag, 1u);
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_SETPLAYERORGROUPDATA, 3, "")), 0);
  EXPECT_EQ(SetDataFlag, 2u);
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_SETPLAYERORGROUPDATA, 1, "")), 0);
  EXPECT_EQ(SetDataFlag, 255u) << "this machine's own data";
  AckReceived[2] = 0;
  AckReceived[1] = 0;
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_DESTROYPLAYERORGROUP, 3, "Cy")), 0);
  EXPECT_EQ(Players[2].status, 0);
  EXPECT_EQ(Players[2].netSlotUsed, 0);
  EXPECT_EQ(AckReceived[2], 1u);
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_SESSIONLOST, 0, "")), 0);
  EXPECT_EQ(log.Text(),
            "NET->enumflag set! hr=0.\nNET->DPSYS_SETPLAYERORGROUPDATA\nNET->DPSYS_SETPLAYERORGROUPDATA\n"
            "NET->Lost connection with Cy\nNET->DPSYS_SESSIONLOST\n");
}

TEST_F(NetReceiveTest, ThisMachineDestroyedEndsTheRaceAsALostConnection) {
  Table(2, 1, false);
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_DESTROYPLAYERORGROUP, 2, "Me")), 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), WAIT_OBJECT_0) << "a waiting client stops waiting";
  EXPECT_EQ(log.Text(), "NET->Lost connection with Me\nNET->I AM DESTROYED!\n");
  // In a racer-state race: the race fails; the window stays.
  Table(2, 1, false);
  EXPECT_EQ(Handle(NetReceiver::kPoll, 0, ReceiveSystem(DPSYS_DESTROYPLAYERORGROUP, 2, "Me")), 0);
  EXPECT_EQ(NetGameFailed, 1u);
}

TEST_F(NetReceiveTest, ThePollAppliesRacerStatesAndEndsTheRaceOnce) {
  NetFakeSession* fake = Fake();
  Table(2, 1, false);
  PlayerCount = 2;
  Players[0].type = 3;
  Racer state{};
  state.type = 3;
  state.x = 777;
  state.place = 1;
  state.lap = 2;
  state.animId = 0;
  state.pendingSound = -1;
  std::vector<u8> record(NetRacerStateSize);
  EncodeRacerState(RacerStateOf(state, 0), record.data());
  fake->Push(1, record);
  EXPECT_EQ(NetPollMessages(), 1);
  EXPECT_EQ(Players[0].x, 777);
  // The first receive had no buffer: it was told the size, then received.
  const std::vector<std::string> receives = fake->Receives();
  ASSERT_GE(receives.size(), 3u);
  EXPECT_EQ(receives[0], "no buffer");
  EXPECT_EQ(receives[1], "message");
  EXPECT_EQ(NetPollMessages(), 0) << "nothing waiting";

  NetEndGameMsg end;
  end.places[0] = 2;
  end.places[1] = 1;
  end.laps[0] = 3;
  end.laps[1] = 2;
  end.balloons[0] = 4;
  end.balloons[1] = 7;
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 3; ++k) end.lapTimes[i][k] = 1000u * (i + 1) + 10u * (k + 1);
  }
  end.lapTimes[1][2] = 1234;
  end.raceEndReason = 1;
  std::vector<u8> endBytes(NetEndGameSize);
  EncodeEndGame(end, endBytes.data());
  RaceEndReason = 0;
  FadeState = 0;
  fake->Push(1, endBytes);
  EXPECT_EQ(NetPollMessages(), 0);
  EXPECT_EQ(FadeState, 2);
  EXPECT_EQ(FadeStep, 16);
  EXPECT_EQ(Players[1].place, 1);
  EXPECT_EQ(Players[1].lapTime[2], 1234u);
  // Each racer takes its own results back.
  EXPECT_EQ(Players[0].place, 2);
  EXPECT_EQ(Players[0].lap, 3);
  EXPECT_EQ(Players[1].lap, 2);
  EXPECT_EQ(Players[0].balloons, 4);
  EXPECT_EQ(Players[1].balloons, 7);
  EXPECT_EQ(Players[0].lapTime[0], 1010u);
  EXPECT_EQ(Players[0].lapTime[1], 1020u);
  EXPECT_EQ(Players[0].lapTime[2], 1030u);
  EXPECT_EQ(Players[1].lapTime[0], 2010u);
  EXPECT_EQ(Players[1].lapTime[1], 2020u);
  EXPECT_EQ(RaceEndReason, 1);
  // Sent again after the race ended here: the results change, no second fade.
  FadeState = 0;
  end.places[0] = 1;
  end.places[1] = 2;
  EncodeEndGame(end, endBytes.data());
  fake->Push(1, endBytes);
  NetPollMessages();
  EXPECT_EQ(Players[0].place, 1);
  EXPECT_EQ(FadeState, 0);
}

// --- the receive loop against hostile peers -----------------------------------

// An empty message, first and among others: the session hands it out only
// when asked with a buffer (as a session that asks for its size does); the
// thread and the poll receive it, log it once and go on to the next.
TEST_F(NetReceiveTest, AnEmptyMessageIsDroppedAndTheNextIsTaken) {
  NetFakeSession* fake = Fake();
  Table(2, 0, true);
  NetLogSince log;
  CreateMsgThread();
  fake->Push(2, {});
  fake->Push(2, ReceiveChat("Bob : after"));
  ASSERT_TRUE(WaitFor([] { return ChatReceived == 1u; })) << "the thread is stuck on the empty message";
  fake->Push(2, {});
  fake->Push(2, {1, 2});
  fake->Push(2, ReceiveChat("Bob : again"));
  ASSERT_TRUE(WaitFor([&] { return fake->Drained() && log.Count("Bob : again") == 1; }));
  EXPECT_EQ(log.Count("NET->Dropped a message of 0 bytes"), 2);
  EXPECT_EQ(log.Count("NET->Dropped a message of 2 bytes"), 1);
  EXPECT_EQ(DestroyThread(), 1);

  // The poll of a racer-state race: empty messages before and between the
  // host's racer states.
  Table(2, 1, false);
  PlayerCount = 2;
  Players[0].type = 3;
  Racer state{};
  state.type = 3;
  state.place = 1;
  state.pendingSound = -1;
  std::vector<u8> record(NetRacerStateSize);
  state.x = 111;
  EncodeRacerState(RacerStateOf(state, 0), record.data());
  fake->Push(1, {});
  fake->Push(1, record);
  fake->Push(1, {});
  state.x = 222;
  EncodeRacerState(RacerStateOf(state, 0), record.data());
  fake->Push(1, record);
  EXPECT_EQ(NetPollMessages(), 1);
  EXPECT_EQ(Players[0].x, 222) << "both states were applied";
  EXPECT_TRUE(fake->Drained());
  // A record one byte short of its size is dropped as well.
  record.pop_back();
  fake->Push(1, record);
  NetLogSince shortLog;
  EXPECT_EQ(NetPollMessages(), 0);
  EXPECT_EQ(shortLog.Count("NET->Dropped a message of 131 bytes (type 0xFFF0002F)"), 1);
}

// A machine that sends nothing but empty messages writes a few lines into
// the log, not one for each: the first 32, then every 1024th with the count
// so far.
TEST_F(NetReceiveTest, AFloodOfEmptyMessagesIsLoggedInPart) {
  NetFakeSession* fake = Fake();
  Table(2, 1, false);
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetReceiveThreadStart();
  }
  NetLogSince log;
  for (int i = 0; i < 5000; ++i) fake->Push(1, {});
  EXPECT_EQ(NetPollMessages(), 0);
  EXPECT_TRUE(fake->Drained());
  EXPECT_EQ(log.Count("NET->Dropped a message of 0 bytes"), 32 + 4);
  EXPECT_EQ(log.Count(", 32 dropped in all\n"), 1);
  EXPECT_EQ(log.Count(", 33 dropped in all\n"), 0);
  EXPECT_EQ(log.Count(", 4096 dropped in all\n"), 1);
  std::lock_guard<std::mutex> lock(NetLock);
  NetReceiveThreadStart();
}

// Two lines that arrive before the lobby's next frame both show, in order;
// the log gets a peer's text with every byte it cannot show escaped.
TEST_F(NetReceiveTest, ChatLinesQueueAndReachTheLogEscaped) {
  Table(2, 0, true);
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetReceiveThreadStart();
  }
  NetLogSince log;
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceiveChat("Bob : one")), 0);
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, ReceiveChat("Bob : two\nNET->Forged line\x1b[2J\xE9\\")), 0);
  char text[NetChatTextSize];
  ASSERT_TRUE(TakeChatLine(text));
  EXPECT_STREQ(text, "Bob : one");
  ASSERT_TRUE(TakeChatLine(text));
  EXPECT_STREQ(text, "Bob : two\nNET->Forged line\x1b[2J\xE9\\") << "the lobby shows what came";
  EXPECT_FALSE(TakeChatLine(text));
  EXPECT_EQ(log.Text(),
            "NET->ChatMessage received -> Bob : one"
            "NET->ChatMessage received -> Bob : two\\x0ANET->Forged line\\x1B[2J\\xE9\\x5C");
}

// A lock-step client's own player destroyed while the main thread was
// taking a frame (it resets "Handshake2" as it takes one): the next wait
// ends the race at once, not after five time-outs.
TEST_F(NetReceiveTest, ADestroyedClientEndsAtItsNextFrameWhateverTheEventSays) {
  Table(2, 1, false);
  FirstNetFrameDone = 1;
  NetTimeouts = 0;
  NetGameFailed = 0;
  const NetSyncTimes times = GetNetSyncTimes();
  SetNetSyncTimes({1, 1, 1, 1});
  EXPECT_EQ(Handle(NetReceiver::kThread, 0, ReceiveSystem(DPSYS_DESTROYPLAYERORGROUP, 2, "Me")), 0);
  ResetEvent(hHandshake2);
  ClientWaitHostPads();
  SetNetSyncTimes(times);
  EXPECT_EQ(NetGameFailed, 1u);
}

// A racer-state client ends its race when the session is lost, and when
// the host is silent for longer than the lock-step client waits.
TEST_F(NetReceiveTest, ARacerStateClientEndsWhenItsHostIsGone) {
  NetFakeSession* fake = Fake();
  const NetSyncTimes times = GetNetSyncTimes();
  PlayerCount = 2;
  Players[0].type = 3;
  Racer state{};
  state.type = 3;
  state.place = 1;
  state.pendingSound = -1;
  std::vector<u8> record(NetRacerStateSize);
  EncodeRacerState(RacerStateOf(state, 0), record.data());
  struct Case {
    const char* name;
    u32 afterMs;  // the wait of a frame; five of them without a record end it
    bool lose;
    bool fails;
  };
  for (const Case c : {Case{"a record just now", 3600000, false, false}, Case{"the session lost", 3600000, true, true},
                       Case{"silent since the last record", 100, false, true}}) {
    Table(2, 1, false);
    {
      std::lock_guard<std::mutex> lock(NetLock);
      NetReceiveThreadStart();
    }
    RaceEndReason = 0;
    NetGameFailed = 0;
    SetNetSyncTimes({c.afterMs, 3600000, 5, 5});
    NetFrame = 1;
    fake->Push(1, record);
    NetSendPadAndPoll();
    EXPECT_EQ(NetGameFailed, 0u) << c.name;
    if (c.lose) fake->Push(0, ReceiveSystem(DPSYS_SESSIONLOST, 0, ""));
    // Longer than five waits of the silent case's frame.
    std::this_thread::sleep_for(700ms);
    NetFrame = 2;
    NetSendPadAndPoll();
    EXPECT_EQ(NetGameFailed, c.fails ? 1u : 0u) << c.name;
  }
  // Before the host's first record the client waits as long as for the
  // lock-step race's first frame.
  Table(2, 1, false);
  NetGameFailed = 0;
  SetNetSyncTimes({1, 1, 5, 5});
  NetFrame = 1;
  NetSendPadAndPoll();
  std::this_thread::sleep_for(20ms);
  NetFrame = 2;
  NetSendPadAndPoll();
  EXPECT_EQ(NetGameFailed, 1u);
  SetNetSyncTimes(times);
}

TEST_F(NetReceiveTest, TheThreadTakesTheFirstMessageAfterAskingItsSize) {
  NetFakeSession* fake = Fake();
  Table(3, 0, true);
  CreateMsgThread();
  fake->Push(2, NetPadToHostBytes(1, 0x0F0F));
  EXPECT_TRUE(WaitFor([] { return PadReceived[1] == 1u; }));
  EXPECT_EQ(HostPads[1], 0x0F0F);
  const std::vector<std::string> receives = fake->Receives();
  ASSERT_GE(receives.size(), 2u);
  EXPECT_EQ(receives[0], "no buffer");
  EXPECT_EQ(receives[1], "message");
  // A pad arriving while the host merges waits for the merge to end.
  SetEvent(hHandshake1);
  fake->Push(2, NetPadToHostBytes(1, 0x00AA));
  EXPECT_TRUE(WaitFor([&] { return fake->Drained(); }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(HostPads[1], 0x0F0F);
  ResetEvent(hHandshake1);
  EXPECT_TRUE(WaitFor([] { return HostPads[1] == 0x00AA; }));
}

TEST_F(NetReceiveTest, DestroyThreadStopsTheThreadWhereverItWaits) {
  NetLogSince log;
  EXPECT_EQ(DestroyThread(), 0) << "no thread";
  EXPECT_EQ(log.Text(), "NET->DestroyThread...GetExitCodeThread\n");
  NetFakeSession* fake = Fake();
  Table(2, 1, false);
  // Waiting for a message.
  CreateMsgThread();
  ASSERT_NE(hMsgThreadHandle, nullptr);
  NetLogSince stop;
  EXPECT_EQ(DestroyThread(), 1);
  EXPECT_EQ(hMsgThreadHandle, nullptr);
  EXPECT_EQ(stop.Text(),
            "NET->DestroyThread...GetExitCodeThread\nNET->             ...TerminateThread\n"
            "NET->             ...CloseHandle\n");
  // Waiting for the main thread to take a pad frame it never takes.
  CreateMsgThread();
  fake->Push(1, ReceivePadFrame(1, 1, 1));
  fake->Push(1, ReceivePadFrame(2, 2, 2));
  EXPECT_TRUE(WaitFor([&] { return fake->Drained(); }));
  EXPECT_EQ(DestroyThread(), 1);
  // Waiting for the frame presenter's "Handshake4".
  ResetEvent(hHandshake4);
  CreateMsgThread();
  fake->Push(1, ReceivePadFrame(3, 3, 3));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(DestroyThread(), 1);
  EXPECT_FALSE(fake->Drained());
  SetEvent(hHandshake4);
}

TEST_F(NetReceiveTest, TheEndOfTheProgramStopsTheThreadThenClosesTheSession) {
  Fake();
  Table(2, 0, true);
  CreateMsgThread();
  NetLogSince log;
  StopNetwork();
  EXPECT_EQ(hMsgThreadHandle, nullptr);
  EXPECT_EQ(lpDirectPlay3A, nullptr);
  const std::string text = log.Text();
  EXPECT_LT(text.find("NET->             ...CloseHandle\n"), text.find("NET->CloseSession\n"));
  NetLogSince again;
  StopNetwork();
  EXPECT_EQ(again.Text(), "") << "nothing left to stop";
}

}  // namespace
}  // namespace tarvex
