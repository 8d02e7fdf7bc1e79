#include "net_race.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend/course_items.h"
#include "headless_race.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "net/network.h"
#include "platform/dplay.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"

namespace tarvex::racerun {

namespace {

using Clock = std::chrono::steady_clock;

// The game's wait for the players of a session before its race and a
// joining machine's for the host's race to start.
constexpr u32 PlayersWaitMs = 60000;
// How long a joining machine looks for the host's session (the host may
// still be starting).
constexpr u32 SearchMs = 10000;

bool WholeNumber(std::string_view text, long low, long high, int* value) {
  long v = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || at != end || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// A test's slow machine (TARVEX_NET_HOLD=FRAME:MS): at the start of race
// loop frame FRAME (its NetFrame) the main thread stops for MS ms, as a
// machine still loading its course would, while its network thread goes on
// receiving. A client holds once the host's frame for it has come, so that
// it is late with its acknowledgement, not merely early at the frame. MS 0
// stops the whole process there (SIGSTOP) until it is sent SIGCONT.
struct HeldFrame {
  u32 frame = 0;
  u32 ms = 0;
};
HeldFrame Held;

void ExchangePadsAfterHold() {
  if (Held.frame != 0 && NetFrame == Held.frame) {
    if (IsHost == 0) WaitForSingleObject(hHandshake2, GetNetSyncTimes().clientFirstWaitMs);
    if (Held.ms == 0) {
      std::raise(SIGSTOP);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(Held.ms));
    }
  }
  NetExchangePads();
}

HeldFrame HeldFrameFromEnvironment() {
  HeldFrame held;
  const char* text = std::getenv("TARVEX_NET_HOLD");
  if (text == nullptr) return held;
  const std::string_view v = text;
  const std::size_t colon = v.find(':');
  int frame = 0, ms = 0;
  if (colon == std::string_view::npos || !WholeNumber(v.substr(0, colon), 1, 1 << 30, &frame) ||
      !WholeNumber(v.substr(colon + 1), 0, 600000, &ms)) {
    return held;
  }
  held.frame = static_cast<u32>(frame);
  held.ms = static_cast<u32>(ms);
  return held;
}

// Options the network keeps for itself, with a value each.
constexpr std::string_view NetValueOptions[] = {"--host", "--peers", "--join", "--sync", "--net-timeouts"};
// Race options a network race sets itself.
constexpr std::string_view SetByTheSession[] = {"--racers", "--players", "--mode", "--views", "--demo", "--record"};
// What a joining machine may choose: the race is the host's.
constexpr std::string_view JoinerOptions[] = {"--pads", "--frames", "--racer-state", "--places",    "--soft",
                                              "--grab", "--grab-every", "--follow",   "--pads-out"};

template <std::size_t N>
bool Among(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

u32 Scaled(u32 ms, int percent) { return std::max<u32>(1, static_cast<u32>(static_cast<u64>(ms) * percent / 100)); }

template <typename Done>
bool WaitUntil(u32 ms, Done done) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether any of the players is still in the session.
bool AnyPlayerStays(const std::vector<DPID>& players) {
  std::lock_guard<std::mutex> lock(NetLock);
  if (lpDirectPlay3A == nullptr) return false;
  struct Search {
    const std::vector<DPID>* players;
    bool found = false;
  } search{&players};
  lpDirectPlay3A->EnumPlayers(
      nullptr,
      [](DPID id, DWORD, const DPNAME*, DWORD, void* context) -> BOOL {
        auto* s = static_cast<Search*>(context);
        s->found = s->found || std::find(s->players->begin(), s->players->end(), id) != s->players->end();
        return TRUE;
      },
      &search, 0);
  return search.found;
}

bool Connect(const std::string& address, std::string* error) {
  if (InitDirectPlay() != 1) {
    *error = "the network could not be started (see tarvex.log)";
    return false;
  }
  CopyNetText(IPAddress, sizeof IPAddress, address.c_str());
  if (tarvex::Connect(DPSPGUID_TCPIP) != 1) {
    *error = "no TCP/IP connection to " + (address.empty() ? std::string("the local network") : address);
    return false;
  }
  return true;
}

// The course choice of the lobby that races `course`.
s16 CourseChoice(int course) {
  for (s16 i = 0; i < CourseItemCount; ++i) {
    if (CourseItems[i].course == course) return i;
  }
  return 0;
}

bool Host(const Options& o, const NetOptions& n, std::string* error) {
  if (!Connect("", error)) return false;
  CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "Host");
  LocalPlayerData.type = static_cast<u32>(o.chars[0]);
  if (CreateSession("racerun", "Host") != 1) {
    *error = "no session could be opened on port " + std::to_string(n.port) + " (is it in use?)";
    return false;
  }
  CreateMsgThread();
  const bool all = WaitUntil(Scaled(PlayersWaitMs, n.timeoutPercent), [&] {
    return EnumeratePlayers() == 1 && ePlyrCount >= static_cast<u32>(n.peers);
  });
  if (!all) {
    *error = "only " + std::to_string(ePlyrCount) + " of " + std::to_string(n.peers) +
             " machines joined the session on port " + std::to_string(n.port);
    return false;
  }

  // The lobby's game settings.
  NetGameInfo info{};
  info.type = NetGameInfoType;
  info.Course = CourseChoice(o.course);
  info.Mode = o.submode == SUB_BALLOONS ? 1 : 0;
  if (!o.weather || !o.timeOfDay) LoopSteps.ChooseWeather();
  info.Weather = static_cast<s16>(o.weather ? *o.weather : Weather);
  info.Time = static_cast<s16>(o.timeOfDay ? *o.timeOfDay : TimeOfDay);
  info.options = n.sync == 3 ? 1 : 0;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    for (u32 i = 0; i < NetMaxPlayers; ++i) CopyNetText(info.names[i], NetNameSize, PlayerList.entries[i].name);
  }
  CurrentGameInfo = info;

