// A session host of ours against hostile machines, each an ENet peer (or a
// bare UDP socket) of the test's own on loopback: connections that make the
// host hold ever more, connects that are never completed, answers to a
// search from an impostor, player data out of bounds. Each verdict is a
// state or a count the session layer keeps, never how long something took.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay.h"
#include "platform/dplay_test_support.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// An application of this process's own: test processes side by side never
// list (or join) each other's sessions.
const GUID HostileTestApp = [] {
  GUID g = {0, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
  g.Data1 = std::random_device{}();
  return g;
}();

// The session's own packets between machines: the first byte says what
// each is (a join, a player, its data, a message).
constexpr u8 kWireOpen = 1;
constexpr u8 kWireOpenReply = 2;
constexpr u8 kWireCreate = 3;
constexpr u8 kWireCreateReply = 4;
constexpr u8 kWireSetData = 7;
constexpr u8 kWireMessage = 8;

void PutLe32(std::vector<u8>& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
void PutBe16(std::vector<u8>& b, u32 v) {
  b.push_back(static_cast<u8>(v >> 8));
  b.push_back(static_cast<u8>(v));
}
void PutBe32(std::vector<u8>& b, u32 v) {
  PutBe16(b, v >> 16);
  PutBe16(b, v);
}
void PutGuid(std::vector<u8>& b, const GUID& g) {
  PutLe32(b, g.Data1);
  b.push_back(static_cast<u8>(g.Data2));
  b.push_back(static_cast<u8>(g.Data2 >> 8));
  b.push_back(static_cast<u8>(g.Data3));
  b.push_back(static_cast<u8>(g.Data3 >> 8));
  b.insert(b.end(), g.Data4, g.Data4 + 8);
}

// An ENet peer that speaks the session's packets where it pleases and
// sends datagrams of its own making in its connection's name.
class HostilePeer {
 public:
  HostilePeer() { host_ = enet_host_create(nullptr, 1, 2, 0, 0); }
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;
  ~HostilePeer() {
    if (host_ != nullptr) enet_host_destroy(host_);
  }

  bool Connect(u16 port) {
    if (host_ == nullptr) return false;
    ENetAddress at{};
    enet_address_set_host_ip(&at, "127.0.0.1");
    at.port = port;
    peer_ = enet_host_connect(host_, &at, 2, 0);
    return peer_ != nullptr && WaitFor([&] {
             Service();
             return connected_;
           });
  }
  void Service() {
    ENetEvent ev;
    while (enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) gone_ = true;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        received_.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
      }
    }
  }
  // Says goodbye at once.
  void Leave() {
    enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
  }
  // The host has let this connection go.
  bool Gone() {
    Service();
    return gone_ || peer_->state == ENET_PEER_STATE_DISCONNECTED;
  }
  void SendPacket(const std::vector<u8>& bytes, u8 channel, bool reliable) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
  }
  // The first packet of the session's kind received since the last look.
  std::optional<std::vector<u8>> WaitPacket(u8 kind) {
    std::optional<std::vector<u8>> got;
    WaitFor([&] {
      Service();
      for (auto it = received_.begin(); it != received_.end(); ++it) {
        if (!it->empty() && (*it)[0] == kind) {
          got = *it;
          received_.erase(it);
          return true;
        }
      }
      return false;
    });
    return got;
  }
  // Joins the session as a machine of ours does: the instance, then a
  // player with its data; the player's id (0 when refused).
  DPID Join(const GUID& instance, const std::string& name, const std::vector<u8>& data) {
    std::vector<u8> open{kWireOpen};
    PutGuid(open, instance);
    SendPacket(open, 0, true);
    const auto reply = WaitPacket(kWireOpenReply);
    if (!reply.has_value() || reply->size() < 2 || (*reply)[1] != 1) return 0;
    std::vector<u8> create{kWireCreate, static_cast<u8>(name.size())};
    create.insert(create.end(), name.begin(), name.end());
    create.insert(create.end(), data.begin(), data.end());
    SendPacket(create, 0, true);
    const auto id = WaitPacket(kWireCreateReply);
    if (!id.has_value() || id->size() < 5) return 0;
    return DplayWord(*id, 1);
  }
  void SetData(DPID id, const std::vector<u8>& data) {
    std::vector<u8> set{kWireSetData};
    PutLe32(set, id);
    set.insert(set.end(), data.begin(), data.end());
    SendPacket(set, 0, true);
  }
  void Message(DPID from, DPID to, const std::vector<u8>& bytes) {
    std::vector<u8> m{kWireMessage};
    PutLe32(m, from);
    PutLe32(m, to);
    m.insert(m.end(), bytes.begin(), bytes.end());
    SendPacket(m, 1, false);
  }

  // The datagram header in this connection's name; with the sent time when
  // it carries commands to be acknowledged.
  std::vector<u8> Header(bool sentTime) const {
    std::vector<u8> d;
    PutBe16(d, peer_->outgoingPeerID | peer_->outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT |
                   (sentTime ? ENET_PROTOCOL_HEADER_FLAG_SENT_TIME : 0));
    if (sentTime) PutBe16(d, 0);
    return d;
  }
  void SendDatagram(const std::vector<u8>& d) {
    ENetBuffer buffer{const_cast<u8*>(d.data()), d.size()};
    enet_socket_send(host_->socket, &peer_->address, &buffer, 1);
  }

  // Zero-length commands, count of them, that ENet must keep: on channel 0
  // either unguaranteed ones behind a guaranteed sequence number that is
  // never sent, or guaranteed ones ahead of it. Sent in datagrams of 170 at
  // most, a few datagrams at a time, until the host lets the connection go
  // or all are sent; whether it let go.
  bool SendHeldBack(int count, bool reliable) {
    const u16 next = static_cast<u16>(peer_->channels[0].outgoingReliableSequenceNumber + 1);
    int sent = 0;
    while (sent < count) {
      for (int datagram = 0; datagram < 8 && sent < count; ++datagram) {
        std::vector<u8> d = Header(reliable);
        for (int i = 0; i < 170 && sent < count; ++i, ++sent) {
          if (reliable) {
            d.push_back(static_cast<u8>(u32{ENET_PROTOCOL_COMMAND_SEND_RELIABLE} | u32{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE}));
            d.push_back(0);
            PutBe16(d, static_cast<u16>(next + 1 + sent));
            PutBe16(d, 0);
          } else {
            d.push_back(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE);
            d.push_back(0);
            PutBe16(d, next);
            PutBe16(d, static_cast<u16>(1 + sent));
            PutBe16(d, 0);
          }
        }
        SendDatagram(d);
      }
      std::this_thread::sleep_for(1ms);  // the host's socket holds only so many
      if (Gone()) return true;
    }
    return WaitFor([&] { return Gone(); });
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool gone_ = false;
  std::vector<std::vector<u8>> received_;
};

