// The byte layout of every network record: each record is encoded with a
// different value in every field and compared byte for byte with the image
// its field table gives (every field at its offset in its width, the
// reserved bytes zero), and hand-laid images, whose reserved bytes hold
// filler, are decoded back into each field. A field moved, narrowed,
// widened or swapped with another fails here, in either direction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/net_records.h"
#include "race/racers/racer_animation.h"

namespace tarvex {
namespace {

// One field of a record's table: a number of 1, 2 or 4 bytes, little-endian,
// or a text in a field of `width` bytes (zero after the text).
struct WireField {
  std::string name;
  std::size_t at;
  std::size_t width;
  u32 value = 0;
  const char* text = nullptr;
};
using WireTable = std::vector<WireField>;

// The record image the table gives: every byte outside the fields is `fill`.
std::vector<u8> WireImage(std::size_t size, const WireTable& fields, u8 fill) {
  std::vector<u8> b(size, fill);
  for (const WireField& f : fields) {
    if (f.text != nullptr) {
      std::memset(&b[f.at], 0, f.width);
      std::memcpy(&b[f.at], f.text, std::strlen(f.text));
    } else {
      for (std::size_t i = 0; i < f.width; ++i) b[f.at + i] = static_cast<u8>(f.value >> (8 * i));
    }
  }
  return b;
}

// The same table moved by `by` bytes (a record inside a larger one).
WireTable WireShifted(const WireTable& fields, std::size_t by, const std::string& prefix) {
  WireTable moved;
  for (const WireField& f : fields) {
    WireField m = f;
    m.at += by;
    m.name = prefix + f.name;
    moved.push_back(m);
  }
  return moved;
}

std::string WireFieldAt(const WireTable& fields, std::size_t at) {
  for (const WireField& f : fields) {
    if (at >= f.at && at < f.at + f.width) return f.name + " +" + std::to_string(at - f.at);
  }
  return "reserved";
}

// Every byte of an encoded record against the table's image (reserved zero).
void ExpectWireImage(const u8* got, std::size_t size, const WireTable& fields) {
  const std::vector<u8> want = WireImage(size, fields, 0);
  for (std::size_t i = 0; i < size; ++i) {
    EXPECT_EQ(got[i], want[i]) << "byte " << i << " (" << WireFieldAt(fields, i) << ")";
  }
}

// An output buffer for an encoder, filled with a byte no field or reserved
// byte of these records holds, so that a byte the encoder leaves unwritten
// shows.
template <std::size_t N>
void WirePrefill(u8 (&bytes)[N]) {
  std::memset(bytes, 0xCD, N);
}

// --- pads, acknowledgement, go ---------------------------------------------------

TEST(NetRecordLayout, PadToHostRecord) {
  // The encoder writes what it is given, so every field can take a value
  // that fills its whole width.
  u8 bytes[NetPadToHostSize];
  WirePrefill(bytes);
  EncodePadToHost({NetPadToHostType, 0x0A0B0C03u, 0xA55A}, bytes);
  ExpectWireImage(bytes, sizeof bytes,
                  {{"type", 0, 4, 0xFF00000Fu}, {"slot", 8, 4, 0x0A0B0C03u}, {"pad", 12, 2, 0xA55A}});

  const std::vector<u8> laid =
      WireImage(NetPadToHostSize, {{"type", 0, 4, 0xFF00000Fu}, {"slot", 8, 4, 2}, {"pad", 12, 2, 0x1234}}, 0xEE);
  NetPadToHostMsg m;
  ASSERT_TRUE(DecodePadToHost(laid.data(), laid.size(), m));
  EXPECT_EQ(m.slot, 2u);
  EXPECT_EQ(m.pad, 0x1234);
  // The slot is all four bytes: 0x00010002 is no slot.
  const std::vector<u8> wide =
      WireImage(NetPadToHostSize, {{"type", 0, 4, 0xFF00000Fu}, {"slot", 8, 4, 0x00010002u}}, 0);
  EXPECT_FALSE(DecodePadToHost(wide.data(), wide.size(), m));
}

TEST(NetRecordLayout, PadFrameRecord) {
  const u16 pads[4] = {0x1211, 0x2221, 0x3231, 0x4241};
  u8 bytes[NetPadFrameSize];
  WirePrefill(bytes);
  EncodePadFrame(0x0003BEEFu, pads, bytes);
  const WireTable table = {{"type", 0, 4, 0xFF0000F0u},  {"frame", 4, 2, 0xBEEF},     {"pads[0]", 6, 2, 0x1211},
                           {"pads[1]", 8, 2, 0x2221},    {"pads[2]", 10, 2, 0x3231},  {"pads[3]", 12, 2, 0x4241}};
  ExpectWireImage(bytes, sizeof bytes, table);

  const std::vector<u8> laid = WireImage(NetPadFrameSize,
                                         {{"type", 0, 4, 0xFF0000F0u},
                                          {"frame", 4, 2, 0xF00D},
                                          {"pads[0]", 6, 2, 0x0102},
                                          {"pads[1]", 8, 2, 0x0304},
                                          {"pads[2]", 10, 2, 0x0506},
                                          {"pads[3]", 12, 2, 0x0708}},
                                         0xEE);
  u16 frame = 0;
  u16 got[4] = {};
  ASSERT_TRUE(DecodePadFrame(laid.data(), laid.size(), frame, got));
  EXPECT_EQ(frame, 0xF00D);
  EXPECT_EQ(got[0], 0x0102);
  EXPECT_EQ(got[1], 0x0304);
  EXPECT_EQ(got[2], 0x0506);
  EXPECT_EQ(got[3], 0x0708);
}

TEST(NetRecordLayout, AckRecord) {
  u8 bytes[NetAckSize];
  WirePrefill(bytes);
  EncodeAck({NetAckType, 0x0102, 0xBEEF}, bytes);
  ExpectWireImage(bytes, sizeof bytes, {{"type", 0, 4, 0xFFF00000u}, {"slot", 4, 2, 0x0102}, {"frame", 6, 2, 0xBEEF}});

  const std::vector<u8> laid =
      WireImage(NetAckSize, {{"type", 0, 4, 0xFFF00000u}, {"slot", 4, 2, 3}, {"frame", 6, 2, 0xFACE}}, 0xEE);
  NetAckMsg m;
  ASSERT_TRUE(DecodeAck(laid.data(), laid.size(), m));
  EXPECT_EQ(m.slot, 3);
  EXPECT_EQ(m.frame, 0xFACE);
  // Both bytes of the slot count.
  const std::vector<u8> wide = WireImage(NetAckSize, {{"type", 0, 4, 0xFFF00000u}, {"slot", 4, 2, 0x0103}}, 0);
  EXPECT_FALSE(DecodeAck(wide.data(), wide.size(), m));
}

TEST(NetRecordLayout, GoRecord) {
  u8 bytes[NetGoSize];
  WirePrefill(bytes);
  EncodeGo({NetGoType, 0x8D8C8B8Au, 0x0A0B0C02u}, bytes);
  ExpectWireImage(bytes, sizeof bytes,
                  {{"type", 0, 4, 0xFFF0004Fu}, {"playerId", 4, 4, 0x8D8C8B8Au}, {"slot", 8, 4, 0x0A0B0C02u}});

  const std::vector<u8> laid =
      WireImage(NetGoSize, {{"type", 0, 4, 0xFFF0004Fu}, {"playerId", 4, 4, 0x12345678u}, {"slot", 8, 4, 1}}, 0);
  NetGoMsg m;
  ASSERT_TRUE(DecodeGo(laid.data(), laid.size(), m));
  EXPECT_EQ(m.playerId, 0x12345678u);
  EXPECT_EQ(m.slot, 1u);
  const std::vector<u8> wide =
      WireImage(NetGoSize, {{"type", 0, 4, 0xFFF0004Fu}, {"playerId", 4, 4, 5}, {"slot", 8, 4, 0x01000001u}}, 0);
  EXPECT_FALSE(DecodeGo(wide.data(), wide.size(), m));
}

// --- chat and the end of a game ---------------------------------------------------

TEST(NetRecordLayout, ChatRecord) {
  NetChatMsg c;
  CopyNetText(c.text, sizeof c.text, "Ann : see you at the line");
  u8 bytes[NetChatSize];
  WirePrefill(bytes);
  EncodeChat(c, bytes);
  ExpectWireImage(bytes, sizeof bytes,
                  {{"type", 0, 4, 0xFFF01000u}, {"text", 4, 64, 0, "Ann : see you at the line"}});

  const std::vector<u8> laid =
      WireImage(NetChatSize, {{"type", 0, 4, 0xFFF01000u}, {"text", 4, 64, 0, "Bob has joined the game."}}, 0);
  NetChatMsg got;
  ASSERT_TRUE(DecodeChat(laid.data(), laid.size(), got));
  EXPECT_STREQ(got.text, "Bob has joined the game.");
}

TEST(NetRecordLayout, EndGameRecord) {
  NetEndGameMsg e;
  WireTable table = {{"type", 0, 4, 0xFFF0003Fu}};
  for (u32 i = 0; i < 4; ++i) {
    for (u32 k = 0; k < 3; ++k) {
      e.lapTimes[i][k] = 0x01000000u * (1 + i) + 0x00010000u * (1 + k) + 0x0A0B;
      table.push_back({"lapTimes[" + std::to_string(i) + "][" + std::to_string(k) + "]", 4 + 12 * i + 4 * k, 4,
                       e.lapTimes[i][k]});
    }
  }
  // Racer i: place 1 + i, lap 3 - i, 10 + i balloons.
  for (u32 i = 0; i < 4; ++i) {
    e.places[i] = static_cast<u8>(1 + i);
    e.laps[i] = static_cast<u8>(3 - i);
    e.balloons[i] = static_cast<u8>(10 + i);
    table.push_back({"places[" + std::to_string(i) + "]", 52 + i, 1, e.places[i]});
    table.push_back({"laps[" + std::to_string(i) + "]", 56 + i, 1, e.laps[i]});
    table.push_back({"balloons[" + std::to_string(i) + "]", 60 + i, 1, e.balloons[i]});
  }
  e.raceEndReason = static_cast<s16>(0x8102);
  table.push_back({"raceEndReason", 64, 2, 0x8102});
  u8 bytes[NetEndGameSize];
  WirePrefill(bytes);
  EncodeEndGame(e, bytes);
  ExpectWireImage(bytes, sizeof bytes, table);

  // Decoded from a hand-laid image whose reserved end holds filler.
  table.back().value = 2;
  const std::vector<u8> laid = WireImage(NetEndGameSize, table, 0xEE);
  NetEndGameMsg got;
  ASSERT_TRUE(DecodeEndGame(laid.data(), laid.size(), 4, got));
  for (u32 i = 0; i < 4; ++i) {
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(got.lapTimes[i][k], e.lapTimes[i][k]) << i << " " << k;
    EXPECT_EQ(got.places[i], 1 + i) << i;
    EXPECT_EQ(got.laps[i], 3 - i) << i;
    EXPECT_EQ(got.balloons[i], 10 + i) << i;
  }
  EXPECT_EQ(got.raceEndReason, 2);
}

// --- game settings, player data, the player table -----------------------------------

// A game settings record with a different full-width value in every field
// (for the encoder, which checks nothing) and its table.
NetGameInfo LayoutGameInfoAnyValues(WireTable& table) {
  NetGameInfo g{};
  g.type = NetGameInfoType;
  g.Course = 0x1104;
  g.Mode = 0x1206;
  g.CatchUp = 0x1308;
  g.Weather = 0x140A;
  g.Time = 0x150C;
  g.options = static_cast<s16>(0x8031);
  table = {{"type", 0, 4, 0xFFF02000u}, {"Course", 4, 2, 0x1104},  {"Mode", 6, 2, 0x1206},
           {"CatchUp", 8, 2, 0x1308},   {"Weather", 10, 2, 0x140A}, {"Time", 12, 2, 0x150C},
           {"options", 48, 2, 0x8031}};
  for (u32 i = 0; i < 17; ++i) {
    g.markerList[i] = static_cast<u16>(0x2000 + 0x0101 * i + 0x40);
    table.push_back({"markerList[" + std::to_string(i) + "]", 14 + 2 * i, 2, g.markerList[i]});
  }
  static const char* const kNames[4] = {"Ann", "Bobby", "Cy", "Deirdre"};
  for (u32 i = 0; i < 4; ++i) {
    CopyNetText(g.names[i], sizeof g.names[i], kNames[i]);
    table.push_back({"names[" + std::to_string(i) + "]", 50 + 16 * i, 16, 0, kNames[i]});
  }
  return g;
}

// A game settings table whose every field is in range and different from
// its neighbours: course choice 4, balloon game, no catch-up, snow, time 3.
WireTable LayoutGameInfoValidTable() {
  WireTable table = {{"type", 0, 4, 0xFFF02000u}, {"Course", 4, 2, 4},  {"Mode", 6, 2, 1},
                     {"CatchUp", 8, 2, 0},         {"Weather", 10, 2, 2}, {"Time", 12, 2, 3},
                     {"options", 48, 2, 1},        {"names[0]", 50, 16, 0, "Ann"},
                     {"names[1]", 66, 16, 0, "Bobby"}, {"names[2]", 82, 16, 0, "Cy"},
                     {"names[3]", 98, 16, 0, "Deirdre"}};
  for (u32 i = 0; i < 17; ++i) {
    table.push_back({"markerList[" + std::to_string(i) + "]", 14 + 2 * i, 2, (16 - i) << 8 | i});
  }
  return table;
}

void ExpectLayoutValidGameInfo(const NetGameInfo& g) {
  EXPECT_EQ(g.type, NetGameInfoType);
  EXPECT_EQ(g.Course, 4);
  EXPECT_EQ(g.Mode, 1);
  EXPECT_EQ(g.CatchUp, 0);
  EXPECT_EQ(g.Weather, 2);
  EXPECT_EQ(g.Time, 3);
  for (u32 i = 0; i < 17; ++i) EXPECT_EQ(g.markerList[i], (16 - i) << 8 | i) << i;
  EXPECT_EQ(g.options, 1);
  EXPECT_STREQ(g.names[0], "Ann");
  EXPECT_STREQ(g.names[1], "Bobby");
  EXPECT_STREQ(g.names[2], "Cy");
  EXPECT_STREQ(g.names[3], "Deirdre");
}

TEST(NetRecordLayout, GameInfoRecord) {
  WireTable table;
  const NetGameInfo g = LayoutGameInfoAnyValues(table);
  u8 bytes[NetGameInfoSize];
  WirePrefill(bytes);
  EncodeGameInfo(g, bytes);
  ExpectWireImage(bytes, sizeof bytes, table);

  const WireTable valid = LayoutGameInfoValidTable();
  const std::vector<u8> laid = WireImage(NetGameInfoSize, valid, 0xEE);
  NetGameInfo got{};
  ASSERT_TRUE(DecodeGameInfo(laid.data(), laid.size(), got));
  ExpectLayoutValidGameInfo(got);
  // The mode and the catch-up the other way round: each is read from its
  // own word.
  std::vector<u8> swapped = laid;
  swapped[6] = 0;
  swapped[8] = 1;
  ASSERT_TRUE(DecodeGameInfo(swapped.data(), swapped.size(), got));
  EXPECT_EQ(got.Mode, 0);
  EXPECT_EQ(got.CatchUp, 1);

  // Each setting is a whole 16-bit word: a high byte set puts it out of range.
  for (std::size_t at : {4u, 6u, 8u, 10u, 12u}) {
    std::vector<u8> wide = laid;
    wide[at + 1] = 1;
    EXPECT_FALSE(DecodeGameInfo(wide.data(), wide.size(), got)) << "field at " << at;
  }
}

TEST(NetRecordLayout, PlayerDataRecord) {
  NetPlayerData d;
  d.type = 0x0A0B0C07u;
  CopyNetText(d.name, sizeof d.name, "Sonja");
  u8 bytes[NetPlayerDataSize];
  WirePrefill(bytes);
  EncodePlayerData(d, bytes);
  ExpectWireImage(bytes, sizeof bytes, {{"type", 4, 4, 0x0A0B0C07u}, {"name", 8, 16, 0, "Sonja"}});

  const std::vector<u8> laid = WireImage(NetPlayerDataSize, {{"type", 4, 4, 7}, {"name", 8, 16, 0, "Max"}}, 0xEE);
  NetPlayerData got;
  ASSERT_TRUE(DecodePlayerData(laid.data(), laid.size(), got));
  EXPECT_EQ(got.type, 7u);
  EXPECT_STREQ(got.name, "Max");
}

// The table of one player entry at `at`, with player i's values.
void LayoutEntryFields(WireTable& table, std::size_t at, u32 i,
                       const NetPlayerEntry& e) {
  static const char* const kFields[] = {"status", "name", "dataName", "ID", "SlotNum", "type", "HostFlag"};
  static const std::size_t kAt[] = {0, 4, 20, 36, 40, 44, 48};
  static const std::size_t kWidth[] = {4, 16, 16, 4, 2, 4, 4};
  const u32 values[] = {e.status, 0, 0, e.ID, e.SlotNum, e.type, e.HostFlag};
  const char* const texts[] = {nullptr, e.name, e.dataName, nullptr, nullptr, nullptr, nullptr};
  for (int f = 0; f < 7; ++f) {
    table.push_back({"entries[" + std::to_string(i) + "]." + kFields[f], at + kAt[f], kWidth[f], values[f], texts[f]});
  }
}

TEST(NetRecordLayout, PlayerListRecord) {
  NetPlayerListMsg m;
  m.type = NetPlayerListType;
  m.hostId = 0x8A8B8C8Du;
  m.count = 0x04030201u;  // the encoder writes what it is given
  WireTable table = {{"type", 0, 4, 0xFF000F00u}, {"hostId", 4, 4, 0x8A8B8C8Du}, {"count", 8, 4, 0x04030201u}};
  static const char* const kPlayer[4] = {"Ann", "Bobby", "Cy", "Deirdre"};
  static const char* const kData[4] = {"Fox", "Hedge", "Echo", "Bat"};
  for (u32 i = 0; i < 4; ++i) {
    NetPlayerEntry& e = m.entries[i];
    e.status = 0x11000001u + (i << 8);
    CopyNetText(e.name, sizeof e.name, kPlayer[i]);
    CopyNetText(e.dataName, sizeof e.dataName, kData[i]);
    e.ID = 0x22000000u + 0x010203u * (i + 1);
    e.SlotNum = static_cast<u16>(0x3300 + i);
    e.type = 0x44000000u + 0x0505u * (i + 1);
    e.HostFlag = 0x55000000u + i;
    LayoutEntryFields(table, 12 + 52 * i, i, e);
  }
  WireTable infoTable;
  m.gameInfo = LayoutGameInfoAnyValues(infoTable);
  for (const WireField& f : WireShifted(infoTable, 220, "gameInfo.")) table.push_back(f);
  u8 bytes[NetPlayerListSize];
  WirePrefill(bytes);
  EncodePlayerList(m, bytes);
  ExpectWireImage(bytes, sizeof bytes, table);

  // A hand-laid table of three players in slots 2, 0, 1, with filler in the
  // reserved words and a fourth entry that is not read.
  WireTable laidTable = {{"type", 0, 4, 0xFF000F00u}, {"hostId", 4, 4, 0x0BADF00Du}, {"count", 8, 4, 3}};
  NetPlayerEntry want[3];
  const u16 slots[3] = {2, 0, 1};
  for (u32 i = 0; i < 3; ++i) {
    want[i].status = 1;
    CopyNetText(want[i].name, sizeof want[i].name, kPlayer[i]);
    CopyNetText(want[i].dataName, sizeof want[i].dataName, kData[i]);
    want[i].ID = 0x1000u + 0x11u * i;
    want[i].SlotNum = slots[i];
    want[i].type = 9 - 2 * i;
    want[i].HostFlag = i == 1 ? 1 : 0;
    LayoutEntryFields(laidTable, 12 + 52 * i, i, want[i]);
  }
  for (const WireField& f : WireShifted(LayoutGameInfoValidTable(), 220, "gameInfo.")) {
    laidTable.push_back(f);
  }
  std::vector<u8> laid = WireImage(NetPlayerListSize, laidTable, 0xEE);
  NetPlayerListMsg got;
  ASSERT_TRUE(DecodePlayerList(laid.data(), laid.size(), got));
  EXPECT_EQ(got.type, NetPlayerListType);
  EXPECT_EQ(got.hostId, 0x0BADF00Du);
  EXPECT_EQ(got.count, 3u);
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const NetPlayerEntry& e = got.entries[i];
    EXPECT_EQ(e.status, 1u);
    EXPECT_STREQ(e.name, kPlayer[i]);
    EXPECT_STREQ(e.dataName, kData[i]);
    EXPECT_EQ(e.ID, want[i].ID);
    EXPECT_EQ(e.SlotNum, slots[i]);
    EXPECT_EQ(e.type, want[i].type);
    EXPECT_EQ(e.HostFlag, want[i].HostFlag);
  }
  ExpectLayoutValidGameInfo(got.gameInfo);
}

// --- one racer's state --------------------------------------------------------------

// A racer of character 3 whose every field the record carries holds its own
// value, in range where the receiver checks it.
constexpr s16 kLayoutAnim = 2;
constexpr s32 kLayoutAnimPlace = 2;

Racer LayoutRacer() {
  Racer r{};
  r.type = 3;
  r.x = 0x11223344;
  r.y = static_cast<s32>(0x8899AABBu);
  r.z = 0x0A0B0C0D;
  r.velX = static_cast<s32>(0xFFFEFDFCu);
  r.velY = 0x00C0FFEE;
  r.velZ = 0x7ABCDEF0;
  r.rings = 999;
  r.pitch = 0x00018123;  // the low 16 bits travel
  r.heading = 4095;
  r.roll = 0x00012345;
  r.animFrameIndex = 0x0ABC;
  r.headingSmooth = 0x0789;
  r.level = 0x00019ABC;
  r.inChannel = 1;
  r.sinkDepth = 0x00050000;
  r.yawOffset = 0x0001F00D;
  r.normalX = 1234;
  r.normalY = -3900;
  r.normalZ = 567;
  r.floorY = -0x123456;
  r.channelSection = 7;
  r.channelEntry = 0x00018765;
  r.itemKind = 5;
  r.markerHeight = 0x00123456;
  r.magnetTimer = -2;
  r.auraSize = 0x0FFFFFFF;
  r.trailActive = 0x0203;
  r.trailActive2 = 0x0405;
  r.lapTime[0] = 0x01ABCDEFu;
  r.lapTime[1] = 0x00654321u;
  r.lapTime[2] = 0x00FEDCBAu;
  r.lap = 3;
  r.place = 4;
  r.balloons = 17;
  r.animId = kLayoutAnim;
  r.onGround = 1;
  r.offTrack = 0x0106;
  r.speedFwd = 0x00034567;
  r.speedSide = static_cast<s32>(0xFFFF1234u);
  r.boostTimer = 33;
  r.attackTimer = 389;
  r.abilityFlag = 5;
  r.pendingSound = 9;
  r.abilityState = 10;
  r.animStepped = 1;
  r.animPtr = RacerAnimList(r.type, r.animId).entries + kLayoutAnimPlace;
  return r;
}

// The racer-state table: each field's offset, width and wire value for
// LayoutRacer(), and the value it gives back in the receiving racer.
struct StateField {
  WireField wire;
  s64 (*get)(const Racer&);
  s64 back;
};

std::vector<StateField> LayoutStateTable() {
  return {
      {{"x", 8, 4, 0x11223344u}, [](const Racer& r) -> s64 { return r.x; }, 0x11223344},
      {{"y", 12, 4, 0x8899AABBu}, [](const Racer& r) -> s64 { return r.y; }, static_cast<s32>(0x8899AABBu)},
      {{"z", 16, 4, 0x0A0B0C0Du}, [](const Racer& r) -> s64 { return r.z; }, 0x0A0B0C0D},
      {{"velX", 20, 4, 0xFFFEFDFCu}, [](const Racer& r) -> s64 { return r.velX; }, static_cast<s32>(0xFFFEFDFCu)},
      {{"velY", 24, 4, 0x00C0FFEEu}, [](const Racer& r) -> s64 { return r.velY; }, 0x00C0FFEE},
      {{"velZ", 28, 4, 0x7ABCDEF0u}, [](const Racer& r) -> s64 { return r.velZ; }, 0x7ABCDEF0},
      {{"rings", 32, 2, 999}, [](const Racer& r) -> s64 { return r.rings; }, 999},
      {{"pitch", 34, 2, 0x8123}, [](const Racer& r) -> s64 { return r.pitch; }, -0x7EDD},
      {{"heading", 36, 2, 4095}, [](const Racer& r) -> s64 { return r.heading; }, 4095},
      {{"roll", 38, 2, 0x2345}, [](const Racer& r) -> s64 { return r.roll; }, 0x2345},
      {{"animFrameIndex", 40, 2, 0x0ABC}, [](const Racer& r) -> s64 { return r.animFrameIndex; }, 0x0ABC},
      {{"headingSmooth", 42, 2, 0x0789}, [](const Racer& r) -> s64 { return r.headingSmooth; }, 0x0789},
      {{"level", 44, 2, 0x9ABC}, [](const Racer& r) -> s64 { return r.level; }, -0x6544},
      {{"inChannel", 46, 2, 1}, [](const Racer& r) -> s64 { return r.inChannel; }, 1},
      {{"sinkDepth", 48, 4, 0x00050000u}, [](const Racer& r) -> s64 { return r.sinkDepth; }, 0x00050000},
      {{"yawOffset", 52, 2, 0xF00D}, [](const Racer& r) -> s64 { return r.yawOffset; }, -0x0FF3},
      {{"normalX", 54, 2, 1234}, [](const Racer& r) -> s64 { return r.normalX; }, 1234},
      {{"normalY", 56, 2, 0xF0C4}, [](const Racer& r) -> s64 { return r.normalY; }, -3900},
      {{"normalZ", 58, 2, 567}, [](const Racer& r) -> s64 { return r.normalZ; }, 567},
      {{"floorY", 60, 4, 0xFFEDCBAAu}, [](const Racer& r) -> s64 { return r.floorY; }, -0x123456},
      {{"channelSection", 64, 2, 7}, [](const Racer& r) -> s64 { return r.channelSection; }, 7},
      {{"channelEntry", 66, 2, 0x8765}, [](const Racer& r) -> s64 { return r.channelEntry; }, -0x789B},
      {{"itemKind", 68, 2, 5}, [](const Racer& r) -> s64 { return r.itemKind; }, 5},
      {{"markerHeight", 72, 4, 0x00123456u}, [](const Racer& r) -> s64 { return r.markerHeight; }, 0x00123456},
      {{"magnetTimer", 76, 2, 0xFFFE}, [](const Racer& r) -> s64 { return r.magnetTimer; }, -2},
      {{"auraSize", 80, 4, 0x0FFFFFFFu}, [](const Racer& r) -> s64 { return r.auraSize; }, 0x0FFFFFFF},
      {{"trailActive", 84, 2, 0x0203}, [](const Racer& r) -> s64 { return r.trailActive; }, 0x0203},
      {{"trailActive2", 86, 2, 0x0405}, [](const Racer& r) -> s64 { return r.trailActive2; }, 0x0405},
      {{"lapTime[0]", 88, 4, 0x01ABCDEFu}, [](const Racer& r) -> s64 { return r.lapTime[0]; }, 0x01ABCDEF},
      {{"lapTime[1]", 92, 4, 0x00654321u}, [](const Racer& r) -> s64 { return r.lapTime[1]; }, 0x00654321},
      {{"lapTime[2]", 96, 4, 0x00FEDCBAu}, [](const Racer& r) -> s64 { return r.lapTime[2]; }, 0x00FEDCBA},
      {{"lap", 100, 1, 3}, [](const Racer& r) -> s64 { return r.lap; }, 3},
      {{"place", 101, 1, 4}, [](const Racer& r) -> s64 { return r.place; }, 4},
      {{"balloons", 102, 1, 17}, [](const Racer& r) -> s64 { return r.balloons; }, 17},
      {{"animId", 103, 1, static_cast<u32>(kLayoutAnim)}, [](const Racer& r) -> s64 { return r.animId; }, kLayoutAnim},
      {{"onGround", 104, 1, 1}, [](const Racer& r) -> s64 { return r.onGround; }, 1},
      {{"offTrack", 106, 2, 0x0106}, [](const Racer& r) -> s64 { return r.offTrack; }, 0x0106},
      {{"speedFwd", 108, 4, 0x00034567u}, [](const Racer& r) -> s64 { return r.speedFwd; }, 0x00034567},
      {{"speedSide", 112, 4, 0xFFFF1234u}, [](const Racer& r) -> s64 { return r.speedSide; }, -0xEDCC},
      {{"boostTimer", 116, 2, 33}, [](const Racer& r) -> s64 { return r.boostTimer; }, 33},
      {{"attackTimer", 120, 2, 389}, [](const Racer& r) -> s64 { return r.attackTimer; }, 389},
      {{"abilityFlag", 122, 1, 5}, [](const Racer& r) -> s64 { return r.abilityFlag; }, 5},
      {{"pendingSound", 123, 1, 9}, [](const Racer& r) -> s64 { return r.pendingSound; }, 9},
      {{"abilityState", 125, 1, 10}, [](const Racer& r) -> s64 { return r.abilityState; }, 10},
      {{"animStepped", 126, 1, 1}, [](const Racer& r) -> s64 { return r.animStepped; }, 1},
  };
}

TEST(NetRecordLayout, RacerStateRecordFromARacer) {
  WireTable table = {{"type", 0, 4, 0xFFF0002Fu}, {"racer index", 4, 1, 2}};
  for (const StateField& f : LayoutStateTable()) table.push_back(f.wire);
  // The animation place travels as the entry's index in its list.
  table.push_back({"animPtr", 128, 4, static_cast<u32>(kLayoutAnimPlace)});
  u8 bytes[NetRacerStateSize];
  WirePrefill(bytes);
  EncodeRacerState(RacerStateOf(LayoutRacer(), 2), bytes);
  ExpectWireImage(bytes, sizeof bytes, table);
}

TEST(NetRecordLayout, RacerStateRecordIntoARacer) {
  WireTable table = {{"type", 0, 4, 0xFFF0002Fu}, {"racer index", 4, 1, 3}};
  for (const StateField& f : LayoutStateTable()) table.push_back(f.wire);
  table.push_back({"animPtr", 128, 4, static_cast<u32>(kLayoutAnimPlace)});
  // The reserved bytes, and the two words no racer field takes (+118 and
  // +124), hold filler that nothing reads.
  const std::vector<u8> laid = WireImage(NetRacerStateSize, table, 0xA5);
  NetRacerStateMsg m;
  ASSERT_TRUE(DecodeRacerState(laid.data(), laid.size(), m));
  EXPECT_EQ(m.index, 3);
  Racer got{};
  got.type = 3;
  got.pendingSound = -1;
  ASSERT_TRUE(ApplyRacerState(m, got));
  for (const StateField& f : LayoutStateTable()) EXPECT_EQ(f.get(got), f.back) << f.wire.name;
  EXPECT_EQ(got.animPtr, RacerAnimList(3, kLayoutAnim).entries + kLayoutAnimPlace);

  // The sound is a signed byte: 0xFF is "none".
  std::vector<u8> none = laid;
  none[123] = 0xFF;
  ASSERT_TRUE(DecodeRacerState(none.data(), none.size(), m));
  ASSERT_TRUE(ApplyRacerState(m, got));
  EXPECT_EQ(got.pendingSound, -1);
}

}  // namespace
}  // namespace tarvex
