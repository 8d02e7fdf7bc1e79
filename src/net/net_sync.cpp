#include "net/net_sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "devices/input.h"
#include "devices/pad_readers.h"
#include "frontend/screen_loop.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/network.h"
#include "race/race_state.h"
#include "base/debug_log.h"
#include "platform/little_endian.h"

namespace tarvex {

namespace {

std::mutex TimesLock;
NetSyncTimes SyncTimes;

NetSyncTimes CurrentTimes() {
  std::lock_guard<std::mutex> lock(TimesLock);
  return SyncTimes;
}

// Where the pad words sit in the 16-byte pad frame.
constexpr std::size_t kPadsAt = 6;

u32 SlotsInRace() { return ePlyrCount < NetMaxPlayers ? ePlyrCount : NetMaxPlayers; }

u16 FramePad(u32 slot) {
  return LoadU16(PadFrameMsg + kPadsAt + 2 * slot);
}

u16 FrameNumber() { return static_cast<u16>(NetFrame & 0xFFFF); }

bool EventSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

bool AllAcked() {
  for (u32 i = 0; i < SlotsInRace(); ++i) {
    if (AckReceived[i] == 0) return false;
  }
  return true;
}

// A connected player owes the next acknowledgement; a dropped one does not.
void RearmAcks() {
  for (u32 i = 0; i < SlotsInRace(); ++i) AckReceived[i] = Players[i].netSlotUsed == 0 ? 1 : 0;
}

// Destroys the players who still owe their acknowledgement (NetLock held).
void DropSilentPlayersLocked() {
  for (u32 i = 0; i < SlotsInRace(); ++i) {
    if (AckReceived[i] != 0 || Players[i].netSlotUsed != 1) continue;
    if (lpDirectPlay3A != nullptr) lpDirectPlay3A->DestroyPlayer(PlayerList.entries[i].ID);
    Players[i].status = 0;
    Players[i].netSlotUsed = 0;
    AckReceived[i] = 1;
    DebugLog("NET->Player %i Destroyed\n", static_cast<int>(i));
  }
  RearmAcks();
  SetEvent(hHandshake6);
}

// Host: the player table again, to each machine that has not shown that it
// took it (NetLock held). The table travels unguaranteed, as every record
// does; a machine that lost it would stay in its lobby.
void ResendPlayerTableLocked() {
  if (NetTableOwed == 0) return;
  u8 bytes[NetPlayerListSize];
  EncodePlayerList(PlayerList, bytes);
  for (u32 i = 0; i < SlotsInRace(); ++i) {
    if ((NetTableOwed & (1u << i)) != 0) NetSendTo(LocalPlayerId, PlayerList.entries[i].ID, bytes, sizeof bytes);
  }
}

// How often the host sends the frame again to whoever is still silent.
constexpr DWORD kResendEveryMs = 50;

// Waits up to ms for every acknowledgement, sending the frame again every
// kResendEveryMs to the players who have not acknowledged it: a lost frame,
// resend or answer costs a resend, not the whole wait, and does not cost a
// connected player its place. A wait longer than beaconMs also sends the
// frame, every beaconMs, to the players who have acknowledged it: they wait
// for the next frame meanwhile, and a frame from the host tells them it is
// still there (they acknowledge it again). False when the wait ran out.
bool ResendUntilAcked(DWORD ms, DWORD beaconMs) {
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(ms);
  auto beaconDue = start + std::chrono::milliseconds(beaconMs);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    const bool last = left.count() <= static_cast<s64>(kResendEveryMs);
    const DWORD step = last ? static_cast<DWORD>(std::max<s64>(left.count(), 0)) : kResendEveryMs;
    if (WaitForSingleObject(hHandshake6, step) == WAIT_OBJECT_0) return true;
    std::lock_guard<std::mutex> lock(NetLock);
    if (EventSet(hHandshake6)) return true;
    ResendPlayerTableLocked();
    const bool beacon = !last && std::chrono::steady_clock::now() >= beaconDue;
    if (beacon) beaconDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(beaconMs);
    for (u32 i = 0; i < SlotsInRace(); ++i) {
      const bool owed = AckReceived[i] == 0;
      if (!owed && !(beacon && i != PlayerSlot && Players[i].netSlotUsed != 0)) continue;
      NetSendTo(LocalPlayerId, PlayerList.entries[i].ID, PadFrameMsg, NetPadFrameSize);
    }
    if (last) return false;
  }
}

// Client: the pad frames heard from the host, new ones and copies of the
// one it holds.
std::atomic<u32> HostPadFramesHeard{0};

}  // namespace

