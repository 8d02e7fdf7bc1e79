// The receive dispatcher: the first byte picks the role (host or client),
// the receiver (message thread or racer-state poll) and the sender (the
// session itself, one of four players or a stranger); the rest is the
// message, of any type word and any length. A session of four players is
// set up afresh for each input. A message the dispatcher refuses changes no
// global; one it takes leaves every count, slot and character in range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "../tests/net/net_globals_snapshot.h"
#include "fuzz_support.h"
#include "net/net_receive.h"
#include "net/net_session.h"

namespace {

using namespace tarvex;

void NetFuzzSession(bool host) {
  PlayerList = NetPlayerListMsg{};
  PlayerList.type = NetPlayerListType;
  PlayerList.hostId = 1;
  PlayerList.count = 4;
  for (u32 i = 0; i < 4; ++i) {
    PlayerList.entries[i].status = 1;
    PlayerList.entries[i].ID = i + 1;
    PlayerList.entries[i].SlotNum = static_cast<u16>(i);
    Players[i] = Racer{};
    Players[i].type = static_cast<s16>(i);
    Players[i].netSlotUsed = Players[i].status = 1;
  }
  ePlyrCount = 4;
  PlayerCount = 4;
  IsHost = host ? 1 : 0;
  PlayerSlot = host ? 0 : 1;
  LocalPlayerId = PlayerSlot + 1u;
  ServerPlayerId = 1;
  NetGame = 0;
  NetGameFailed = 0;
  RaceEndReason = 0;
  FadeState = 0;
  NetFrame = 0x10007;
  GameInfoReceived = 0;
  ResetEvent(hHandshake1);
  ResetEvent(hHandshake2);
  ResetEvent(hHandshake6);
  SetEvent(hHandshake4);
  NetReceiveThreadStart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (CreateHandshake(), true);
  (void)ready;
  if (size < 1) return 0;
  const bool host = (data[0] & 1) != 0;
  const NetReceiver receiver = (data[0] & 2) != 0 ? NetReceiver::kPoll : NetReceiver::kThread;
  const u32 senders[8] = {0, 1, 2, 3, 4, 1, 2, 9};
  const u32 from = senders[(data[0] >> 2) & 7];
  std::unique_lock<std::mutex> lock(NetLock);
  NetFuzzSession(host);
  const std::vector<u8> before = NetGlobalsSnapshot();
  const s32 result = NetHandleMessage(receiver, from, data + 1, size - 1, lock);
  if (result == NetRefused) fuzz::Require(NetGlobalsSnapshot() == before);
  fuzz::Require(ePlyrCount <= 4 && PlayerSlot < 4);
  for (int i = 0; i < 5; ++i) fuzz::Require(Players[i].type >= 0 && Players[i].type < 10);
  fuzz::Require(GameInfoReceived == 0 || GameInfoValid(ReceivedGameInfo));
  fuzz::Require(std::memchr(ChatReceivedText, 0, sizeof ChatReceivedText) != nullptr);
  return 0;
}
