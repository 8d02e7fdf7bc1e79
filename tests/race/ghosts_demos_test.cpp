// Ghost and demo files: their exact bytes, the savers that never lose the
// file they replace and make no folder, the loaders that take what a file
// holds (refusing only a demo whose set-up the race has no place for), the
// best times merged into the save block, and the order in which the attract
// mode tries its demos.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/save_block.h"
#include "platform/files.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "support/byte_builder.h"
#include "support/files.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

fs::path SystemPath(const std::string& gamePath) {
  std::string p = gamePath;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::vector<u8> ReadFile(const std::string& gamePath) { return testing::ReadFileBytes(SystemPath(gamePath)); }

void WriteFile(const std::string& gamePath, const std::vector<u8>& bytes) {
  const fs::path path = SystemPath(gamePath);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The lines the debug log gained since the last call.
class LogWatch {
 public:
  LogWatch() { Skip(); }
  void Skip() { seen_ = testing::ReadLines("tarvex.log").size(); }
  std::vector<std::string> New() {
    std::vector<std::string> all = testing::ReadLines("tarvex.log");
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }

 private:
  std::size_t seen_ = 0;
};

// Everything a demo load may write, to show that a refused one wrote none
// of it.
struct DemoState {
  s32 playerCount, racerCount, viewCount, course, gameMode, subMode, difficulty, weather, timeOfDay,
      stride;
  std::array<s32, 5> types, chosen;
  std::vector<u16> pads;

  static DemoState Now() {
    DemoState s{PlayerCount, RacerCount, ViewCount, Course, GameMode, SubMode,
                GameSettings.Difficulty, Weather, TimeOfDay, DemoStride, {}, {}, {}};
    for (int i = 0; i < 5; ++i) {
      s.types[static_cast<std::size_t>(i)] = Players[i].type;
      s.chosen[static_cast<std::size_t>(i)] = ChosenCharacter[i];
    }
    s.pads.assign(std::begin(DemoPads), std::end(DemoPads));
    return s;
  }
  bool operator==(const DemoState&) const = default;
};

// A demo file's bytes: the header's 15 words, then the streams.
struct DemoBytes {
  std::array<s64, 9> header{1, 5, 1, 1, 0, 0, 1, 0, 2};  // PlayerCount ... TimeOfDay
  std::array<s64, 5> types{0, 1, 2, 3, 4};
  s64 frames = 2;
  s64 streamWords = -1;  // words of stream written; -1: frames x PlayerCount
  u16 word = 0x1000;

  std::vector<u8> Make() const {
    Bytes b;
    for (s64 v : header) b.Le16(v);
    for (s64 t : types) b.Le16(t);
    b.Le16(frames);
    const s64 words = streamWords >= 0 ? streamWords : frames * header[0];
    for (s64 w = 0; w < words; ++w) b.Le16(static_cast<u16>(word + w));
    return b.bytes;
  }
};

class GhostsDemosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveFolders();
    DebugLog("ghosts and demos test\n");
    InitRecordDefaults();
    GameSettings.Difficulty = 1;
    PlayerCount = RacerCount = ViewCount = 1;
    Course = 2;
    GameMode = 2;
    SubMode = 0;
    Weather = 0;
    TimeOfDay = 0;
    DemoStride = DemoPadWords;
    DemoFrameCount = 0;
    DemoIndex = -1;
    GhostPresent = 0;
    GhostSampleCount = 0;
    std::fill(std::begin(DemoPads), std::end(DemoPads), u16{0x5A5A});
    std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0xA5A5});
    for (int i = 0; i < 5; ++i) {
      Players[i].type = static_cast<s16>(9 - i);
      ChosenCharacter[i] = 9 - i;
      for (u32& lap : Players[i].lapTime) lap = 0;
    }
  }
  void TearDown() override {
    SetGameFileTrace(nullptr);
    RemoveFolders();
  }
  // The folders a game tree has for the files the savers write.
  static void MakeSaveFolders() {
    for (const char* mode : {"normal", "reverse"}) {
      for (const char* course : {"island", "city", "factory", "ruin", "emerald"}) {
        fs::create_directories(fs::path("ghost") / mode / course);
      }
    }
    fs::create_directories("bin/demos");
  }
  static void RemoveFolders() {
    std::error_code ignored;
    fs::remove_all("ghost", ignored);
    fs::remove_all("bin", ignored);
  }
};