NetSyncTimes GetNetSyncTimes() { return CurrentTimes(); }

void SetNetSyncTimes(const NetSyncTimes& times) {
  std::lock_guard<std::mutex> lock(TimesLock);
  SyncTimes = times;
}

// --- the start of a race -----------------------------------------------------

void BuildNetPlayerTable() {
  EnumeratePlayers();
  std::lock_guard<std::mutex> lock(NetLock);
  const u32 count = SlotsInRace();
  PlayerList.gameInfo = CurrentGameInfo;
  for (u32 i = 0; i < NetRacerCount; ++i) Players[i].netSlotUsed = i < count ? 1 : 0;
  for (u32 i = 0; i < 4; ++i) Players[i].status = i < count ? 1 : 0;
  for (u32 i = 0; i < count; ++i) {
    if (PlayerList.entries[i].ID == LocalPlayerId) PlayerSlot = PlayerList.entries[i].SlotNum;
  }
  DebugLog("NET->Assigned player slot %i\n", static_cast<int>(PlayerSlot));
  for (u32 i = 0; i < NetMaxPlayers; ++i) {
    const NetPlayerEntry& e = PlayerList.entries[i];
    DebugLog("NET->Num:%i  ID:%i  SlotNum:%i  HostFlag:%i\n", static_cast<int>(e.SlotNum),
             static_cast<int>(e.ID), static_cast<int>(e.SlotNum), static_cast<int>(e.HostFlag));
  }
  for (int i = 0; i < 4; ++i) {
    DebugLog("NET->Players[%i].status=%i,.type=%i\n", i, static_cast<int>(Players[i].status),
             static_cast<int>(Players[i].type));
  }
  DebugLog("NET->Player slot %i\n", static_cast<int>(PlayerSlot));
  DebugLog("NET->ePlyrCount = %i\n", static_cast<int>(ePlyrCount));
  DebugLog("NET->Host = %i\n", static_cast<int>(IsHost));
}

void SendNetPlayerTable() {
  std::lock_guard<std::mutex> lock(NetLock);
  u8 bytes[NetPlayerListSize];
  EncodePlayerList(PlayerList, bytes);
  NetSendToAll(LocalPlayerId, bytes, sizeof bytes);
  // Until each machine shows that it took it, the table is sent again (as
  // the race's first frames wait for them).
  NetTableOwed = 0;
  for (u32 i = 0; i < SlotsInRace(); ++i) {
    if (PlayerList.entries[i].ID != LocalPlayerId) NetTableOwed |= 1u << i;
  }
  NetGame = 1;
  LastPadFrame = 0;
}

void StartNetGame() {
  BuildNetPlayerTable();
  SendNetPlayerTable();
}

// --- lock-step -------------------------------------------------------------

void HostBroadcastPads() {
  // While set, the message thread holds back arriving pad messages.
  SetEvent(hHandshake1);
  const PadWord own = ReadNetworkPad();
  {
    std::lock_guard<std::mutex> lock(NetLock);
    const u32 count = SlotsInRace();
    u16 pads[4];
    for (u32 i = 0; i < 4; ++i) pads[i] = FramePad(i);
    // A player that sent nothing for this frame keeps last frame's word.
    if (PlayerSlot < 4) PadReceived[PlayerSlot] = 1;
    for (u32 i = 0; i < count; ++i) {
      if (PadReceived[i] != 0) continue;
      PadReceived[i] = 1;
      HostPads[i] = pads[i];
    }
    // A dropped player's word stays as it was.
    for (u32 i = 0; i < count; ++i) {
      if (Players[i].status != 0) pads[i] = HostPads[i];
    }
    for (u32 i = 0; i < count; ++i) PadReceived[i] = 0;
    if (PlayerSlot < 4) pads[PlayerSlot] = own;
    EncodePadFrame(FrameNumber(), pads, PadFrameMsg);
    RearmAcks();
    if (PlayerSlot < 4) AckReceived[PlayerSlot] = 1;
    // A copy of the last frame's acknowledgement that came in after its wait
    // ended sets the event again; left set, it would pass this frame's wait
    // with nobody's acknowledgement, and the next frame would reach a client
    // before this one.
    ResetEvent(hHandshake6);
    NetSendToAll(LocalPlayerId, PadFrameMsg, NetPadFrameSize);
    for (u32 i = 0; i < count; ++i) PlayerPad[i] = pads[i];
  }
  ResetEvent(hHandshake1);
}

