#include "net/net_receive.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "display/screen_fade.h"
#include "net/net_log.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "base/debug_log.h"
#include "platform/little_endian.h"

namespace tarvex {

std::mutex NetLock;
std::atomic<u32> enumflag{0};
std::atomic<u32> SetDataFlag{255};
std::atomic<u32> ChatReceived{0};
char ChatReceivedText[NetChatTextSize] = {};
std::atomic<u16> HostPads[4];
std::atomic<u32> PadReceived[4];
std::atomic<u32> AckReceived[4];
std::atomic<u16> LastPadFrame{0};
std::atomic<u32> LocalPlayerDestroyed{0};
std::atomic<u32> SessionLost{0};
u32 NetTableOwed = 0;
NetPadToHostMsg PadToHostMsg;
NetAckMsg AckMsg;

namespace {

// Set by DestroyThread: the thread ends at its next wait.
std::atomic<bool> StopRequested{false};
// 1 once the thread of this lobby visit took a player table (guarded by
// NetLock).
bool PlayerListTaken = false;
// The short messages dropped since the thread of this lobby visit started
// (guarded by NetLock), and how many of them are logged.
u32 DroppedMessages = 0;
constexpr u32 kDroppedLoggedEach = 32;
constexpr u32 kDroppedLogEvery = 1024;
// RaceEndReason as the current poll found it.
s32 RaceEndReasonAtPollStart = 0;
// Client: the player id of each slot, from the host's player table.
u32 HostTableIds[4] = {};

constexpr u32 kPadFrameFirstPad = 6;
constexpr u32 kNoSlot = 255;

// Waits until the event is signalled; false when the thread is to stop.
bool WaitStoppable(HANDLE event) {
  while (!StopRequested) {
    if (WaitForSingleObject(event, NetThreadStopPollMs) == WAIT_OBJECT_0) return true;
  }
  return false;
}

// Waits in steps of 1 ms while the manual-reset event is set, without
// NetLock; false when the thread is to stop meanwhile.
bool WaitWhileSet(HANDLE event, std::unique_lock<std::mutex>& lock) {
  if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return true;
  lock.unlock();
  while (WaitForSingleObject(event, 0) == WAIT_OBJECT_0 && !StopRequested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  lock.lock();
  return !StopRequested;
}

u32 Players4() { return ePlyrCount < NetMaxPlayers ? ePlyrCount : NetMaxPlayers; }

// The player whose slot a record names must be the one that sent it.
bool SentBySlot(u32 slot, u32 from) {
  if (slot >= Players4()) return false;
  const u32 id = IsHost != 0 ? PlayerList.entries[slot].ID : HostTableIds[slot];
  return id == from;
}

bool FromHost(u32 from) { return IsHost == 0 && from == DPID_SERVERPLAYER; }

// When the poll last took a record of the host's (steady clock, ms).
std::atomic<s64> HostHeardAtMs{0};
std::atomic<bool> HostHeard{false};
s64 SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
void NoteHostHeard() {
  HostHeardAtMs = SteadyMs();
  HostHeard = true;
}

// Chat lines that came in since the lobby last took them, oldest first
// (guarded by NetLock); more than the lobby shows are not kept.
std::deque<std::array<char, NetChatTextSize>> ChatQueue;
constexpr std::size_t kChatQueueMax = 5;

void QueueChatLine(const char* text) {
  std::array<char, NetChatTextSize> line{};
  std::memcpy(line.data(), text, NetChatTextSize);
  line[NetChatTextSize - 1] = '\0';
  ChatQueue.push_back(line);
  while (ChatQueue.size() > kChatQueueMax) ChatQueue.pop_front();
}

const char* SystemName(u32 code) {
  switch (code) {
    case DPSYS_ADDGROUPTOGROUP: return "DPSYS_ADDGROUPTOGROUP";
    case DPSYS_ADDPLAYERTOGROUP: return "DPSYS_ADDPLAYERTOGROUP";
    case DPSYS_CHAT: return "DPSYS_CHAT";
    case DPSYS_DELETEGROUPFROMGROUP: return "DPSYS_DELETEGROUPFROMGROUP";
    case DPSYS_DELETEPLAYERFROMGROUP: return "DPSYS_DELETEPLAYERFROMGROUP";
    case DPSYS_HOST: return "DPSYS_HOST";
    case DPSYS_SECUREMESSAGE: return "DPSYS_SECUREMESSAGE";
    case DPSYS_SESSIONLOST: return "DPSYS_SESSIONLOST";
    case DPSYS_SETPLAYERORGROUPNAME: return "DPSYS_SETPLAYERORGROUPNAME";
    case DPSYS_SETSESSIONDESC: return "DPSYS_SETSESSIONDESC";
    case DPSYS_STARTSESSION: return "DPSYS_STARTSESSION";
    default: return nullptr;
  }
}

s32 PlayerDestroyed(NetReceiver receiver, const u8* data, std::size_t size) {
  if (size < DPSYS_MSG_SIZE) return NetRefused;
  u32 id = 0;
  for (int i = 0; i < 4; ++i) id |= static_cast<u32>(data[DPSYS_MSG_ID + i]) << (8 * i);
  char name[DPSYS_MSG_NAME_SIZE];
  std::memcpy(name, data + DPSYS_MSG_NAME, sizeof name);
  name[sizeof name - 1] = '\0';
  const bool thread = receiver == NetReceiver::kThread;
  if (thread || ePlyrCount > 0) enumflag = 1;
  for (u32 i = 0; i < Players4(); ++i) {
    if (PlayerList.entries[i].ID != id) continue;
    Players[i].status = 0;
    Players[i].netSlotUsed = 0;
    if (thread && IsHost != 0) AckReceived[i] = 1;
    char shown[EscapedLogSize(sizeof name)];
    EscapeForLog(name, shown, sizeof shown);
    DebugLog("NET->Lost connection with %s\n", shown);
  }
  if (id == LocalPlayerId) {
    // Kept apart from the events, which the pad exchange resets as it takes
    // a frame: a destruction is never lost.
    LocalPlayerDestroyed = 1;
    if (thread) {
      DebugLog("NET->I AM DESTROYED!\n");
      SetEvent(hHandshake2);
    } else {
      // The race ends as a lost connection (the lobby then says so), not
      // by pulling the window away from under the renderer.
      NetGameFailed = 1;
    }
  }
  if (thread && IsHost != 0 && WaitForSingleObject(hHandshake6, 1) != WAIT_OBJECT_0) NetCheckAllAcked();
  return 0;
}

s32 HandleSystem(NetReceiver receiver, const u8* data, std::size_t size) {
  if (size < 4) return NetRefused;
  const u32 code = NetRecordType(data, size);
  const bool thread = receiver == NetReceiver::kThread;
  switch (code) {
    case DPSYS_CREATEPLAYERORGROUP:
      enumflag = 1;
      if (thread) DebugLog("NET->enumflag set! hr=%i.\n", 0);
      return 0;
    case DPSYS_DESTROYPLAYERORGROUP:
      return PlayerDestroyed(receiver, data, size);
    case DPSYS_SESSIONLOST:
      SessionLost = 1;
      DebugLog("NET->DPSYS_SESSIONLOST\n");
      return 0;
    case DPSYS_SETPLAYERORGROUPDATA: {
      if (size < DPSYS_MSG_ID + 4) return NetRefused;
      u32 id = 0;
      for (int i = 0; i < 4; ++i) id |= static_cast<u32>(data[DPSYS_MSG_ID + i]) << (8 * i);
      u32 slot = kNoSlot;
      for (u32 i = 0; i < NetMaxPlayers; ++i) {
        if (PlayerList.entries[i].ID == id && id != LocalPlayerId) slot = i;
      }
      SetDataFlag = slot;
      if (NetLogLines().playerData.Admit()) DebugLog("NET->DPSYS_SETPLAYERORGROUPDATA\n");
      return 0;
    }
    default:
      if (const char* name = SystemName(code)) {
        DebugLog("NET->%s\n", name);
        return 0;
      }
      return NetRefused;
  }
}

// Client: the host's player table, the start of a race.
bool TakePlayerList(const NetPlayerListMsg& m) {
  u32 slot = kNoSlot;
  for (u32 i = 0; i < m.count; ++i) {
    if (m.entries[i].ID == LocalPlayerId) slot = m.entries[i].SlotNum;
  }
  // A table without this machine's player is not this machine's race.
  if (slot == kNoSlot) return false;
  PlayerListTaken = true;
  ePlyrCount = m.count;
  for (int i = 0; i < 4; ++i) Players[i].status = 0;
  for (u32 i = 0; i < m.count; ++i) {
    Players[i].status = 1;
    Players[i].netSlotUsed = 1;
  }
  PlayerSlot = static_cast<u16>(slot);
  DebugLog("NET->Assigned player slot %i\n", static_cast<int>(slot));
  for (u32 i = 0; i < NetMaxPlayers; ++i) HostTableIds[i] = 0;
  for (u32 i = 0; i < m.count; ++i) {
    Players[i].type = static_cast<s16>(m.entries[i].type);
    PlayerList.entries[i].type = m.entries[i].type;
    HostTableIds[m.entries[i].SlotNum] = m.entries[i].ID;
  }
  ReceivedGameInfo = m.gameInfo;
  for (u32 i = 0; i < NetMaxPlayers; ++i) {
    const NetPlayerEntry& e = PlayerList.entries[i];
    DebugLog("NET->Num:%i  ID:%i  SlotNum:%i  HostFlag:%i\n", static_cast<int>(i), static_cast<int>(e.ID),
             static_cast<int>(e.SlotNum), static_cast<int>(e.HostFlag));
  }
  for (int i = 0; i < 4; ++i) {
    DebugLog("NET->Players[%i].status=%i,.type=%i\n", i, static_cast<int>(Players[i].status),
             static_cast<int>(Players[i].type));
  }
  ServerPlayerId = m.hostId;
  DebugLog("NET->Player slot %i\n", static_cast<int>(PlayerSlot));
  DebugLog("NET->ePlyrCount = %i\n", static_cast<int>(ePlyrCount));
  LastPadFrame = 0;
  // No pad frame of this race has come yet.
  ResetEvent(hHandshake2);
  NetGame = 1;
  DebugLog("NET->Game Started\n");
  return true;
}

s32 ThreadRecord(u32 type, u32 from, const u8* data, std::size_t size, std::unique_lock<std::mutex>& lock) {
  if (IsHost != 0) {
    if (type == NetPadToHostType) {
      NetPadToHostMsg m;
      if (!DecodePadToHost(data, size, m) || !SentBySlot(m.slot, from) || Players[m.slot].netSlotUsed == 0) return NetRefused;
      // Not while the host merges this frame's pads.
      if (!WaitWhileSet(hHandshake1, lock)) return NetRefused;
      HostPads[m.slot] = m.pad;
      PadReceived[m.slot] = 1;
      NetTableOwed &= ~(1u << m.slot);
      return 0;
    } else if (type == NetAckType) {
      NetAckMsg m;
      if (!DecodeAck(data, size, m) || !SentBySlot(m.slot, from)) return NetRefused;
      NetTableOwed &= ~(1u << m.slot);
      if (m.frame != static_cast<u16>(NetFrame & 0xFFFF)) return NetRefused;
      AckReceived[m.slot] = 1;
      NetCheckAllAcked();
      return 0;
    }
    return NetRefused;
  }
  if (!FromHost(from)) return NetRefused;
  if (type == NetPadFrameType) {
    u16 frame = 0;
    u16 pads[4];
    // Before the player table there is no race for a pad frame: one that
    // overtook the table would be taken for the race's first and fail it
    // as a wrong frame. The host sends it again.
    if (NetGame == 0 || !DecodePadFrame(data, size, frame, pads)) return NetRefused;
    // Only a newer frame is taken (16-bit frame numbers, compared as they
    // wrap): a resent frame that comes in after the next one would put the
    // race a frame back and fail it as a wrong frame.
    const u16 ahead = static_cast<u16>(frame - LastPadFrame);
    if (ahead < 0x8000) NoteHostPadFrame();
    if (ahead != 0 && ahead < 0x8000) {
      LastPadFrame = frame;
      // The main thread takes the previous frame's pads first.
      if (!WaitWhileSet(hHandshake2, lock)) return NetRefused;
      for (u32 i = 0; i < Players4(); ++i) StoreU16(PadFrameMsg + kPadFrameFirstPad + 2 * i, pads[i]);
      SetEvent(hHandshake2);
    } else {
      // A resent frame: its acknowledgement may have been lost.
      NetAckMsg ack = AckMsg;
      ack.slot = PlayerSlot;
      u8 bytes[NetAckSize];
      EncodeAck(ack, bytes);
      NetSendToHost(LocalPlayerId, bytes, sizeof bytes);
    }
    return 0;
  } else if (type == NetGameInfoType) {
    NetGameInfo g;
    if (!DecodeGameInfo(data, size, g)) return NetRefused;
    GameInfoReceived = 255;
    ReceivedGameInfo = g;
    DebugLog("NET->NetGameInfo received. Course=%i. Mode=%i\n", g.Course, g.Mode);
    return 0;
  } else if (type == NetPlayerListType) {
    NetPlayerListMsg m;
    if (PlayerListTaken || !DecodePlayerList(data, size, m)) return NetRefused;
    return TakePlayerList(m) ? 0 : NetRefused;
  }
  return NetRefused;
}

s32 PollRecord(u32 type, u32 from, const u8* data, std::size_t size) {
  if (type == NetGoType) {
    NetGoMsg m;
    if (!DecodeGo(data, size, m) || !SentBySlot(m.slot, from)) return NetRefused;
    GoReceived[m.slot] = 1;
    if (IsHost != 0) NetTableOwed &= ~(1u << m.slot);
    if (NetLogLines().go[m.slot].Admit()) {
      DebugLog("NET->Received go message from player in slot %i\n", static_cast<int>(m.slot));
    }
    if (FromHost(from)) NoteHostHeard();
    return 0;
  }
  if (IsHost != 0) {
    if (type == NetPadToHostType) {
      NetPadToHostMsg m;
      if (!DecodePadToHost(data, size, m) || !SentBySlot(m.slot, from) || Players[m.slot].netSlotUsed == 0) return NetRefused;
      HostPads[m.slot] = m.pad;
      NetTableOwed &= ~(1u << m.slot);
      if (NetLogLines().pad[m.slot].Admit()) {
        DebugLog("NET->Received pad data from player %i\n", static_cast<int>(m.slot));
      }
      return 0;
    }
    return NetRefused;
  }
  if (!FromHost(from)) return NetRefused;
  if (type == NetRacerStateType) {
    NetRacerStateMsg m;
    if (!DecodeRacerState(data, size, m) || !ApplyRacerState(m, Players[m.index])) return NetRefused;
    NoteHostHeard();
    return 1;
  }
  if (type == NetEndGameType) {
    const s32 racers = PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount);
    NetEndGameMsg m;
    if (!DecodeEndGame(data, size, racers, m)) return NetRefused;
    for (s32 i = 0; i < racers; ++i) {
      Players[i].lap = m.laps[i];
      Players[i].place = m.places[i];
      Players[i].balloons = m.balloons[i];
      for (int k = 0; k < 3; ++k) Players[i].lapTime[k] = m.lapTimes[i][k];
    }
    RaceEndReason = m.raceEndReason;
    if (RaceEndReasonAtPollStart == 0) {
      FadeStep = 16;
      FadeState = 2;
    }
    DebugLog("NET->EndGame message received.\n");
    NoteHostHeard();
    return 0;
  }
  return NetRefused;
}

}  // namespace

s32 NetHandleMessage(NetReceiver receiver, u32 from, const u8* data, std::size_t size,
                     std::unique_lock<std::mutex>& lock) {
  if (from == DPID_SYSMSG) return HandleSystem(receiver, data, size);
  const u32 type = NetRecordType(data, size);
  const std::size_t need = NetRecordSize(type);
  // Records shorter than their type's, and messages too short to have a
  // type, are dropped; unknown records are ignored.
  if (size < 4 || (need != 0 && size < need)) {
    // A machine that sends nothing else would otherwise fill the disc with
    // these lines: the first few are logged, then one in every
    // kDroppedLogEvery with the count so far.
    ++DroppedMessages;
    if (DroppedMessages <= kDroppedLoggedEach || DroppedMessages % kDroppedLogEvery == 0) {
      DebugLog("NET->Dropped a message of %u bytes (type 0x%08X), %u dropped in all\n", static_cast<unsigned>(size),
               static_cast<unsigned>(type), static_cast<unsigned>(DroppedMessages));
    }
    return NetRefused;
  }
  if (need == 0) return NetRefused;
  if (type == NetChatType && receiver == NetReceiver::kThread) {
    NetChatMsg m;
    DecodeChat(data, size, m);
    std::memcpy(ChatReceivedText, m.text, sizeof ChatReceivedText);
    QueueChatLine(ChatReceivedText);
    ChatReceived = 1;
    if (NetLogLines().chat.Admit()) {
      char shown[EscapedLogSize(NetChatTextSize)];
      EscapeForLog(ChatReceivedText, shown, sizeof shown);
      DebugLog("NET->ChatMessage received -> %s", shown);
    }
    return 0;
  }
  return receiver == NetReceiver::kThread ? ThreadRecord(type, from, data, size, lock)
                                          : PollRecord(type, from, data, size);
}

void StartHostSilenceClock() {
  HostHeardAtMs = SteadyMs();
  HostHeard = false;
}

bool HostSilentTooLong(u32 afterRecordMs, u32 beforeFirstMs) {
  const s64 silent = SteadyMs() - HostHeardAtMs;
  return silent > static_cast<s64>(HostHeard ? afterRecordMs : beforeFirstMs);
}

bool TakeChatLine(char (&text)[NetChatTextSize]) {
  std::lock_guard<std::mutex> lock(NetLock);
  if (ChatQueue.empty()) return false;
  std::memcpy(text, ChatQueue.front().data(), NetChatTextSize);
  ChatQueue.pop_front();
  return true;
}

void NetCheckAllAcked() {
  if (PlayerSlot < 4) AckReceived[PlayerSlot] = 1;
  for (u32 i = 0; i < Players4(); ++i) {
    if (AckReceived[i] == 0) return;
  }
  // Re-armed before the main thread is woken: once woken it may arm the
  // next frame, whose acknowledgements a late re-arm would wipe out.
  for (u32 i = 0; i < Players4(); ++i) AckReceived[i] = Players[i].netSlotUsed == 0 ? 1 : 0;
  if (PlayerSlot < 4) AckReceived[PlayerSlot] = 1;
  SetEvent(hHandshake6);
}

void NetReceiveThreadStart() {
  PlayerListTaken = false;
  DroppedMessages = 0;
  ResetNetLogThinnings();
  LocalPlayerDestroyed = 0;
  SessionLost = 0;
  NetTableOwed = 0;
  ChatQueue.clear();
  for (u32& id : HostTableIds) id = 0;
  for (int i = 0; i < 4; ++i) {
    HostPads[i] = 0;
    AckReceived[i] = 0;
  }
  std::memset(PadFrameMsg + kPadFrameFirstPad, 0, 8);
  PadToHostMsg = NetPadToHostMsg{};
  PadToHostMsg.type = 0;
}

namespace {

// The size of the first receive buffer, and the least any buffer has: a
// receive that asks for less (an empty message) still gets a buffer.
constexpr DWORD kWantedReceiveSize = 2048;

enum class Received { kHandled, kApplied, kResized, kOutOfMemory, kNoMessages, kFailed };

// Takes one message off the session's queue and handles it (the caller
// holds lock, on NetLock, and the session object exists). A receive that
// asks for a bigger buffer replaces it, and the caller receives again.
Received ReceiveOne(NetReceiver receiver, std::vector<u8>& buffer, std::unique_lock<std::mutex>& lock) {
  DPID from = 0, to = 0;
  DWORD size = static_cast<DWORD>(buffer.size());
  const HRESULT hr =
      lpDirectPlay3A->Receive(&from, &to, DPRECEIVE_ALL, buffer.empty() ? nullptr : buffer.data(), &size);
  if (hr != DP_OK && receiver == NetReceiver::kThread) PrintDirectPlayError(hr);
  if (hr == DPERR_BUFFERTOOSMALL) {
    // A session that asks for no more than the buffer holds would be asked
    // again for ever.
    if (!buffer.empty() && size <= buffer.size()) return Received::kFailed;
    try {
      buffer.assign(std::max(size, kWantedReceiveSize), 0);
    } catch (const std::bad_alloc&) {
      DebugLog("NET->Out of memory\n");
      return Received::kOutOfMemory;
    }
    return Received::kResized;
  }
  if (hr == DPERR_NOMESSAGES) return Received::kNoMessages;
  if (hr != DP_OK) return Received::kFailed;
  if (size > buffer.size()) size = static_cast<DWORD>(buffer.size());
  const u8* data = buffer.empty() ? nullptr : buffer.data();
  return NetHandleMessage(receiver, from, data, size, lock) == 1 ? Received::kApplied : Received::kHandled;
}

}  // namespace

DWORD NetReceiveThread(void*) {
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetReceiveThreadStart();
  }
  // The receive buffer: none at first (the first receive asks for one).
  std::vector<u8> buffer;
  while (!StopRequested) {
    const DWORD woken = WaitForSingleObject(hMsgTrig, NetThreadStopPollMs);
    if (woken == WAIT_ABANDONED) {
      DebugLog("NET->Error wait abandoned\n");
      ExitProcess(0);
    }
    if (woken != WAIT_OBJECT_0) continue;
    // Every message queued is handled; a failed receive is tried again.
    while (WaitStoppable(hHandshake4)) {
      std::unique_lock<std::mutex> lock(NetLock);
      if (lpDirectPlay3A == nullptr || ReceiveOne(NetReceiver::kThread, buffer, lock) == Received::kNoMessages) break;
    }
  }
  return 0;
}

