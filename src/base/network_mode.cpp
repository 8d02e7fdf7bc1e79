/*
 * Defines the network globals as they stand without a network game; AllPlayersGo starts at 1,
 * leaving the countdown free.
 */
#include "base/network_mode.h"

namespace tarvex {

NetGameInfo CurrentGameInfo;
NetGameInfo ReceivedGameInfo;

u32 NetGame = 0;
s32 NetRace = 0;
u32 IsHost = 0;
u16 PlayerSlot = 0;
u32 NetSyncMode = 1;
s32 NetStateBroadcast = 0;
s32 NetCatchUp = 0;
s32 GoReceived[4];
u32 AllPlayersGo = 1;
s32 LastRaceWasNetwork = 0;
HANDLE hHandshake4 = nullptr;

}  // namespace tarvex
