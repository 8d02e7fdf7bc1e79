// Keeping a network race's machines in step, one machine at a time over a
// session that keeps what is sent: the host's merged pad frames, its wait for
// the acknowledgements and the dropping of the silent, a client's wait for
// the host's frames and its time-outs, and the racer-state broadcast.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devices/input.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "net/net_test_support.h"
#include "net/network.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// The word the local pads give (before ReadNetworkPad adds its two bits).
PadWord SyncLocalWord = 0;
void SyncPadSource(PadWord (&pads)[PadCount]) { pads[0] = SyncLocalWord; }
constexpr u16 kSyncOwnBits = PAD_SHIFT | PAD_PRESENT;

u16 SyncFramePad(const std::vector<u8>& b, int slot) { return static_cast<u16>(b[6 + 2 * slot] | b[7 + 2 * slot] << 8); }
u16 SyncFrameNumber(const std::vector<u8>& b) { return static_cast<u16>(b[4] | b[5] << 8); }
u32 SyncType(const std::vector<u8>& b) { return NetRecordType(b.data(), b.size()); }

class NetSyncTest : public NetGlobalsTest {
 protected:
  void SetUp() override {
    NetGlobalsTest::SetUp();
    saved_.KeepAll(PlayerPad, MenuPad, RaceCountdown, MirrorMode, NetTimeouts, FirstNetFrameDone, GoTimer,
                   FrameCount, RaceEndReason, EndSequenceFrames, PlayerCount);
    times_ = GetNetSyncTimes();
    RaceCountdown = 0;
    MirrorMode = 0;
    RaceEndReason = 0;
    EndSequenceFrames = 0;
    NetTimeouts = 0;
    FirstNetFrameDone = 1;
    // A client's clock of its host's silence starts with each test, as with
    // each race: one an earlier test left running would end the race here.
    StartHostSilenceClock();
    SyncLocalWord = 0;
    SetPadSource(SyncPadSource);
    fake_ = new NetFakeSession;
    fake_->AddRef();
    std::lock_guard<std::mutex> lock(NetLock);
    lpDirectPlay3A = fake_;
  }
  void TearDown() override {
    SetPadSource(nullptr);
    SetNetSyncTimes(times_);
    NetGlobalsTest::TearDown();
    saved_.Restore();
    fake_->Release();
  }
  // Waits of a few milliseconds, so that a time-out costs the test nothing.
  void ShortWaits() { SetNetSyncTimes({5, 5, 5, 5}); }
  // What was sent of a type (since the first `from` messages sent).
  std::vector<NetTestMessage> SentOfType(u32 type, std::size_t from = 0) {
    std::vector<NetTestMessage> out;
    const std::vector<NetTestMessage> sent = fake_->Sent();
    for (std::size_t k = from; k < sent.size(); ++k) {
      if (SyncType(sent[k].bytes) == type) out.push_back(sent[k]);
    }
    return out;
  }

  NetFakeSession* fake_ = nullptr;
  testing::SavedGlobals saved_;
  NetSyncTimes times_;
};

// --- the host's pad frame ----------------------------------------------------

