// What the shell and the race use of network play: the session flags, the
// game settings that travel between machines, the per-frame exchange and the
// network events.
#pragma once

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
// Course id of each course choice.
extern const s32 CourseIdByChoice[5];
extern Racer LobbyRacers[4];

extern u32 NetGame;
extern s32 NetRace;
extern u32 IsHost;
extern u16 PlayerSlot;
extern u32 NetSyncMode;
extern s32 NetStateBroadcast;
extern s32 NetCatchUp;
extern u32 ePlyrCount;
extern u32 LocalPlayerId;
extern u8 PadFrameMsg[16];
extern s32 NetFrame;
extern s32 NetTimeouts;
extern s32 FirstNetFrameDone;
extern s32 GoReceived[4];
extern s32 AllPlayersGo;
extern s32 NetGameFailed;
extern s32 ConnectionLost;
extern s32 LastRaceWasNetwork;
extern HANDLE hHandshake4;
extern HANDLE hMsgThreadHandle;

void CreateHandshake();
s32 NetworkScreen();
void CloseSession();
s32 DestroyThread();
void NetExchangePads();
void NetSendPadAndPoll();
void HostWaitAcks();
void NetBroadcastRaceState();
void NetSendToAll(u32 from, const void* data, u32 size);

}  // namespace tarvex
