// Racer-state network races in-process: this process's game hosts a race of
// two machines over a session that keeps what is sent and plays back what
// the other machine sends, through the runner's race (the game's race set-up
// and race frame). The host's racer states, applied as a client applies
// them, give the host's racers; the start countdown waits for the other
// machine's go.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "headless_race.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_test_support.h"
#include "net/network.h"
#include "pad_script.h"
#include "devices/input.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

// The other machine: player id 2 in slot 1; the host is id 1 in slot 0.
constexpr u32 kNetRaceOtherId = 2;

std::vector<u8> NetRaceGo(u32 id, u32 slot) {
  std::vector<u8> b(NetGoSize);
  EncodeGo({NetGoType, id, slot}, b.data());
  return b;
}

// The fields a racer-state record carries, as the racer holds them.
std::vector<std::pair<std::string, long long>> NetRaceFields(const Racer& r) {
  std::vector<std::pair<std::string, long long>> f = {
      {"x", r.x}, {"y", r.y}, {"z", r.z}, {"velX", r.velX}, {"velY", r.velY}, {"velZ", r.velZ},
      {"rings", r.rings}, {"pitch", r.pitch}, {"heading", r.heading}, {"roll", r.roll},
      {"animFrameIndex", r.animFrameIndex}, {"headingSmooth", r.headingSmooth}, {"level", r.level},
      {"inChannel", r.inChannel}, {"sinkDepth", r.sinkDepth}, {"yawOffset", r.yawOffset},
      {"normalX", r.normalX}, {"normalY", r.normalY}, {"normalZ", r.normalZ}, {"floorY", r.floorY},
      {"channelSection", r.channelSection}, {"channelEntry", r.channelEntry}, {"itemKind", r.itemKind},
      {"markerHeight", r.markerHeight}, {"magnetTimer", r.magnetTimer}, {"auraSize", r.auraSize},
      {"trailActive", r.trailActive}, {"trailActive2", r.trailActive2}, {"lap", r.lap}, {"place", r.place},
      {"balloons", r.balloons}, {"animId", r.animId}, {"onGround", r.onGround}, {"offTrack", r.offTrack},
      {"speedFwd", r.speedFwd}, {"speedSide", r.speedSide}, {"boostTimer", r.boostTimer},
      {"attackTimer", r.attackTimer}, {"abilityFlag", r.abilityFlag}, {"pendingSound", r.pendingSound},
      {"abilityState", r.abilityState}, {"animStepped", r.animStepped}};
  // The animation place travels while the racer is in an animation; one
  // that has run out (animId -1) chooses its next on its next frame.
  if (r.animId >= 0) f.emplace_back("animPtr", static_cast<long long>(reinterpret_cast<std::intptr_t>(r.animPtr)));
  for (int k = 0; k < 3; ++k) f.emplace_back("lapTime" + std::to_string(k), r.lapTime[k]);
  return f;
}

class NetRaceTest : public testing::HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    keep_.KeepAll(Players, PlayerList, CurrentGameInfo, ReceivedGameInfo, PadFrameMsg, GoReceived, PadToHostMsg,
                  AckMsg, ePlyrCount, LocalPlayerId, IsHost, PlayerSlot, NetGame, NetRace, NetGameFailed,
                  NetSyncMode, NetStateBroadcast, AllPlayersGo, NetTimeouts, FirstNetFrameDone, GameMode, SubMode,
                  Course, PlayerCount, RacerCount, ViewCount, Weather, TimeOfDay, PlayerPad, MenuVars);
    netFrame_ = NetFrame;
    if (hMsgTrig == nullptr) CreateHandshake();
    // The session holds the one reference; the test lets it go.
    fake_ = new NetFakeSession;
    std::lock_guard<std::mutex> lock(NetLock);
    lpDirectPlay3A = fake_;
    // The host's table of the two machines, racer-state mode, course 1.
    PlayerList = NetPlayerListMsg{};
    PlayerList.type = NetPlayerListType;
    PlayerList.hostId = 1;
    PlayerList.count = 2;
    for (u32 i = 0; i < 2; ++i) {
      PlayerList.entries[i].status = 1;
      PlayerList.entries[i].ID = i + 1;
      PlayerList.entries[i].SlotNum = static_cast<u16>(i);
      Players[i].status = Players[i].netSlotUsed = 1;
      Players[i].type = static_cast<s16>(3 * i);
    }
    ePlyrCount = 2;
    PlayerSlot = 0;
    LocalPlayerId = 1;
    IsHost = 1;
    ServerPlayerId = 1;
    CurrentGameInfo = NetGameInfo{};
    CurrentGameInfo.type = NetGameInfoType;
    CurrentGameInfo.options = 1;
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(NetLock);
      lpDirectPlay3A = nullptr;
    }
    fake_->Release();
    keep_.Restore();
    NetFrame = netFrame_;
  }
  racerun::Options NetOptions() {
    racerun::Options o;
    o.network = true;
    return o;
  }
  std::vector<NetTestMessage> NewlySent(std::size_t* seen) {
    const std::vector<NetTestMessage> all = fake_->Sent();
    std::vector<NetTestMessage> out(all.begin() + static_cast<std::ptrdiff_t>(*seen), all.end());
    *seen = all.size();
    return out;
  }

  NetFakeSession* fake_ = nullptr;
  testing::SavedGlobals keep_;
  u32 netFrame_ = 0;
};