TEST_F(NetSyncTest, TheHostMergesThePadsOfTheFrameIntoOneFrameForEveryone) {
  Table(3, 0, true);
  // Last frame's words; slot 1 sent a new one, slot 2 nothing.
  std::memcpy(PadFrameMsg, NetPadFrameBytes(6, 0x11, 0x22, 0x33).data(), NetPadFrameSize);
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetPadToHostBytes(1, 0x0440)), 0);
  SyncLocalWord = PAD_UP;
  NetFrame = 7;
  NetExchangePads();
  const std::vector<NetTestMessage> sent = SentOfType(NetPadFrameType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, DPID_ALLPLAYERS);
  EXPECT_EQ(sent[0].bytes.size(), NetPadFrameSize);
  EXPECT_EQ(SyncFrameNumber(sent[0].bytes), 7);
  // The host's own word at once, the client's that arrived, and last
  // frame's word for the one that sent nothing.
  const u16 expected[3] = {static_cast<u16>(PAD_UP | kSyncOwnBits), 0x0440, 0x33};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SyncFramePad(sent[0].bytes, i), expected[i]) << "slot " << i;
    EXPECT_EQ(PlayerPad[i], expected[i]) << "slot " << i;
    EXPECT_EQ(PadReceived[i], 0u);
  }
  // Every client owes its acknowledgement; the host does not.
  EXPECT_EQ(AckReceived[0], 1u);
  EXPECT_EQ(AckReceived[1], 0u);
  EXPECT_EQ(AckReceived[2], 0u);
  EXPECT_EQ(WaitForSingleObject(hHandshake1, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(MenuPad, 0);
}

TEST_F(NetSyncTest, ADroppedPlayersWordStaysAsItWasAndItOwesNoAcknowledgement) {
  Table(2, 0, true);
  std::memcpy(PadFrameMsg, NetPadFrameBytes(1, 0, 0x0888).data(), NetPadFrameSize);
  {
    std::lock_guard<std::mutex> lock(NetLock);
    Players[1].status = 0;
    Players[1].netSlotUsed = 0;
  }
  HostPads[1] = 0x0111;
  PadReceived[1] = 1;
  NetFrame = 2;
  NetExchangePads();
  EXPECT_EQ(PlayerPad[1], 0x0888);
  EXPECT_EQ(AckReceived[1], 1u);
}

TEST_F(NetSyncTest, FrameNumbersTravelInSixteenBits) {
  Table(2, 0, true);
  for (u32 frame : {65535u, 65536u, 65537u + 4}) {
    NetFrame = frame;
    NetExchangePads();
    EXPECT_EQ(SyncFrameNumber(SentOfType(NetPadFrameType).back().bytes), frame & 0xFFFF);
  }
}

// --- the host's wait for the acknowledgements ---------------------------------

TEST_F(NetSyncTest, AnAcknowledgedFrameEndsTheWaitAndDropsNobody) {
  Table(2, 0, true);
  NetFrame = 3;
  NetExchangePads();
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 3)), 0);
  NetLogSince log;
  HostWaitAcks();
  EXPECT_EQ(log.Count("Destroyed"), 0);
  EXPECT_EQ(SentOfType(NetPadFrameType).size(), 1u);
  EXPECT_EQ(Players[1].netSlotUsed, 1);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Re-armed for the next frame.
  EXPECT_EQ(AckReceived[1], 0u);
}

TEST_F(NetSyncTest, AnAcknowledgementFromTheWrongMachineOrFrameDoesNotCount) {
  Table(3, 0, true);
  NetFrame = 9;
  NetExchangePads();
  EXPECT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(1, 9)), NetRefused);  // slot 1 is player 2's
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 8)), NetRefused);  // last frame's
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 9)), 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(2, 9)), 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(NetSyncTest, ASilentPlayerIsSentTheFrameAgainThenDestroyed) {
  ShortWaits();
  Table(3, 0, true);
  NetFrame = 4;
  SyncLocalWord = PAD_A;
  NetExchangePads();
  ASSERT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(2, 4)), 0);
  NetLogSince log;
  HostWaitAcks();
  // Resent to the silent player alone.
  const std::vector<NetTestMessage> frames = SentOfType(NetPadFrameType);
  ASSERT_GE(frames.size(), 2u);
  for (std::size_t k = 1; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k].to, 2u);
    EXPECT_EQ(frames[k].bytes, frames[0].bytes);
  }
  EXPECT_EQ(log.Text(), "NET->Player 1 Destroyed\n");
  EXPECT_EQ(Players[1].status, 0);
  EXPECT_EQ(Players[1].netSlotUsed, 0);
  EXPECT_EQ(Players[2].netSlotUsed, 1);
  EXPECT_EQ(FirstNetFrameDone, 1u);
  EXPECT_EQ(WaitForSingleObject(hHandshake6, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // The race goes on: the dropped racer holds its last word, whatever comes
  // in for its slot, and only the player left owes acknowledgements.
  const u16 held = SyncFramePad(frames[0].bytes, 1);
  HostPads[1] = 0x7777;
  NetFrame = 5;
  NetExchangePads();
  EXPECT_EQ(PlayerPad[1], held);
  EXPECT_EQ(AckReceived[1], 1u);
  EXPECT_EQ(AckReceived[2], 0u);
  ASSERT_EQ(Handle(NetReceiver::kThread, 3, NetAckBytes(2, 5)), 0);
  NetLogSince next;
  HostWaitAcks();
  EXPECT_EQ(next.Count("Destroyed"), 0);
}

// The player table goes once to everyone, then again with the first
// frame's resends to each machine that has not answered, until that
// machine's acknowledgement (or any record of its race) shows it took it.
TEST_F(NetSyncTest, ThePlayerTableGoesAgainUntilEachMachineAnswers) {
  SetNetSyncTimes({5, 5, 200, 200});
  Table(3, 0, true);
  for (u32 i = 0; i < 3; ++i) CopyNetText(PlayerList.entries[i].name, NetNameSize, "P");
  SendNetPlayerTable();
  std::vector<NetTestMessage> tables = SentOfType(NetPlayerListType);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].to, DPID_ALLPLAYERS);
  NetFrame = 1;
  FirstNetFrameDone = 0;
  NetExchangePads();
  // Machine 2 (slot 1) took the table: its acknowledgement comes.
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 1)), 0);
  HostWaitAcks();
  tables = SentOfType(NetPlayerListType);
  ASSERT_GE(tables.size(), 2u) << "sent again while the first frame waits";
  for (std::size_t k = 1; k < tables.size(); ++k) EXPECT_EQ(tables[k].to, 3u) << "only to the silent machine";
  EXPECT_EQ(tables.back().bytes, tables[0].bytes);
  // A machine that took it and raced stops being sent it.
  ASSERT_EQ(Handle(NetReceiver::kThread, 3, NetPadToHostBytes(2, 0)), NetRefused) << "its slot was dropped";
  Table(3, 0, true);
  SendNetPlayerTable();
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetPadToHostBytes(1, 5)), 0);
  ASSERT_EQ(Handle(NetReceiver::kPoll, 3, [] {
              std::vector<u8> b(NetGoSize);
              EncodeGo({NetGoType, 3, 2}, b.data());
              return b;
            }()),
            0);
  EXPECT_EQ(NetTableOwed, 0u);
}

