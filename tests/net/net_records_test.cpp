// The network records' byte encoding and the checks on receipt.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/course_items.h"
#include "net/net_records.h"
#include "race/racers/racer_animation.h"

namespace tarvex {
namespace {

// Runs the record encoders and decoders on fixed byte buffers, with no session involved. Helpers
// build a valid racer, game info and player table; a test encodes one, decodes it and compares
// fields, or spoils one thing so that a refusal can only come from that fault. Racer states are
// checked in two steps, first when the bytes are decoded and again when the message is applied to
// a racer, and a refusal at either step must leave that racer untouched. Some checks read or write
// raw byte offsets, so a change of layout has to be made here too.
u32 RecordsWord(const std::vector<u8>& b, std::size_t at) {
  return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
         static_cast<u32>(b[at + 3]) << 24;
}

TEST(NetRecords, TypeWordsNameTheirSizes) {
  const std::pair<u32, std::size_t> table[] = {
      {0xFF000F00u, 336}, {0xFFF02000u, 116}, {0xFFF01000u, 68}, {0xFF00000Fu, 16}, {0xFF0000F0u, 16},
      {0xFFF00000u, 8},   {0xFFF0004Fu, 12},  {0xFFF0003Fu, 68}, {0xFFF0002Fu, 132}};
  for (const auto& [type, size] : table) EXPECT_EQ(NetRecordSize(type), size) << std::hex << type;
  // An unknown type word has size 0, which no listed record has.
  EXPECT_EQ(NetRecordSize(0x12345678u), 0u);
}

// The values sit where an encoding slip would show: negatives in wide and narrow fields, a y close
// to the 32-bit maximum, and a lap time whose four bytes all differ.
Racer RecordsRacer() {
  Racer r{};
  r.type = 3;
  r.x = -123456;
  r.y = 0x7FFFFFF0;
  r.z = 42;
  r.velX = -1;
  r.heading = 4095;
  r.pitch = -7;
  r.roll = 0x12345;  // only the low 16 bits travel
  r.rings = 999;
  r.place = 2;
  r.lap = 3;
  r.balloons = 17;
  r.animId = 2;
  r.pendingSound = -1;
  r.lapTime[1] = 0x01ABCDEF;
  r.offTrack = 1;
  r.animFrameIndex = 12;
  // animPtr must point into the list chosen by type and animId. The third entry is used when there
  // is one, because entry 0 would also match an index that was lost and read as zero.
  const AnimList& list = RacerAnimList(r.type, r.animId);
  r.animPtr = list.entries + (list.count > 2 ? 2 : 0);
  return r;
}

TEST(NetRecords, ARacerStateTravelsFieldByField) {
  const Racer sent = RecordsRacer();
  u8 bytes[NetRacerStateSize];
  // The second argument is the racer index, which lands in byte 4.
  EncodeRacerState(RacerStateOf(sent, 1), bytes);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[36] | bytes[37] << 8, 4095);
  NetRacerStateMsg m;
  ASSERT_TRUE(DecodeRacerState(bytes, sizeof bytes, m));
  Racer got{};
  // The receiver gets the sender's character first: animation lists are looked up by type and
  // animId, and the pointer comparison at the end needs both racers to use the same list.
  got.type = sent.type;
  ASSERT_TRUE(ApplyRacerState(m, got));
  EXPECT_EQ(got.x, sent.x);
  EXPECT_EQ(got.y, sent.y);
  EXPECT_EQ(got.heading, 4095);
  EXPECT_EQ(got.pitch, -7);
  // 0x12345 loses its top bit 16 and leaves 0x2345. Bit 15 is clear, so the result stays positive.
  EXPECT_EQ(got.roll, 0x2345);
  EXPECT_EQ(got.rings, 999);
  EXPECT_EQ(got.lap, 3);
  EXPECT_EQ(got.balloons, 17);
  EXPECT_EQ(got.pendingSound, -1);
  EXPECT_EQ(got.lapTime[1], 0x01ABCDEFu);
  EXPECT_EQ(got.animFrameIndex, 12);
  // The animation place is the same entry of the receiver's own list.
  EXPECT_EQ(got.animPtr, sent.animPtr);
}

TEST(NetRecords, NarrowFieldsWidenAsTheirSign) {
  Racer r = RecordsRacer();
  r.pendingSound = 9;
  u8 bytes[NetRacerStateSize];
  EncodeRacerState(RacerStateOf(r, 0), bytes);
  NetRacerStateMsg m;
  ASSERT_TRUE(DecodeRacerState(bytes, sizeof bytes, m));
  EXPECT_EQ(m.pendingSound, 9);
  // Read as a plain signed byte, 200 would become -56. It has to arrive as 200, although an animId
  // of -1 must still come back as -1, as the next test shows.
  bytes[103] = 200;  // animId
  ASSERT_TRUE(DecodeRacerState(bytes, sizeof bytes, m));
  EXPECT_EQ(m.animId, 200);
  // No character has an animation 200: the record is not applied.
  Racer target = RecordsRacer();
  // The record holds x = -123456, so a 5 that survives proves nothing was written before the
  // refusal.
  target.x = 5;
  EXPECT_FALSE(ApplyRacerState(m, target));
  EXPECT_EQ(target.x, 5);
}

// A racer whose animation has just run out (animId -1, its next frame
// chooses another) is sent and applied like any other.
TEST(NetRecords, ARacerBetweenAnimationsTravelsToo) {
  Racer sent = RecordsRacer();
  sent.animId = -1;
  u8 bytes[NetRacerStateSize];
  EncodeRacerState(RacerStateOf(sent, 0), bytes);
  NetRacerStateMsg m;
  ASSERT_TRUE(DecodeRacerState(bytes, sizeof bytes, m));
  Racer got = RecordsRacer();
  // Both racers come from the same helper, so without this change the x comparison would pass even
  // if nothing had been applied.
  got.x = 5;
  ASSERT_TRUE(ApplyRacerState(m, got));
  EXPECT_EQ(got.animId, -1);
  EXPECT_EQ(got.x, sent.x);
  // Without an animation there is no place in a list to name.
  bytes[128] = bytes[129] = bytes[130] = bytes[131] = 0;
  // Decoding still succeeds; it is ApplyRacerState that weighs the list place against the missing
  // animation.
  ASSERT_TRUE(DecodeRacerState(bytes, sizeof bytes, m));
  EXPECT_FALSE(ApplyRacerState(m, got));
}

TEST(NetRecords, ARacerStateOutOfRangeIsNotApplied) {
  // Most faults lie just outside a limit: race places run from 1 to 5, laps end at 3, balloons at
  // 17, and -1 is the one negative sound. Two-byte fields are little-endian, so 0xFF, 0x7F is
  // 32767. Byte 101 is the race place, while bytes 128 to 131 hold the place in the animation
  // list, here 0xFFF0.
  const std::vector<std::pair<std::string, std::function<void(u8*)>>> faults = {
      {"racer index 5", [](u8* b) { b[4] = 5; }},
      {"place 0", [](u8* b) { b[101] = 0; }},
      {"place 6", [](u8* b) { b[101] = 6; }},
      {"lap 4", [](u8* b) { b[100] = 4; }},
      {"18 balloons", [](u8* b) { b[102] = 18; }},
      {"sound 64", [](u8* b) { b[123] = 64; }},
      {"sound -2", [](u8* b) { b[123] = 0xFE; }},
      {"animation 18", [](u8* b) { b[103] = 18; }},
      {"frame -1", [](u8* b) { b[40] = b[41] = 0xFF; }},
      {"place past the list", [](u8* b) { b[128] = 0xF0; b[129] = 0xFF; b[130] = 0; b[131] = 0; }},
      // Item kinds are 0 (none) to 6: the kind picks its icon's cell.
      {"item 7", [](u8* b) { b[68] = 7; b[69] = 0; }},
      {"item -1", [](u8* b) { b[68] = b[69] = 0xFF; }},
      {"item 32767", [](u8* b) { b[68] = 0xFF; b[69] = 0x7F; }},
  };
  for (const auto& [name, fault] : faults) {
    u8 bytes[NetRacerStateSize];
    EncodeRacerState(RacerStateOf(RecordsRacer(), 0), bytes);
    fault(bytes);
    NetRacerStateMsg m;
    Racer target = RecordsRacer();
    target.z = -99;
    // Either step may do the refusing. The && keeps a message that failed to decode from being
    // applied.
    const bool applied = DecodeRacerState(bytes, sizeof bytes, m) && ApplyRacerState(m, target);
    EXPECT_FALSE(applied) << name;
    EXPECT_EQ(target.z, -99) << name;
  }
}

TEST(NetRecords, APadFrameCarriesTheLowSixteenBitsOfTheFrame) {
  const u16 pads[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  u8 bytes[NetPadFrameSize];
  // 65537 is 0x10001, so only 1 is left of it, in bytes 4 and 5. The pads follow from byte 6, two
  // bytes each, which puts pad 3 at 12.
  EncodePadFrame(65537, pads, bytes);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 0x4444);
  u16 frame = 0;
  u16 got[4] = {};
  ASSERT_TRUE(DecodePadFrame(bytes, sizeof bytes, frame, got));
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(got[2], 0x3333);
}

TEST(NetRecords, SlotsOutOfRangeAndShortRecordsAreRefused) {
  u8 pad[NetPadToHostSize];
  EncodePadToHost({NetPadToHostType, 7, 0x55}, pad);
  NetPadToHostMsg p;
  EXPECT_FALSE(DecodePadToHost(pad, sizeof pad, p));
  EncodePadToHost({NetPadToHostType, 3, 0x55}, pad);
  EXPECT_TRUE(DecodePadToHost(pad, sizeof pad, p));
  EXPECT_FALSE(DecodePadToHost(pad, sizeof pad - 1, p));
  u8 ack[NetAckSize];
  EncodeAck({NetAckType, 4, 9}, ack);
  NetAckMsg a;
  EXPECT_FALSE(DecodeAck(ack, sizeof ack, a));
  u8 go[NetGoSize];
  // The slot is the last field here, after the player's ID. Slot 4 is the first one out of range,
  // as in the acknowledgement above.
  EncodeGo({NetGoType, 2, 4}, go);
  NetGoMsg g;
  EXPECT_FALSE(DecodeGo(go, sizeof go, g));
}

NetGameInfo RecordsGameInfo() {
  NetGameInfo g{};
  g.type = NetGameInfoType;
  g.Course = 2;
  g.Mode = 1;
  g.CatchUp = 1;
  g.Weather = 2;
  g.Time = 3;
  // Each entry packs a colour row in its high byte and a marker row in its low byte, both 0 to 16.
  // Entry 0 is 0x1000 and entry 16 is 0x0010, so swapped bytes would show.
  for (int i = 0; i < 17; ++i) g.markerList[i] = static_cast<u16>((16 - i) << 8 | i);
  g.options = 1;
  std::strcpy(g.names[0], "Ann");
  std::strcpy(g.names[3], "Dee");
  return g;
}

TEST(NetRecords, GameInfoRoundTripsAndItsCourseChoiceNamesTheCourse) {
  u8 bytes[NetGameInfoSize];
  EncodeGameInfo(RecordsGameInfo(), bytes);
  EXPECT_EQ(RecordsWord(std::vector<u8>(bytes, bytes + 8), 0), NetGameInfoType);
  NetGameInfo g{};
  ASSERT_TRUE(DecodeGameInfo(bytes, sizeof bytes, g));
  EXPECT_EQ(g.Course, 2);
  // Course is an index into CourseItems and not a course number: choice 2 is course 4, while
  // choice 3 happens to be course 3.
  EXPECT_EQ(CourseItems[g.Course].course, 4);
  EXPECT_EQ(CourseItems[3].course, 3);
  EXPECT_EQ(g.markerList[16], 16);
  EXPECT_STREQ(g.names[3], "Dee");
  // Only bit 0 of the options means anything.
  bytes[48] = 0xFF;
  bytes[49] = 0x7F;
  ASSERT_TRUE(DecodeGameInfo(bytes, sizeof bytes, g));
  EXPECT_EQ(g.options, 1);
  // A name without its end is ended in its field.
  std::memset(bytes + 50, 'x', 16);
  ASSERT_TRUE(DecodeGameInfo(bytes, sizeof bytes, g));
  EXPECT_EQ(std::strlen(g.names[0]), 15u);
}

TEST(NetRecords, GameInfoOutOfRangeIsRefused) {
  // These faults go in before encoding, so the encoder has to write bad values as they are and the
  // decoder has to catch them. 17 << 8 spoils only the colour row and leaves the marker row at 0.
  const std::vector<std::pair<std::string, std::function<void(NetGameInfo&)>>> faults = {
      {"course 5", [](NetGameInfo& g) { g.Course = 5; }},   {"course -1", [](NetGameInfo& g) { g.Course = -1; }},
      {"mode 2", [](NetGameInfo& g) { g.Mode = 2; }},       {"catch-up 2", [](NetGameInfo& g) { g.CatchUp = 2; }},
      {"weather 3", [](NetGameInfo& g) { g.Weather = 3; }}, {"time 4", [](NetGameInfo& g) { g.Time = 4; }},
      {"marker row 17", [](NetGameInfo& g) { g.markerList[5] = 17; }},
      {"colour row 17", [](NetGameInfo& g) { g.markerList[0] = 17 << 8; }},
  };
  for (const auto& [name, fault] : faults) {
    NetGameInfo bad = RecordsGameInfo();
    fault(bad);
    u8 bytes[NetGameInfoSize];
    EncodeGameInfo(bad, bytes);
    NetGameInfo g{};
    EXPECT_FALSE(DecodeGameInfo(bytes, sizeof bytes, g)) << name;
  }
  u8 bytes[NetGameInfoSize];
  EncodeGameInfo(RecordsGameInfo(), bytes);
  NetGameInfo g{};
  // The content is valid, so only the missing last byte can cause this refusal.
  EXPECT_FALSE(DecodeGameInfo(bytes, sizeof bytes - 1, g));
}

NetPlayerListMsg RecordsTable() {
  NetPlayerListMsg m;
  m.type = NetPlayerListType;
  m.hostId = 1;
  m.count = 3;
  for (u32 i = 0; i < 3; ++i) {
    m.entries[i].status = 1;
    m.entries[i].ID = 1 + i;
    m.entries[i].SlotNum = static_cast<u16>(i);
    // Gives characters 9, 8 and 7, starting from the highest one allowed.
    m.entries[i].type = 9 - i;
    std::strcpy(m.entries[i].name, "p");
  }
  // Entry 0 has ID 1, which is also the table's hostId, so the flag and the ID name the same host.
  m.entries[0].HostFlag = 1;
  m.gameInfo = RecordsGameInfo();
  return m;
}

TEST(NetRecords, APlayerTableRoundTrips) {
  u8 bytes[NetPlayerListSize];
  EncodePlayerList(RecordsTable(), bytes);
  NetPlayerListMsg m;
  ASSERT_TRUE(DecodePlayerList(bytes, sizeof bytes, m));
  EXPECT_EQ(m.count, 3u);
  EXPECT_EQ(m.entries[2].ID, 3u);
  EXPECT_EQ(m.entries[2].type, 7u);
  EXPECT_EQ(m.entries[0].HostFlag, 1u);
  EXPECT_EQ(m.gameInfo.Time, 3);
  // The entry layout: entry 1's SlotNum at 12 + 52 + 40.
  EXPECT_EQ(bytes[12 + 52 + 40], 1);
}

TEST(NetRecords, APlayerTableOutOfRangeIsRefused) {
  // The slots in use must be 0 to count - 1, each once. With three players, slot 3 is refused even
  // though a fourth slot exists. The game info inside the table is checked as well, so course 9
  // sinks the whole table.
  const std::vector<std::pair<std::string, std::function<void(NetPlayerListMsg&)>>> faults = {
      {"no players", [](NetPlayerListMsg& m) { m.count = 0; }},
      {"five players", [](NetPlayerListMsg& m) { m.count = 5; }},
      {"a slot twice", [](NetPlayerListMsg& m) { m.entries[2].SlotNum = 0; }},
      {"a slot past the count", [](NetPlayerListMsg& m) { m.entries[1].SlotNum = 3; }},
      {"character 10", [](NetPlayerListMsg& m) { m.entries[0].type = 10; }},
      {"its game info", [](NetPlayerListMsg& m) { m.gameInfo.Course = 9; }},
  };
  for (const auto& [name, fault] : faults) {
    NetPlayerListMsg bad = RecordsTable();
    fault(bad);
    u8 bytes[NetPlayerListSize];
    EncodePlayerList(bad, bytes);
    NetPlayerListMsg m;
    EXPECT_FALSE(DecodePlayerList(bytes, sizeof bytes, m)) << name;
  }
}

TEST(NetRecords, PlayerDataAndChatTextsEndInTheirFields) {
  u8 data[NetPlayerDataSize] = {};
  data[4] = 12;  // no such character
  std::memset(data + 8, 'N', 16);
  NetPlayerData d;
  // Unlike the player table, player data with an unknown character is accepted, and the character
  // reads as 0.
  ASSERT_TRUE(DecodePlayerData(data, sizeof data, d));
  EXPECT_EQ(d.type, 0u);
  EXPECT_EQ(std::string(d.name), std::string(15, 'N'));
  u8 chat[NetChatSize];
  NetChatMsg c;
  std::memset(c.text, 'c', sizeof c.text);
  EncodeChat(c, chat);
  // Overwrites all 64 text bytes after encoding, so the record has no terminator whatever the
  // encoder wrote. The decoder has to give up the last character for one, leaving 63.
  std::memset(chat + 4, 'c', 64);
  ASSERT_TRUE(DecodeChat(chat, sizeof chat, c));
  EXPECT_EQ(std::strlen(c.text), 63u);
  char name[NetNameSize];
  CopyNetText(name, sizeof name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
}

TEST(NetRecords, EndOfGameResultsAreCheckedForTheRacersOnly) {
  NetEndGameMsg e;
  e.places[0] = 1;
  e.places[1] = 2;
  e.laps[0] = 3;
  e.places[3] = 99;  // beyond two racers: not read
  e.raceEndReason = 2;
  u8 bytes[NetEndGameSize];
  EncodeEndGame(e, bytes);
  NetEndGameMsg got;
  // The racer count comes from the caller and not from the record; it decides how many entries are
  // checked.
  EXPECT_TRUE(DecodeEndGame(bytes, sizeof bytes, 2, got));
  EXPECT_EQ(got.raceEndReason, 2);
  // The same bytes fail for four racers, because the 99 in entry 3 is now looked at.
  EXPECT_FALSE(DecodeEndGame(bytes, sizeof bytes, 4, got));
  // Laps start at byte 56, one byte per racer.
  bytes[56 + 1] = 4;  // racer 1 on lap 4
  EXPECT_FALSE(DecodeEndGame(bytes, sizeof bytes, 2, got));
}

}  // namespace
}  // namespace tarvex
