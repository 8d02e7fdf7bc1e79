#include "net/network.h"

namespace tarvex {

NetGameInfo CurrentGameInfo;
NetGameInfo ReceivedGameInfo;
Racer LobbyRacers[4];

u32 NetGame = 0;
s32 NetRace = 0;
u32 IsHost = 0;
u16 PlayerSlot = 0;
u32 NetSyncMode = 1;
s32 NetStateBroadcast = 0;
s32 NetCatchUp = 0;
u32 ePlyrCount = 0;
u32 LocalPlayerId = 0;
u8 PadFrameMsg[16];
std::atomic<u32> NetFrame{0};
u32 NetTimeouts = 0;
u32 FirstNetFrameDone = 0;
s32 GoReceived[4];
u32 AllPlayersGo = 1;
u32 NetGameFailed = 0;
s32 ConnectionLost = 0;
s32 LastRaceWasNetwork = 0;
s32 NetConnectResult = 0;
HANDLE hHandshake4 = nullptr;
HANDLE hMsgThreadHandle = nullptr;

}  // namespace tarvex