// A client whose own player was destroyed ends its race at once.
bool DestroyedHere() {
  if (LocalPlayerDestroyed == 0) return false;
  DebugLog("NET->net_game failed set!\n");
  NetGameFailed = 1;
  return true;
}

void NoteHostPadFrame() { ++HostPadFramesHeard; }

void ClientWaitHostPads() {
  const NetSyncTimes times = CurrentTimes();
  // A time-out does not move the race on: the client waits again for the
  // same frame, so that the frame that comes is the one its race is at.
  // A frame from the host heard during a wait (a copy of the one it holds,
  // sent while the host waits for a slower machine) ends the run of
  // time-outs: the client gives up only after five waits in a row without
  // a word from its host.
  u32 heard = HostPadFramesHeard;
  for (;;) {
    if (DestroyedHere()) return;
    const DWORD wait = FirstNetFrameDone != 0 ? times.clientWaitMs : times.clientFirstWaitMs;
    const bool signalled = WaitForSingleObject(hHandshake2, wait) == WAIT_OBJECT_0;
    if (DestroyedHere()) return;
    if (signalled) break;
    const u32 heardNow = HostPadFramesHeard;
    if (heardNow != heard) {
      NetTimeouts = 0;
    } else {
      ++NetTimeouts;
    }
    heard = heardNow;
    DebugLog("NET->net_game failed set!\n");
    if (NetTimeouts >= NetMaxTimeouts || FirstNetFrameDone == 0) {
      NetGameFailed = 1;
      return;
    }
  }
  NetTimeouts = 0;
  std::lock_guard<std::mutex> lock(NetLock);
  const u16 frame = LastPadFrame;
  if (frame != FrameNumber()) {
    // The event stays set: the race ends on this frame.
    DebugLog("NET->Session ID is wrong!\n");
    NetGameFailed = 1;
    ++NetTimeouts;
    return;
  }
  AckMsg = NetAckMsg{NetAckType, PlayerSlot, frame};
  u8 ack[NetAckSize];
  EncodeAck(AckMsg, ack);
  NetSendToHost(LocalPlayerId, ack, sizeof ack);
  for (u32 i = 0; i < SlotsInRace(); ++i) PlayerPad[i] = FramePad(i);
  ResetEvent(hHandshake2);
  FirstNetFrameDone = 1;
}

void NetExchangePads() {
  if (IsHost != 0) {
    HostBroadcastPads();
  } else {
    u8 bytes[NetPadToHostSize];
    {
      std::lock_guard<std::mutex> lock(NetLock);
      EncodePadToHost(PadToHostMsg, bytes);
      // The first message of a race has no pad yet: its type word is 0, and
      // the host ignores it.
      if (PadToHostMsg.type != NetPadToHostType) std::memset(bytes, 0, 4);
    }
    NetSendToHost(LocalPlayerId, bytes, sizeof bytes);
    ClientWaitHostPads();
    const PadWord pad = ReadNetworkPad();
    std::lock_guard<std::mutex> lock(NetLock);
    PadToHostMsg = NetPadToHostMsg{NetPadToHostType, PlayerSlot, pad};
  }
  MenuPad = 0;
}

void DropSilentPlayers() {
  std::lock_guard<std::mutex> lock(NetLock);
  DropSilentPlayersLocked();
}

