/*
 * Takes a network game from the DirectPlay object to a running session and back. NetworkSetup
 * makes the object, Connect binds it to a service provider, and then a session is either created,
 * or enumerated and joined by its index in the list. Creating or joining also makes the local
 * player, whose message event has to exist by then, so CreateHandshake comes first.
 * EnumeratePlayers later turns DirectPlay's players into the slot table the race uses. NetLock
 * guards the object pointer and the player table against the message thread. It is a plain mutex,
 * so EnumeratePlayers and CloseSession must be called without holding it.
 */
#include "net/net_session.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "net/net_log.h"
#include "net/net_receive.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

NetPlayerListMsg PlayerList;
std::atomic<u32> ServerPlayerId{0};
NetPlayerData LocalPlayerData;
// Holds one player's data at a time: GetPlayerInfo decodes into it and EnumeratePlayers copies it
// out before asking for the next player.
NetPlayerData RemotePlayerData;
std::atomic<u32> GameInfoReceived{0};

IDirectPlay3A* lpDirectPlay3A = nullptr;
IDirectPlayLobby2A* lpDirectPlayLobby2A = nullptr;
// Owned here and allocated with new[]. The block outlives BuildConnectionAddress because Connect
// passes it on; the next build frees it.
u8* lpConnectionAddress = nullptr;
DWORD ConnectionAddressSize = 0;
DPCOMPORTADDRESS ComPortAddress{};
char IPAddress[32] = {};
char PhoneNumber[64] = {};
// Filled from index 0 by SessionCallback. JoinSession's index refers to this list, so it is valid
// until the next EnumSessions clears it.
SessionEntry Sessions[16] = {};
char SessionNames[SessionListMax][64] = {};
u32 SessionCount = 0;
DPSESSIONDESC2 SessionDesc;

// CreatePlayer receives this event, and DirectPlay signals it when a message for the local player
// arrives.
HANDLE hMsgTrig = nullptr;
HANDLE hHandshake1 = nullptr;
// A client waits on this for the host's pad frame and resets it once the frame is used.
HANDLE hHandshake2 = nullptr;
// Set when no player in the race owes an acknowledgement any more; the host's frame wait ends on
// it.
HANDLE hHandshake6 = nullptr;

// Hosts stamp their sessions with this identifier and searches ask for it, so two builds with
// different values would not find each other.
const GUID TarvexAppGuid = {0x5d41402a, 0xbc4b, 0x2a76, {0xb9, 0x71, 0x9d, 0x91, 0x1a, 0x17, 0xc5, 0x92}};

// --- sending ----------------------------------------------------------------

HRESULT NetSendTo(u32 from, u32 to, const void* data, u32 size) {
  if (lpDirectPlay3A == nullptr) return -1;
  // Flags of 0 mean unguaranteed delivery: a lost record is not repeated by DirectPlay, so the
  // lock-step code resends what must arrive. The cast is there because Send takes a non-const
  // pointer.
  return lpDirectPlay3A->Send(from, to, 0, const_cast<void*>(data), size);
}

HRESULT NetSendToHost(u32 from, const void* data, u32 size) { return NetSendTo(from, DPID_SERVERPLAYER, data, size); }

HRESULT NetSendToAll(u32 from, const void* data, u32 size) { return NetSendTo(from, DPID_ALLPLAYERS, data, size); }

// --- the object and its connection ----------------------------------------

