// Network sessions over UDP (ENet): the session interface the network code
// calls, with the lobby object that builds connection addresses.
//
// One machine creates a session and holds the table of its players; the
// others find it by a query datagram, join it and talk through it (every
// message between two clients passes the host). Player ids are non-zero;
// id 0 is the sender of the session's own system messages and the "every
// player" address; the host's own player is id 1. Every object is safe to
// call from two threads at once (one lock per object guards its state and
// every ENet call).
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/threads.h"

namespace tarvex {

using DPID = u32;
inline constexpr DPID DPID_SYSMSG = 0;
inline constexpr DPID DPID_ALLPLAYERS = 0;
inline constexpr DPID DPID_SERVERPLAYER = 1;

// Result codes (values of our own, save DPERR_CONNECTING).
inline constexpr HRESULT DP_OK = 0;
constexpr HRESULT DpError(u32 code) { return static_cast<HRESULT>(0x88770000u | code); }
inline constexpr HRESULT DPERR_ACCESSDENIED = DpError(0x0A);
inline constexpr HRESULT DPERR_ACTIVEPLAYERS = DpError(0x14);
inline constexpr HRESULT DPERR_ALREADYINITIALIZED = DpError(0x05);
inline constexpr HRESULT DPERR_AUTHENTICATIONFAILED = DpError(0x1D2);
inline constexpr HRESULT DPERR_BUFFERTOOSMALL = DpError(0x1E);
inline constexpr HRESULT DPERR_CANTCREATEPLAYER = DpError(0x3C);
inline constexpr HRESULT DPERR_CANTLOADCAPI = DpError(0x1E1);
inline constexpr HRESULT DPERR_CANTLOADSECURITYPACKAGE = DpError(0x1DE);
inline constexpr HRESULT DPERR_CANTLOADSSPI = DpError(0x1D6);
inline constexpr HRESULT DPERR_CONNECTING = static_cast<HRESULT>(0x8877015Eu);
inline constexpr HRESULT DPERR_CONNECTIONLOST = DpError(0x300);
inline constexpr HRESULT DPERR_ENCRYPTIONFAILED = DpError(0x1DC);
inline constexpr HRESULT DPERR_GENERIC = E_FAIL;
inline constexpr HRESULT DPERR_INVALIDFLAGS = DpError(0x78);
inline constexpr HRESULT DPERR_INVALIDOBJECT = DpError(0x82);
inline constexpr HRESULT DPERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DPERR_INVALIDPASSWORD = DpError(0x1C6);
inline constexpr HRESULT DPERR_INVALIDPLAYER = DpError(0x96);
inline constexpr HRESULT DPERR_LOGONDENIED = DpError(0x1D8);
inline constexpr HRESULT DPERR_NOCONNECTION = DpError(0xBE);
inline constexpr HRESULT DPERR_NOMESSAGES = DpError(0xC8);
inline constexpr HRESULT DPERR_NONEWPLAYERS = DpError(0xD2);
inline constexpr HRESULT DPERR_NOSESSIONS = DpError(0xE6);
inline constexpr HRESULT DPERR_SIGNFAILED = DpError(0x1DA);
inline constexpr HRESULT DPERR_TIMEOUT = DpError(0x104);
inline constexpr HRESULT DPERR_UNAVAILABLE = DpError(0x118);
inline constexpr HRESULT DPERR_UNINITIALIZED = DpError(0x1D0);
inline constexpr HRESULT DPERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DPERR_USERCANCEL = DpError(0x1C2);

// System message codes (word 0 of a message from DPID_SYSMSG).
inline constexpr u32 DPSYS_CREATEPLAYERORGROUP = 0x003;
inline constexpr u32 DPSYS_DESTROYPLAYERORGROUP = 0x005;
inline constexpr u32 DPSYS_ADDPLAYERTOGROUP = 0x007;
inline constexpr u32 DPSYS_DELETEPLAYERFROMGROUP = 0x021;
inline constexpr u32 DPSYS_SESSIONLOST = 0x031;
inline constexpr u32 DPSYS_HOST = 0x101;
inline constexpr u32 DPSYS_SETPLAYERORGROUPDATA = 0x102;
inline constexpr u32 DPSYS_SETPLAYERORGROUPNAME = 0x103;
inline constexpr u32 DPSYS_SETSESSIONDESC = 0x104;
inline constexpr u32 DPSYS_ADDGROUPTOGROUP = 0x105;
inline constexpr u32 DPSYS_DELETEGROUPFROMGROUP = 0x106;
inline constexpr u32 DPSYS_SECUREMESSAGE = 0x107;
inline constexpr u32 DPSYS_STARTSESSION = 0x108;
inline constexpr u32 DPSYS_CHAT = 0x109;
// The system messages this layer sends, little-endian: +0 u32 code, +4 u32
// the player id (create, destroy, set data), +8 char[16] its short name,
// NUL-terminated (create, destroy); 24 bytes.
inline constexpr u32 DPSYS_MSG_ID = 4;
inline constexpr u32 DPSYS_MSG_NAME = 8;
inline constexpr u32 DPSYS_MSG_NAME_SIZE = 16;
inline constexpr u32 DPSYS_MSG_SIZE = 24;

// Flags.
inline constexpr DWORD DPSESSION_MIGRATEHOST = 0x04;
inline constexpr DWORD DPSESSION_KEEPALIVE = 0x40;
inline constexpr DWORD DPOPEN_JOIN = 0x01;
inline constexpr DWORD DPOPEN_CREATE = 0x02;
inline constexpr DWORD DPOPEN_RETURNSTATUS = 0x80;
inline constexpr DWORD DPPLAYER_SERVERPLAYER = 0x100;
inline constexpr DWORD DPSET_GUARANTEED = 0x04;
inline constexpr DWORD DPGET_REMOTE = 0x00;
inline constexpr DWORD DPSEND_GUARANTEED = 0x01;
inline constexpr DWORD DPRECEIVE_ALL = 0x01;
inline constexpr DWORD DPENUMSESSIONS_AVAILABLE = 0x01;
inline constexpr DWORD DPENUMSESSIONS_RETURNSTATUS = 0x80;
inline constexpr DWORD DPESC_TIMEDOUT = 0x01;

struct DPNAME {
  DWORD dwSize = sizeof(DPNAME);
  DWORD dwFlags = 0;
  const char* lpszShortNameA = nullptr;
  const char* lpszLongNameA = nullptr;
};

struct DPSESSIONDESC2 {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  GUID guidInstance{};
  GUID guidApplication{};
  DWORD dwMaxPlayers = 0;
  DWORD dwCurrentPlayers = 0;
  const char* lpszSessionNameA = nullptr;
};

struct DPCOMPORTADDRESS {
  DWORD dwComPort, dwBaudRate, dwStopBits, dwParity, dwFlowControl;
};

struct DPCOMPOUNDADDRESSELEMENT {
  GUID guidDataType;
  DWORD dwDataSize;
  const void* lpData;
};

// Service providers and address element types.
extern const GUID DPSPGUID_IPX;
extern const GUID DPSPGUID_TCPIP;
extern const GUID DPSPGUID_MODEM;
extern const GUID DPSPGUID_SERIAL;
extern const GUID DPAID_ServiceProvider;
extern const GUID DPAID_INet;
extern const GUID DPAID_Phone;
extern const GUID DPAID_ComPort;
extern const CLSID CLSID_DirectPlay;
extern const IID IID_IDirectPlay3A;
extern const IID IID_IDirectPlayLobby2A;
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

using LPDPENUMCONNECTIONSCALLBACK = BOOL (*)(const GUID* serviceProvider, void* connection,
                                             DWORD connectionSize, const DPNAME* name, DWORD flags,
                                             void* context);
using LPDPENUMSESSIONSCALLBACK2 = BOOL (*)(const DPSESSIONDESC2* session, DWORD* timeOut,
                                           DWORD flags, void* context);
using LPDPENUMPLAYERSCALLBACK2 = BOOL (*)(DPID id, DWORD playerType, const DPNAME* name,
                                          DWORD flags, void* context);

struct IDirectPlay3A : IUnknown {
  virtual HRESULT EnumConnections(const GUID* application, LPDPENUMCONNECTIONSCALLBACK callback,
                                  void* context, DWORD flags) = 0;
  virtual HRESULT InitializeConnection(void* connection, DWORD flags) = 0;
  // Returns at once: the sessions that answered the queries sent so far,
  // then a last call with DPESC_TIMEDOUT; sends a new query each call.
  virtual HRESULT EnumSessions(DPSESSIONDESC2* desc, DWORD timeOut,
                               LPDPENUMSESSIONSCALLBACK2 callback, void* context, DWORD flags) = 0;
  virtual HRESULT Open(DPSESSIONDESC2* desc, DWORD flags) = 0;
  virtual HRESULT CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void* data, DWORD size,
                               DWORD flags) = 0;
  virtual HRESULT DestroyPlayer(DPID id) = 0;
  virtual HRESULT SetPlayerData(DPID id, void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT GetPlayerData(DPID id, void* data, DWORD* size, DWORD flags) = 0;
  virtual HRESULT EnumPlayers(GUID* session, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                              DWORD flags) = 0;
  virtual HRESULT Send(DPID from, DPID to, DWORD flags, void* data, DWORD size) = 0;
  virtual HRESULT Receive(DPID* from, DPID* to, DWORD flags, void* data, DWORD* size) = 0;
  virtual HRESULT Close() = 0;

 protected:
  ~IDirectPlay3A() = default;
};

struct IDirectPlayLobbyA : IUnknown {
  // The address: per element its 16-byte type, u32 size and data. Answers
  // DPERR_BUFFERTOOSMALL with the size needed when the block is short.
  virtual HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count,
                                        void* address, DWORD* size) = 0;