// A resend lost, or its answer, does not drop the player: the frame goes
// again while the host waits.
TEST_F(NetSyncTest, ThePlayerWhoAnswersALaterResendStaysInTheRace) {
  SetNetSyncTimes({5, 5, 20, 5});
  Table(2, 0, true);
  NetFrame = 8;
  NetExchangePads();
  // The wait outlasts a stall of the machine; the answer ends it.
  SetNetSyncTimes({5, 5, 10000, 5});
  std::thread answer([this] {
    // The answer to the second resend.
    while (SentOfType(NetPadFrameType).size() < 3) std::this_thread::sleep_for(1ms);
    Handle(NetReceiver::kThread, 2, NetAckBytes(1, 8));
  });
  NetLogSince log;
  HostWaitAcks();
  answer.join();
  EXPECT_EQ(log.Count("Destroyed"), 0);
  EXPECT_EQ(Players[1].netSlotUsed, 1);
}

// A lost acknowledgement costs a resend, not the frame's whole wait: the
// frame goes again to the silent long before the first wait ends.
TEST_F(NetSyncTest, TheFrameGoesAgainWhileTheFirstWaitRuns) {
  // Resent within the first half of the wait, however long a stall of the
  // machine; the answer ends the wait.
  SetNetSyncTimes({5, 5, 20000, 5});
  Table(2, 0, true);
  NetFrame = 8;
  NetExchangePads();
  bool resentEarly = false;
  std::thread answer([&] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (SentOfType(NetPadFrameType).size() < 2 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
    resentEarly = SentOfType(NetPadFrameType).size() >= 2;
    Handle(NetReceiver::kThread, 2, NetAckBytes(1, 8));
  });
  HostWaitAcks();
  answer.join();
  EXPECT_TRUE(resentEarly);
  const std::vector<NetTestMessage> frames = SentOfType(NetPadFrameType);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[1].to, 2u);
}

// Each copy of a frame that reaches a client is answered; a copy of the
// answer that comes in once the wait is over must not pass the next frame's
// wait, which would send the frame after it to a client still without it.
TEST_F(NetSyncTest, ALateCopyOfAnAcknowledgementDoesNotPassTheNextFramesWait) {
  ShortWaits();
  Table(2, 0, true);
  NetFrame = 3;
  NetExchangePads();
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 3)), 0);
  HostWaitAcks();
  ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 3)), 0);
  NetFrame = 4;
  NetExchangePads();
  NetLogSince log;
  HostWaitAcks();
  // Frame 4 was never acknowledged.
  EXPECT_EQ(log.Text(), "NET->Player 1 Destroyed\n");
}

