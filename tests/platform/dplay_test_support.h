// A machine of a network session for tests: one session object with its
// receive event, and the few steps tests take with it (connect, host, find,
// join, wait for messages). Loopback only.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay.h"

namespace tarvex {

// Wraps the DirectPlay calls that multiplayer tests repeat, and turns a session's message queue
// into waits with a deadline. The fixture picks a free port range and installs it in the shared
// settings before a machine is made. A machine is connected first; then it either hosts, or finds
// a session and joins it by the GUID found. Received messages go into one list per machine, and a
// wait takes the first one it wants from there, so tests may ask in another order than that of
// arrival.
struct DplayFound {
  GUID instance;
  std::string name;
  u32 players;
};

struct DplayMessage {
  DPID from = 0;
  DPID to = 0;
  std::vector<u8> bytes;
};

// Assembles the word from single bytes, lowest first, so neither alignment nor the host's byte
// order matters: 78 56 34 12 gives 0x12345678. A message too short for the word gives 0, which a
// caller can't tell from a stored 0.
inline u32 DplayWord(const std::vector<u8>& b, std::size_t at) {
  if (b.size() < at + 4) return 0;
  return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
         static_cast<u32>(b[at + 3]) << 24;
}
inline DPID DplaySystemId(const DplayMessage& m) { return DplayWord(m.bytes, DPSYS_MSG_ID); }
// Anything shorter than a full system message gives an empty name. Otherwise the name runs to its
// first zero byte, so the message must hold one after DPSYS_MSG_NAME.
inline std::string DplaySystemName(const DplayMessage& m) {
  if (m.bytes.size() < DPSYS_MSG_SIZE) return {};
  return std::string(reinterpret_cast<const char*>(m.bytes.data() + DPSYS_MSG_NAME));
}

// Polls until ready() holds or the time is up (by default longer than a
// stall of a loaded machine; a wait that is answered ends at once).
inline bool WaitFor(const std::function<bool()>& ready,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it runs at least once even with a timeout of 0.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Binds without address reuse on the wildcard address, so a socket holding the port on one local
// address also makes it count as taken. Failing to get a socket counts as taken too.
inline bool DplayPortFree(u16 port) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return free;
}

// A base of span free UDP ports, chosen at random so that runs side by
// side do not meet; 0 when none was found.
inline u16 FreeDplayBasePort(u16 span) {
  std::mt19937 gen(std::random_device{}());
  // The upper bound leaves room above the base: 60000 with a span of 16 ends at 60015, well inside
  // a u16.
  std::uniform_int_distribution<int> pick(20000, 60000);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const u16 base = static_cast<u16>(pick(gen));
    bool free = true;
    for (u16 i = 0; i < span && free; ++i) free = DplayPortFree(static_cast<u16>(base + i));
    if (free) return base;
  }
  return 0;
}