// A bare UDP socket on a loopback address of its own choosing.
class RawSocket {
 public:
  explicit RawSocket(const char* address = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;
  ~RawSocket() {
    if (fd_ >= 0) close(fd_);
  }
  void SendTo(u16 port, const std::vector<u8>& d) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  bool bound_ = false;

 private:
  int fd_ = -1;
};

// A CONNECT as ENet sends one, never to be followed by its acknowledgement.
std::vector<u8> ForgedConnect(u32 connectId) {
  std::vector<u8> d;
  PutBe16(d, u32{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME} | u32{ENET_PROTOCOL_MAXIMUM_PEER_ID});
  PutBe16(d, 0);  // sent time
  d.push_back(static_cast<u8>(u32{ENET_PROTOCOL_COMMAND_CONNECT} | u32{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE}));
  d.push_back(0xFF);
  PutBe16(d, 1);
  PutBe16(d, static_cast<u16>(connectId & 0x0FFF));  // its peer id
  d.push_back(0xFF);
  d.push_back(0xFF);
  for (u32 v : {1400u, 32768u, 2u, 0u, 0u, 5000u, 2u, 2u, connectId, 0u}) PutBe32(d, v);
  return d;
}

class DplayHostileTest : public DplayMachinesTest {
 protected:
  DplayHostileTest() : DplayMachinesTest(2000, 3000) {}
  void Change(const std::function<void(DirectPlaySettings&)>& change) {
    DirectPlaySettings s = GetDirectPlaySettings();
    change(s);
    SetDirectPlaySettings(s);
  }

