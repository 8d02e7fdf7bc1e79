// The session objects over ENet.
//
// Each object owns one ENet host and one service thread. Before a session
// exists the host is a client socket on a free port that sends the session
// queries and takes their answers; creating a session replaces it with a
// host on the session port. Queries and answers are plain datagrams that
// the ENet host intercepts before its own protocol sees them:
//
//   query   "TVXQ" application GUID (16)
//   answer  "TVXR" application GUID (16) instance GUID (16) u32 players
//           u32 most players, u8 name length, name
//
// Inside a session every client is an ENet peer of the host; each packet
// starts with one byte that says what it is (Wire below). Channel 0 is
// reliable and ordered (joins, players, player data), channel 1 carries
// the unguaranteed messages.
#include "platform/dplay.h"

#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/little_endian.h"

namespace tarvex {

// Identifiers of our own; only their identity matters.
const GUID DPSPGUID_IPX = {0x7a3c0001, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x01, 0x00, 0x01}};
const GUID DPSPGUID_TCPIP = {0x7a3c0002, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x01, 0x00, 0x02}};
const GUID DPSPGUID_MODEM = {0x7a3c0003, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x01, 0x00, 0x03}};
const GUID DPSPGUID_SERIAL = {0x7a3c0004, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x01, 0x00, 0x04}};
const GUID DPAID_ServiceProvider = {0x7a3c0101, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x02, 0x00, 0x01}};
const GUID DPAID_INet = {0x7a3c0102, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x02, 0x00, 0x02}};
const GUID DPAID_Phone = {0x7a3c0103, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x02, 0x00, 0x03}};
const GUID DPAID_ComPort = {0x7a3c0104, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x02, 0x00, 0x04}};
const CLSID CLSID_DirectPlay = {0x7a3c0201, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x03, 0x00, 0x01}};
const IID IID_IDirectPlay3A = {0x7a3c0202, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x03, 0x00, 0x02}};
const IID IID_IDirectPlayLobby2A = {0x7a3c0203, 0x11d2, 0x5e01, {0x80, 0x21, 0x54, 0x56, 0x58, 0x03, 0x00, 0x03}};

namespace {

// --- settings -----------------------------------------------------------

DirectPlaySettings EnvironmentSettings() {
  DirectPlaySettings s;
  if (const char* drop = std::getenv("TARVEX_NET_DROP")) {
    s.dropPercent = static_cast<u32>(std::clamp(std::atoi(drop), 0, 100));
  }
  if (const char* seed = std::getenv("TARVEX_NET_SEED")) s.dropSeed = static_cast<u32>(std::strtoul(seed, nullptr, 10));
  if (const char* port = std::getenv("TARVEX_NET_PORT")) {
    const long p = std::strtol(port, nullptr, 10);
    if (p > 0 && p + s.portSpan - 1 <= 65535) s.basePort = static_cast<u16>(p);
  }
  return s;
}

std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
DirectPlaySettings& Settings() {
  static DirectPlaySettings s = EnvironmentSettings();
  return s;
}

// --- bytes ------------------------------------------------------------------

void PutGuid(std::vector<u8>& b, const GUID& g) {
  AppendU32(b, g.Data1);
  AppendU16(b, g.Data2);
  AppendU16(b, g.Data3);
  b.insert(b.end(), g.Data4, g.Data4 + 8);
}
void PutBytes(std::vector<u8>& b, const void* data, std::size_t n) {
  const u8* p = static_cast<const u8*>(data);
  b.insert(b.end(), p, p + n);
}
// A short text: u8 length, bytes (at most 255).
void PutText(std::vector<u8>& b, const std::string& s) {
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  b.push_back(static_cast<u8>(n));
  PutBytes(b, s.data(), n);
}

// Reads a packet front to back; every read past the end fails the reader.
struct Reader {
  const u8* p;
  std::size_t n;
  bool ok = true;
  bool Need(std::size_t k) {
    if (!ok || k > n) ok = false;
    return ok;
  }
  u8 U8() {
    if (!Need(1)) return 0;
    --n;
    return *p++;
  }
  u32 U32() {
    if (!Need(4)) return 0;
    const u32 v = LoadU32(p);
    p += 4;
    n -= 4;
    return v;
  }
  GUID Guid() {
    GUID g{};
    g.Data1 = U32();
    if (!Need(12)) return g;
    g.Data2 = LoadU16(p);
    g.Data3 = LoadU16(p + 2);
    std::memcpy(g.Data4, p + 4, 8);
    p += 12;
    n -= 12;
    return g;
  }
  std::vector<u8> Bytes(std::size_t k) {
    if (!Need(k)) return {};
    std::vector<u8> v(p, p + k);
    p += k;
    n -= k;
    return v;
  }
  std::string Text() {
    const std::size_t k = U8();
    std::vector<u8> v = Bytes(k);
    return std::string(v.begin(), v.end());
  }
  std::vector<u8> Rest() { return Bytes(n); }
};

constexpr u8 kQuery[4] = {'T', 'V', 'X', 'Q'};
constexpr u8 kAnswer[4] = {'T', 'V', 'X', 'R'};
constexpr std::size_t kSessionNameMax = 63;
constexpr std::size_t kShortNameMax = 255;
constexpr DWORD kMaxPlayersCap = 16;
// The largest packet either side sends or takes (ENet's own default is 32
// MiB, allocated whole when the first piece of one arrives); far above the
// game's largest record.
constexpr std::size_t kPacketMost = 64 * 1024;

enum class Wire : u8 {
  kOpen = 1,        // client: join this instance (GUID)
  kOpenReply,       // host: u8 1 accepted, 0 refused (full)
  kCreate,          // client: text name, data
  kCreateReply,     // host: u32 id (0 refused)
  kAdd,             // host: u8 announce, u32 id, text name, data
  kRemove,          // host: u32 id, text name
  kSetData,         // both: u32 id, data
  kMessage,         // both, unguaranteed: u32 from, u32 to, bytes
};

struct Message {
  DPID from;
  DPID to;
  std::vector<u8> bytes;
  u64 origin = 0;  // host: the connection it came from (its serial), 0 for none
};

struct Player {
  DPID id = 0;
  std::string name;
  std::vector<u8> data;
  ENetPeer* peer = nullptr;  // host: the client that owns it; null when local
  bool local = false;
  HANDLE event = nullptr;
  std::deque<Message> queue;
};

struct FoundSession {
  GUID instance{};
  GUID application{};
  std::string name;
  DWORD players = 0;
  DWORD maxPlayers = 0;
  ENetAddress address{};
  std::chrono::steady_clock::time_point heard;
};

enum class Provider { kNone, kIpx, kTcpIp, kModem, kSerial };
enum class Role { kNone, kHost, kClient };

void InitialiseEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() == 0) std::atexit(enet_deinitialize);
  });
}