TEST_F(GhostsDemosTest, GhostFileHoldsTheLapTotalTheBestLapAndThePadWords) {
  // Bit 24 marks a record lap; only the low 24 bits are time.
  Players[0].type = 3;
  Players[0].lapTime[0] = 1000;
  Players[0].lapTime[1] = 990 | 0x1000000;
  Players[0].lapTime[2] = 1010;
  GhostSamples[0] = 0x0000;
  GhostSamples[1] = 0x1000;
  GhostSamples[2] = 0x1100;
  GhostSampleCount = 3;
  Course = 4;
  SubMode = 1;
  // A missing ghost folder means no ghost file, and nothing is logged.
  LogWatch log;
  EXPECT_EQ(SaveGhost(), 0);
  EXPECT_FALSE(fs::exists("ghost"));
  EXPECT_TRUE(log.New().empty());
  MakeSaveFolders();
  ASSERT_EQ(SaveGhost(), 1);
  const std::vector<u8> wanted = {0xB8, 0x0B, 0x00, 0x00, 0xDE, 0x03, 0x00, 0x00, 0x03,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x11};
  EXPECT_EQ(ReadFile("ghost\\reverse\\ruin\\Lorra.gho"), wanted);
  EXPECT_FALSE(fs::exists("ghost/reverse/ruin/Lorra.gho.tmp"));

  // Read back as the ghost of the same course and character.
  std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0});
  ASSERT_EQ(LoadGhost(), 1);
  EXPECT_EQ(GhostPresent, 1);
  EXPECT_EQ(GhostSampleCount, 3);
  EXPECT_EQ(GhostSamples[1], 0x1000);
  EXPECT_EQ(GhostSamples[2], 0x1100);
}