  DplayMachine& NewHost(const std::string& name) {
    DplayMachine& m = NewMachine();
    EXPECT_EQ(m.Host(HostileTestApp, name, "Host"), DP_OK);
    return m;
  }
  GUID InstanceOf(const std::string& session) {
    DplayMachine& seeker = NewMachine();
    const auto found = seeker.FindSessions(HostileTestApp, 1, [&](const DplayFound& f) { return f.name == session; });
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? GUID{} : found.front().instance;
  }
  // An honest machine joins (trying again while the host turns it away)
  // and its message reaches the host.
  void HonestGuestJoinsAndIsHeard(DplayMachine& host, const std::string& name) {
    DplayMachine& guest = NewMachine();
    EXPECT_TRUE(WaitFor(
        [&] {
          const auto found = guest.FindSessions(HostileTestApp, 1, nullptr, DPENUMSESSIONS_AVAILABLE, 500ms);
          return !found.empty() && guest.Join(found.front().instance, name) == DP_OK;
        },
        20s))
        << name << " could not join";
    host.DrainSystem();
    std::vector<u8> hello = {'o', 'k'};
    ASSERT_EQ(guest.dp->Send(guest.id, DPID_SERVERPLAYER, 0, hello.data(), 2), DP_OK);
    const auto got = host.WaitGame(5s);
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(got->from, guest.id);
    EXPECT_EQ(got->bytes, hello);
  }
};

// --- what one connection can make the host hold ------------------------

struct HoldCase {
  const char* name;
  bool seated;    // the connection has made a player first
  bool reliable;  // guaranteed commands ahead, else unguaranteed ones behind
};

// Commands that ENet must keep (zero bytes each, so its own limit of
// waiting data never counts them) until a guaranteed one that never comes:
// the host holds no more than its bound for the connection, lets it go,
// and the game sees a seated one's player destroyed. An honest machine
// still joins and is heard.
TEST_F(DplayHostileTest, CommandsHeldBackDropTheConnectionAtTheBound) {
  const HoldCase cases[] = {{"seatless, unguaranteed behind", false, false},
                            {"seatless, guaranteed ahead", false, true},
                            {"seated, unguaranteed behind", true, false},
                            {"seated, guaranteed ahead", true, true}};
  const u32 bound = GetDirectPlaySettings().heldCommandsMost;
  ASSERT_EQ(bound, 4096u) << "the default bound";
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string session = std::string("Hold ") + c.name;
    DplayMachine& host = NewHost(session);
    const GUID instance = InstanceOf(session);
    HostilePeer hostile;
    ASSERT_TRUE(hostile.Connect(DirectPlayPortForTest(host.dp)));
    DPID hostileId = 0;
    if (c.seated) {
      hostileId = hostile.Join(instance, "Hog", std::vector<u8>(24, 0));
      ASSERT_NE(hostileId, 0u);
      ASSERT_TRUE(host.WaitSystem(DPSYS_CREATEPLAYERORGROUP, 5s).has_value());
    }
    EXPECT_TRUE(hostile.SendHeldBack(20000, c.reliable)) << "the host kept the connection";
    const DirectPlayCounts counts = DirectPlayCountsForTest(host.dp);
    EXPECT_EQ(counts.dropped, 1u);
    // At most one datagram past the bound: ENet takes 4096 bytes at once.
    EXPECT_LE(counts.peakCommands, bound + 4096 / 6);
    if (c.seated) {
      const auto destroyed = host.WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 5s);
      ASSERT_TRUE(destroyed.has_value());
      EXPECT_EQ(DplaySystemId(*destroyed), hostileId);
    }
    EXPECT_EQ(host.PlayerNames(), std::vector<std::string>{"Host"});
    HonestGuestJoinsAndIsHeard(host, "Ann");
    machines_.clear();
  }
}

