// What the shell and the race use of network play: the session flags, the
// game settings that travel between machines, the per-frame exchange and the
// network events.
#pragma once

#include <atomic>

#include "frontend/menu_vars.h"
#include "platform/threads.h"
#include "race/race_state.h"

namespace tarvex {

struct NetGameInfo {
  u32 type;
  s16 Course;  // course choice 0-4
  s16 Mode;    // 0 race, 1 balloon game
  s16 CatchUp;
  s16 Weather;
  s16 Time;
  u16 markerList[17];
  s16 options;  // bit 0: racer-state mode
  char names[4][16];
  u16 reserved;
};
inline constexpr std::size_t NetGameInfoSize = 116;

extern NetGameInfo CurrentGameInfo;
extern NetGameInfo ReceivedGameInfo;
extern Racer LobbyRacers[4];

// 1 while a network game is set up or running.
extern u32 NetGame;
// 1 while a network race runs.
extern s32 NetRace;
// A network game is set up, running or racing: NetGame or NetRace set.
inline bool NetworkGame() { return NetGame != 0 || NetRace != 0; }
// 1 on the machine that created the session.
extern u32 IsHost;
// This machine's slot 0-3: its racer, its pad word and its view.
extern u16 PlayerSlot;
// 1 lock-step pad exchange, 3 racer-state broadcast by the host.
extern u32 NetSyncMode;
extern s32 NetStateBroadcast;
// Catch-up of the current network race; 0 in every other race.
extern s32 NetCatchUp;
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
// Racer-state mode: 1 when that slot's Go message arrived.
extern s32 GoReceived[4];
// 1 when the start countdown may run past 3.
extern u32 AllPlayersGo;
// Client: 1 when it gave up on the host.
extern u32 NetGameFailed;
// Set when a network race failed; shown and cleared by the lobby.
extern s32 ConnectionLost;
extern s32 LastRaceWasNetwork;
// The result of the last connection attempt (0 after success).
extern s32 NetConnectResult;
// The service providers the lobby offers.
constexpr s32 ProtocolIpx = 1;
constexpr s32 ProtocolTcpIp = 2;
constexpr s32 ProtocolModem = 3;
constexpr s32 ProtocolSerial = 4;
// The chosen service provider, one of those.
inline s32& NetProtocol = MenuVars[35];
// Manual-reset "Handshake4": set while the message thread may call
// DirectPlay (the back buffer is not locked).
extern HANDLE hHandshake4;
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