TEST_F(GhostsDemosTest, GhostPathsFollowSubModeCourseAndCharacter) {
  struct Case {
    s32 sub, course, type;
    const char* path;
  };
  const Case cases[] = {
      {0, 1, 0, "ghost\\normal\\island\\Brisko.gho"},   {0, 2, 1, "ghost\\normal\\city\\Fenwy.gho"},
      {1, 3, 2, "ghost\\reverse\\factory\\Grubbin.gho"}, {0, 4, 4, "ghost\\normal\\ruin\\Drumvald.gho"},
      {1, 5, 5, "ghost\\reverse\\emerald\\MBrisko.gho"}, {0, 1, 6, "ghost\\normal\\island\\DFenwy.gho"},
      {0, 1, 7, "ghost\\normal\\island\\MGrubb.gho"},    {0, 1, 8, "ghost\\normal\\island\\MDrumv.gho"},
      {1, 1, 9, "ghost\\reverse\\island\\SBrisko.gho"},  {2, 1, 0, ""},
      {0, 0, 0, ""},  {0, 6, 0, ""},  {0, 1, 10, ""},  {-1, 1, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GhostFilePath(c.sub, c.course, c.type), c.path);
  const char* saved[] = {nullptr, "bin\\demos\\island2.dem", "bin\\demos\\city2.dem",
                         "bin\\demos\\factory2.dem", "bin\\demos\\ruin2.dem", "bin\\demos\\emerald2.dem",
                         nullptr};
  for (s32 course = 0; course <= 6; ++course) {
    const char* path = SavedDemoPath(course);
    EXPECT_EQ(path == nullptr ? std::string("none") : path, saved[course] == nullptr ? "none" : saved[course]);
  }
}

TEST_F(GhostsDemosTest, LongRunKeepsAGhostOfItsFirstFramesAndTheGhostEndsThere) {
  Players[0].type = 0;
  Course = 1;
  for (u32& lap : Players[0].lapTime) lap = 2000;
  for (s32 k = 0; k < GhostSampleMax; ++k) GhostSamples[k] = static_cast<u16>(k);
  GhostSampleCount = 6000;  // as a run of 6000 frames would leave it uncapped
  MakeSaveFolders();
  ASSERT_EQ(SaveGhost(), 1);
  const std::vector<u8> bytes = ReadFile(GhostFilePath(0, 1, 0));
  ASSERT_EQ(bytes.size(), std::size_t(GhostHeaderBytes + 2 * GhostSampleMax));
  EXPECT_EQ(bytes[8] | bytes[9] << 8, GhostSampleMax);
  ASSERT_EQ(LoadGhost(), 1);
  EXPECT_EQ(GhostSampleCount, GhostSampleMax);
  EXPECT_EQ(GhostSamples[GhostSampleMax - 1], GhostSampleMax - 1);
}

TEST_F(GhostsDemosTest, FailedGhostWriteKeepsThePreviousGhost) {
  Players[0].type = 1;
  Course = 2;
  GhostSampleCount = 1;
  GhostSamples[0] = 0x1000;
  for (u32& lap : Players[0].lapTime) lap = 600;
  MakeSaveFolders();
  ASSERT_EQ(SaveGhost(), 1);
  const std::vector<u8> before = ReadFile("ghost\\normal\\city\\Fenwy.gho");
  ASSERT_EQ(before.size(), 14u);

  // The temporary file cannot be made: the write fails before the old
  // file is touched, silently.
  fs::create_directory("ghost/normal/city/Fenwy.gho.tmp");
  for (u32& lap : Players[0].lapTime) lap = 500;
  LogWatch log;
  EXPECT_EQ(SaveGhost(), 0);
  EXPECT_EQ(ReadFile("ghost\\normal\\city\\Fenwy.gho"), before);
  EXPECT_TRUE(log.New().empty());
  fs::remove("ghost/normal/city/Fenwy.gho.tmp");
  EXPECT_EQ(SaveGhost(), 1);
  EXPECT_NE(ReadFile("ghost\\normal\\city\\Fenwy.gho"), before);
}

TEST_F(GhostsDemosTest, AnyGhostFileThatOpensIsTheGhostItHolds) {
  // A ghost file is read as it stands: times, count and words, with no
  // judgement of the times; a count past 5632 keeps 5632 words, and a file
  // that ends early gives the words it has while the rest of the buffer
  // keeps what it held. Nothing is logged.
  const std::string path = GhostFilePath(0, 3, 2);
  Players[0].type = 2;
  Course = 3;
  auto ghost = [](s64 total, s64 best, s64 n, s64 words) {
    Bytes b;
    b.Le32(total).Le32(best).Le32(n);
    for (s64 w = 0; w < words; ++w) b.Le16(0x1000 + w);
    return b.bytes;
  };
  auto cut = [](std::vector<u8> b, std::size_t size) {
    b.resize(size);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    s32 count;          // GhostSampleCount afterwards
    s32 wordsRead;      // words of the file in GhostSamples[0..]
    u32 total, best;    // what the records take
  };
  const Case cases[] = {
      {"a sound run", ghost(3000, 990, 3, 3), 3, 3, 3000, 990},
      {"a zero total", ghost(0, 300, 1, 1), 1, 1, 0, 300},
      {"a negative best lap", ghost(900, -5, 1, 1), 1, 1, 900, static_cast<u32>(-5)},
      {"a best lap past the total", ghost(900, 901, 2, 2), 2, 2, 900, 901},
      {"one word missing", ghost(900, 300, 3, 2), 3, 2, 900, 300},
      {"no word", ghost(900, 300, 100, 0), 100, 0, 900, 300},
      {"a negative count", ghost(900, 300, -1, 4), -1, 0, 900, 300},
      {"the most negative count", ghost(900, 300, -0x7FFFFFFF - 1, 3), -0x7FFFFFFF - 1, 0, 900, 300},
      {"a huge count", ghost(900, 300, 0x7FFFFFFF, 3), GhostSampleMax, 3, 900, 300},
      {"cut inside the count", cut(ghost(0x01020304, 0x05060708, 0x0102, 2), 9), 0x02, 0, 0x01020304, 0x05060708},
      {"cut inside the best lap", cut(ghost(0x01020304, 0x05060708, 2, 2), 6), 0, 0, 0x01020304, 0x0708},
      {"empty", {}, 0, 0, 0, 0},
  };
  LogWatch log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    GhostPresent = 0;
    GhostSampleCount = 77;
    std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0xA5A5});
    EXPECT_EQ(LoadGhost(), 1);
    EXPECT_EQ(GhostPresent, 1);
    EXPECT_EQ(GhostSampleCount, c.count);
    for (s32 k = 0; k < c.wordsRead; ++k) EXPECT_EQ(GhostSamples[k], 0x1000 + k) << k;
    EXPECT_EQ(std::count(std::begin(GhostSamples), std::end(GhostSamples), 0xA5A5),
              GhostSampleMax - c.wordsRead);
    LoadGhostRecords();
    EXPECT_EQ(GhostFound[0][2][2], 1);
    EXPECT_EQ(GhostTotalTimes[0][2][2], c.total);
    EXPECT_EQ(GhostBestLaps[0][2][2], c.best);
    EXPECT_TRUE(log.New().empty());
  }
  // Random bytes are a ghost too, and never reach past the buffer.
  std::mt19937 random(7);
  for (int k = 0; k < 40; ++k) {
    std::vector<u8> b(static_cast<std::size_t>(random() % 64));
    for (u8& byte : b) byte = static_cast<u8>(random());
    WriteFile(path, b);
    EXPECT_EQ(LoadGhost(), 1);
    EXPECT_LE(GhostSampleCount, GhostSampleMax);
  }
  EXPECT_TRUE(log.New().empty());

  // A missing ghost is no ghost, and nothing to log.
  fs::remove(SystemPath(path));
  GhostPresent = 1;
  EXPECT_EQ(LoadGhost(), 0);
  EXPECT_EQ(GhostPresent, 0);
  LoadGhostRecords();
  EXPECT_EQ(GhostFound[0][2][2], 0);
  EXPECT_EQ(GhostTotalTimes[0][2][2], 0u);
  EXPECT_TRUE(log.New().empty());
  // The largest ghost, and longer runs: a ghost of their first 5632 frames,
  // the words past them unread (there or not).
  for (const auto& [count, words] : {std::pair{GhostSampleMax, GhostSampleMax}, std::pair{GhostSampleMax + 1, GhostSampleMax + 1},
                                     std::pair{6000, 6000}, std::pair{0x7FFFFFFF, GhostSampleMax}}) {
    SCOPED_TRACE(count);
    WriteFile(path, ghost(900, 300, count, words));
    std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0});
    EXPECT_EQ(LoadGhost(), 1);
    EXPECT_EQ(GhostSampleCount, GhostSampleMax);
    EXPECT_EQ(GhostSamples[GhostSampleMax - 1], 0x1000 + GhostSampleMax - 1);
  }
}