// Only the race's first frame waits long for its acknowledgements (the
// machines may still be loading the course): one 100 ms late is taken. The
// second waits the frame's time: unanswered, it drops the silent player
// after the frame's two waits of 5 ms, each ended by one resend (a wait of
// 20 s would have resent every 50 ms).
TEST_F(NetSyncTest, OnlyTheFirstFrameWaitsLongForItsAcknowledgements) {
  SetNetSyncTimes({5, 5, 5, 20000});
  Table(2, 0, true);
  FirstNetFrameDone = 0;
  for (u32 frame : {1u, 2u}) {
    NetFrame = frame;
    NetExchangePads();
    std::thread late([this, frame] {
      if (frame != 1) return;
      std::this_thread::sleep_for(100ms);
      Handle(NetReceiver::kThread, 2, NetAckBytes(1, static_cast<u16>(frame)));
    });
    NetLogSince log;
    const std::size_t sent = SentOfType(NetPadFrameType).size();
    HostWaitAcks();
    const std::size_t resent = SentOfType(NetPadFrameType).size() - sent;
    late.join();
    EXPECT_EQ(log.Count("Destroyed"), frame == 1 ? 0 : 1) << "frame " << frame;
    if (frame == 2) {
      EXPECT_EQ(resent, 2u);
    }
    EXPECT_EQ(FirstNetFrameDone, 1u);
  }
}

// While the host waits long for a late machine, the machines that have
// acknowledged the frame wait for the next one; every hostAckMs they are
// sent the frame again, so that they hear from their host. Never sooner: a
// wait answered within hostAckMs sends them nothing more.
TEST_F(NetSyncTest, TheFirstFramesLongWaitSendsTheFrameAgainToTheMachinesThatAcknowledgedIt) {
  for (const u32 beaconMs : {20u, 60000u}) {
    SCOPED_TRACE(beaconMs);
    SetNetSyncTimes({5, 5, beaconMs, 120000});
    Table(3, 0, true);
    const std::size_t before = fake_->Sent().size();
    FirstNetFrameDone = 0;
    NetFrame = 1;
    NetExchangePads();
    ASSERT_EQ(Handle(NetReceiver::kThread, 2, NetAckBytes(1, 1)), 0);
    auto sentTo = [&](DPID id) {
      std::size_t n = 0;
      for (const NetTestMessage& m : SentOfType(NetPadFrameType, before)) n += m.to == id ? 1 : 0;
      return n;
    };
    std::thread late([&] {
      // Machine 3 answers once the host has sent it the frame ten times more
      // (every 50 ms) and, with the short beacon, once machine 2 has heard
      // it twice.
      const auto until = std::chrono::steady_clock::now() + 60s;
      while (std::chrono::steady_clock::now() < until &&
             (sentTo(3) < 11 || (beaconMs == 20 && sentTo(2) < 2))) {
        std::this_thread::sleep_for(1ms);
      }
      Handle(NetReceiver::kThread, 3, NetAckBytes(2, 1));
    });
    NetLogSince log;
    HostWaitAcks();
    late.join();
    EXPECT_EQ(log.Count("Destroyed"), 0);
    if (beaconMs == 20) {
      EXPECT_GE(sentTo(2), 2u);
    } else {
      EXPECT_EQ(sentTo(2), 0u);
    }
    for (const NetTestMessage& m : SentOfType(NetPadFrameType, before)) {
      EXPECT_NE(m.to, 1u) << "the host itself";
      EXPECT_EQ(SyncFrameNumber(m.bytes), 1);
    }
  }
}

// --- a client's frame -------------------------------------------------------

TEST_F(NetSyncTest, AClientsFirstPadMessageIsIgnoredAndItsNextCarriesItsPad) {
  ShortWaits();
  Table(2, 1, false);
  // The race's first frame: the host's frame is there.
  {
    std::lock_guard<std::mutex> lock(NetLock);
    PadToHostMsg = NetPadToHostMsg{};
    PadToHostMsg.type = 0;
  }
  NetFrame = 1;
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(1, 0x0100, 0)), 0);
  SyncLocalWord = PAD_UP;
  NetExchangePads();
  NetFrame = 2;
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(2, 0x0100, 0)), 0);
  NetExchangePads();
  std::vector<NetTestMessage> toHost;
  for (const NetTestMessage& m : fake_->Sent()) {
    if (m.bytes.size() == NetPadToHostSize) toHost.push_back(m);
  }
  ASSERT_EQ(toHost.size(), 2u);
  EXPECT_EQ(toHost[0].to, DPID_SERVERPLAYER);
  EXPECT_EQ(SyncType(toHost[0].bytes), 0u);
  // The host ignores it as it ignores any record of no type.
  Table(2, 0, true);
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, toHost[0].bytes), NetRefused);
  EXPECT_EQ(Handle(NetReceiver::kThread, 2, toHost[1].bytes), 0);
  EXPECT_EQ(HostPads[1], PAD_UP | kSyncOwnBits);
}