void HostWaitAcks() {
  const NetSyncTimes times = CurrentTimes();
  {
    std::lock_guard<std::mutex> lock(NetLock);
    if (PlayerSlot < 4) AckReceived[PlayerSlot] = 1;
    if (AllAcked()) {
      RearmAcks();
      SetEvent(hHandshake6);
    }
  }
  // The first frame waits long, for the machines still loading the course.
  // Whoever is silent at the end of the wait has one more wait of the
  // frame's, then is dropped.
  const DWORD first = FirstNetFrameDone == 0 ? std::max(times.hostFirstAckMs, times.hostAckMs) : times.hostAckMs;
  if (!ResendUntilAcked(first, times.hostAckMs) && !ResendUntilAcked(times.hostAckMs, times.hostAckMs)) {
    // The last acknowledgement may have come in since the wait ended; the
    // flags are re-armed by then, so the event says whether it did.
    std::lock_guard<std::mutex> lock(NetLock);
    if (!EventSet(hHandshake6)) DropSilentPlayersLocked();
  }
  FirstNetFrameDone = 1;
  ResetEvent(hHandshake6);
}

// --- racer-state -------------------------------------------------------------

void NetSendPadAndPoll() {
  if (RaceEndReason != 0) return;
  if (IsHost == 0 && NetFrame <= 1) StartHostSilenceClock();
  NetPollMessages();
  if (IsHost == 0) {
    // A client whose host is gone ends its race as the lock-step client
    // does: its own player destroyed, the session lost, or no word from the
    // host for as long as the lock-step client waits for pad frames.
    const NetSyncTimes times = CurrentTimes();
    if (LocalPlayerDestroyed != 0 || SessionLost != 0 ||
        HostSilentTooLong(times.clientWaitMs * NetMaxTimeouts, times.clientFirstWaitMs)) {
      if (NetGameFailed == 0) DebugLog("NET->net_game failed set!\n");
      NetGameFailed = 1;
      return;
    }
  }
  const PadWord pad = ReadNetworkPad();
  std::lock_guard<std::mutex> lock(NetLock);
  if (IsHost != 0) {
    if (PlayerSlot < 4) HostPads[PlayerSlot] = pad;
    for (u32 i = 0; i < SlotsInRace(); ++i) PlayerPad[i] = HostPads[i];
    return;
  }
  PadToHostMsg = NetPadToHostMsg{NetPadToHostType, PlayerSlot, pad};
  if (RaceCountdown < 3) {
    u8 bytes[NetPadToHostSize];
    EncodePadToHost(PadToHostMsg, bytes);
    if (NetSendToHost(LocalPlayerId, bytes, sizeof bytes) != DP_OK) {
      DebugLog("NET->SendMessage (pad data to host) failed.\n");
    }
  }
}

void NetBroadcastRaceState() {
  if (FrameCount % 10 == 0 && ((RaceCountdown >= 1 && RaceCountdown <= 3) || GoTimer != 0)) {
    u8 go[NetGoSize];
    EncodeGo(NetGoMsg{NetGoType, LocalPlayerId, PlayerSlot}, go);
    NetSendToAll(LocalPlayerId, go, sizeof go);
    if (IsHost != 0) {
      std::lock_guard<std::mutex> lock(NetLock);
      ResendPlayerTableLocked();
    }
  }
  if (IsHost == 0) return;
  const s32 racers = PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount);
  if (RaceEndReason != 0) {
    if (EndSequenceFrames != 0) return;
    NetEndGameMsg m;
    for (s32 i = 0; i < racers; ++i) {
      for (int k = 0; k < 3; ++k) m.lapTimes[i][k] = Players[i].lapTime[k];
      m.places[i] = static_cast<u8>(Players[i].place);
      m.laps[i] = static_cast<u8>(Players[i].lap);
      m.balloons[i] = static_cast<u8>(Players[i].balloons);
    }
    m.raceEndReason = static_cast<s16>(RaceEndReason);
    u8 bytes[NetEndGameSize];
    EncodeEndGame(m, bytes);
    NetSendToAll(LocalPlayerId, bytes, sizeof bytes);
    return;
  }
  for (s32 i = 0; i < racers; ++i) {
    u8 bytes[NetRacerStateSize];
    {
      std::lock_guard<std::mutex> lock(NetLock);
      if (Players[i].status == 0) continue;
      EncodeRacerState(RacerStateOf(Players[i], static_cast<u8>(i)), bytes);
    }
    NetSendToAll(LocalPlayerId, bytes, sizeof bytes);
  }
}

}  // namespace tarvex