// A seated machine that sends within its budget while the host's game takes
// nothing: the messages waiting for the host's players count as held for
// the connection they came from, and past the bound it is dropped.
TEST_F(DplayHostileTest, MessagesTheGameHasNotTakenCountForTheirConnection) {
  DplayMachine& host = NewHost("Queue");
  const GUID instance = InstanceOf("Queue");
  HostilePeer hostile;
  ASSERT_TRUE(hostile.Connect(DirectPlayPortForTest(host.dp)));
  const DPID id = hostile.Join(instance, "Hog", std::vector<u8>(24, 0));
  ASSERT_NE(id, 0u);
  const std::vector<u8> state(132, 5);
  bool gone = false;
  for (int i = 0; i < 12000 && !gone; ++i) {
    hostile.Message(id, DPID_SERVERPLAYER, state);
    if (i % 50 == 49) {
      std::this_thread::sleep_for(1ms);
      gone = hostile.Gone();
    }
  }
  EXPECT_TRUE(WaitFor([&] { return hostile.Gone(); })) << "the host kept the connection";
  EXPECT_EQ(DirectPlayCountsForTest(host.dp).dropped, 1u);
  // The messages taken so far were the hostile machine's: the game reads
  // them, then its player's end.
  int messages = 0;
  while (host.WaitGame(0ms).has_value()) ++messages;
  EXPECT_LE(messages, static_cast<int>(GetDirectPlaySettings().heldCommandsMost) + 64);
  const auto destroyed = host.WaitSystem(DPSYS_DESTROYPLAYERORGROUP, 5s);
  ASSERT_TRUE(destroyed.has_value());
  EXPECT_EQ(DplaySystemId(*destroyed), id);
}

// Four machines of a race that send racer states as fast as they can (far
// more than a race's 30 frames a second) while every game takes its
// messages: no connection comes near the bound and none is dropped.
TEST_F(DplayHostileTest, AnHonestRaceOfFourIsNeverDropped) {
  DplayMachine& host = NewHost("Race");
  std::vector<DplayMachine*> guests;
  for (const char* name : {"Ann", "Bob", "Cy"}) {
    DplayMachine& g = NewMachine();
    const auto found = g.FindSessions(HostileTestApp, 1, nullptr);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(g.Join(found.front().instance, name), DP_OK);
    guests.push_back(&g);
  }
  ASSERT_TRUE(WaitFor([&] { return host.PlayerNames().size() == 4; }));
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  std::atomic<int> taken{0};
  for (DplayMachine* m : std::vector<DplayMachine*>{&host, guests[0], guests[1], guests[2]}) {
    readers.emplace_back([m, &stop, &taken] {
      std::vector<u8> buffer(4096);
      while (!stop) {
        DPID from = 0, to = 0;
        DWORD size = static_cast<DWORD>(buffer.size());
        if (m->dp->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size) == DP_OK) {
          ++taken;
        } else {
          WaitForSingleObject(m->event, 5);
        }
      }
    });
  }
  std::vector<u8> state(132, 1), pad(16, 2);
  for (int frame = 0; frame < 600; ++frame) {
    for (int racer = 0; racer < 4; ++racer) host.dp->Send(host.id, DPID_ALLPLAYERS, 0, state.data(), 132);
    for (DplayMachine* g : guests) {
      g->dp->Send(g->id, DPID_SERVERPLAYER, 0, state.data(), 132);
      g->dp->Send(g->id, DPID_SERVERPLAYER, 0, pad.data(), 16);
    }
  }
  std::this_thread::sleep_for(200ms);
  stop = true;
  for (std::thread& t : readers) t.join();
  const DirectPlayCounts counts = DirectPlayCountsForTest(host.dp);
  EXPECT_EQ(counts.dropped, 0u);
  EXPECT_LT(counts.peakCommands, GetDirectPlaySettings().heldCommandsMost / 2) << "peak " << counts.peakCommands;
  EXPECT_EQ(host.PlayerNames().size(), 4u);
  EXPECT_GT(taken.load(), 0);
}