TEST_F(NetSyncTest, AClientAcknowledgesTheFrameAndTakesItsPads) {
  Table(3, 2, false);
  NetFrame = 12;
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(12, 0x0101, 0x0202, 0x0303)), 0);
  ClientWaitHostPads();
  const std::vector<NetTestMessage> acks = SentOfType(NetAckType);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].to, DPID_SERVERPLAYER);
  EXPECT_EQ(acks[0].bytes, NetAckBytes(2, 12));
  EXPECT_EQ(PlayerPad[0], 0x0101);
  EXPECT_EQ(PlayerPad[1], 0x0202);
  EXPECT_EQ(PlayerPad[2], 0x0303);
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(NetGameFailed, 0u);
}

// A resend of a frame already taken, overtaken by the next frame, leaves the
// race where it is.
TEST_F(NetSyncTest, AnOldFrameArrivingLateIsNotTakenAgain) {
  Table(2, 1, false);
  // The frame before is the last one taken.
  LastPadFrame = 65534;
  for (u32 frame : {65535u, 65536u}) {
    NetFrame = frame;
    ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(frame, static_cast<u16>(frame), 0)), 0);
    ClientWaitHostPads();
    ASSERT_EQ(NetGameFailed, 0u) << frame;
  }
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(65535, 0x0999, 0)), 0);
  EXPECT_EQ(LastPadFrame, 0);
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  NetFrame = 65537;
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(65537, 0x0111, 0)), 0);
  ClientWaitHostPads();
  EXPECT_EQ(NetGameFailed, 0u);
  EXPECT_EQ(PlayerPad[0], 0x0111);
}