TEST_F(GhostsDemosTest, GhostRecordsMergeTheSmallerTimesIntoTheSaveBlock) {
  auto ghost = [](s64 total, s64 best, s64 n, s64 words = -1) {
    Bytes b;
    b.Le32(total).Le32(best).Le32(n);
    for (s64 w = 0; w < (words < 0 ? n : words); ++w) b.Le16(0);
    return b.bytes;
  };
  const s32 normalTotal = SaveBlock.characterRecord[3].rows[2][1];
  const s32 normalBest = SaveBlock.characterRecord[3].rows[3][1];
  ASSERT_GT(normalTotal, 3000);
  ASSERT_GT(normalBest, 990);
  WriteFile(GhostFilePath(0, 2, 3), ghost(3000, 990, 2));      // below the defaults
  WriteFile(GhostFilePath(1, 5, 9), ghost(3000, 990, 0));      // reverse: rows 4 and 5
  WriteFile(GhostFilePath(0, 1, 0), ghost(0x7FFFFF00, 0x7FFFFF00, 1));  // above them
  std::vector<u8> shortFile = ghost(3000, 990, 2);
  shortFile.resize(7);
  WriteFile(GhostFilePath(0, 1, 1), shortFile);            // the total, half a best lap
  WriteFile(GhostFilePath(0, 1, 2), ghost(0, 990, 1));     // a zero total
  WriteFile(GhostFilePath(0, 1, 4), ghost(3000, -5, 1));   // a negative best lap
  WriteFile(GhostFilePath(0, 1, 5), ghost(3000, 990, 9, 8));  // a word missing

  GhostFound[0][0][7] = 1;  // stale: no file
  GhostTotalTimes[0][0][7] = 5;
  LogWatch log;
  LoadGhostRecords();
  EXPECT_TRUE(log.New().empty());
  EXPECT_EQ(GhostFound[0][1][3], 1);
  EXPECT_EQ(GhostTotalTimes[0][1][3], 3000u);
  EXPECT_EQ(GhostBestLaps[0][1][3], 990u);
  EXPECT_EQ(GhostFound[1][4][9], 1);
  EXPECT_EQ(GhostFound[0][0][0], 1);
  for (s32 type : {1, 2, 4, 5}) EXPECT_EQ(GhostFound[0][0][type], 1) << type;
  for (s32 type : {3, 6, 7}) {
    EXPECT_EQ(GhostFound[0][0][type], 0) << type;
    EXPECT_EQ(GhostTotalTimes[0][0][type], 0u) << type;
  }
  EXPECT_EQ(SaveBlock.characterRecord[3].rows[2][1], 3000);
  EXPECT_EQ(SaveBlock.characterRecord[3].rows[3][1], 990);
  EXPECT_EQ(SaveBlock.characterRecord[3].rows[4][1], SaveBlock.characterRecord[3].rows[4][0]);
  EXPECT_EQ(SaveBlock.characterRecord[9].rows[4][4], 3000);
  EXPECT_EQ(SaveBlock.characterRecord[9].rows[5][4], 990);
  EXPECT_EQ(SaveBlock.characterRecord[9].rows[2][4], normalTotal);
  // A slower ghost leaves the record as it was.
  EXPECT_EQ(SaveBlock.characterRecord[0].rows[2][0], normalTotal);
  // Every found ghost's times are merged as they stand: the smaller wins.
  EXPECT_EQ(SaveBlock.characterRecord[1].rows[2][0], 3000);
  EXPECT_EQ(SaveBlock.characterRecord[1].rows[3][0], 990);  // its missing top byte reads as 0
  EXPECT_EQ(SaveBlock.characterRecord[2].rows[2][0], 0);
  EXPECT_EQ(SaveBlock.characterRecord[2].rows[3][0], 990);
  EXPECT_EQ(SaveBlock.characterRecord[4].rows[2][0], 3000);
  EXPECT_EQ(SaveBlock.characterRecord[4].rows[3][0], -5);
  EXPECT_EQ(SaveBlock.characterRecord[5].rows[2][0], 3000);
  EXPECT_EQ(SaveBlock.characterRecord[5].rows[3][0], 990);
}