// --- connects never completed ------------------------------------------

// Forged connects that fill every slot of the host and are never
// completed go when their short life is over, with nothing new coming to
// make room: the host is open again.
TEST_F(DplayHostileTest, ConnectsNeverCompletedGoAfterTheirLife) {
  Change([](DirectPlaySettings& s) { s.halfOpenMs = 300; });
  DplayMachine& host = NewHost("Door");
  const u16 port = DirectPlayPortForTest(host.dp);
  RawSocket forger;
  ASSERT_TRUE(forger.bound_);
  for (u32 i = 0; i < 16; ++i) forger.SendTo(port, ForgedConnect(0x1000 + i));
  EXPECT_TRUE(WaitFor([&] {
    const DirectPlayCounts counts = DirectPlayCountsForTest(host.dp);
    return counts.halfOpen == 0 && counts.halfOpenLetGo >= 16;
  })) << "still waiting: " << DirectPlayCountsForTest(host.dp).halfOpen;
  HonestGuestJoinsAndIsHeard(host, "Ann");
}

// A steady stream of forged connects keeps every slot taken by connects
// that are never completed, however short their life: a real guest's
// connect makes room by letting go of the oldest, and it gets in.
TEST_F(DplayHostileTest, AStreamOfForgedConnectsDoesNotShutTheDoor) {
  Change([](DirectPlaySettings& s) { s.halfOpenMs = 600000; });  // life plays no part here
  DplayMachine& host = NewHost("Stream");
  const u16 port = DirectPlayPortForTest(host.dp);
  RawSocket forger;
  ASSERT_TRUE(forger.bound_);
  std::atomic<bool> stop{false};
  std::atomic<u32> sent{0};
  std::thread stream([&] {
    for (u32 id = 0x2000; !stop; ++id) {
      forger.SendTo(port, ForgedConnect(id));
      ++sent;
      std::this_thread::sleep_for(2ms);
    }
  });
  const bool full = WaitFor([&] { return DirectPlayCountsForTest(host.dp).halfOpen == 16; });
  HonestGuestJoinsAndIsHeard(host, "Ann");
  stop = true;
  stream.join();
  EXPECT_TRUE(full);
  EXPECT_GT(DirectPlayCountsForTest(host.dp).halfOpenLetGo, 0u);
  EXPECT_EQ(host.PlayerNames(), (std::vector<std::string>{"Host", "Ann"}));
}

// --- answers to a search -------------------------------------------------

