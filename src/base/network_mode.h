// The network mode as every room reads it: whether a network game is set up
// or racing, this machine's player slot, the sync mode, the start hand-shake
// of the racer-state mode and the game settings that travel between machines.
// The network play (net/) sets them; the race, the renderers and the screens
// only read them.
#pragma once

#include "platform/threads.h"
#include "platform/types.h"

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
// Racer-state mode: 1 when that slot's Go message arrived.
extern s32 GoReceived[4];
// 1 when the start countdown may run past 3.
extern u32 AllPlayersGo;
extern s32 LastRaceWasNetwork;
// Manual-reset "Handshake4": set while the message thread may call
// DirectPlay (the back buffer is not locked).
extern HANDLE hHandshake4;

}  // namespace tarvex
