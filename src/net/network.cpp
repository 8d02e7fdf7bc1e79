/*
 * Holds the storage and starting values of the network globals that the header declares.
 */
#include "net/network.h"

namespace tarvex {

u32 ePlyrCount = 0;
u32 LocalPlayerId = 0;
u8 PadFrameMsg[16];
std::atomic<u32> NetFrame{0};
u32 NetTimeouts = 0;
u32 FirstNetFrameDone = 0;
u32 NetGameFailed = 0;
s32 ConnectionLost = 0;
s32 NetConnectResult = 0;
HANDLE hMsgThreadHandle = nullptr;

}  // namespace tarvex