std::vector<u8> ForgedAnswer(const std::string& name) {
  std::vector<u8> d = {'T', 'V', 'X', 'R'};
  PutGuid(d, HostileTestApp);
  PutGuid(d, GUID{0xbad, 0xbad, 0xbad, {1, 1, 1, 1, 1, 1, 1, 1}});
  PutLe32(d, 1);
  PutLe32(d, 4);
  d.push_back(static_cast<u8>(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

struct AnswerCase {
  const char* name;
  std::string typed;      // "port" stands for the real host's port
  const char* impostor;   // the address it answers from
  bool listed;
};

// A search of one typed address takes answers from that address alone, and
// that port when one was typed; a search of the whole network (no address)
// takes any answer.
TEST_F(DplayHostileTest, ASearchTakesAnswersOnlyFromTheAddressAsked) {
  const AnswerCase cases[] = {{"address and port typed, another port answers", "127.0.0.1:port", "127.0.0.1", false},
                              {"address typed, another address answers", "127.0.0.1", "127.0.0.2", false},
                              {"no address, any answer", "", "127.0.0.2", true}};
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    DplayMachine& host = NewHost("Real");
    std::string typed = c.typed;
    if (const std::size_t at = typed.find("port"); at != std::string::npos) {
      typed.replace(at, 4, std::to_string(DirectPlayPortForTest(host.dp)));
    }
    DplayMachine& seeker = NewMachine(typed);
    RawSocket impostor(c.impostor);
    ASSERT_TRUE(impostor.bound_) << c.impostor;
    std::vector<std::string> names;
    const auto search = [&] {
      names.clear();
      for (const DplayFound& f : seeker.FindSessions(HostileTestApp, 0, nullptr, 0, 0ms)) names.push_back(f.name);
      std::sort(names.begin(), names.end());
    };
    if (c.listed) {
      EXPECT_TRUE(WaitFor([&] {
        search();  // binds the seeker's socket, then answers are heard
        impostor.SendTo(DirectPlayPortForTest(seeker.dp), ForgedAnswer("Impostor"));
        return std::count(names.begin(), names.end(), "Impostor") == 1;
      }));
      EXPECT_EQ(DirectPlayCountsForTest(seeker.dp).answersRefused, 0u);
    } else {
      EXPECT_TRUE(WaitFor([&] {
        search();
        impostor.SendTo(DirectPlayPortForTest(seeker.dp), ForgedAnswer("Impostor"));
        return DirectPlayCountsForTest(seeker.dp).answersRefused > 0 &&
               std::count(names.begin(), names.end(), "Real") == 1;
      }));
      search();
      EXPECT_EQ(names, std::vector<std::string>{"Real"});
      // The real host is the one joined.
      const auto found = seeker.FindSessions(HostileTestApp, 1, nullptr, 0);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(seeker.Join(found.front().instance, "Seeker"), DP_OK);
      EXPECT_TRUE(host.WaitSystem(DPSYS_CREATEPLAYERORGROUP, 5s).has_value());
    }
    machines_.clear();
  }
}

// --- player data ---------------------------------------------------------

// This machine's own players: data larger than a player's can be is
// refused at creation and at a change; the game's 24 bytes are taken.
TEST_F(DplayHostileTest, LocalPlayerDataIsHeldToItsSize) {
  EXPECT_EQ(GetDirectPlaySettings().playerDataMost, 24u);
  DplayMachine& host = NewMachine();
  DPSESSIONDESC2 desc;
  desc.guidApplication = HostileTestApp;
  desc.lpszSessionNameA = "Local";
  desc.dwMaxPlayers = 4;
  ASSERT_EQ(host.dp->Open(&desc, DPOPEN_CREATE), DP_OK);
  DPNAME name;
  name.lpszShortNameA = "Host";
  std::vector<u8> big(25, 1), data(24, 2);
  DPID id = 0;
  EXPECT_EQ(host.dp->CreatePlayer(&id, &name, host.event, big.data(), 25, DPPLAYER_SERVERPLAYER), DPERR_INVALIDPARAMS);
  ASSERT_EQ(host.dp->CreatePlayer(&id, &name, host.event, data.data(), 24, DPPLAYER_SERVERPLAYER), DP_OK);
  EXPECT_EQ(host.dp->SetPlayerData(id, big.data(), 25, DPSET_GUARANTEED), DPERR_INVALIDPARAMS);
  std::vector<u8> read(64);
  DWORD size = 64;
  ASSERT_EQ(host.dp->GetPlayerData(id, read.data(), &size, DPGET_REMOTE), DP_OK);
  read.resize(size);
  EXPECT_EQ(read, data);
}

// A member that sends data larger than a player's can be: it is neither
// kept nor passed on (the next good change is the only one anyone hears
// of), and a player is not made with it.
TEST_F(DplayHostileTest, OverSizePlayerDataIsNeitherKeptNorPassedOn) {
  DplayMachine& host = NewHost("Big");
  const GUID instance = InstanceOf("Big");
  DplayMachine& guest = NewMachine();
  ASSERT_EQ(guest.FindSessions(HostileTestApp, 1, nullptr).size(), 1u);
  ASSERT_EQ(guest.Join(instance, "Ann"), DP_OK);

  for (const std::size_t size : {60000u, 25u}) {
    HostilePeer refused;
    ASSERT_TRUE(refused.Connect(DirectPlayPortForTest(host.dp)));
    EXPECT_EQ(refused.Join(instance, "Huge", std::vector<u8>(size, 7)), 0u) << "a player made with " << size << " bytes";
    refused.Leave();
  }

  HostilePeer hostile;
  ASSERT_TRUE(hostile.Connect(DirectPlayPortForTest(host.dp)));
  const DPID id = hostile.Join(instance, "Hog", std::vector<u8>(24, 0));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return guest.PlayerNames().size() == 3; }));
  host.DrainSystem();
  guest.DrainSystem();
  std::vector<u8> good(24, 9);
  hostile.SetData(id, std::vector<u8>(60000, 7));
  hostile.SetData(id, std::vector<u8>(25, 7));
  hostile.SetData(id, good);
  for (DplayMachine* m : {&host, &guest}) {
    std::vector<u8> read;
    ASSERT_TRUE(WaitFor([&] {
      read.assign(64, 0);
      DWORD size = 64;
      if (m->dp->GetPlayerData(id, read.data(), &size, DPGET_REMOTE) != DP_OK) return false;
      read.resize(size);
      return read == good;
    })) << m->id;
    // Every change is told in order: by now each told has been queued.
    EXPECT_EQ(m->CountSystem(DPSYS_SETPLAYERORGROUPDATA, 0ms, 5), 1) << m->id;
  }
}