TEST_F(NetSyncTest, AFrameOfTheWrongNumberFailsTheRace) {
  Table(2, 1, false);
  NetFrame = 20;
  ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(19, 0x0101, 0)), 0);
  NetLogSince log;
  ClientWaitHostPads();
  EXPECT_EQ(log.Text(), "NET->Session ID is wrong!\n");
  EXPECT_EQ(NetGameFailed, 1u);
  EXPECT_EQ(NetTimeouts, 1u);
  EXPECT_TRUE(SentOfType(NetAckType).empty());
  EXPECT_EQ(WaitForSingleObject(hHandshake2, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(NetSyncTest, AClientGivesUpAfterFiveTimeOutsInARowOrOneBeforeTheFirstFrame) {
  ShortWaits();
  Table(2, 1, false);
  PlayerPad[0] = 0x0123;
  NetFrame = 30;
  NetLogSince log;
  ClientWaitHostPads();
  EXPECT_EQ(NetGameFailed, 1u);
  EXPECT_EQ(NetTimeouts, NetMaxTimeouts);
  EXPECT_EQ(log.Count("NET->net_game failed set!\n"), 5);
  // Nothing was taken or acknowledged, and the race is still at its frame.
  EXPECT_EQ(PlayerPad[0], 0x0123);
  EXPECT_TRUE(SentOfType(NetAckType).empty());
  EXPECT_EQ(NetFrame, 30u);

  NetLogSince first;
  NetGameFailed = 0;
  NetTimeouts = 0;
  FirstNetFrameDone = 0;
  NetFrame = 1;
  ClientWaitHostPads();
  EXPECT_EQ(NetGameFailed, 1u);
  EXPECT_EQ(first.Count("NET->net_game failed set!\n"), 1);
}

// A time-out does not move the client's race on: it waits again for the
// same frame, so that the host's frame, when it comes, is the one its race
// is at. Frames that come from the host while it waits, copies of the one
// it holds, end the run of time-outs however many there were: the client
// gives up only after five waits in a row without a word from its host.
// Each copy is acknowledged again.
TEST_F(NetSyncTest, AClientsTimeOutsWaitForTheSameFrameAndAFrameFromTheHostEndsTheirRun) {
  struct Case {
    const char* what;
    int timeOuts;  // before the frame comes
    bool copies;   // a copy of the frame held after each time-out
  };
  const Case cases[] = {{"one time-out", 1, false}, {"four in a row", 4, false}, {"eight, with copies", 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Waits long enough that the copy sent after one time-out comes well
    // within the next four, however busy the machine.
    SetNetSyncTimes({200, 200, 5, 5});
    Table(2, 1, false);
    const std::size_t before = fake_->Sent().size();
    NetGameFailed = 0;
    NetTimeouts = 0;
    FirstNetFrameDone = 1;
    // The client holds frame 40 and waits for frame 41.
    LastPadFrame = 39;
    NetFrame = 40;
    ASSERT_EQ(Handle(NetReceiver::kThread, 1, NetPadFrameBytes(40, 0x0404, 0)), 0);
    ClientWaitHostPads();
    ASSERT_EQ(NetGameFailed, 0u);
    NetFrame = 41;
    NetLogSince log;
    std::thread host([&] {
      const auto until = std::chrono::steady_clock::now() + 60s;
      for (int k = 1; k <= c.timeOuts; ++k) {
        while (log.Count("NET->net_game failed set!\n") < k && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(2ms);
        }
        if (c.copies) Handle(NetReceiver::kThread, 1, NetPadFrameBytes(40, 0x0404, 0));
      }
      Handle(NetReceiver::kThread, 1, NetPadFrameBytes(41, 0x0414, 0));
    });
    ClientWaitHostPads();
    host.join();
    EXPECT_EQ(NetGameFailed, 0u);
    EXPECT_EQ(NetTimeouts, 0u);
    EXPECT_EQ(log.Count("Session ID is wrong"), 0);
    EXPECT_GE(log.Count("NET->net_game failed set!\n"), c.timeOuts);
    EXPECT_EQ(PlayerPad[0], 0x0414);
    const std::vector<NetTestMessage> acks = SentOfType(NetAckType, before);
    ASSERT_FALSE(acks.empty());
    EXPECT_EQ(acks.back().bytes, NetAckBytes(1, 41));
    // Frame 40's, and one again for each copy of it.
    EXPECT_EQ(acks.size(), 2u + (c.copies ? static_cast<std::size_t>(c.timeOuts) : 0u));
    for (std::size_t k = 0; k + 1 < acks.size(); ++k) EXPECT_EQ(acks[k].bytes, NetAckBytes(1, 40));
  }
}

// --- racer-state ------------------------------------------------------------

TEST_F(NetSyncTest, GoMessagesGoEveryTenthFrameWhileHeldAtThreeAndJustAfterTheStart) {
  Table(2, 1, false);
  struct Case {
    s32 countdown, goTimer, frame;
    bool sent;
  };
  const Case cases[] = {{3, 0, 20, true},  {3, 0, 21, false}, {1, 0, 30, true},  {0, 40, 40, true},
                        {0, 0, 50, false}, {4, 0, 60, false}, {60, 0, 70, false}};
  for (const Case& c : cases) {
    RaceCountdown = c.countdown;
    GoTimer = c.goTimer;
    FrameCount = c.frame;
    const std::size_t before = SentOfType(NetGoType).size();
    NetBroadcastRaceState();
    const std::vector<NetTestMessage> go = SentOfType(NetGoType);
    EXPECT_EQ(go.size() - before, c.sent ? 1u : 0u) << "countdown " << c.countdown << " frame " << c.frame;
    if (c.sent && go.size() > before) {
      NetGoMsg m;
      ASSERT_TRUE(DecodeGo(go.back().bytes.data(), go.back().bytes.size(), m));
      EXPECT_EQ(go.back().to, DPID_ALLPLAYERS);
      EXPECT_EQ(m.playerId, LocalPlayerId);
      EXPECT_EQ(m.slot, 1u);
    }
  }
  // A client sends nothing else.
  EXPECT_EQ(fake_->Sent().size(), SentOfType(NetGoType).size());
}

TEST_F(NetSyncTest, TheHostSendsTheStateOfEveryConnectedRacerThenTheResults) {
  Table(3, 0, true);
  PlayerCount = 3;
  RaceCountdown = 0;
  GoTimer = 0;
  FrameCount = 1;
  Players[2].status = 0;
  NetBroadcastRaceState();
  const std::vector<NetTestMessage> states = SentOfType(NetRacerStateType);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].bytes.size(), NetRacerStateSize);
  EXPECT_EQ(states[0].bytes[4], 0);
  EXPECT_EQ(states[1].bytes[4], 1);

  // Over: one results message a frame until the end sequence runs.
  RaceEndReason = 1;
  for (int i = 0; i < 4; ++i) {
    Players[i].place = static_cast<s16>(3 - i);
    Players[i].lap = static_cast<s16>(i + 1);
    Players[i].balloons = static_cast<s16>(5 + i);
    for (int k = 0; k < 3; ++k) Players[i].lapTime[k] = 0x00010000u * (i + 1) + 0x100u * (k + 1) + 0x11u;
  }
  NetBroadcastRaceState();
  NetBroadcastRaceState();
  EndSequenceFrames = 1;
  NetBroadcastRaceState();
  const std::vector<NetTestMessage> ends = SentOfType(NetEndGameType);
  ASSERT_EQ(ends.size(), 2u);
  NetEndGameMsg m;
  ASSERT_TRUE(DecodeEndGame(ends[0].bytes.data(), ends[0].bytes.size(), 3, m));
  EXPECT_EQ(m.raceEndReason, 1);
  EXPECT_EQ(m.places[0], 3);
  EXPECT_EQ(m.laps[2], 3);
  EXPECT_EQ(SentOfType(NetRacerStateType).size(), 2u);
  // Byte by byte: racer i's lap times at 4 + 12i + 4k, its place, lap and
  // balloons at 52 + i, 56 + i and 60 + i, the end reason at 64; racer 3,
  // beyond the player count, all zero.
  const std::vector<u8>& b = ends[0].bytes;
  ASSERT_EQ(b.size(), 68u);
  auto word = [&b](std::size_t at) {
    return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
           static_cast<u32>(b[at + 3]) << 24;
  };
  EXPECT_EQ(word(0), 0xFFF0003Fu);
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool sent = i < 3;
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(word(4 + 12 * i + 4 * k), sent ? 0x00010000u * (i + 1) + 0x100u * (k + 1) + 0x11u : 0u) << k;
    }
    EXPECT_EQ(static_cast<u32>(b[52 + i]), sent ? 3 - i : 0u);
    EXPECT_EQ(static_cast<u32>(b[56 + i]), sent ? i + 1 : 0u);
    EXPECT_EQ(static_cast<u32>(b[60 + i]), sent ? 5 + i : 0u);
  }
  EXPECT_EQ(b[64] | b[65] << 8, 1);
}