namespace {

// Logs the provider and returns TRUE so that the enumeration goes on to the next one. Nothing is
// chosen here; Connect is told the provider by its GUID.
BOOL ProviderCallback(const GUID*, void*, DWORD, const DPNAME* name, DWORD, void*) {
  DebugLog("NET->Provider Name = %s\n", name != nullptr && name->lpszShortNameA != nullptr ? name->lpszShortNameA : "");
  return TRUE;
}

BOOL SessionCallback(const DPSESSIONDESC2* session, DWORD*, DWORD flags, void*) {
  DebugLog("NET->EnumSessionsCallback\n");
  // The time-out call carries no session, so it is tested before session is read. Returning FALSE
  // ends the enumeration instead of starting another waiting period.
  if (flags & DPESC_TIMEDOUT) {
    DebugLog("NET->timeout\n");
    return FALSE;
  }
  if (session == nullptr || SessionCount >= SessionListMax) return FALSE;
  // The name is kept as a copy: the enumeration's own text is gone once the
  // call returns.
  CopyNetText(SessionNames[SessionCount], sizeof SessionNames[0], session->lpszSessionNameA);
  // Both name fields are 64 bytes, so this copies the whole field with its terminator.
  std::memcpy(Sessions[SessionCount].name, SessionNames[SessionCount], sizeof Sessions[0].name);
  // The name is the answering machine's: escaped, it writes no line of
  // its own into the log.
  char shown[EscapedLogSize(sizeof SessionNames[0])];
  EscapeForLog(SessionNames[SessionCount], shown, sizeof shown);
  DebugLog("NET->Found:>%s\n", shown);
  Sessions[SessionCount].instance = session->guidInstance;
  ++SessionCount;
  // With a limit of 8, the eighth session goes to index 7, the count becomes 8 and FALSE stops the
  // enumeration.
  return SessionCount < SessionListMax ? TRUE : FALSE;
}

struct CreateFailure {
  HRESULT hr;
  const char* text;
};
// Maps the results of opening a new session to log texts. It affects the log alone: CreateSession
// decides by comparing the result with DP_OK.
const CreateFailure CreateFailures[] = {
    {DPERR_ACCESSDENIED, "NET->DPERR_ACCESSDENIED"},
    {DPERR_ALREADYINITIALIZED, "NET->DPERR_ALREADYINITIALIZED"},
    {DPERR_AUTHENTICATIONFAILED, "NET->DPERR_AUTHENTICATIONFAILED"},
    {DPERR_CANTLOADCAPI, "NET->DPERR_CANTLOADCAPI"},
    {DPERR_CANTLOADSECURITYPACKAGE, "NET->DPERR_CANTLOADSECURITYPACKAGE"},
    {DPERR_CANTLOADSSPI, "NET->DPERR_CANTLOADSSPI"},
    {DPERR_CONNECTING, "NET->DPERR_CONNECTING"},
    {DPERR_ENCRYPTIONFAILED, "NET->DPERR_ENCRYPTIONFAILED"},
    {DPERR_INVALIDFLAGS, "NET->DPERR_INVALIDFLAGS "},
    {DPERR_INVALIDPARAMS, "NET->DPERR_INVALIDPARAMS"},
    {DPERR_INVALIDPASSWORD, "NET->DPERR_INVALIDPASSWORD "},
    {DPERR_LOGONDENIED, "NET->DPERR_LOGONDENIED "},
    {DPERR_NOCONNECTION, "NET->DPERR_NOCONNECTION "},
    {DPERR_NONEWPLAYERS, "NET->DPERR_NONEWPLAYERS  "},
    {DPERR_SIGNFAILED, "NET->DPERR_SIGNFAILED "},
    {DPERR_TIMEOUT, "NET->DPERR_TIMEOUT "},
    {DPERR_UNINITIALIZED, "NET->DPERR_UNINITIALIZED"},
    {DPERR_USERCANCEL, "NET->DPERR_USERCANCEL "},
    {DPERR_ACTIVEPLAYERS, "NET->DPERR_ACTIVEPLAYERS"},
    {DPERR_GENERIC, "NET->DPERR_GENERIC"},
    {DPERR_INVALIDOBJECT, "NET->DPERR_INVALIDOBJECT"},
    {DPERR_UNAVAILABLE, "NET->DPERR_UNAVAILABLE"},
    {DPERR_UNSUPPORTED, "NET->DPERR_UNSUPPORTED"},
};

// The player's short name, at most 15 characters, for the table.
void TableName(char (&field)[NetNameSize], const DPNAME* name) {
  CopyNetText(field, NetNameSize, name != nullptr ? name->lpszShortNameA : nullptr);
}

// Adds one player per call. EnumeratePlayers runs it while holding NetLock, so it must not lock
// again. Slots follow enumeration order: the third player finds ePlyrCount at 2, takes entry 2 and
// slot 2, and sets the table's count to 3. This keeps slots distinct and below the count, as
// DecodePlayerList demands. A fifth player is turned away by the FALSE above the table's limit of
// four.
BOOL PlayerCallback(DPID id, DWORD, const DPNAME* name, DWORD, void*) {
  if (ePlyrCount >= NetMaxPlayers) return FALSE;
  PlayerList.type = NetPlayerListType;
  PlayerList.hostId = ServerPlayerId;
  PlayerList.count = ePlyrCount + 1;
  NetPlayerEntry& e = PlayerList.entries[ePlyrCount];
  e.status = 1;
  e.ID = id;
  e.SlotNum = static_cast<u16>(ePlyrCount);
  // The flag marks the local player on the hosting machine. On a client IsHost is 0, so its own
  // table has no entry flagged.
  e.HostFlag = (id == LocalPlayerId && IsHost == 1) ? 1 : 0;
  TableName(e.name, name);
  char shown[EscapedLogSize(sizeof e.name)];
  EscapeForLog(e.name, shown, sizeof shown);
  DebugLog("NET->Found player %s id: %i\n", shown, static_cast<int>(id));
  ePlyrCount = ePlyrCount + 1;
  return TRUE;
}

}  // namespace