// Player data changes take from the budget that messages take from: a
// member that floods both is held to one budget's worth in all.
TEST_F(DplayHostileTest, PlayerDataChangesShareTheMessageBudget) {
  Change([](DirectPlaySettings& s) { s.messagesPerSecond = 100; });
  DplayMachine& host = NewHost("Budget");
  const GUID instance = InstanceOf("Budget");
  HostilePeer hostile;
  ASSERT_TRUE(hostile.Connect(DirectPlayPortForTest(host.dp)));
  const DPID id = hostile.Join(instance, "Hog", std::vector<u8>(24, 0));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(host.WaitSystem(DPSYS_CREATEPLAYERORGROUP, 5s).has_value());
  host.DrainSystem();

  const auto start = std::chrono::steady_clock::now();
  constexpr int kFlood = 1000;
  std::vector<u8> data(24, 0), word = {1, 2, 3, 4};
  for (int i = 0; i < kFlood; ++i) {
    data[0] = static_cast<u8>(i);
    hostile.SetData(id, data);
    hostile.Message(id, DPID_SERVERPLAYER, word);
    if (i % 100 == 99) hostile.Service();
  }
  int changes = 0, messages = 0;
  for (;;) {
    const int before = changes + messages;
    hostile.Service();  // its guaranteed changes go as they are acknowledged
    while (host.WaitSystem(DPSYS_SETPLAYERORGROUPDATA, 300ms).has_value()) ++changes;
    while (host.WaitGame(0ms).has_value()) ++messages;
    if (changes + messages == before) break;
  }
  // A second's worth at once, and what the budget refilled while the flood
  // was sent and taken (however long that took).
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int most = 100 + static_cast<int>(100 * seconds) + 1;
  EXPECT_GT(changes, 0);
  EXPECT_LE(changes + messages, most) << changes << " changes and " << messages << " messages in " << seconds << " s";
}

}  // namespace
}  // namespace tarvex