TEST_F(GhostsDemosTest, SavedDemoOfTwoPlayersHoldsTheHeaderThenEachStream) {
  PlayerCount = 2;
  RacerCount = 2;
  ViewCount = 2;
  Course = 3;
  GameMode = 1;
  SubMode = 0;
  GameSettings.Difficulty = 2;
  Weather = 1;
  TimeOfDay = 3;
  DemoStride = DemoPadWords / 2;
  DemoFrameCount = 4;
  for (s32 f = 0; f < 4; ++f) {
    DemoPads[f] = static_cast<u16>(0x1000 + f);
    DemoPads[DemoStride + f] = static_cast<u16>(0x4000 + f);
  }
  EXPECT_EQ(SaveDemo(), 0);  // no bin\demos folder: no file
  EXPECT_FALSE(fs::exists("bin"));
  MakeSaveFolders();
  ASSERT_EQ(SaveDemo(), 1);
  const std::vector<u8> bytes = ReadFile("bin\\demos\\factory2.dem");
  const std::vector<u8> wanted =
      Bytes()
          .Le16s({2, 2, 2, 3, 1, 0, 2, 1, 3, 9, 8, 7, 6, 5, 4})
          .Le16s({0x1000, 0x1001, 0x1002, 0x1003, 0x4000, 0x4001, 0x4002, 0x4003})
          .bytes;
  EXPECT_EQ(bytes, wanted);
  EXPECT_EQ(bytes.size(), 30u + 4 * 4);

  // Read back over another set-up: the globals and both streams at k x n.
  PlayerCount = RacerCount = ViewCount = 1;
  Course = 1;
  GameMode = 0;
  GameSettings.Difficulty = 0;
  Weather = 0;
  TimeOfDay = 0;
  for (int i = 0; i < 5; ++i) Players[i].type = ChosenCharacter[i] = 0;
  std::fill(std::begin(DemoPads), std::end(DemoPads), u16{0});
  ASSERT_EQ(LoadDemo("bin\\demos\\factory2.dem"), 1);
  EXPECT_EQ(SavedDifficulty, 0);
  EXPECT_EQ(GameSettings.Difficulty, 2);
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(RacerCount, 2);
  EXPECT_EQ(ViewCount, 2);
  EXPECT_EQ(Course, 3);
  EXPECT_EQ(GameMode, 1);
  EXPECT_EQ(Weather, 1);
  EXPECT_EQ(TimeOfDay, 3);
  EXPECT_EQ(DemoStride, 4);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Players[i].type, 9 - i);
    EXPECT_EQ(ChosenCharacter[i], 9 - i);
  }
  EXPECT_EQ(DemoPads[0], 0x1000);
  EXPECT_EQ(DemoPads[3], 0x1003);
  EXPECT_EQ(DemoPads[4], 0x4000);
  EXPECT_EQ(DemoPads[7], 0x4003);
}