TEST_F(NetSyncTest, RacerStatePadsTheHostTakesAndTheClientSends) {
  Table(2, 0, true);
  SyncLocalWord = PAD_A;
  ASSERT_EQ(Handle(NetReceiver::kPoll, 2, NetPadToHostBytes(1, 0x0880)), 0);
  NetSendPadAndPoll();
  EXPECT_EQ(PlayerPad[0], PAD_A | kSyncOwnBits);
  EXPECT_EQ(PlayerPad[1], 0x0880);

  // A client sends its pad once the countdown is below 3 and never sets
  // the race's pads; nothing at all once the race is over.
  Table(2, 1, false);
  PlayerPad[0] = PlayerPad[1] = 0x0055;
  for (s32 countdown : {60, 3, 2, 0}) {
    RaceCountdown = countdown;
    const std::size_t before = fake_->Sent().size();
    NetSendPadAndPoll();
    EXPECT_EQ(fake_->Sent().size() - before, countdown < 3 ? 1u : 0u) << "countdown " << countdown;
  }
  ASSERT_FALSE(fake_->Sent().empty());
  EXPECT_EQ(fake_->Sent().back().bytes, NetPadToHostBytes(1, PAD_A | kSyncOwnBits));
  EXPECT_EQ(PlayerPad[0], 0x0055);
  EXPECT_EQ(PlayerPad[1], 0x0055);
  RaceEndReason = 2;
  const std::size_t before = fake_->Sent().size();
  NetSendPadAndPoll();
  EXPECT_EQ(fake_->Sent().size(), before);
}

}  // namespace
}  // namespace tarvex