TEST_F(NetRaceTest, AfterEveryRecordAClientsRacersEqualTheHosts) {
  fake_->Push(kNetRaceOtherId, NetRaceGo(kNetRaceOtherId, 1));
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  struct Sent {
    std::vector<u8> record;
    Racer host;  // the host's racer when it was sent
  };
  std::vector<Sent> records;
  {
    racerun::HeadlessRace race(NetOptions(), script);
    ASSERT_TRUE(race.Running()) << race.Reason();
    EXPECT_EQ(NetSyncMode, 3u);
    EXPECT_EQ(NetStateBroadcast, 0);
    std::size_t seen = 0;
    while (race.Running() && race.RaceFrames() < 400) {
      // The other machine's pad, as it drives.
      fake_->Push(kNetRaceOtherId, NetPadToHostBytes(1, static_cast<u16>(race.RaceFrames() > 60 ? 0x1000 : 0)));
      race.Step();
      for (const NetTestMessage& m : NewlySent(&seen)) {
        if (NetRecordType(m.bytes.data(), m.bytes.size()) != NetRacerStateType) continue;
        EXPECT_EQ(m.to, DPID_ALLPLAYERS);
        records.push_back({m.bytes, Players[m.bytes[4]]});
      }
    }
  }
  // Two records a frame, one for each machine's racer.
  ASSERT_GT(records.size(), 2u * 400);
  bool moved = false;
  for (const Sent& s : records) moved = moved || s.host.x != records.front().host.x;
  EXPECT_TRUE(moved) << "the racers never moved: the comparison shows nothing";

  // The client: racers that differ from the host's until a record comes.
  {
    std::lock_guard<std::mutex> lock(NetLock);
    IsHost = 0;
    LocalPlayerId = kNetRaceOtherId;
    PlayerSlot = 1;
  }
  for (int i = 0; i < 2; ++i) {
    Players[i].x += 1000;
    Players[i].heading ^= 1;
    Players[i].speedFwd = -1;
  }
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Sent& s = records[k];
    std::unique_lock<std::mutex> lock(NetLock);
    NetRacerStateMsg m;
    ASSERT_TRUE(DecodeRacerState(s.record.data(), s.record.size(), m));
    ASSERT_EQ(NetHandleMessage(NetReceiver::kPoll, DPID_SERVERPLAYER, s.record.data(), s.record.size(), lock), 1)
        << "record " << k << ": place " << int(m.place) << " lap " << int(m.lap) << " balloons " << int(m.balloons)
        << " sound " << int(m.pendingSound) << " anim " << int(m.animId) << " frame " << m.animFrameIndex
        << " at " << m.animPlace;
    lock.unlock();
    const auto got = NetRaceFields(Players[s.record[4]]);
    const auto want = NetRaceFields(s.host);
    for (std::size_t f = 0; f < got.size(); ++f) {
      ASSERT_EQ(got[f].second, want[f].second) << "record " << k << " racer " << int(s.record[4]) << " " << got[f].first;
    }
  }
}

// Frames the countdown stayed at 3 in a racer-state race whose other machine
// sends its go on race frame `goAt` (-1: never).
struct NetRaceHold {
  int held = 0;
  bool released = false;
  int goMessages = 0;  // the host's, while held
};

class NetRaceCountdownTest : public NetRaceTest {
 protected:
  NetRaceHold RunHold(int goAt) {
    NetRaceHold h;
    const racerun::PadScript script;
    racerun::HeadlessRace race(NetOptions(), script);
    std::size_t seen = 0;
    int frame = 0;
    for (; race.Running() && frame < 900 && !h.released; ++frame) {
      if (frame == goAt) fake_->Push(kNetRaceOtherId, NetRaceGo(kNetRaceOtherId, 1));
      race.Step();
      const bool atThree = RaceCountdown == 3;
      if (atThree) ++h.held;
      for (const NetTestMessage& m : NewlySent(&seen)) {
        if (atThree && NetRecordType(m.bytes.data(), m.bytes.size()) == NetGoType) ++h.goMessages;
      }
      if (h.held > 0 && RaceCountdown < 3) h.released = true;
    }
    return h;
  }
};

TEST_F(NetRaceCountdownTest, TheCountdownWaitsForTheOtherMachinesGoOrSixHundredFrames) {
  const NetRaceHold never = RunHold(-1);
  EXPECT_TRUE(never.released);
  EXPECT_GE(never.held, 600);
  EXPECT_LE(never.held, 602);
  // One go message every tenth frame while held.
  EXPECT_GE(never.goMessages, 59);
  EXPECT_LE(never.goMessages, 61);
}

TEST_F(NetRaceCountdownTest, TheOthersGoReleasesTheCountdownAtOnce) {
  // A go that came before the countdown reached 3 holds it no longer than
  // a frame or two; one that comes well into the hold (the countdown
  // reaches 3 some two hundred frames in) ends it then.
  const NetRaceHold early = RunHold(0);
  EXPECT_TRUE(early.released);
  EXPECT_LE(early.held, 2);
  const NetRaceHold late = RunHold(400);
  EXPECT_TRUE(late.released);
  EXPECT_GT(late.held, 100);
  EXPECT_LT(late.held, 400);
}

}  // namespace
}  // namespace tarvex