TEST_F(GhostsDemosTest, SavedDemoNeedsACourseAndStreamsInsideTheBuffer) {
  DemoFrameCount = 3;
  for (s32 course : {0, 6}) {
    Course = course;
    EXPECT_EQ(SaveDemo(), 0) << course;
  }
  EXPECT_FALSE(fs::exists("bin"));
  // Streams past the buffer (a stride left by a demo, players of a live
  // race) are not written from outside it.
  Course = 1;
  PlayerCount = 3;
  DemoStride = DemoPadWords / 2;
  MakeSaveFolders();
  LogWatch log;
  EXPECT_EQ(SaveDemo(), 0);
  EXPECT_TRUE(log.New().empty());
  EXPECT_FALSE(fs::exists("bin/demos/island2.dem"));
  // The recorder stops at the stride: a count beyond it writes the stride.
  PlayerCount = 1;
  DemoStride = 5;
  DemoFrameCount = 9;
  ASSERT_EQ(SaveDemoAs("bin\\demos\\five.dem"), 1);
  EXPECT_EQ(ReadFile("bin\\demos\\five.dem").size(), 30u + 2 * 5);
}

TEST_F(GhostsDemosTest, TheDocumentedDemoBytesLoadAndTheBufferPastThemIsLeftAlone) {
  WriteFile("bin\\demos\\island.dem",
            {0x01, 0x00, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,
             0x03, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x10, 0x00, 0x10});
  ASSERT_EQ(LoadDemo("bin\\demos\\island.dem"), 1);
  EXPECT_EQ(PlayerCount, 1);
  EXPECT_EQ(RacerCount, 5);
  EXPECT_EQ(Course, 1);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(GameSettings.Difficulty, 1);
  EXPECT_EQ(TimeOfDay, 2);
  EXPECT_EQ(DemoStride, 2);
  EXPECT_EQ(DemoPads[0], 0x1000);
  EXPECT_EQ(DemoPads[1], 0x1000);
  EXPECT_EQ(Players[4].type, 4);
  // Past the stream the buffer keeps what it held.
  EXPECT_EQ(std::count(std::begin(DemoPads) + 2, std::end(DemoPads), 0x5A5A), DemoPadWords - 2);
}

TEST_F(GhostsDemosTest, DemoSetUpsTheRaceHasNoPlaceForAreRefusedWithOneLineAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    std::string reason;
  };
  auto with = [](int field, s64 value) {
    DemoBytes d;
    if (field < 9) {
      d.header[static_cast<std::size_t>(field)] = value;
    } else {
      d.types[static_cast<std::size_t>(field - 9)] = value;
    }
    return d.Make();
  };
  std::vector<Case> cases = {
      {"PlayerCount 0", with(0, 0), "PlayerCount 0 (1 to 4)"},
      {"PlayerCount 5", with(0, 5), "PlayerCount 5 (1 to 4)"},
      {"PlayerCount 0xFFFF", with(0, 0xFFFF), "PlayerCount 65535 (1 to 4)"},
      {"RacerCount 0", with(1, 0), "RacerCount 0 (1 to 5)"},
      {"RacerCount 6", with(1, 6), "RacerCount 6 (1 to 5)"},
      {"ViewCount 0", with(2, 0), "ViewCount 0 (1 to 4)"},
      {"ViewCount 5", with(2, 5), "ViewCount 5 (1 to 4)"},
      {"Course 0", with(3, 0), "Course 0 (1 to 5)"},
      {"Course 6", with(3, 6), "Course 6 (1 to 5)"},
      {"GameMode 5", with(4, 5), "GameMode 5 (0 to 4)"},
      {"GameMode 0x8000", with(4, 0x8000), "GameMode 32768 (0 to 4)"},
      {"SubMode 4", with(5, 4), "SubMode 4 (0 to 3)"},
      {"Difficulty 3", with(6, 3), "Difficulty 3 (0 to 2)"},
      {"Weather 3", with(7, 3), "Weather 3 (0 to 2)"},
      {"TimeOfDay 4", with(8, 4), "TimeOfDay 4 (0 to 3)"},
  };
  for (int slot = 0; slot < 5; ++slot) {
    cases.push_back({"character out of range", with(9 + slot, 10 + slot),
                     "racer " + std::to_string(slot) + "'s character " + std::to_string(10 + slot) + " (0 to 9)"});
  }
  for (std::size_t cut : {0u, 1u, 2u, 17u, 29u}) {
    std::vector<u8> b = DemoBytes().Make();
    b.resize(cut);
    cases.push_back({"truncated header", b, std::to_string(cut) + " bytes, shorter than its 30-byte header"});
  }

  const char* path = "bin\\demos\\city.dem";
  LogWatch log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    GameSettings.Difficulty = 1;
    const DemoState before = DemoState::Now();
    EXPECT_EQ(LoadDemo(path), 0);
    const std::vector<std::string> lines = log.New();
    EXPECT_TRUE(DemoState::Now() == before) << "a refused demo changed the race";
    EXPECT_EQ(SavedDifficulty, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("demo ") + path + " refused: " + c.reason);
  }

  // A missing demo: not loaded, and nothing to log.
  fs::remove(SystemPath(path));
  EXPECT_EQ(LoadDemo(path), 0);
  EXPECT_TRUE(log.New().empty());
}