 protected:
  ~IDirectPlayLobbyA() = default;
};
using IDirectPlayLobby2A = IDirectPlayLobbyA;

// CLSID_DirectPlay with IID_IDirectPlay3A gives a new session object.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRESULT DirectPlayLobbyCreateA(GUID* reserved, IDirectPlayLobbyA** out, IUnknown* outer,
                               void* data, DWORD size);

// How sessions meet. A host takes the first free UDP port from basePort
// on (portSpan ports); a query goes to each of those ports, at the typed
// address (which may name one port as "a.b.c.d:port") or, with an empty
// address or IPX, as a LAN broadcast. A player silent for keepaliveMs is
// dropped. dropPercent of the unguaranteed datagrams are dropped on send
// and on receipt (seeded by dropSeed). Read by each object when it is
// created; the defaults come from TARVEX_NET_DROP and TARVEX_NET_SEED, and
// the first port from TARVEX_NET_PORT (for tests that run the game's own
// sessions on a free span of ports). The environment gives only the
// defaults: a caller that sets the ports itself (the race runner's host
// takes exactly its one port, or fails) is not moved by it.
struct DirectPlaySettings {
  u16 basePort = 47624;
  u16 portSpan = 16;
  u32 keepaliveMs = 5000;
  u32 connectTimeoutMs = 3000;
  // A session not heard of again for this long is no longer listed.
  u32 sessionStaleMs = 3000;
  // A connected machine that has made no player for this long is let go.
  u32 seatHoldMs = 5000;
  u32 dropPercent = 0;
  u32 dropSeed = 1;
  // Host: the messages a second that it takes from each other machine (and
  // as many at once); the rest are lost, as unguaranteed messages may be,
  // so that a machine that floods the session cannot bury the others'
  // messages under its own. Well above what a game sends, even a race
  // runner's unpaced one.
  u32 messagesPerSecond = 20000;
  // Host: what one connection may make this machine hold: the commands
  // ENet keeps for it (waiting to be put in order or taken, acknowledgements
  // to send, reliable data it has not acknowledged) and the messages it sent
  // that this machine's players have not taken yet, counted in commands and
  // in bytes. A connection that passes either is dropped, its player with
  // it. An honest machine of a four-player race holds a few hundred at most,
  // after a stall of seconds.
  u32 heldCommandsMost = 4096;
  u32 heldBytesMost = 1u << 20;
  // Host: a connect not completed within this long (0: connectTimeoutMs) is
  // let go; when every connection slot is taken, a new connect lets go of
  // the oldest one not completed.
  u32 halfOpenMs = 0;
  // The most bytes of data a player may have: the game's is 24. Larger data
  // is refused at creation and at a change.
  u32 playerDataMost = 24;
};
DirectPlaySettings GetDirectPlaySettings();
void SetDirectPlaySettings(const DirectPlaySettings& settings);

// Test interface: the object's machine vanishes at once, as if killed: no
// goodbye is sent and its socket closes (the others see the keepalive
// time-out). The object stays valid and answers as closed.
void DirectPlayVanishForTest(IDirectPlay3A* object);
// Test interface: the UDP port the object's session or search listens on.
u16 DirectPlayPortForTest(IDirectPlay3A* object);
// Test interface: the UDP bytes the object's socket has sent, headers and
// the session's own traffic included, while its session or search is open.
u64 DirectPlayBytesSentForTest(IDirectPlay3A* object);
// Test interface: what the object's session has held for its connections,
// and what it turned away.
struct DirectPlayCounts {
  u64 peakCommands = 0;  // the most any one connection was seen to hold
  u64 peakBytes = 0;
  u32 dropped = 0;         // connections dropped for holding too much
  u32 halfOpen = 0;        // connects not completed, now
  u32 halfOpenLetGo = 0;   // such connects let go, by age or for a new one
  u32 answersRefused = 0;  // search answers from other than the address asked
};
DirectPlayCounts DirectPlayCountsForTest(IDirectPlay3A* object);

}  // namespace tarvex