  BuildNetPlayerTable();
  {
    // The characters of the command line, slot by slot, in place of the
    // ones the players chose in the lobby.
    std::lock_guard<std::mutex> lock(NetLock);
    for (u32 i = 0; i < ePlyrCount && i < NetMaxPlayers; ++i) {
      const int character = static_cast<int>(i) < o.racers ? o.chars[i] : 0;
      PlayerList.entries[i].type = static_cast<u32>(character);
      Players[i].type = static_cast<s16>(character);
    }
  }
  // Once, as the game's lobby sends it: the race's first frames send it
  // again to a machine that has not answered.
  SendNetPlayerTable();
  return true;
}

// ADDR:PORT: the port into *port.
bool SplitAddress(const std::string& address, int* port) {
  const std::size_t colon = address.rfind(':');
  return colon != std::string::npos && colon > 0 &&
         WholeNumber(std::string_view(address).substr(colon + 1), 1, 65535, port);
}

bool Join(const NetOptions& n, std::string* error) {
  if (!Connect(n.join, error)) return false;
  CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "Guest");
  LocalPlayerData.type = 0;
  if (!WaitUntil(Scaled(SearchMs, n.timeoutPercent), [] { return EnumSessions() == DP_OK && SessionCount >= 1; })) {
    *error = "no session answers at " + n.join;
    return false;
  }
  if (JoinSession(0, "Guest") != 1) {
    *error = "the session at " + n.join + " could not be joined (see tarvex.log)";
    return false;
  }
  CreateMsgThread();
  const bool started = WaitUntil(Scaled(PlayersWaitMs, n.timeoutPercent), [] {
    std::lock_guard<std::mutex> lock(NetLock);
    return NetGame == 1u;
  });
  if (!started) {
    *error = "the host at " + n.join + " did not start the race";
    return false;
  }
  return true;
}

}  // namespace

bool IsNetworkCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--host" || a == "--join") return true;
  }
  return false;
}

