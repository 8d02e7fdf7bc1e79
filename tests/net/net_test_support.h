// What the network tests share: a session object that plays back queued
// messages and keeps what is sent, the log text written since a point, and a fixture
// that keeps the network globals as it found them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "display/screen_fade.h"
#include "net/net_globals_snapshot.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "race/race_state.h"
#include "support/files.h"
#include "support/saved_globals.h"

namespace tarvex {

// Serves both directions: Push queues it with to = 0, so Receive reports 0 as the receiver, while
// Send records the from and to it was given.
struct NetTestMessage {
  DPID from = 0;
  DPID to = 0;
  std::vector<u8> bytes;
};

// A session object without a network: Receive hands out what the test
// queued (signalling the event as a session does), Send keeps what is sent.
class NetFakeSession final : public IDirectPlay3A {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++refs_;
  }
  ULONG Release() override {
    // The inner block gives up the lock before the delete, since the mutex is a member and must
    // not be destroyed while held. The count is returned from a local because refs_ no longer
    // exists after the delete.
    ULONG left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      left = --refs_;
    }
    if (left == 0) delete this;
    return left;
  }
  HRESULT EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK, void*, DWORD) override { return DP_OK; }
  HRESULT InitializeConnection(void*, DWORD) override { return DP_OK; }
  HRESULT EnumSessions(DPSESSIONDESC2*, DWORD, LPDPENUMSESSIONSCALLBACK2, void*, DWORD) override { return DP_OK; }
  HRESULT Open(DPSESSIONDESC2*, DWORD) override { return openResult; }
  // Hands out id 1 on every call, the id that Table gives to slot 0 and to the host.
  HRESULT CreatePlayer(DPID* id, DPNAME*, HANDLE, void*, DWORD, DWORD) override {
    *id = 1;
    return DP_OK;
  }
  HRESULT DestroyPlayer(DPID) override { return DP_OK; }
  HRESULT SetPlayerData(DPID, void*, DWORD, DWORD) override { return DP_OK; }
  HRESULT GetPlayerData(DPID, void*, DWORD*, DWORD) override { return DPERR_INVALIDPLAYER; }
  HRESULT EnumPlayers(GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DP_OK; }
  HRESULT Send(DPID from, DPID to, DWORD, void* data, DWORD size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const u8* p = static_cast<const u8*>(data);
    // The bytes are copied, so the caller may reuse its buffer at once. Nothing sent comes back
    // through Receive.
    sent_.push_back({from, to, std::vector<u8>(p, p + size)});
    return DP_OK;
  }
  // Every call adds one word to receives_, so a test can check how the caller probed. For a
  // 16-byte message, a call with a null buffer sets *size to 16 and records "no buffer"; a second
  // call with 16 bytes of room takes the message and records "message".
  HRESULT Receive(DPID* from, DPID* to, DWORD, void* data, DWORD* size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) {
      receives_.push_back("none");
      return DPERR_NOMESSAGES;
    }
    const NetTestMessage& m = queue_.front();
    // The message stays at the front of the queue here, so the caller can retry with the size it
    // is told. *size is read only when there is a buffer.
    if (data == nullptr || *size < m.bytes.size()) {
      receives_.push_back(data == nullptr ? "no buffer" : "short buffer");
      *size = static_cast<DWORD>(m.bytes.size());
      return DPERR_BUFFERTOOSMALL;
    }
    std::memcpy(data, m.bytes.data(), m.bytes.size());
    *size = static_cast<DWORD>(m.bytes.size());
    *from = m.from;
    *to = m.to;
    queue_.pop_front();
    receives_.push_back("message");
    return DP_OK;
  }
  HRESULT Close() override { return DP_OK; }

  void Push(DPID from, std::vector<u8> bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({from, 0, std::move(bytes)});
    }
    // Signalled after the message is queued and the lock is released, so a woken receiver finds
    // the message and need not wait for this thread. Without an event the message is only queued.
    if (hMsgTrig != nullptr) SetEvent(hMsgTrig);
  }
  // True once the last message has been handed out, which does not mean that its receiver has
  // finished handling it.
  bool Drained() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
  }
  std::vector<NetTestMessage> Sent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }
  std::vector<std::string> Receives() {
    std::lock_guard<std::mutex> lock(mutex_);
    return receives_;
  }

  // Not guarded by mutex_, so set it before another thread can call Open.
  HRESULT openResult = DP_OK;

 private:
  // Private, so the object must be made with new and given up through Release.
  ~NetFakeSession() = default;
  std::mutex mutex_;
  // The creator holds the first reference.
  ULONG refs_ = 1;
  std::deque<NetTestMessage> queue_;
  std::vector<NetTestMessage> sent_;
  std::vector<std::string> receives_;
};

// A client's pad message to the host, its acknowledgement of a frame and
// the host's pad frame, in their bytes on the wire.
inline std::vector<u8> NetPadToHostBytes(u32 slot, u16 pad) {
  std::vector<u8> b(NetPadToHostSize);
  EncodePadToHost({NetPadToHostType, slot, pad}, b.data());
  return b;
}
inline std::vector<u8> NetAckBytes(u16 slot, u16 frame) {
  std::vector<u8> b(NetAckSize);
  EncodeAck({NetAckType, slot, frame}, b.data());
  return b;
}
// Only the low 16 bits of the frame travel: 0x0003BEEF goes out as 0xBEEF.
inline std::vector<u8> NetPadFrameBytes(u32 frame, u16 p0, u16 p1, u16 p2 = 0, u16 p3 = 0) {
  const u16 pads[4] = {p0, p1, p2, p3};
  std::vector<u8> b(NetPadFrameSize);
  EncodePadFrame(frame, pads, b.data());
  return b;
}