class DplayMachine {
 public:
  DplayMachine() {
    void* object = nullptr;
    CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay3A, &object);
    dp = static_cast<IDirectPlay3A*>(object);
    event = CreateEventA(nullptr, FALSE, FALSE, "MsgTrig");
  }
  // The machine owns one reference to the session object and one event handle; a copy would
  // release both twice.
  DplayMachine(const DplayMachine&) = delete;
  DplayMachine& operator=(const DplayMachine&) = delete;
  ~DplayMachine() {
    // The session goes first because its player was created with this event and may signal it
    // until then.
    if (dp != nullptr) dp->Release();
    CloseHandle(event);
  }

  HRESULT Connect(const GUID& provider, const std::string& address) {
    IDirectPlayLobbyA* lobby = nullptr;
    if (DirectPlayLobbyCreateA(nullptr, &lobby, nullptr, nullptr, 0) != DP_OK) return E_FAIL;
    std::vector<DPCOMPOUNDADDRESSELEMENT> elements = {{DPAID_ServiceProvider, 16, &provider}};
    const GUID& kind = provider == DPSPGUID_MODEM ? DPAID_Phone : DPAID_INet;
    // Declared outside the branch because the element keeps only a pointer to it, which must stay
    // valid until the address is built.
    DPCOMPORTADDRESS port{1, 9600, 0, 0, 0};
    if (provider == DPSPGUID_SERIAL) {
      elements.push_back({DPAID_ComPort, sizeof port, &port});
    } else if (provider != DPSPGUID_IPX) {
      elements.push_back({kind, static_cast<DWORD>(address.size() + 1), address.c_str()});
    }
    DWORD size = 0;
    std::vector<u8> block;
    HRESULT hr;
    // The first pass has no buffer and only learns the size; the second fills the block. Any other
    // result, good or bad, ends the loop.
    while ((hr = lobby->CreateCompoundAddress(elements.data(), static_cast<DWORD>(elements.size()),
                                              block.empty() ? nullptr : block.data(), &size)) == DPERR_BUFFERTOOSMALL) {
      block.resize(size);
    }
    lobby->Release();
    if (hr != DP_OK) return hr;
    return dp->InitializeConnection(block.data(), 0);
  }

  HRESULT Host(const GUID& app, const std::string& session, const std::string& player) {
    DPSESSIONDESC2 desc;
    desc.dwFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
    desc.guidApplication = app;
    desc.lpszSessionNameA = session.c_str();
    desc.dwMaxPlayers = 4;
    HRESULT hr = dp->Open(&desc, DPOPEN_CREATE | DPOPEN_RETURNSTATUS);
    if (hr != DP_OK) return hr;
    return CreateLocalPlayer(player, DPPLAYER_SERVERPLAYER);
  }

  // The instance is the one FindSessions reported. The player can only be created once the session
  // is open, hence the early return.
  HRESULT Join(const GUID& instance, const std::string& player) {
    DPSESSIONDESC2 desc;
    desc.guidInstance = instance;
    HRESULT hr = dp->Open(&desc, DPOPEN_JOIN);
    if (hr != DP_OK) return hr;
    return CreateLocalPlayer(player, 0);
  }

  // Searches until want sessions (those pred accepts) answered, or the
  // time is up; the last list.
  std::vector<DplayFound> FindSessions(const GUID& app, std::size_t want,
                                       const std::function<bool(const DplayFound&)>& pred,
                                       DWORD flags = DPENUMSESSIONS_AVAILABLE,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    std::vector<DplayFound> found;
    WaitFor(
        [&] {
          // Each poll starts from an empty list; otherwise a session that answers two searches
          // would count twice towards want.
          found.clear();
          DPSESSIONDESC2 desc;
          desc.guidApplication = app;
          dp->EnumSessions(
              &desc, 0,
              [](const DPSESSIONDESC2* s, DWORD*, DWORD f, void* context) -> BOOL {
                // At the time-out there is no session description to read, so this test comes
                // before s is used. Returning FALSE ends the search instead of extending it.
                if (f & DPESC_TIMEDOUT) return FALSE;
                static_cast<std::vector<DplayFound>*>(context)->push_back(
                    {s->guidInstance, s->lpszSessionNameA, s->dwCurrentPlayers});
                return TRUE;
              },
              &found, flags);
          // Filtering precedes the count, so want refers to accepted sessions only. An empty pred
          // accepts everything.
          std::erase_if(found, [&](const DplayFound& f) { return pred && !pred(f); });
          return found.size() >= want;
        },
        timeout);
    return found;
  }

  std::vector<std::string> PlayerNames() {
    std::vector<std::string> names;
    dp->EnumPlayers(
        nullptr,
        [](DPID, DWORD, const DPNAME* name, DWORD, void* context) -> BOOL {
          static_cast<std::vector<std::string>*>(context)->push_back(name->lpszShortNameA);
          return TRUE;
        },
        &names, 0);
    return names;
  }

  // The next game message (system messages are kept aside).
  std::optional<DplayMessage> WaitGame(std::chrono::milliseconds timeout) {
    return Wait(timeout, [](const DplayMessage& m) { return m.from != DPID_SYSMSG; });
  }
  std::optional<DplayMessage> WaitSystem(u32 code, std::chrono::milliseconds timeout) {
    return Wait(timeout, [code](const DplayMessage& m) { return m.from == DPID_SYSMSG && DplayWord(m.bytes, 0) == code; });
  }
  // The timeout applies afresh to each message, so the call can take up to most times as long.
  // With most = 3 and one message there, it returns 1 after a single full timeout.
  int CountSystem(u32 code, std::chrono::milliseconds timeout, int most) {
    int n = 0;
    while (n < most && WaitSystem(code, timeout).has_value()) ++n;
    return n;
  }
  void DrainSystem() {
    // Gives messages already on their way over loopback time to arrive, so that they are discarded
    // here and not met by a later wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (Take().has_value()) {
    }
    aside_.erase(std::remove_if(aside_.begin(), aside_.end(), [](const DplayMessage& m) { return m.from == DPID_SYSMSG; }),
                 aside_.end());
  }

  IDirectPlay3A* dp = nullptr;
  HANDLE event = nullptr;
  // Filled in by CreatePlayer during Host or Join; 0 before that.
  DPID id = 0;

 private:
  HRESULT CreateLocalPlayer(const std::string& player, DWORD flags) {
    DPNAME name;
    name.lpszShortNameA = player.c_str();
    u8 data[24] = {};
    return dp->CreatePlayer(&id, &name, event, data, sizeof data, flags);
  }

  std::optional<DplayMessage> Take() {
    DplayMessage m;
    DWORD size = 0;
    // Called without a buffer to learn the size; the message stays queued, and the second call
    // fetches it.
    HRESULT hr = dp->Receive(&m.from, &m.to, DPRECEIVE_ALL, nullptr, &size);
    if (hr == DPERR_BUFFERTOOSMALL) {
      m.bytes.resize(size);
      hr = dp->Receive(&m.from, &m.to, DPRECEIVE_ALL, m.bytes.data(), &size);
    }
    if (hr != DP_OK) return std::nullopt;
    // Stored here as well as returned: Wait and DrainSystem use the result only to see whether the
    // queue is empty, and then work on the list.
    aside_.push_back(m);
    return m;
  }

  std::optional<DplayMessage> Wait(std::chrono::milliseconds timeout,
                                   const std::function<bool(const DplayMessage&)>& wanted) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (Take().has_value()) {
      }
      for (auto it = aside_.begin(); it != aside_.end(); ++it) {
        if (wanted(*it)) {
          // Copied before the erase, which destroys the element.
          DplayMessage m = *it;
          aside_.erase(it);
          return m;
        }
      }
      // Checked after the scan, so a timeout of 0 still finds a message that is already there.
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      // The short limit means a missed signal delays the next look at the queue by 5 ms at most.
      WaitForSingleObject(event, 5);
    }
  }

  std::deque<DplayMessage> aside_;
};