TEST_F(GhostsDemosTest, EveryOtherDemoIsPlayedAsItsFileHoldsIt) {
  // Any set-up of values the race knows is taken as it stands; player k's
  // stream goes to k x n, and words the file does not hold, or that lie
  // past the 32768 words of the buffer, are not read (the buffer keeps what
  // it held there).
  struct Case {
    const char* what;
    DemoBytes demo;
    s64 fileWords;  // stream words the file holds; -1: n x PlayerCount
  };
  auto demo = [](std::array<s64, 9> header, s64 frames) {
    DemoBytes d;
    d.header = header;
    d.frames = frames;
    return d;
  };
  const Case cases[] = {
      {"a single race of four players", demo({4, 5, 4, 1, 0, 0, 1, 0, 0}, 2), -1},
      {"a single race of three racers", demo({1, 3, 1, 1, 0, 0, 1, 0, 0}, 2), -1},
      {"two racers for three players", demo({3, 2, 3, 1, 1, 0, 1, 0, 0}, 2), -1},
      {"two players in one view", demo({2, 2, 1, 1, 1, 0, 1, 0, 0}, 2), -1},
      {"a time attack in reverse", demo({1, 2, 1, 4, 2, 1, 0, 2, 3}, 3), -1},
      {"a rival race", demo({1, 2, 1, 2, 4, 3, 2, 1, 1}, 3), -1},
      {"no frames", demo({1, 5, 1, 1, 0, 0, 1, 0, 0}, 0), -1},
      {"header only", demo({1, 5, 1, 1, 0, 0, 1, 0, 0}, 2), 0},
      {"last word cut", demo({1, 5, 1, 1, 0, 0, 1, 0, 0}, 2), 1},
      {"second stream missing", demo({2, 2, 2, 1, 1, 0, 1, 0, 0}, 2), 2},
      {"four streams past the buffer", demo({4, 4, 4, 1, 1, 0, 1, 0, 0}, 8193), -1},
      {"two streams past the buffer", demo({2, 2, 2, 1, 1, 0, 1, 0, 0}, 0xFFFF), 16},
  };
  const char* path = "bin\\demos\\city.dem";
  LogWatch log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoBytes d = c.demo;
    d.streamWords = c.fileWords;
    std::vector<u8> bytes = d.Make();
    if (c.fileWords == 1) bytes.push_back(0x77);  // half a word: not read
    WriteFile(path, bytes);
    std::fill(std::begin(DemoPads), std::end(DemoPads), u16{0x5A5A});
    ASSERT_EQ(LoadDemo(path), 1);
    EXPECT_TRUE(log.New().empty());
    EXPECT_EQ(PlayerCount, d.header[0]);
    EXPECT_EQ(RacerCount, d.header[1]);
    EXPECT_EQ(ViewCount, d.header[2]);
    EXPECT_EQ(Course, d.header[3]);
    EXPECT_EQ(GameMode, d.header[4]);
    EXPECT_EQ(SubMode, d.header[5]);
    EXPECT_EQ(GameSettings.Difficulty, d.header[6]);
    EXPECT_EQ(Weather, d.header[7]);
    EXPECT_EQ(TimeOfDay, d.header[8]);
    EXPECT_EQ(DemoStride, d.frames);
    const s64 announced = d.frames * d.header[0];
    const s64 inFile = c.fileWords >= 0 ? c.fileWords : announced;
    const s64 read = std::min({announced, inFile, s64{DemoPadWords}});
    for (s64 w = 0; w < read; ++w) ASSERT_EQ(DemoPads[w], static_cast<u16>(0x1000 + w)) << w;
    EXPECT_EQ(std::count(std::begin(DemoPads) + read, std::end(DemoPads), 0x5A5A), DemoPadWords - read);
  }

  // Random bytes never reach past the buffer, and what loads is in range.
  std::mt19937 random(11);
  for (int k = 0; k < 120; ++k) {
    std::vector<u8> b = DemoBytes().Make();
    if (k < 60) {
      b.resize(static_cast<std::size_t>(random() % 80));
      for (u8& byte : b) byte = static_cast<u8>(random());
    } else {
      b[random() % 30] = static_cast<u8>(random());
      b.resize(b.size() - random() % 3);
    }
    WriteFile(path, b);
    if (LoadDemo(path) == 1) {
      EXPECT_TRUE(PlayerCount >= 1 && PlayerCount <= 4 && RacerCount >= 1 && RacerCount <= 5);
      EXPECT_TRUE(ViewCount >= 1 && ViewCount <= 4 && Course >= 1 && Course <= 5);
      EXPECT_TRUE(GameMode >= 0 && GameMode <= 4 && SubMode >= 0 && SubMode <= 3);
    }
    log.Skip();
  }

  // The largest demos: one stream of 32768 words, four of 8192.
  for (s64 players : {1, 4}) {
    DemoBytes d;
    d.header = {players, players == 1 ? 5 : 4, players, 5, players == 1 ? 0 : 1, 0, 2, 2, 3};
    d.types = {9, 9, 9, 9, 9};
    d.frames = DemoPadWords / players;
    WriteFile(path, d.Make());
    ASSERT_EQ(LoadDemo(path), 1) << players;
    EXPECT_EQ(DemoStride, DemoPadWords / players);
    EXPECT_EQ(DemoPads[DemoPadWords - 1], static_cast<u16>(0x1000 + DemoPadWords - 1));
  }
}