s32 InitDirectPlay() {
  DebugLog("InitDirectPlay\n");
  return NetworkSetup();
}

// Returns 1 when the object exists and its providers could be listed, otherwise 0. COM must
// already be initialised on the calling thread, and an earlier object must be closed first,
// because the pointer is simply replaced.
s32 NetworkSetup() {
  DebugLog("NetworkSetup 0\n");
  void* object = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay3A, &object);
  {
    // The lock covers just the store, since the message thread uses the pointer under NetLock.
    // After a failed creation null is stored, which the null tests in the other functions rely on.
    std::lock_guard<std::mutex> lock(NetLock);
    lpDirectPlay3A = static_cast<IDirectPlay3A*>(object);
  }
  DebugLog("NetworkSetup 1\n");
  if (hr != DP_OK || object == nullptr) {
    DebugLog("NET->Create Interface Failed!!!\n");
    return 0;
  }
  DebugLog("NetworkSetup 2\n");
  const HRESULT listed = lpDirectPlay3A->EnumConnections(&TarvexAppGuid, ProviderCallback, nullptr, 0);
  DebugLog("NetworkSetup 3\n");
  if (listed != DP_OK) {
    DebugLog("NET->Enumerations failed!!\n");
    return 0;
  }
  DebugLog("NET->Interface & Enumerations OK!\n");
  return 1;
}

s32 CopyComPortSettings() {
  ComPortAddress = {NetworkSettings.comPort, NetworkSettings.baudRate, NetworkSettings.stopBits,
                    NetworkSettings.parity, NetworkSettings.flowControl};
  return 1;
}

// DirectPlayLobbyCreateA hands out the first lobby interface, which serves here to query for the
// second. The query takes its own reference, so the first is released whether or not it succeeded.
s32 CreateDirectPlayLobby() {
  IDirectPlayLobbyA* first = nullptr;
  if (DirectPlayLobbyCreateA(nullptr, &first, nullptr, nullptr, 0) != DP_OK || first == nullptr) return 0;
  void* second = nullptr;
  const HRESULT hr = first->QueryInterface(IID_IDirectPlayLobby2A, &second);
  first->Release();
  if (hr != S_OK) return 0;
  lpDirectPlayLobby2A = static_cast<IDirectPlayLobby2A*>(second);
  return 1;
}

