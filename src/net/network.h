// Network play as the shell and the lobby use it: the session's counts and
// results, the per-frame exchange and the network events. The network mode
// that the race, the renderers and the screens read is base/network_mode.h.
#pragma once

#include <atomic>

#include "base/network_mode.h"
#include "frontend/menu_vars.h"
#include "platform/threads.h"
#include "race/race_state.h"

namespace tarvex {

// Players in the session, 0-4.
extern u32 ePlyrCount;
// This machine's DirectPlay player id.
extern u32 LocalPlayerId;
// The host's outgoing pad frame (16 bytes sent).
extern u8 PadFrameMsg[16];
// The race's frame number: 0 at set-up, +1 at the start of every race frame.
// (Atomic: the message thread compares acknowledgements with it.)
extern std::atomic<u32> NetFrame;
// Client: consecutive time-outs waiting for a pad frame.
extern u32 NetTimeouts;
// 0 until the first lock-step wait of the race is over.
extern u32 FirstNetFrameDone;
// Client: 1 when it gave up on the host.
extern u32 NetGameFailed;
// Set when a network race failed; shown and cleared by the lobby.
extern s32 ConnectionLost;
// The result of the last connection attempt (0 after success).
extern s32 NetConnectResult;
// The service providers the lobby offers.
constexpr s32 ProtocolIpx = 1;
constexpr s32 ProtocolTcpIp = 2;
constexpr s32 ProtocolModem = 3;
constexpr s32 ProtocolSerial = 4;
// The chosen service provider, one of those.
inline s32& NetProtocol = MenuVars[35];
extern HANDLE hMsgThreadHandle;

// Creates the five named events of the network code; 1, or 0.
s32 CreateHandshake();
// The network lobby: 1 to start a network race, 0 when left, -1.
s32 NetworkScreen();
// Closes and releases the session; IsHost = 0. Close's result, or 0.
HRESULT CloseSession();
// Stops the message thread; 1, or 0.
s32 DestroyThread();
// Sync mode 1, every race frame: the host merges and sends the pads, a
// client sends its pad and waits for the host's frame.
void NetExchangePads();
// Sync mode 3, every race frame: polls messages and passes the pads on.
void NetSendPadAndPoll();
// Host, sync mode 1: waits until every player has acknowledged the frame.
void HostWaitAcks();
// Sync mode 3, after each frame: Go messages, then the host's racer states or
// its end-of-game message.
void NetBroadcastRaceState();
// Sends size bytes to every other player of the session: Send's result, or
// -1 when there is no DirectPlay object.
HRESULT NetSendToAll(u32 from, const void* data, u32 size);

}  // namespace tarvex