// The paths the attract mode opened, in order.
std::vector<std::string> Opened(const std::vector<GameFileOpen>& trace) {
  std::vector<std::string> paths;
  for (const GameFileOpen& open : trace) paths.push_back(open.path);
  return paths;
}

TEST_F(GhostsDemosTest, AttractModeGoesThroughItsNineDemosSkippingMissingAndRefusedOnes) {
  const std::vector<std::string> order = {
      "bin\\demos\\island.dem",  "bin\\demos\\city.dem",     "bin\\demos\\ruin.dem",
      "bin\\demos\\factory.dem", "bin\\demos\\island2.dem",  "bin\\demos\\city2.dem",
      "bin\\demos\\ruin2.dem",   "bin\\demos\\factory2.dem", "bin\\demos\\emerald2.dem"};
  ASSERT_EQ(std::vector<std::string>(std::begin(AttractDemoPaths), std::end(AttractDemoPaths)), order);
  std::vector<GameFileOpen> trace;
  SetGameFileTrace(&trace);

  // No demo at all: nine names tried once each, none loads.
  EXPECT_EQ(LoadNextDemo(), 0);
  EXPECT_EQ(Opened(trace), order);
  EXPECT_EQ(DemoIndex, 8);

  // Each demo names its own course in its time of day: which one loaded.
  for (std::size_t k = 0; k < order.size(); ++k) {
    DemoBytes d;
    d.header[8] = static_cast<s64>(k % 4);
    d.header[3] = static_cast<s64>(1 + k % 5);
    d.frames = static_cast<s64>(k + 1);
    WriteFile(order[k], d.Make());
  }
  DemoIndex = -1;
  for (std::size_t k = 0; k < 2 * order.size(); ++k) {
    trace.clear();
    ASSERT_EQ(LoadNextDemo(), 1);
    EXPECT_EQ(DemoIndex, static_cast<s32>(k % 9));
    EXPECT_EQ(DemoStride, static_cast<s32>(k % 9 + 1));
    EXPECT_EQ(Opened(trace), std::vector<std::string>{order[k % 9]});
  }

  // city.dem missing and ruin.dem refused are passed over for the next;
  // factory2.dem cut short is played with the words it has.
  fs::remove(SystemPath(order[1]));
  DemoBytes badCourse;
  badCourse.header[3] = 7;
  WriteFile(order[2], badCourse.Make());
  std::vector<u8> cut = ReadFile(order[7]);
  cut.pop_back();
  WriteFile(order[7], cut);
  DemoIndex = -1;
  std::vector<s32> played;
  trace.clear();
  for (int k = 0; k < 7; ++k) {
    ASSERT_EQ(LoadNextDemo(), 1);
    played.push_back(DemoIndex);
  }
  EXPECT_EQ(played, (std::vector<s32>{0, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Opened(trace), (std::vector<std::string>{order[0], order[1], order[2], order[3], order[4],
                                                     order[5], order[6], order[7], order[8]}));
}

}  // namespace
}  // namespace tarvex