// Builds the address block for InitializeConnection from one or two elements. The provider's GUID
// comes first; TCP/IP, serial and modem add their own second element, and any other provider
// leaves the count at 1. The lobby object lives just for this call.
s32 BuildConnectionAddress(const GUID& provider) {
  if (!CreateDirectPlayLobby()) return 0;
  DPCOMPOUNDADDRESSELEMENT elements[2];
  DWORD count = 0;
  elements[count++] = {DPAID_ServiceProvider, 16, &provider};
  if (provider == DPSPGUID_TCPIP) {
    CopyComPortSettings();
    // Forces a terminator, so strlen stays inside the field even if it was filled to the end. The
    // element's length counts the terminator: a text of 9 characters gives 10.
    IPAddress[sizeof IPAddress - 1] = '\0';
    elements[count++] = {DPAID_INet, static_cast<DWORD>(std::strlen(IPAddress) + 1), IPAddress};
  } else if (provider == DPSPGUID_SERIAL) {
    CopyComPortSettings();
    elements[count++] = {DPAID_ComPort, sizeof ComPortAddress, &ComPortAddress};
  } else if (provider == DPSPGUID_MODEM) {
    CopyComPortSettings();
    PhoneNumber[sizeof PhoneNumber - 1] = '\0';
    DebugLog("NET->Phone number=%s\n", PhoneNumber);
    elements[count++] = {DPAID_Phone, static_cast<DWORD>(std::strlen(PhoneNumber) + 1), PhoneNumber};
  }
  // Start from an empty block; grow it to the size asked for.
  delete[] lpConnectionAddress;
  lpConnectionAddress = nullptr;
  ConnectionAddressSize = 0;
  HRESULT hr;
  // The first pass offers no block and a size of 0, so DirectPlay answers DPERR_BUFFERTOOSMALL and
  // writes the size it needs. If that is 60, the loop allocates 60 bytes and the second pass fills
  // them. Other results end the loop.
  while ((hr = lpDirectPlayLobby2A->CreateCompoundAddress(elements, count, lpConnectionAddress,
                                                          &ConnectionAddressSize)) == DPERR_BUFFERTOOSMALL) {
    delete[] lpConnectionAddress;
    lpConnectionAddress = new u8[ConnectionAddressSize];
  }
  lpDirectPlayLobby2A->Release();
  lpDirectPlayLobby2A = nullptr;
  return hr == DP_OK ? 1 : 0;
}

s32 Connect(const GUID& provider) {
  DebugLog("NET->Connect...");
  if (!BuildConnectionAddress(provider)) {
    DebugLog("NET->override failed.\n");
    return 0;
  }
  if (lpDirectPlay3A == nullptr || lpDirectPlay3A->InitializeConnection(lpConnectionAddress, 0) != DP_OK) {
    DebugLog("NET->connection failed\n");
    return 0;
  }
  DebugLog("NET->service provider connection OK\n");
  return 1;
}

// Starts a fresh list on each call, so indexes from an earlier search no longer count. The
// callback fills the list before the call returns.
HRESULT EnumSessions() {
  DebugLog("NET->EnumSessions\n");
  SessionCount = 0;
  std::memset(Sessions, 0, sizeof Sessions);
  if (lpDirectPlay3A == nullptr) return DPERR_INVALIDOBJECT;
  DPSESSIONDESC2 desc;
  desc.dwSize = 80;
  desc.guidApplication = TarvexAppGuid;
  // A time-out of 0 selects the provider's default. With DPENUMSESSIONS_RETURNSTATUS a connection
  // still being made is reported as DPERR_CONNECTING instead of through a dialog; the caller sees
  // that result and can ask again.
  const HRESULT hr = lpDirectPlay3A->EnumSessions(&desc, 0, SessionCallback, nullptr,
                                                  DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_RETURNSTATUS);
  if (hr == DPERR_CONNECTING) DebugLog("NET->DPERR_CONNECTING\n");
  return hr;
}

