// The session layer of network play: the DirectPlay object and its
// connection, finding, creating and joining sessions, the local player and
// its data, the player table, the five events and the message thread's
// start and stop, and the three send operations.
#pragma once

#include <atomic>

#include "net/net_records.h"
#include "platform/dplay.h"

namespace tarvex {

// --- the player table and its companions ------------------------------------

// The player table (host and client); on the host also the table the race
// reads. Guarded by NetLock.
extern NetPlayerListMsg PlayerList;
extern std::atomic<u32> ServerPlayerId;
extern NetPlayerData LocalPlayerData;
extern NetPlayerData RemotePlayerData;
// 255 when ReceivedGameInfo holds a record the lobby has not taken, else 0.
extern std::atomic<u32> GameInfoReceived;

// Send(from, to, 0, data, size): Send's result, or -1 without an object.
HRESULT NetSendTo(u32 from, u32 to, const void* data, u32 size);
HRESULT NetSendToHost(u32 from, const void* data, u32 size);

// --- the session ----------------------------------------------------------

extern IDirectPlay3A* lpDirectPlay3A;
extern IDirectPlayLobby2A* lpDirectPlayLobby2A;
extern u8* lpConnectionAddress;
extern DWORD ConnectionAddressSize;
extern DPCOMPORTADDRESS ComPortAddress;
extern char IPAddress[32];
extern char PhoneNumber[64];

struct SessionEntry {
  char name[64];
  GUID instance;
};
inline constexpr int SessionListMax = 8;
extern SessionEntry Sessions[16];
extern char SessionNames[SessionListMax][64];
extern u32 SessionCount;
extern DPSESSIONDESC2 SessionDesc;

extern HANDLE hMsgTrig;
extern HANDLE hHandshake1;
extern HANDLE hHandshake2;
extern HANDLE hHandshake6;

// The game's own application identifier.
extern const GUID TarvexAppGuid;

s32 InitDirectPlay();
s32 NetworkSetup();
s32 Connect(const GUID& provider);
s32 BuildConnectionAddress(const GUID& provider);
s32 CopyComPortSettings();
s32 CreateDirectPlayLobby();
HRESULT EnumSessions();
s32 CreateSession(const char* sessionName, const char* playerName);
s32 JoinSession(u32 index, const char* playerName);
void SetLocalPlayerData();
void GetPlayerInfo(u32 id);
s32 EnumeratePlayers();
void CreateMsgThread();
void PrintDirectPlayError(HRESULT hr);

// At the end of the program: the message thread stopped and the session
// closed, whatever runs.
void StopNetwork();

}  // namespace tarvex