const char* NetworkUsageText() {
  return "       racerun --host PORT --peers N --course N --chars A,B,... --frames N\n"
         "               [--sync 1|3] [race options] [--net-timeouts PERCENT]\n"
         "       racerun --join ADDR:PORT [--pads FILE] [--frames N] [--follow] [--pads-out FILE]\n"
         "               [--net-timeouts PERCENT]\n"
         "  --host PORT     open a network race on PORT and wait (60 s) for N - 1 machines\n"
         "  --peers N       the machines of the race, 2 to 4, the host included; --chars\n"
         "                  gives one character for each, by slot (the host first)\n"
         "  --sync S        1 lock-step (default), 3 the host sends the racers' state\n"
         "  --join A:P      join the race of the host at address A, port P; the host\n"
         "                  chooses the race; --frames defaults to the whole race\n"
         "  --net-timeouts  the network's waits as a percentage of the game's (default 100):\n"
         "                  for the frames, the acknowledgements, joining and silent machines\n"
         "A network machine's pad script drives its own racer: player 0.\n";
}

bool ParseNetworkOptions(int argc, char** argv, Options* o, NetOptions* n, std::string* error) {
  // The network's options out, the rest for the race's own parser.
  std::vector<std::string> rest = {argv[0]};
  bool havePeers = false, haveSync = false, haveJoin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (!Among(NetValueOptions, name)) {
      rest.emplace_back(name);
      continue;
    }
    if (i + 1 >= argc) {
      *error = std::string(name) + " needs a value";
      return false;
    }
    const std::string_view value = argv[++i];
    if (name == "--host") {
      if (n->host || !WholeNumber(value, 1, 65535, &n->port)) {
        *error = "--host takes one port, 1 to 65535 (got \"" + std::string(value) + "\")";
        return false;
      }
      n->host = true;
    } else if (name == "--peers") {
      if (!WholeNumber(value, 2, 4, &n->peers)) {
        *error = "--peers must be 2 to 4 machines, the host included (got \"" + std::string(value) + "\")";
        return false;
      }
      havePeers = true;
    } else if (name == "--join") {
      // The address is checked when it is used: a bad one fails the run
      // as an unreachable one does.
      if (haveJoin) {
        *error = "--join is given twice: join one host";
        return false;
      }
      n->join = value;
      haveJoin = true;
    } else if (name == "--sync") {
      if (value != "1" && value != "3") {
        *error = "--sync must be 1 (lock-step) or 3 (racer-state) (got \"" + std::string(value) + "\")";
        return false;
      }
      n->sync = value[0] - '0';
      haveSync = true;
    } else if (name == "--net-timeouts") {
      if (!WholeNumber(value, 1, 1000, &n->timeoutPercent)) {
        *error = "--net-timeouts must be a percentage 1 to 1000 (got \"" + std::string(value) + "\")";
        return false;
      }
    }
  }
  if (n->host == haveJoin) {
    *error = "give --host PORT or --join ADDR:PORT, not both";
    return false;
  }
  for (std::size_t k = 1; k < rest.size(); ++k) {
    const std::string_view name = rest[k];
    if (name.rfind("--", 0) != 0) continue;
    if (Among(SetByTheSession, name)) {
      *error = std::string(name) + " is set by the network race: every machine races, one view each";
      return false;
    }
    if (!n->host && !Among(JoinerOptions, name)) {
      *error = std::string(name) + " is the host's choice: a joining machine takes the race from the host";
      return false;
    }
  }
  if (n->host) {
    if (!havePeers) {
      *error = "--host needs --peers N, the machines of the race";
      return false;
    }
    const std::string count = std::to_string(n->peers);
    for (const char* a : {"--racers", count.c_str(), "--players", count.c_str(), "--mode", "1"}) rest.emplace_back(a);
  } else {
    if (havePeers || haveSync) {
      *error = std::string(havePeers ? "--peers" : "--sync") +
               " is the host's choice: a joining machine takes the race from the host";
      return false;
    }
    // The race is the host's: these stand in for it until its table comes.
    for (const char* a : {"--course", "1", "--chars", "0", "--racers", "1", "--players", "1"}) rest.emplace_back(a);
    if (std::find(rest.begin(), rest.end(), "--frames") == rest.end()) {
      rest.emplace_back("--frames");
      rest.emplace_back("2147483647");
    }
  }
  std::vector<char*> args;
  for (std::string& a : rest) args.push_back(a.data());
  if (!ParseOptions(static_cast<int>(args.size()), args.data(), o, error)) return false;
  if (n->host && o->submode != SUB_RACE && o->submode != SUB_BALLOONS) {
    *error = "--submode of a network race is 0 (a race) or 3 (the balloon game)";
    return false;
  }
  o->network = true;
  return true;
}