// Opens a new session and makes the local player its host. Needs a connected object, a created
// hMsgTrig and LocalPlayerData already filled in, because the player's data is published along
// with the player.
s32 CreateSession(const char* sessionName, const char* playerName) {
  DebugLog("NET->CreateSession\n");
  if (lpDirectPlay3A == nullptr) return 0;
  SessionDesc = DPSESSIONDESC2{};
  SessionDesc.dwSize = 80;
  SessionDesc.dwFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
  SessionDesc.guidApplication = TarvexAppGuid;
  SessionDesc.lpszSessionNameA = sessionName;
  // The session's limit equals the number of entries in the player table, so each admitted player
  // has a slot.
  SessionDesc.dwMaxPlayers = NetMaxPlayers;
  HRESULT hr = lpDirectPlay3A->Open(&SessionDesc, DPOPEN_CREATE | DPOPEN_RETURNSTATUS);
  if (hr == DPERR_CONNECTING) DebugLog("NET->DPERR_CONNECTING\n");
  DebugLog("NET->created session hr=%i\n", static_cast<int>(hr));
  for (const CreateFailure& f : CreateFailures) {
    if (hr == f.hr) DebugLog("%s", f.text);
  }
  if (hr != DP_OK) return 0;
  DPNAME name;
  name.lpszShortNameA = playerName;
  u8 data[NetPlayerDataSize];
  EncodePlayerData(LocalPlayerData, data);
  DPID id = 0;
  // DPPLAYER_SERVERPLAYER makes this the player that DPID_SERVERPLAYER addresses, which is how
  // NetSendToHost reaches the host without knowing its id.
  hr = lpDirectPlay3A->CreatePlayer(&id, &name, hMsgTrig, data, sizeof data, DPPLAYER_SERVERPLAYER);
  DebugLog("NET->created player hr=%i\n", static_cast<int>(hr));
  if (hr != DP_OK) return 0;
  {
    // The ids and the host flag change under one lock, so code holding NetLock does not see a new
    // id with an old role.
    std::lock_guard<std::mutex> lock(NetLock);
    LocalPlayerId = id;
    IsHost = 1;
    ServerPlayerId = id;
  }
  DebugLog("NET->Created Session: %s\n", sessionName);
  DebugLog("NET->Created Host Player: %s\n", playerName);
  return 1;
}

// Joins an entry of the latest search: with three sessions found, indexes 0 to 2 are accepted. The
// session is opened by its instance GUID, so two sessions with the same name stay distinct.
s32 JoinSession(u32 index, const char* playerName) {
  if (lpDirectPlay3A == nullptr || index >= SessionCount) return 0;
  DPSESSIONDESC2 desc;
  desc.dwSize = 80;
  desc.guidInstance = Sessions[index].instance;
  if (lpDirectPlay3A->Open(&desc, DPOPEN_JOIN) != DP_OK) return 0;
  DPNAME name;
  name.lpszShortNameA = playerName;
  u8 data[NetPlayerDataSize];
  EncodePlayerData(LocalPlayerData, data);
  DPID id = 0;
  if (lpDirectPlay3A->CreatePlayer(&id, &name, hMsgTrig, data, sizeof data, 0) != DP_OK) return 0;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    LocalPlayerId = id;
    IsHost = 0;
  }
  DebugLog("NET->Session Joined\n");
  DebugLog("NET->Created Session Player: %s\n", playerName);
  return 1;
}

// Publishes LocalPlayerData again after a change, for other machines to read through
// GetPlayerInfo. LocalPlayerId must already come from a created or joined session.
void SetLocalPlayerData() {
  u8 data[NetPlayerDataSize];
  EncodePlayerData(LocalPlayerData, data);
  if (lpDirectPlay3A == nullptr ||
      lpDirectPlay3A->SetPlayerData(LocalPlayerId, data, sizeof data, DPSET_GUARANTEED) != DP_OK) {
    DebugLog("NET->SetPlayerData failed!!!\n");
  }
}

void GetPlayerInfo(u32 id) {
  // A player's data block is whatever its machine published: a short one
  // reads as zeros beyond its end, a character out of range as 0.
  u8 data[NetPlayerDataSize] = {};
  // Goes in as the buffer's capacity and comes back as the block's length. A block larger than the
  // buffer makes the call fail and takes the logged path.
  DWORD size = sizeof data;
  if (lpDirectPlay3A == nullptr || lpDirectPlay3A->GetPlayerData(id, data, &size, DPGET_REMOTE) != DP_OK) {
    DebugLog("NET->GetPlayerData failed!!!\n");
    return;
  }
  // Passes the buffer's full length, not the returned one: the decoder refuses anything shorter
  // than the record, so a 10-byte block would be rejected instead of read with a zero tail.
  DecodePlayerData(data, sizeof data, RemotePlayerData);
}