GUID NewInstanceGuid() {
  static std::mutex m;
  static std::mt19937_64 gen(std::random_device{}());
  std::lock_guard<std::mutex> lock(m);
  GUID g{};
  const u64 a = gen(), b = gen();
  g.Data1 = static_cast<u32>(a);
  g.Data2 = static_cast<u16>(a >> 32);
  g.Data3 = static_cast<u16>(a >> 48);
  std::memcpy(g.Data4, &b, 8);
  return g;
}

// QueryInterface of an object with one interface of its own.
template <class Interface, class Object>
HRESULT QueryOwn(Object* self, const IID& own, REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (iid != own && iid != IID_IUnknown) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  self->AddRef();
  *out = static_cast<Interface*>(self);
  return S_OK;
}

class DirectPlayObject;
// The object whose host is being serviced on this thread (the intercept
// callback has no context of its own).
thread_local DirectPlayObject* Servicing = nullptr;

class DirectPlayObject final : public IDirectPlay3A {
 public:
  DirectPlayObject() : settings_(GetDirectPlaySettings()), drop_(settings_.dropSeed) {
    InitialiseEnet();
    service_ = std::thread([this] { Service(); });
  }

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryOwn<IDirectPlay3A>(this, IID_IDirectPlay3A, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      Close();
      stop_ = true;
      service_.join();
      delete this;
    }
    return left;
  }

  HRESULT EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK callback, void* context,
                          DWORD) override {
    if (callback == nullptr) return DPERR_INVALIDPARAMS;
    struct Entry {
      const GUID* guid;
      const char* name;
    };
    const Entry entries[] = {{&DPSPGUID_IPX, "IPX Connection For DirectPlay"},
                             {&DPSPGUID_TCPIP, "Internet TCP/IP Connection For DirectPlay"},
                             {&DPSPGUID_MODEM, "Modem Connection For DirectPlay"},
                             {&DPSPGUID_SERIAL, "Serial Connection For DirectPlay"}};
    for (const Entry& e : entries) {
      DPNAME name;
      name.lpszShortNameA = e.name;
      std::vector<u8> address;
      PutGuid(address, DPAID_ServiceProvider);
      AppendU32(address, 16);
      PutGuid(address, *e.guid);
      if (!callback(e.guid, address.data(), static_cast<DWORD>(address.size()), &name, 0, context)) break;
    }
    return DP_OK;
  }

  HRESULT InitializeConnection(void* connection, DWORD) override {
    if (connection == nullptr) return DPERR_INVALIDPARAMS;
    std::unique_lock<std::mutex> lock(mutex_);
    if (provider_ != Provider::kNone) return DPERR_ALREADYINITIALIZED;
    // The address block: elements of {GUID, u32 size, data}; its size is
    // given by the walk itself (the block is what CreateCompoundAddress made).
    Reader in{static_cast<const u8*>(connection), 1 << 16};
    Provider provider = Provider::kNone;
    std::string inet;
    bool haveInet = false;
    for (int element = 0; element < 2; ++element) {
      const GUID type = in.Guid();
      const u32 size = in.U32();
      if (!in.ok || size > 4096) break;
      std::vector<u8> data = in.Bytes(size);
      if (type == DPAID_ServiceProvider && size == 16) {
        Reader g{data.data(), data.size()};
        const GUID sp = g.Guid();
        if (sp == DPSPGUID_IPX) provider = Provider::kIpx;
        if (sp == DPSPGUID_TCPIP) provider = Provider::kTcpIp;
        if (sp == DPSPGUID_MODEM) provider = Provider::kModem;
        if (sp == DPSPGUID_SERIAL) provider = Provider::kSerial;
        if (provider == Provider::kIpx) break;
      } else if (type == DPAID_INet) {
        inet.assign(data.begin(), std::find(data.begin(), data.end(), u8{0}));
        haveInet = true;
        break;
      } else {
        break;
      }
    }
    // No modem or serial line exists here.
    if (provider == Provider::kModem || provider == Provider::kSerial) return DPERR_UNAVAILABLE;
    if (provider == Provider::kNone || (provider == Provider::kTcpIp && !haveInet)) return DPERR_INVALIDPARAMS;
    std::vector<ENetAddress> targets;
    u16 port = 0;
    std::string hostName = inet;
    if (const std::size_t colon = inet.find(':'); colon != std::string::npos) {
      hostName = inet.substr(0, colon);
      const long p = std::strtol(inet.c_str() + colon + 1, nullptr, 10);
      if (p <= 0 || p > 65535) return DPERR_INVALIDPARAMS;
      port = static_cast<u16>(p);
    }
    ENetAddress base{};
    if (provider == Provider::kIpx || hostName.empty()) {
      base.host = ENET_HOST_BROADCAST;
    } else if (enet_address_set_host_ip(&base, hostName.c_str()) != 0) {
      return DPERR_INVALIDPARAMS;
    }
    if (port != 0) {
      base.port = port;
      targets.push_back(base);
    } else {
      for (u32 i = 0; i < settings_.portSpan; ++i) {
        base.port = static_cast<u16>(settings_.basePort + i);
        targets.push_back(base);
      }
    }
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (host == nullptr) return DPERR_NOCONNECTION;
    host->maximumPacketSize = kPacketMost;
    Attach(host);
    targets_ = std::move(targets);
    // A search of one address takes answers from that address alone (and
    // that port, when it named one): nobody else answers for the session
    // typed. A search of the whole network takes any answer.
    answerFrom_ = ENetAddress{};
    if (base.host != ENET_HOST_BROADCAST) {
      answerFrom_.host = base.host;
      answerFrom_.port = port;
    }
    provider_ = provider;
    return DP_OK;
  }

  HRESULT EnumSessions(DPSESSIONDESC2* desc, DWORD, LPDPENUMSESSIONSCALLBACK2 callback,
                       void* context, DWORD flags) override {
    if (desc == nullptr || callback == nullptr) return DPERR_INVALIDPARAMS;
    std::vector<FoundSession> report;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (host_ == nullptr || role_ != Role::kNone) return DPERR_UNINITIALIZED;
      const auto now = std::chrono::steady_clock::now();
      std::vector<u8> query(kQuery, kQuery + 4);
      PutGuid(query, desc->guidApplication);
      for (const ENetAddress& to : targets_) {
        ENetBuffer buffer{query.data(), query.size()};
        enet_socket_send(host_->socket, &to, &buffer, 1);
      }
      // A session goes from the list once it is old and has not answered
      // the last search before this one: a game that searches less often
      // than the age limit (a slow machine's frames) still sees the answers
      // to its previous search.
      const auto previous = lastQuery_;
      lastQuery_ = now;
      const auto stale = std::chrono::milliseconds(settings_.sessionStaleMs);
      for (auto it = found_.begin(); it != found_.end();) {
        if (now - it->second.heard > stale && it->second.heard < previous) {
          it = found_.erase(it);
          continue;
        }
        const FoundSession& s = it->second;
        const bool available = s.players < s.maxPlayers;
        if (s.application == desc->guidApplication && (available || !(flags & DPENUMSESSIONS_AVAILABLE))) {
          report.push_back(s);
        }
        ++it;
      }
    }
    // The game's callback runs without the lock: it may call back in.
    for (const FoundSession& s : report) {
      DPSESSIONDESC2 d;
      d.dwSize = sizeof(d);
      d.guidInstance = s.instance;
      d.guidApplication = s.application;
      d.dwMaxPlayers = s.maxPlayers;
      d.dwCurrentPlayers = s.players;
      d.lpszSessionNameA = s.name.c_str();
      DWORD timeOut = 0;
      if (!callback(&d, &timeOut, 0, context)) return DP_OK;
    }
    DWORD timeOut = 0;
    callback(nullptr, &timeOut, DPESC_TIMEDOUT, context);
    return DP_OK;
  }

  HRESULT Open(DPSESSIONDESC2* desc, DWORD flags) override {
    if (desc == nullptr) return DPERR_INVALIDPARAMS;
    std::unique_lock<std::mutex> lock(mutex_);
    if (provider_ == Provider::kNone) return DPERR_UNINITIALIZED;
    if (role_ != Role::kNone) return DPERR_ALREADYINITIALIZED;
    if (flags & DPOPEN_CREATE) {
      ENetHost* host = nullptr;
      for (u32 i = 0; i < settings_.portSpan && host == nullptr; ++i) {
        ENetAddress at{};
        at.host = ENET_HOST_ANY;
        at.port = static_cast<u16>(settings_.basePort + i);
        host = enet_host_create(&at, kMaxPlayersCap, 2, 0, 0);
      }
      if (host == nullptr) return DPERR_NOCONNECTION;
      // ENet holds no more than this for one connection's packets waiting to
      // be put in order or taken; the service turn drops a connection that
      // reaches it (HeldBy).
      host->maximumPacketSize = kPacketMost;
      host->maximumWaitingData = settings_.heldBytesMost;
      Detach();
      Attach(host);
      role_ = Role::kHost;
      instance_ = NewInstanceGuid();
      application_ = desc->guidApplication;
      sessionName_ = desc->lpszSessionNameA != nullptr ? desc->lpszSessionNameA : "";
      if (sessionName_.size() > kSessionNameMax) sessionName_.resize(kSessionNameMax);
      maxPlayers_ = desc->dwMaxPlayers == 0 ? kMaxPlayersCap : std::min(desc->dwMaxPlayers, kMaxPlayersCap);
      return DP_OK;
    }
    if (!(flags & DPOPEN_JOIN)) return DPERR_INVALIDFLAGS;
    auto it = found_.find(Key(desc->guidInstance));
    if (it == found_.end()) return DPERR_NOSESSIONS;
    ENetPeer* peer = enet_host_connect(host_, &it->second.address, 2, 0);
    if (peer == nullptr) return DPERR_NOCONNECTION;
    enet_host_flush(host_);
    hostPeer_ = peer;
    openState_ = OpenState::kConnecting;
    const GUID instance = desc->guidInstance;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.connectTimeoutMs);
    if (!changed_.wait_until(lock, deadline, [&] { return openState_ != OpenState::kConnecting; }) ||
        openState_ != OpenState::kConnected) {
      return FailJoin(DPERR_NOCONNECTION);
    }
    std::vector<u8> open{static_cast<u8>(Wire::kOpen)};
    PutGuid(open, instance);
    SendReliable(peer, open);
    openState_ = OpenState::kAsked;
    if (!changed_.wait_until(lock, deadline, [&] { return openState_ != OpenState::kAsked; })) {
      return FailJoin(DPERR_TIMEOUT);
    }
    if (openState_ != OpenState::kAccepted) return FailJoin(DPERR_NONEWPLAYERS);
    role_ = Role::kClient;
    return DP_OK;
  }

  HRESULT CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void* data, DWORD size, DWORD) override {
    if (id == nullptr || (size != 0 && data == nullptr) || size > settings_.playerDataMost) return DPERR_INVALIDPARAMS;
    std::unique_lock<std::mutex> lock(mutex_);
    Player p;
    if (name != nullptr && name->lpszShortNameA != nullptr) p.name = name->lpszShortNameA;
    if (p.name.size() > kShortNameMax) p.name.resize(kShortNameMax);
    if (size != 0) p.data.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
    p.local = true;
    p.event = event;
    if (role_ == Role::kHost) {
      if (Seats() >= maxPlayers_) return DPERR_CANTCREATEPLAYER;
      p.id = nextId_++;
      players_.push_back(p);
      Announce(players_.back(), nullptr);
      *id = p.id;
      return DP_OK;
    }
    if (role_ != Role::kClient || hostPeer_ == nullptr) return DPERR_INVALIDOBJECT;
    std::vector<u8> create{static_cast<u8>(Wire::kCreate)};
    PutText(create, p.name);
    PutBytes(create, p.data.data(), p.data.size());
    // The player joins the list as the host's answer is taken, under the
    // same lock: a message the host sends it at once (its welcome) may come
    // in the same turn of the service, before this call wakes.
    pendingLocal_ = p;
    createdId_ = kCreatePending;
    SendReliable(hostPeer_, create);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.connectTimeoutMs);
    if (!changed_.wait_until(lock, deadline, [&] { return createdId_ != kCreatePending; }) || createdId_ == 0) {
      createdId_ = 0;  // an answer that comes after the time-out makes no player
      return DPERR_CANTCREATEPLAYER;
    }
    *id = createdId_;
    return DP_OK;
  }

  HRESULT DestroyPlayer(DPID id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (role_ != Role::kHost) return DPERR_ACCESSDENIED;
    Player* p = Find(id);
    if (p == nullptr) return DPERR_INVALIDPLAYER;
    ENetPeer* owner = p->peer;
    RemovePlayer(id);
    if (owner != nullptr) enet_peer_disconnect_later(owner, 0);
    enet_host_flush(host_);
    return DP_OK;
  }

  HRESULT SetPlayerData(DPID id, void* data, DWORD size, DWORD) override {
    if ((size != 0 && data == nullptr) || size > settings_.playerDataMost) return DPERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(mutex_);
    Player* p = Find(id);
    if (p == nullptr || !p->local) return DPERR_INVALIDPLAYER;
    p->data.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
    std::vector<u8> set{static_cast<u8>(Wire::kSetData)};
    AppendU32(set, id);
    PutBytes(set, p->data.data(), p->data.size());
    if (role_ == Role::kHost) {
      for (ENetPeer* peer : Members()) SendReliable(peer, set);
    } else if (hostPeer_ != nullptr) {
      SendReliable(hostPeer_, set);
    }
    return DP_OK;
  }

  HRESULT GetPlayerData(DPID id, void* data, DWORD* size, DWORD) override {
    if (size == nullptr) return DPERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(mutex_);
    const Player* p = Find(id);
    if (p == nullptr) return DPERR_INVALIDPLAYER;
    if (data == nullptr || *size < p->data.size()) {
      *size = static_cast<DWORD>(p->data.size());
      return DPERR_BUFFERTOOSMALL;
    }
    if (!p->data.empty()) std::memcpy(data, p->data.data(), p->data.size());
    *size = static_cast<DWORD>(p->data.size());
    return DP_OK;
  }

  HRESULT EnumPlayers(GUID*, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD) override {
    if (callback == nullptr) return DPERR_INVALIDPARAMS;
    std::vector<std::pair<DPID, std::string>> list;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (role_ == Role::kNone) return DPERR_INVALIDOBJECT;
      for (const Player& p : players_) list.emplace_back(p.id, p.name);
    }
    for (const auto& [id, shortName] : list) {
      DPNAME name;
      name.lpszShortNameA = shortName.c_str();
      if (!callback(id, 0, &name, 0, context)) break;
    }
    return DP_OK;
  }

  HRESULT Send(DPID from, DPID to, DWORD, void* data, DWORD size) override {
    if (size != 0 && data == nullptr) return DPERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(mutex_);
    if (role_ == Role::kNone) return DPERR_INVALIDOBJECT;
    const Player* sender = Find(from);
    if (sender == nullptr || !sender->local) return DPERR_INVALIDPLAYER;
    if (to != DPID_ALLPLAYERS && Find(to) == nullptr) return DPERR_INVALIDPLAYER;
    if (Dropped()) return DP_OK;
    Message m{from, to, std::vector<u8>(static_cast<const u8*>(data), static_cast<const u8*>(data) + size)};
    if (role_ == Role::kHost) {
      Route(m, nullptr);
    } else {
      if (hostPeer_ == nullptr) return DPERR_CONNECTIONLOST;
      // Local players of this machine get theirs here; the host passes on
      // the rest.
      DeliverLocal(m);
      if (to == DPID_ALLPLAYERS || !Find(to)->local) SendMessage(hostPeer_, m);
    }
    enet_host_flush(host_);
    return DP_OK;
  }

  HRESULT Receive(DPID* from, DPID* to, DWORD, void* data, DWORD* size) override {
    if (from == nullptr || to == nullptr || size == nullptr) return DPERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Player& p : players_) {
      if (!p.local || p.queue.empty()) continue;
      const Message& m = p.queue.front();
      // An empty message needs no buffer: it is delivered as it is.
      if (*size < m.bytes.size() || (data == nullptr && !m.bytes.empty())) {
        *size = static_cast<DWORD>(m.bytes.size());
        return DPERR_BUFFERTOOSMALL;
      }
      if (!m.bytes.empty()) std::memcpy(data, m.bytes.data(), m.bytes.size());
      *size = static_cast<DWORD>(m.bytes.size());
      *from = m.from;
      *to = m.to;
      Unqueued(m);
      p.queue.pop_front();
      return DP_OK;
    }
    // Messages left for a player this machine no longer has are kept by
    // nobody.
    return DPERR_NOMESSAGES;
  }

  HRESULT Close() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (host_ == nullptr && role_ == Role::kNone) return DP_OK;
    // Say goodbye: every peer sees the disconnection at once rather than
    // after the keepalive time-out.
    if (host_ != nullptr) {
      for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(peer, 0);
      }
      enet_host_flush(host_);
    }
    Detach();
    Reset();
    return DP_OK;
  }

  void Vanish() {
    std::lock_guard<std::mutex> lock(mutex_);
    Detach();
    Reset();
  }

  u16 Port() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (host_ == nullptr) return 0;
    // A search socket is bound by its first datagram, to a port of the
    // system's choice.
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0) return bound.port;
    return host_->address.port;
  }
  DirectPlayCounts HeldCounts() {
    std::lock_guard<std::mutex> lock(mutex_);
    DirectPlayCounts counts;
    counts.peakCommands = peakHeldCommands_;
    counts.peakBytes = peakHeldBytes_;
    counts.dropped = droppedForHolding_;
    counts.halfOpenLetGo = halfOpenLetGo_;
    counts.answersRefused = answersRefused_;
    if (host_ != nullptr) {
      for (std::size_t i = 0; i < host_->peerCount; ++i) {
        if (host_->peers[i].state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) ++counts.halfOpen;
      }
    }
    return counts;
  }
  u64 BytesSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return host_ != nullptr ? host_->totalSentData : 0;
  }

  // Answers a session query, or takes an answer; 1 when the datagram was
  // one of ours.
  int Intercept(ENetHost* host) {
    if (InterceptSearch(host)) return 1;
    return role_ == Role::kHost ? GuardConnections(host) : 0;
  }

 private:
  int InterceptSearch(ENetHost* host) {
    Reader in{host->receivedData, host->receivedDataLength};
    std::vector<u8> magic = in.Bytes(4);
    if (!in.ok) return 0;
    if (std::equal(magic.begin(), magic.end(), kQuery)) {
      const GUID app = in.Guid();
      if (in.ok && role_ == Role::kHost && app == application_) {
        std::vector<u8> answer(kAnswer, kAnswer + 4);
        PutGuid(answer, application_);
        PutGuid(answer, instance_);
        AppendU32(answer, Seats());
        AppendU32(answer, maxPlayers_);
        PutText(answer, sessionName_);
        ENetBuffer buffer{answer.data(), answer.size()};
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
      }
      return 1;
    }
    if (std::equal(magic.begin(), magic.end(), kAnswer)) {
      FoundSession s;
      s.application = in.Guid();
      s.instance = in.Guid();
      s.players = in.U32();
      s.maxPlayers = in.U32();
      s.name = in.Text();
      const ENetAddress& from = host->receivedAddress;
      const bool asked = (answerFrom_.host == 0 || from.host == answerFrom_.host) &&
                         (answerFrom_.port == 0 || from.port == answerFrom_.port);
      if (in.ok && role_ == Role::kNone && !asked) ++answersRefused_;
      if (in.ok && role_ == Role::kNone && asked) {
        if (s.name.size() > kSessionNameMax) s.name.resize(kSessionNameMax);
        s.address = host->receivedAddress;
        s.heard = std::chrono::steady_clock::now();
        found_[Key(s.instance)] = s;
      }
      return 1;
    }
    return 0;
  }

  // Host: looks at an ENet datagram before ENet takes it. One from a
  // connection that already holds too much is not taken, and the connection
  // is dropped after this turn's events; a connect that finds every slot
  // taken first lets go of the oldest connect not completed.
  int GuardConnections(ENetHost* host) {
    const u8* d = host->receivedData;
    const std::size_t n = host->receivedDataLength;
    if (n < 2) return 0;
    const u16 header = LoadU16BE(d);  // ENet's header words are big-endian
    const u16 index = header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (index == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
      const std::size_t command = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
      if (n > command && (d[command] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT) MakeRoomForConnect();
      return 0;
    }
    if (index >= host->peerCount) return 0;
    ++guarded_;
    ENetPeer* peer = &host->peers[index];
    if (peer->state == ENET_PEER_STATE_DISCONNECTED || peer->address.host != host->receivedAddress.host ||
        peer->address.port != host->receivedAddress.port) {
      return 0;  // not this connection's: ENet discards it
    }
    if (overHeld_.count(peer) != 0 || OverHeld(peer)) {
      overHeld_.insert(peer);
      return 1;
    }
    return 0;
  }

  // What a connection makes this machine hold, counted up to twice the
  // bound (the walk stops there).
  struct Held {
    std::size_t commands = 0;
    std::size_t bytes = 0;
  };
  Held HeldBy(ENetPeer* peer) {
    Held held;
    const std::size_t stop = 2 * static_cast<std::size_t>(settings_.heldCommandsMost) + 2;
    const auto count = [&](ENetList& list, bool reliableOnly) {
      for (ENetListIterator it = enet_list_begin(&list); it != enet_list_end(&list) && held.commands < stop;
           it = enet_list_next(it)) {
        if (reliableOnly && !(reinterpret_cast<ENetOutgoingCommand*>(it)->command.header.command &
                              ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE)) {
          continue;  // our own unguaranteed data, gone at the next flush
        }
        ++held.commands;
      }
    };
    for (std::size_t c = 0; c < peer->channelCount; ++c) {
      count(peer->channels[c].incomingReliableCommands, false);
      count(peer->channels[c].incomingUnreliableCommands, false);
    }
    count(peer->dispatchedCommands, false);
    count(peer->acknowledgements, false);
    count(peer->sentReliableCommands, false);
    count(peer->outgoingCommands, true);
    held.bytes = peer->totalWaitingData;
    if (auto serial = serial_.find(peer); serial != serial_.end()) {
      if (auto q = queuedFrom_.find(serial->second); q != queuedFrom_.end()) {
        held.commands += q->second.count;
        held.bytes += q->second.bytes;
      }
    }
    return held;
  }
  bool OverHeld(ENetPeer* peer) {
    const Held held = HeldBy(peer);
    peakHeldCommands_ = std::max<u64>(peakHeldCommands_, held.commands);
    peakHeldBytes_ = std::max<u64>(peakHeldBytes_, held.bytes);
    return held.commands > settings_.heldCommandsMost || held.bytes >= settings_.heldBytesMost;
  }

  // Host, after a turn's events: every connection that holds too much is
  // dropped as a lost one is (its players are destroyed everywhere).
  void DropOverHeld(bool busy) {
    if (busy) {
      for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED && OverHeld(peer)) overHeld_.insert(peer);
      }
    }
    for (ENetPeer* peer : overHeld_) {
      if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
      DropPeer(peer);
      enet_peer_disconnect_now(peer, 0);
      ++droppedForHolding_;
    }
    overHeld_.clear();
  }

  // Host: a connect that has not completed gets a short life of its own
  // (the game's clocks start only once it has).
  void ReleaseHalfOpen() {
    const auto now = std::chrono::steady_clock::now();
    const auto life = std::chrono::milliseconds(settings_.halfOpenMs != 0 ? settings_.halfOpenMs : settings_.connectTimeoutMs);
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* peer = &host_->peers[i];
      if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
        halfOpen_.erase(peer);
        continue;
      }
      auto [it, added] = halfOpen_.try_emplace(peer, HalfOpen{peer->connectID, now});
      if (!added && it->second.connectID != peer->connectID) it->second = HalfOpen{peer->connectID, now};
      if (now - it->second.since >= life) {
        halfOpen_.erase(it);
        enet_peer_reset(peer);
        ++halfOpenLetGo_;
      }
    }
  }

  // Host: a connect has come and every slot is taken: the oldest connect
  // not completed makes room for it (one seen only in this turn counts as
  // the newest).
  void MakeRoomForConnect() {
    ENetPeer* oldest = nullptr;
    auto oldestSince = std::chrono::steady_clock::time_point::max();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* peer = &host_->peers[i];
      if (peer->state == ENET_PEER_STATE_DISCONNECTED) return;
      if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
      auto it = halfOpen_.find(peer);
      const auto since = it != halfOpen_.end() && it->second.connectID == peer->connectID
                             ? it->second.since
                             : std::chrono::steady_clock::time_point::max() - std::chrono::hours(1);
      if (oldest == nullptr || since < oldestSince) {
        oldest = peer;
        oldestSince = since;
      }
    }
    if (oldest == nullptr) return;
    halfOpen_.erase(oldest);
    enet_peer_reset(oldest);
    ++halfOpenLetGo_;
  }

  enum class OpenState { kIdle, kConnecting, kConnected, kAsked, kAccepted, kRefused, kFailed };
  static constexpr DPID kCreatePending = 0xFFFFFFFFu;
  using GuidKey = std::array<u8, 16>;

  static GuidKey Key(const GUID& g) {
    std::vector<u8> b;
    PutGuid(b, g);
    GuidKey k{};
    std::copy(b.begin(), b.end(), k.begin());
    return k;
  }

  static int InterceptThunk(ENetHost* host, ENetEvent*) {
    return Servicing != nullptr ? Servicing->Intercept(host) : 0;
  }

  void Attach(ENetHost* host) {
    host_ = host;
    host_->intercept = InterceptThunk;
  }
  void Detach() {
    if (host_ != nullptr) enet_host_destroy(host_);
    host_ = nullptr;
    hostPeer_ = nullptr;
  }
  // Back to a closed object: no provider, no session, no players.
  void Reset() {
    provider_ = Provider::kNone;
    role_ = Role::kNone;
    players_.clear();
    accepted_.clear();
    connectedAt_.clear();
    budgets_.clear();
    serial_.clear();
    queuedFrom_.clear();
    overHeld_.clear();
    halfOpen_.clear();
    answerFrom_ = ENetAddress{};
    found_.clear();
    lastQuery_ = {};
    targets_.clear();
    openState_ = OpenState::kFailed;
    createdId_ = 0;
    nextId_ = 1;
    changed_.notify_all();
  }

  HRESULT FailJoin(HRESULT result) {
    if (hostPeer_ != nullptr) enet_peer_reset(hostPeer_);
    hostPeer_ = nullptr;
    openState_ = OpenState::kIdle;
    return result;
  }

  Player* Find(DPID id) {
    for (Player& p : players_) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }

  // Host: players, and accepted machines that have not made theirs yet.
  DWORD Seats() const {
    DWORD seats = static_cast<DWORD>(players_.size());
    for (ENetPeer* peer : accepted_) {
      const bool hasPlayer =
          std::any_of(players_.begin(), players_.end(), [&](const Player& p) { return p.peer == peer; });
      if (!hasPlayer) ++seats;
    }
    return seats;
  }

  std::vector<ENetPeer*> Members() const { return accepted_; }

  // Host: a machine that connected but has made no player within the
  // seat hold loses its connection, and its seat with it: connections that
  // never join cannot fill the session. (A machine whose player was made
  // is no longer timed: once its player is destroyed it is told so before
  // it is let go.)
  void FreeSilentSeats() {
    const auto now = std::chrono::steady_clock::now();
    const auto hold = std::chrono::milliseconds(settings_.seatHoldMs);
    for (auto it = connectedAt_.begin(); it != connectedAt_.end();) {
      ENetPeer* peer = it->first;
      const bool hasPlayer =
          std::any_of(players_.begin(), players_.end(), [&](const Player& p) { return p.peer == peer; });
      if (hasPlayer || now - it->second < hold) {
        ++it;
        continue;
      }
      accepted_.erase(std::remove(accepted_.begin(), accepted_.end(), peer), accepted_.end());
      enet_peer_disconnect_now(peer, 0);
      it = connectedAt_.erase(it);
      Forget(peer);
    }
  }

  void SendReliable(ENetPeer* peer, const std::vector<u8>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
  }

  void SendMessage(ENetPeer* peer, const Message& m) {
    std::vector<u8> b{static_cast<u8>(Wire::kMessage)};
    AppendU32(b, m.from);
    AppendU32(b, m.to);
    PutBytes(b, m.bytes.data(), m.bytes.size());
    ENetPacket* packet = enet_packet_create(b.data(), b.size(), 0);
    if (enet_peer_send(peer, 1, packet) != 0) enet_packet_destroy(packet);
  }

  bool Dropped() {
    if (settings_.dropPercent == 0) return false;
    return std::uniform_int_distribution<u32>(0, 99)(drop_) < settings_.dropPercent;
  }

  void Queue(Player& p, Message m) {
    if (m.origin != 0) {
      Queued& q = queuedFrom_[m.origin];
      ++q.count;
      q.bytes += m.bytes.size();
    }
    p.queue.push_back(std::move(m));
    if (p.event != nullptr) SetEvent(p.event);
  }

  void QueueSystem(u32 code, DPID id, const std::string& name) {
    std::vector<u8> b;
    AppendU32(b, code);
    AppendU32(b, id);
    char shortName[DPSYS_MSG_NAME_SIZE] = {};
    std::memcpy(shortName, name.data(), std::min<std::size_t>(name.size(), DPSYS_MSG_NAME_SIZE - 1));
    PutBytes(b, shortName, sizeof shortName);
    for (Player& p : players_) {
      if (p.local) Queue(p, Message{DPID_SYSMSG, p.id, b});
    }
  }

  // A message taken by a player is no longer held for its connection.
  void Unqueued(const Message& m) {
    auto it = queuedFrom_.find(m.origin);
    if (m.origin == 0 || it == queuedFrom_.end()) return;
    it->second.count -= std::min<std::size_t>(it->second.count, 1);
    it->second.bytes -= std::min(it->second.bytes, m.bytes.size());
  }

  // Host: a connection gone, nothing of it is counted any longer.
  void Forget(ENetPeer* peer) {
    budgets_.erase(peer);
    connectedAt_.erase(peer);
    if (auto it = serial_.find(peer); it != serial_.end()) {
      queuedFrom_.erase(it->second);
      serial_.erase(it);
    }
  }

  // A game message to this machine's own players.
  void DeliverLocal(const Message& m) {
    for (Player& p : players_) {
      if (p.local && p.id != m.from && (m.to == DPID_ALLPLAYERS || m.to == p.id)) Queue(p, m);
    }
  }

  // Host: hands a message to its own players and to the machines of the
  // players it is for (never back to the machine it came from).
  void Route(const Message& m, ENetPeer* origin) {
    DeliverLocal(m);
    for (ENetPeer* peer : Members()) {
      if (peer == origin) continue;
      const bool wanted = std::any_of(players_.begin(), players_.end(), [&](const Player& p) {
        return p.peer == peer && (m.to == DPID_ALLPLAYERS || m.to == p.id);
      });
      if (wanted) SendMessage(peer, m);
    }
  }

  // Host: tells everyone else of a new player (and the system message on
  // this machine when the player is not its own).
  void Announce(const Player& p, ENetPeer* owner) {
    std::vector<u8> add{static_cast<u8>(Wire::kAdd), 1};
    AppendU32(add, p.id);
    PutText(add, p.name);
    PutBytes(add, p.data.data(), p.data.size());
    for (ENetPeer* peer : Members()) {
      if (peer != owner) SendReliable(peer, add);
    }
    if (!p.local) QueueSystem(DPSYS_CREATEPLAYERORGROUP, p.id, p.name);
  }

  // Host: a player leaves; everyone, its own machine too, is told.
  void RemovePlayer(DPID id) {
    Player* p = Find(id);
    if (p == nullptr) return;
    const std::string name = p->name;
    std::vector<u8> remove{static_cast<u8>(Wire::kRemove)};
    AppendU32(remove, id);
    PutText(remove, name);
    for (ENetPeer* peer : Members()) SendReliable(peer, remove);
    QueueSystem(DPSYS_DESTROYPLAYERORGROUP, id, name);
    players_.erase(std::remove_if(players_.begin(), players_.end(), [&](const Player& q) { return q.id == id; }),
                   players_.end());
  }

  // Host: whether a message from the machine fits its budget of
  // messages a second (a bucket refilled at that rate, holding a second's
  // worth); one that does not is lost.
  bool WithinBudget(ENetPeer* peer) {
    const double rate = settings_.messagesPerSecond;
    const auto now = std::chrono::steady_clock::now();
    auto [it, added] = budgets_.try_emplace(peer, Budget{rate, now});
    Budget& b = it->second;
    if (!added) {
      const double refill = std::chrono::duration<double>(now - b.at).count() * rate;
      b.tokens = std::min(rate, b.tokens + refill);
      b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
  }

  void DropPeer(ENetPeer* peer) {
    std::vector<DPID> gone;
    for (const Player& p : players_) {
      if (p.peer == peer) gone.push_back(p.id);
    }
    for (DPID id : gone) RemovePlayer(id);
    accepted_.erase(std::remove(accepted_.begin(), accepted_.end(), peer), accepted_.end());
    Forget(peer);
  }

  void HostReceive(ENetPeer* peer, Reader& in, Wire kind, bool reliable) {
    const bool member = std::find(accepted_.begin(), accepted_.end(), peer) != accepted_.end();
    if (kind == Wire::kOpen && !member) {
      const GUID instance = in.Guid();
      const bool ok = in.ok && instance == instance_ && Seats() < maxPlayers_;
      if (ok) accepted_.push_back(peer);
      SendReliable(peer, {static_cast<u8>(Wire::kOpenReply), static_cast<u8>(ok ? 1 : 0)});
      if (!ok) enet_peer_disconnect_later(peer, 0);
      return;
    }
    if (!member) return;
    if (kind == Wire::kCreate && reliable) {
      Player p;
      p.name = in.Text();
      p.data = in.Rest();
      p.peer = peer;
      const bool hasPlayer =
          std::any_of(players_.begin(), players_.end(), [&](const Player& q) { return q.peer == peer; });
      // Data larger than a player's can be makes no player.
      if (!in.ok || hasPlayer || p.data.size() > settings_.playerDataMost) {
        std::vector<u8> reply{static_cast<u8>(Wire::kCreateReply)};
        AppendU32(reply, 0);
        SendReliable(peer, reply);
        return;
      }
      p.id = nextId_++;
      // The new machine learns of the players already there, quietly, then
      // of its own id.
      for (const Player& q : players_) {
        std::vector<u8> add{static_cast<u8>(Wire::kAdd), 0};
        AppendU32(add, q.id);
        PutText(add, q.name);
        PutBytes(add, q.data.data(), q.data.size());
        SendReliable(peer, add);
      }
      std::vector<u8> reply{static_cast<u8>(Wire::kCreateReply)};
      AppendU32(reply, p.id);
      SendReliable(peer, reply);
      players_.push_back(p);
      Announce(players_.back(), peer);
      // It joined: its seat is its player's now, kept until it leaves.
      connectedAt_.erase(peer);
      return;
    }
    if (kind == Wire::kSetData && reliable) {
      const DPID id = in.U32();
      Player* p = Find(id);
      // A machine changes only its own players' data, to data a player can
      // have, and within the budget its messages share: a change that is
      // not is neither kept nor passed on.
      if (!in.ok || p == nullptr || p->peer != peer || in.n > settings_.playerDataMost) return;
      if (!WithinBudget(peer)) return;
      p->data = in.Rest();
      std::vector<u8> set{static_cast<u8>(Wire::kSetData)};
      AppendU32(set, id);
      PutBytes(set, p->data.data(), p->data.size());
      for (ENetPeer* other : Members()) {
        if (other != peer) SendReliable(other, set);
      }
      QueueSystem(DPSYS_SETPLAYERORGROUPDATA, id, p->name);
      return;
    }
    if (kind == Wire::kMessage && !reliable) {
      Message m;
      m.from = in.U32();
      m.to = in.U32();
      m.bytes = in.Rest();
      m.origin = serial_.count(peer) != 0 ? serial_[peer] : 0;
      const Player* sender = Find(m.from);
      // A machine speaks only for its own players.
      if (!in.ok || sender == nullptr || sender->peer != peer) return;
      if (!WithinBudget(peer) || Dropped()) return;
      Route(m, peer);
    }
  }

  void ClientReceive(Reader& in, Wire kind, bool reliable) {
    if (kind == Wire::kOpenReply && openState_ == OpenState::kAsked) {
      openState_ = in.U8() == 1 && in.ok ? OpenState::kAccepted : OpenState::kRefused;
      changed_.notify_all();
      return;
    }
    if (kind == Wire::kCreateReply && createdId_ == kCreatePending) {
      const DPID id = in.U32();
      createdId_ = in.ok ? id : 0;
      if (createdId_ != 0) {
        pendingLocal_.id = createdId_;
        players_.push_back(std::move(pendingLocal_));
      }
      pendingLocal_ = Player{};
      changed_.notify_all();
      return;
    }
    if (kind == Wire::kAdd && reliable) {
      const bool announce = in.U8() == 1;
      Player p;
      p.id = in.U32();
      p.name = in.Text();
      p.data = in.Rest();
      if (!in.ok || p.id == 0 || Find(p.id) != nullptr) return;
      players_.push_back(p);
      if (announce) QueueSystem(DPSYS_CREATEPLAYERORGROUP, p.id, p.name);
      return;
    }
    if (kind == Wire::kRemove && reliable) {
      const DPID id = in.U32();
      const std::string name = in.Text();
      if (!in.ok || Find(id) == nullptr) return;
      // The machine whose player goes hears of it too, before the player
      // is gone from its table.
      QueueSystem(DPSYS_DESTROYPLAYERORGROUP, id, name);
      Player* p = Find(id);
      if (!p->local) {
        players_.erase(std::remove_if(players_.begin(), players_.end(), [&](const Player& q) { return q.id == id; }),
                       players_.end());
      } else {
        destroyedLocal_ = true;
      }
      return;
    }
    if (kind == Wire::kSetData && reliable) {
      const DPID id = in.U32();
      Player* p = Find(id);
      if (!in.ok || p == nullptr || p->local) return;
      p->data = in.Rest();
      QueueSystem(DPSYS_SETPLAYERORGROUPDATA, id, p->name);
      return;
    }
    if (kind == Wire::kMessage && !reliable) {
      Message m;
      m.from = in.U32();
      m.to = in.U32();
      m.bytes = in.Rest();
      if (!in.ok || m.from == DPID_SYSMSG || Dropped()) return;
      DeliverLocal(m);
    }
  }

  void Handle(const ENetEvent& ev) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // ENet's own throttle drops unreliable packets while the round trip
        // grows (a busy machine): the game resends what must arrive, and
        // losing its pad words on top of that only stalls it. No throttle,
        // on either side (the call tells the other side too).
        enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        enet_peer_timeout(ev.peer, 0, settings_.keepaliveMs, settings_.keepaliveMs);
        enet_peer_ping_interval(ev.peer, std::max<u32>(50, settings_.keepaliveMs / 8));
        if (role_ == Role::kHost) {
          connectedAt_[ev.peer] = std::chrono::steady_clock::now();
          serial_[ev.peer] = nextSerial_++;
        }
        if (ev.peer == hostPeer_ && openState_ == OpenState::kConnecting) {
          openState_ = OpenState::kConnected;
          changed_.notify_all();
        }
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (role_ == Role::kHost) {
          DropPeer(ev.peer);
        } else if (ev.peer == hostPeer_) {
          hostPeer_ = nullptr;
          if (role_ == Role::kClient && !destroyedLocal_) {
            // Every other player was reached through the host: each is seen
            // to leave, as a player who leaves is, and then the session.
            std::vector<std::pair<DPID, std::string>> gone;
            for (const Player& p : players_) {
              if (!p.local) gone.emplace_back(p.id, p.name);
            }
            for (const auto& [id, name] : gone) QueueSystem(DPSYS_DESTROYPLAYERORGROUP, id, name);
            players_.erase(std::remove_if(players_.begin(), players_.end(), [](const Player& q) { return !q.local; }),
                           players_.end());
            QueueSystem(DPSYS_SESSIONLOST, 0, "");
          }
          if (openState_ != OpenState::kAccepted) openState_ = OpenState::kFailed;
          changed_.notify_all();
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        Reader in{ev.packet->data, ev.packet->dataLength};
        const Wire kind = static_cast<Wire>(in.U8());
        const bool reliable = (ev.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        if (in.ok) {
          if (role_ == Role::kHost) {
            HostReceive(ev.peer, in, kind, reliable);
          } else if (ev.peer == hostPeer_) {
            ClientReceive(in, kind, reliable);
          }
        }
        enet_packet_destroy(ev.packet);
        break;
      }
      default:
        break;
    }
  }

  void Service() {
    while (!stop_) {
      ENetSocket socket = ENET_SOCKET_NULL;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (host_ != nullptr) {
          Servicing = this;
          ENetEvent ev;
          bool busy = false;
          guarded_ = 0;
          while (host_ != nullptr && enet_host_service(host_, &ev, 0) > 0) {
            Handle(ev);
            busy = true;
          }
          if (host_ != nullptr && role_ == Role::kHost) {
            DropOverHeld(busy || guarded_ != 0);
            ReleaseHalfOpen();
            FreeSilentSeats();
          }
          if (host_ != nullptr) enet_host_flush(host_);
          Servicing = nullptr;
        }
        if (host_ != nullptr) socket = host_->socket;
      }
      if (socket == ENET_SOCKET_NULL) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      // Until a datagram arrives, 1 ms at most, without the lock. Should a
      // call close the socket meanwhile, the wait ends early and the next
      // turn sees the host it left.
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      enet_socket_wait(socket, &condition, 1);
    }
  }

  const DirectPlaySettings settings_;
  std::atomic<ULONG> refs_{1};
  std::atomic<bool> stop_{false};
  std::thread service_;

  // Everything below is guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::mt19937 drop_;
  ENetHost* host_ = nullptr;
  Provider provider_ = Provider::kNone;
  Role role_ = Role::kNone;
  std::vector<ENetAddress> targets_;
  std::map<GuidKey, FoundSession> found_;
  std::chrono::steady_clock::time_point lastQuery_{};  // when the last search was sent
  GUID instance_{};
  GUID application_{};
  std::string sessionName_;
  DWORD maxPlayers_ = 0;
  std::vector<Player> players_;
  std::vector<ENetPeer*> accepted_;  // host: the machines in the session
  // Host: when each machine that has not made a player yet connected.
  std::map<ENetPeer*, std::chrono::steady_clock::time_point> connectedAt_;
  // Host: what is left of each machine's budget of messages, and when it
  // was last counted.
  struct Budget {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  std::map<ENetPeer*, Budget> budgets_;
  // Host: each connection's serial (messages name it, as the connection
  // may be gone and its slot used again before they are taken), and the
  // messages from it that this machine's players have not taken yet.
  std::map<ENetPeer*, u64> serial_;
  u64 nextSerial_ = 1;
  struct Queued {
    std::size_t count = 0;
    std::size_t bytes = 0;
  };
  std::map<u64, Queued> queuedFrom_;
  std::set<ENetPeer*> overHeld_;  // host: connections to drop after this turn's events
  std::size_t guarded_ = 0;       // host: datagrams of connections looked at this turn
  // Host: since when each connect not completed has waited.
  struct HalfOpen {
    enet_uint32 connectID;
    std::chrono::steady_clock::time_point since;
  };
  std::map<ENetPeer*, HalfOpen> halfOpen_;
  u64 peakHeldCommands_ = 0;
  u64 peakHeldBytes_ = 0;
  u32 droppedForHolding_ = 0;
  u32 halfOpenLetGo_ = 0;
  u32 answersRefused_ = 0;
  ENetAddress answerFrom_{};  // search: whose answers are taken (0: anyone's)
  ENetPeer* hostPeer_ = nullptr;     // client: the host
  OpenState openState_ = OpenState::kIdle;
  DPID createdId_ = 0;
  Player pendingLocal_;  // client: the player CreatePlayer waits to be given an id
  DPID nextId_ = 1;
  bool destroyedLocal_ = false;
};