int RunNetworkRace(const Options& options, const NetOptions& net, const PadScript& script, std::FILE* out) {
  if (!StartGame(options.depth)) {
    std::fprintf(stderr, "racerun: the display framework could not be made (see tarvex.log)\n");
    StopGame();
    return ExitFailed;
  }
  const int percent = net.timeoutPercent;
  const NetSyncTimes game;
  SetNetSyncTimes({Scaled(game.clientWaitMs, percent), Scaled(game.clientFirstWaitMs, percent),
                   Scaled(game.hostAckMs, percent), Scaled(game.hostFirstAckMs, percent)});
  int port = net.port;
  if (!net.host && !SplitAddress(net.join, &port)) {
    std::fprintf(stderr, "racerun: \"%s\" is not an address and port ADDR:PORT\n", net.join.c_str());
    StopGame();
    return ExitFailed;
  }
  DirectPlaySettings settings = GetDirectPlaySettings();
  settings.basePort = static_cast<u16>(port);
  settings.portSpan = 1;
  // Joining (the connection, the session and the player, each answered by
  // the host) is one of the network's waits, and so is the session's wait
  // for a silent machine.
  settings.connectTimeoutMs = Scaled(settings.connectTimeoutMs, percent);
  settings.keepaliveMs = Scaled(settings.keepaliveMs, percent);
  settings.seatHoldMs = Scaled(settings.seatHoldMs, percent);
  SetDirectPlaySettings(settings);

  // The message thread receives only while the screen is not locked for
  // drawing; no screen is drawn before the race, as in the lobby's frames.
  SetEvent(hHandshake4);

  std::string error;
  int status = ExitOk;
  if (!(net.host ? Host(options, net, &error) : Join(net, &error))) {
    std::fprintf(stderr, "racerun: %s\n", error.c_str());
    status = ExitFailed;
  } else {
    Held = HeldFrameFromEnvironment();
    RaceSteps.NetExchangePads = ExchangePadsAfterHold;
    status = PrintRace(options, script, out);
    RaceSteps.NetExchangePads = NetExchangePads;
    // A racer-state host runs ahead of its machines, which draw what it
    // sends: it keeps the session open until they have left, as a race's
    // host does until its race has ended on every machine (a machine that
    // loses its host ends its race as failed).
    if (net.host && NetSyncMode == 3) {
      std::vector<DPID> racing;
      {
        std::lock_guard<std::mutex> lock(NetLock);
        for (u32 i = 0; i < ePlyrCount && i < NetMaxPlayers; ++i) {
          if (PlayerList.entries[i].ID != LocalPlayerId) racing.push_back(PlayerList.entries[i].ID);
        }
      }
      WaitUntil(Scaled(PlayersWaitMs, percent), [&] { return !AnyPlayerStays(racing); });
    }
    // For the benchmarks: what this machine sent, on the wire.
    std::lock_guard<std::mutex> lock(NetLock);
    if (lpDirectPlay3A != nullptr) {
      std::fprintf(stderr, "racerun: %llu bytes sent to the network\n",
                   static_cast<unsigned long long>(DirectPlayBytesSentForTest(lpDirectPlay3A)));
    }
  }
  StopNetwork();
  StopGame();
  return status;
}

}  // namespace tarvex::racerun