s32 EnumeratePlayers() {
  std::lock_guard<std::mutex> lock(NetLock);
  ePlyrCount = 0;
  // Clears the game settings along with the entries, which is why BuildNetPlayerTable stores
  // CurrentGameInfo after this call.
  PlayerList = NetPlayerListMsg{};
  DebugLog("NET->EnumeratePlayers...");
  if (lpDirectPlay3A == nullptr || lpDirectPlay3A->EnumPlayers(nullptr, PlayerCallback, nullptr, 0) != DP_OK) {
    DebugLog("NET->failed!\n");
    return 0;
  }
  DebugLog("NET->complete!\n");
  // The data blocks are fetched after the enumeration has finished. Entry index and slot are equal
  // here, so the character can go straight to Players[i].
  for (u32 i = 0; i < ePlyrCount; ++i) {
    NetPlayerEntry& e = PlayerList.entries[i];
    GetPlayerInfo(e.ID);
    e.type = RemotePlayerData.type;
    std::memcpy(e.dataName, RemotePlayerData.name, sizeof e.dataName);
    Players[i].type = static_cast<s16>(e.type);
  }
  return 1;
}

HRESULT CloseSession() {
  DebugLog("NET->CloseSession\n");
  // The thread receives only holding NetLock: the object is never released
  // under a receive.
  std::lock_guard<std::mutex> lock(NetLock);
  // Cleared before the object is tested, so the host role ends even when there is nothing to
  // close.
  IsHost = 0;
  if (lpDirectPlay3A == nullptr) {
    DebugLog("NET-> - No DirectPlay object to close.\n");
    return 0;
  }
  const HRESULT hr = lpDirectPlay3A->Close();
  lpDirectPlay3A->Release();
  // The null pointer makes later sends and session calls return early instead of using the
  // released object.
  lpDirectPlay3A = nullptr;
  DebugLog("NET-> - Session closed and player destroyed.\n");
  return hr;
}

s32 CreateHandshake() {
  DebugLog("NET->Creating handshake...\n");
  struct Event {
    HANDLE* handle;
    BOOL manualReset;
    const char* name;
    const char* log;
  };
  // MsgTrig resets itself when a wait succeeds, so one signal wakes one wait. The handshakes are
  // manual-reset: they stay set through repeated waits and zero-time tests until ResetEvent clears
  // them.
  const Event events[] = {
      {&hMsgTrig, FALSE, "MsgTrig", "NET->CreateHandshake - MsgTrig\n"},
      {&hHandshake1, TRUE, "Handshake1", "NET->CreateHandshake - Handshake1\n"},
      {&hHandshake2, TRUE, "Handshake2", "NET->CreateHandshake - Handshake2\n"},
      {&hHandshake4, TRUE, "Handshake4", "NET->CreateHandshake - Handshake4\n"},
      {&hHandshake6, TRUE, "Handshake6", "NET->CreateHandshake - Handshake6\n"},
  };
  for (const Event& e : events) {
    *e.handle = CreateEventA(nullptr, e.manualReset, FALSE, e.name);
    if (*e.handle == nullptr) return 0;
    DebugLog("%s", e.log);
  }
  return 1;
}

// Writes to standard output, not to the debug log. A result outside these four, success included,
// prints nothing.
void PrintDirectPlayError(HRESULT hr) {
  const char* text = nullptr;
  if (hr == E_FAIL) text = "DPERR_GENERIC\n";
  if (hr == E_INVALIDARG) text = "DPERR_INVALIDPARAMS\n";
  if (hr == DPERR_INVALIDOBJECT) text = "DPERR_INVALIDOBJECT\n";
  if (hr == DPERR_INVALIDPLAYER) text = "DPERR_INVALIDPLAYER\n";
  if (text != nullptr) std::fputs(text, stdout);
}

void StopNetwork() {
  // The thread goes first because it receives through the object that CloseSession releases. It
  // must be stopped without NetLock held, since its receive takes that lock.
  if (hMsgThreadHandle != nullptr) DestroyThread();
  if (lpDirectPlay3A != nullptr) CloseSession();
}

}  // namespace tarvex