// A test of machines on loopback ports of their own, with the keepalive and
// connect time-out it asks for; the machines are closed and the session
// settings put back after the test.
class DplayMachinesTest : public ::testing::Test {
 protected:
  DplayMachinesTest(u32 keepaliveMs, u32 connectTimeoutMs)
      : keepaliveMs_(keepaliveMs), connectTimeoutMs_(connectTimeoutMs) {}

  void SetUp() override {
    // Saved before anything can fail: GoogleTest runs TearDown even after a fatal failure in
    // SetUp, and it puts this value back.
    saved_ = GetDirectPlaySettings();
    DirectPlaySettings s;
    s.basePort = FreeDplayBasePort(16);
    s.portSpan = 16;
    s.keepaliveMs = keepaliveMs_;
    s.connectTimeoutMs = connectTimeoutMs_;
    SetDirectPlaySettings(s);
    ASSERT_NE(s.basePort, 0);
  }
  void TearDown() override {
    // Machines close while the settings they were opened under still hold.
    machines_.clear();
    SetDirectPlaySettings(saved_);
  }

  // A new machine connected to the address.
  DplayMachine& NewMachine(const std::string& address = "127.0.0.1") {
    machines_.push_back(std::make_unique<DplayMachine>());
    DplayMachine& m = *machines_.back();
    // A function that returns a value can't use ASSERT, so a failed connect is recorded and the
    // test goes on with the machine.
    EXPECT_EQ(m.Connect(DPSPGUID_TCPIP, address), DP_OK);
    return m;
  }

  DirectPlaySettings saved_;
  // Held by pointer so that references from NewMachine stay valid when the vector grows.
  std::vector<std::unique_ptr<DplayMachine>> machines_;

 private:
  u32 keepaliveMs_, connectTimeoutMs_;
};

}  // namespace tarvex