// The debug log written since the object was made.
class NetLogSince {
 public:
  NetLogSince() : start_(Read().size()) {}
  std::string Text() const {
    const std::string all = Read();
    // A log now shorter than the starting point was begun anew, so all of it counts: with start_
    // at 500 and 120 bytes in the file, all 120 are returned.
    return all.size() >= start_ ? all.substr(start_) : all;
  }
  int Count(const std::string& piece) const {
    const std::string text = Text();
    int n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

 private:
  static std::string Read() { return testing::ReadFileText("tarvex.log"); }
  std::size_t start_;
};

// Keeps the network globals and the racers, gives the five events, and
// leaves no session, thread or table behind.
class NetGlobalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_.KeepAll(Players, PlayerList, ReceivedGameInfo, CurrentGameInfo, ChatReceivedText, PadFrameMsg, GoReceived,
                  AckMsg, PadToHostMsg, ePlyrCount, LocalPlayerId, IsHost, PlayerSlot, NetGame, NetGameFailed,
                  RaceEndReason, FadeStep, FadeState, PlayerCount, LocalPlayerData, RemotePlayerData, IPAddress,
                  Sessions, SessionNames, SessionCount, NetTimeouts, FirstNetFrameDone, NetTableOwed);
    // TearDown puts these back by index, so the order here and there must stay the same.
    atomics_ = {enumflag, SetDataFlag, ChatReceived, GameInfoReceived, LastPadFrame, ServerPlayerId, NetFrame};
    for (int i = 0; i < 4; ++i) pads_[i] = {HostPads[i], PadReceived[i], AckReceived[i]};
    // The events are made once and shared by later tests, so their state is set afresh below.
    if (hMsgTrig == nullptr) CreateHandshake();
    ResetEvent(hHandshake1);
    ResetEvent(hHandshake2);
    ResetEvent(hHandshake6);
    SetEvent(hHandshake4);
    // Each successful wait uses up a signal left by an earlier test, until none is left.
    while (WaitForSingleObject(hMsgTrig, 0) == WAIT_OBJECT_0) {
    }
    std::lock_guard<std::mutex> lock(NetLock);
    NetReceiveThreadStart();
  }
  void TearDown() override {
    // Stopping comes first, so that whatever it changes in the kept globals is undone by the
    // restore.
    StopNetwork();
    ResetEvent(hHandshake1);
    ResetEvent(hHandshake2);
    ResetEvent(hHandshake6);
    keep_.Restore();
    enumflag = atomics_[0];
    SetDataFlag = atomics_[1];
    ChatReceived = atomics_[2];
    GameInfoReceived = atomics_[3];
    LastPadFrame = static_cast<u16>(atomics_[4]);
    ServerPlayerId = atomics_[5];
    NetFrame = atomics_[6];
    for (int i = 0; i < 4; ++i) {
      HostPads[i] = static_cast<u16>(pads_[i][0]);
      PadReceived[i] = pads_[i][1];
      AckReceived[i] = pads_[i][2];
    }
  }

  // A session of count players with ids 1, 2, 3, ... in slots 0, 1, 2, ...,
  // this machine in slot `self`; every racer connected.
  void Table(u32 count, u32 self, bool host) {
    // Clears the entries past count; Players past count keep their values. The host's id is 1
    // whatever `host` says, so host = true belongs with self = 0. With count 3 and self 1,
    // LocalPlayerId is 2.
    PlayerList = NetPlayerListMsg{};
    PlayerList.type = NetPlayerListType;
    PlayerList.hostId = 1;
    PlayerList.count = count;
    for (u32 i = 0; i < count; ++i) {
      PlayerList.entries[i].status = 1;
      PlayerList.entries[i].ID = i + 1;
      PlayerList.entries[i].SlotNum = static_cast<u16>(i);
      Players[i].netSlotUsed = 1;
      Players[i].status = 1;
    }
    ePlyrCount = count;
    PlayerSlot = static_cast<u16>(self);
    LocalPlayerId = self + 1;
    IsHost = host ? 1 : 0;
    ServerPlayerId = 1;
    // The race of the table runs.
    NetGame = 1;
  }

  // Handles a message on the test's own thread, without the session's queue. The lock is passed by
  // reference, so the handler can release it, and its destructor unlocks only if it is still held.
  s32 Handle(NetReceiver receiver, u32 from, const std::vector<u8>& bytes) {
    std::unique_lock<std::mutex> lock(NetLock);
    return NetHandleMessage(receiver, from, bytes.data(), bytes.size(), lock);
  }

  testing::SavedGlobals keep_;
  std::array<u32, 7> atomics_{};
  // One row per slot: HostPads, PadReceived, AckReceived.
  std::array<u32, 3> pads_[4]{};
};

}  // namespace tarvex