class LobbyObject final : public IDirectPlayLobbyA {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryOwn<IDirectPlayLobbyA>(this, IID_IDirectPlayLobby2A, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                DWORD* size) override {
    if (elements == nullptr || size == nullptr) return DPERR_INVALIDPARAMS;
    std::vector<u8> block;
    for (DWORD i = 0; i < count; ++i) {
      if (elements[i].dwDataSize != 0 && elements[i].lpData == nullptr) return DPERR_INVALIDPARAMS;
      PutGuid(block, elements[i].guidDataType);
      AppendU32(block, elements[i].dwDataSize);
      if (elements[i].guidDataType == DPAID_ServiceProvider && elements[i].dwDataSize == 16) {
        PutGuid(block, *static_cast<const GUID*>(elements[i].lpData));
      } else {
        PutBytes(block, elements[i].lpData, elements[i].dwDataSize);
      }
    }
    if (address == nullptr || *size < block.size()) {
      *size = static_cast<DWORD>(block.size());
      return DPERR_BUFFERTOOSMALL;
    }
    std::memcpy(address, block.data(), block.size());
    *size = static_cast<DWORD>(block.size());
    return DP_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

DirectPlaySettings GetDirectPlaySettings() {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  return Settings();
}

void SetDirectPlaySettings(const DirectPlaySettings& settings) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings() = settings;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (outer != nullptr || clsid != CLSID_DirectPlay) return E_NOINTERFACE;
  auto* object = new DirectPlayObject;
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

HRESULT DirectPlayLobbyCreateA(GUID*, IDirectPlayLobbyA** out, IUnknown* outer, void*, DWORD) {
  if (out == nullptr || outer != nullptr) return DPERR_INVALIDPARAMS;
  *out = new LobbyObject;
  return DP_OK;
}

void DirectPlayVanishForTest(IDirectPlay3A* object) {
  static_cast<DirectPlayObject*>(object)->Vanish();
}

u16 DirectPlayPortForTest(IDirectPlay3A* object) { return static_cast<DirectPlayObject*>(object)->Port(); }

u64 DirectPlayBytesSentForTest(IDirectPlay3A* object) { return static_cast<DirectPlayObject*>(object)->BytesSent(); }

DirectPlayCounts DirectPlayCountsForTest(IDirectPlay3A* object) {
  return static_cast<DirectPlayObject*>(object)->HeldCounts();
}

}  // namespace tarvex