s32 NetPollMessages() {
  std::unique_lock<std::mutex> lock(NetLock);
  PadToHostMsg = NetPadToHostMsg{};
  PadToHostMsg.type = 0;
  lock.unlock();
  if (WaitForSingleObject(hMsgTrig, 1) != WAIT_OBJECT_0) return 0;
  lock.lock();
  RaceEndReasonAtPollStart = RaceEndReason;
  s32 result = 0;
  std::vector<u8> buffer;
  // Until the queue is empty; any failure ends the poll.
  while (lpDirectPlay3A != nullptr) {
    const Received r = ReceiveOne(NetReceiver::kPoll, buffer, lock);
    if (r == Received::kApplied) result = 1;
    if (r != Received::kApplied && r != Received::kHandled && r != Received::kResized) break;
  }
  return result;
}

void CreateMsgThread() {
  StopRequested = false;
  hMsgThreadHandle = CreateThread(nullptr, 0, NetReceiveThread, nullptr, 0, nullptr);
  DebugLog("NET->CreateThread...hMsgThreadHandle=%i.\n",
           static_cast<int>(reinterpret_cast<std::intptr_t>(hMsgThreadHandle)));
}

s32 DestroyThread() {
  DebugLog("NET->DestroyThread...GetExitCodeThread\n");
  DWORD code = 0;
  if (!GetExitCodeThread(hMsgThreadHandle, &code)) return 0;
  DebugLog("NET->             ...TerminateThread\n");
  // The thread is asked to end and waited for: it stops at its next wait,
  // never inside a receive or holding a lock.
  StopRequested = true;
  if (WaitForSingleObject(hMsgThreadHandle, INFINITE) != WAIT_OBJECT_0) return 0;
  DebugLog("NET->             ...CloseHandle\n");
  if (!CloseHandle(hMsgThreadHandle)) return 0;
  hMsgThreadHandle = nullptr;
  return 1;
}

}  // namespace tarvex
