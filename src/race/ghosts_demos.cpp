// Ghosts and demos. The recorder and the play-back live in the race pad
// reader; here are the arrays they use, the two file formats, their savers
// and their loaders.
//
// The loaders read what a file holds: a ghost's times are taken as they
// stand, a count as the file gives it, and a file that ends early gives the
// words it has (the rest of a buffer keeps what it held). Only what no
// buffer can take is left unread: the pad words past a buffer's end, and a
// demo whose set-up names a player, racer, view, course, mode or character
// the race has no place for (one log line, nothing changed). The savers
// never lose the file they replace: the bytes go to a temporary file that
// is renamed over the old one; a missing folder means no file.
#include "race/ghosts_demos.h"

#include <cstdio>
#include <vector>

#include "base/save_block.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/record_fields.h"
#include "race/race_state.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

s32 DemoIndex = -1;
s32 DemoPlayPos = 0;
s32 DemoStride = DemoPadWords;
s32 DemoFrameCount = 0;
u16 DemoPads[DemoPadWords];
s32 SavedDifficulty = 1;

s32 GhostPresent = 0;
s32 GhostCharacter = 0;
s32 GhostSampleCount = 0;
u16 GhostSamples[GhostSampleMax];
s32 GhostFound[2][CourseCount][10];
u32 GhostTotalTimes[2][CourseCount][10];
u32 GhostBestLaps[2][CourseCount][10];

const char* const AttractDemoPaths[AttractDemoCount] = {
    "bin\\demos\\island.dem",   "bin\\demos\\city.dem",    "bin\\demos\\ruin.dem",
    "bin\\demos\\factory.dem",  "bin\\demos\\island2.dem", "bin\\demos\\city2.dem",
    "bin\\demos\\ruin2.dem",    "bin\\demos\\factory2.dem", "bin\\demos\\emerald2.dem",
};

namespace {

constexpr const char* GhostModeFolders[2] = {"normal", "reverse"};
// By course id 1-5.
constexpr const char* CourseFolders[CourseCount] = {"island", "city", "factory", "ruin", "emerald"};
constexpr const char* SavedDemoPaths[CourseCount] = {
    "bin\\demos\\island2.dem", "bin\\demos\\city2.dem", "bin\\demos\\factory2.dem",
    "bin\\demos\\ruin2.dem", "bin\\demos\\emerald2.dem",
};
// By character.
constexpr const char* GhostNames[10] = {"Brisko.gho", "Fenwy.gho",   "Grubbin.gho", "Lorra.gho",
                                        "Drumvald.gho", "MBrisko.gho", "DFenwy.gho",  "MGrubb.gho",
                                        "MDrumv.gho",   "SBrisko.gho"};

// The largest files the loaders need to see; bytes past them are not read.
constexpr long GhostFileLimit = GhostHeaderBytes + 2L * GhostSampleMax;
constexpr long DemoFileLimit = DemoHeaderBytes + 2L * DemoPadWords;

// The first `limit` bytes of the file (all of it when shorter); false when
// it cannot be opened.
bool ReadFileStart(const char* path, long limit, std::vector<u8>* bytes) {
  std::FILE* file = OpenGameFile(path, "rb");
  if (file == nullptr) return false;
  bytes->resize(static_cast<std::size_t>(limit));
  const std::size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
  std::fclose(file);
  bytes->resize(got);
  return true;
}

// A file's bytes as the loaders look at them: at most the first `limit`.
struct FileBytes {
  const u8* data;
  long size;
  FileBytes(const u8* d, std::size_t n, long limit)
      : data(d), size(n < static_cast<std::size_t>(limit) ? static_cast<long>(n) : limit) {}
};

long Size(const FileBytes& bytes) { return bytes.size; }

// A ghost file's header: its times and its count of pad words, a field the
// file ends before read as 0. Its fields are listed once and walked both
// ways (see platform/record_fields.h).
struct GhostHeader {
  static constexpr std::size_t kBytes = GhostHeaderBytes;
  s32 total = 0, best = 0, count = 0;
  template <class Io, class H>
  static constexpr void Fields(Io& io, H& h) {
    io.S32(0, h.total);
    io.S32(4, h.best);
    io.S32(8, h.count);
  }
};
static_assert(LaidEdgeToEdge<GhostHeader>());

GhostHeader ReadGhostHeader(const FileBytes& bytes) {
  u8 head[GhostHeaderBytes] = {};
  for (long k = 0; k < GhostHeaderBytes && k < Size(bytes); ++k) head[k] = bytes.data[k];
  return DecodeFields<GhostHeader>(head);
}

// A demo file's header as read, before anything is believed.
struct DemoHeader {
  static constexpr std::size_t kBytes = DemoHeaderBytes;
  u16 playerCount, racerCount, viewCount, course, gameMode, subMode, difficulty, weather,
      timeOfDay;
  u16 types[5];
  u16 frames;
  template <class Io, class H>
  static constexpr void Fields(Io& io, H& h) {
    io.U16(0, h.playerCount);
    io.U16(2, h.racerCount);
    io.U16(4, h.viewCount);
    io.U16(6, h.course);
    io.U16(8, h.gameMode);
    io.U16(10, h.subMode);
    io.U16(12, h.difficulty);
    io.U16(14, h.weather);
    io.U16(16, h.timeOfDay);
    for (int i = 0; i < 5; ++i) io.U16(18 + 2 * i, h.types[i]);
    io.U16(28, h.frames);
  }
};
static_assert(LaidEdgeToEdge<DemoHeader>());

// Checks a demo file's bytes; false with one log line when it is refused.
bool CheckDemoFile(const char* path, const FileBytes& bytes, DemoHeader* demo) {
  auto refuse = [path](const char* format, long a, long b = 0, long c = 0) {
    char reason[160];
    std::snprintf(reason, sizeof reason, format, a, b, c);
    DebugLog("demo %s refused: %s\n", path, reason);
    return false;
  };
  if (Size(bytes) < DemoHeaderBytes) {
    return refuse("%ld bytes, shorter than its %ld-byte header", Size(bytes), DemoHeaderBytes);
  }
  const DemoHeader h = DecodeFields<DemoHeader>(bytes.data);

  // Every value must name something the race has a place for: at most four
  // players and views, five racers, the five courses, the modes and
  // sub-modes the race knows, and the characters, difficulties, weathers
  // and times of day of its tables.
  if (h.playerCount < 1 || h.playerCount > 4) return refuse("PlayerCount %ld (1 to 4)", h.playerCount);
  if (h.racerCount < 1 || h.racerCount > 5) return refuse("RacerCount %ld (1 to 5)", h.racerCount);
  if (h.viewCount < 1 || h.viewCount > 4) return refuse("ViewCount %ld (1 to 4)", h.viewCount);
  if (h.course < COURSE_ISLAND || h.course > CourseCount) return refuse("Course %ld (1 to 5)", h.course);
  if (h.gameMode > MODE_RIVAL_RACE) return refuse("GameMode %ld (0 to 4)", h.gameMode);
  if (h.subMode > SUB_BALLOONS) return refuse("SubMode %ld (0 to 3)", h.subMode);
  if (h.difficulty > 2) return refuse("Difficulty %ld (0 to 2)", h.difficulty);
  if (h.weather > 2) return refuse("Weather %ld (0 to 2)", h.weather);
  if (h.timeOfDay > 3) return refuse("TimeOfDay %ld (0 to 3)", h.timeOfDay);
  for (int i = 0; i < 5; ++i) {
    if (h.types[i] > 9) return refuse("racer %ld's character %ld (0 to 9)", i, h.types[i]);
  }
  *demo = h;
  return true;
}

}  // namespace

std::string GhostFilePath(s32 subMode, s32 course, s32 type) {
  if (subMode < SUB_NORMAL || subMode > SUB_REVERSE || course < COURSE_ISLAND || course > CourseCount || type < 0 ||
      type > 9) {
    return {};
  }
  return std::string("ghost\\") + GhostModeFolders[subMode] + "\\" + CourseFolders[course - 1] + "\\" +
         GhostNames[type];
}

const char* SavedDemoPath(s32 course) {
  return course >= COURSE_ISLAND && course <= CourseCount ? SavedDemoPaths[course - 1] : nullptr;
}

void LoadGhostRecords() {
  for (s32 sub = SUB_NORMAL; sub <= SUB_REVERSE; ++sub) {
    for (s32 course = COURSE_ISLAND; course <= CourseCount; ++course) {
      for (s32 type = 0; type < 10; ++type) {
        GhostFound[sub][course - 1][type] = 0;
        GhostTotalTimes[sub][course - 1][type] = 0;
        const std::string path = GhostFilePath(sub, course, type);
        std::vector<u8> bytes;
        if (!ReadFileStart(path.c_str(), GhostFileLimit, &bytes)) continue;
        ReadGhostRecordFromBytes(sub, course, type, bytes.data(), bytes.size());
      }
    }
  }
  MergeGhostRecords();
}

void ReadGhostRecordFromBytes(s32 subMode, s32 course, s32 type, const u8* data, std::size_t size) {
  if (GhostFilePath(subMode, course, type).empty()) return;
  // Any file that opens is a ghost: its times are the record it holds.
  const GhostHeader ghost = ReadGhostHeader(FileBytes(data, size, GhostFileLimit));
  GhostFound[subMode][course - 1][type] = 1;
  GhostTotalTimes[subMode][course - 1][type] = static_cast<u32>(ghost.total);
  GhostBestLaps[subMode][course - 1][type] = static_cast<u32>(ghost.best);
}

void MergeGhostRecords() {
  // Normal runs into rows 2 (total) and 3 (best lap) of the character's
  // course column, reverse runs into rows 4 and 5.
  for (s32 sub = SUB_NORMAL; sub <= SUB_REVERSE; ++sub) {
    for (s32 c = 0; c < CourseCount; ++c) {
      for (s32 type = 0; type < 10; ++type) {
        if (GhostFound[sub][c][type] != 1) continue;
        s32 (&rows)[8][CourseCount] = SaveBlock.characterRecord[type].rows;
        const s32 total = static_cast<s32>(GhostTotalTimes[sub][c][type]);
        const s32 best = static_cast<s32>(GhostBestLaps[sub][c][type]);
        if (total < rows[2 + 2 * sub][c]) rows[2 + 2 * sub][c] = total;
        if (best < rows[3 + 2 * sub][c]) rows[3 + 2 * sub][c] = best;
      }
    }
  }
}

s32 LoadGhost() {
  GhostPresent = 0;
  const std::string path = GhostFilePath(SubMode, Course, Players[0].type);
  if (path.empty()) return 0;
  std::vector<u8> bytes;
  if (!ReadFileStart(path.c_str(), GhostFileLimit, &bytes)) return 0;
  return LoadGhostFromBytes(path.c_str(), bytes.data(), bytes.size());
}

s32 LoadGhostFromBytes(const char* /*path*/, const u8* data, std::size_t size) {
  const FileBytes bytes(data, size, GhostFileLimit);
  const GhostHeader ghost = ReadGhostHeader(bytes);
  // A longer run keeps a ghost of its first GhostSampleMax frames; a count
  // of 0 or less gives the ghost no words to play.
  GhostSampleCount = ghost.count < GhostSampleMax ? ghost.count : GhostSampleMax;
  const long inFile = Size(bytes) > GhostHeaderBytes ? (Size(bytes) - GhostHeaderBytes) / 2 : 0;
  for (s32 k = 0; k < GhostSampleCount && k < inFile; ++k) {
    GhostSamples[k] = LoadU16(data + GhostHeaderBytes + 2L * k);
  }
  GhostPresent = 1;
  return 1;
}

s32 SaveGhost() {
  const std::string path = GhostFilePath(SubMode, Course, Players[0].type);
  if (path.empty()) return 0;
  u32 total = 0, best = 0;
  for (int i = 0; i < 3; ++i) {
    const u32 lap = Players[0].lapTime[i] & 0xFFFFFF;
    total += lap;
    if (i == 0 || lap < best) best = lap;
  }
  s32 count = GhostSampleCount;
  if (count < 0) count = 0;
  if (count > GhostSampleMax) count = GhostSampleMax;

  ByteWriter out;
  out.bytes.reserve(static_cast<std::size_t>(GhostHeaderBytes + 2 * count));
  GhostHeader head;
  head.total = static_cast<s32>(total);
  head.best = static_cast<s32>(best);
  head.count = count;
  EncodeFields(head, out.Grow(GhostHeader::kBytes));
  for (s32 k = 0; k < count; ++k) out.U16(GhostSamples[k]);
  return ReplaceGameFile(path.c_str(), out.bytes.data(), out.bytes.size(), false) ? 1 : 0;
}

s32 SaveDemo() {
  const char* path = SavedDemoPath(Course);
  if (path == nullptr) return 0;
  return SaveDemoAs(path);
}

s32 SaveDemoAs(const char* path) {
  const s32 players = PlayerCount;
  s32 frames = DemoFrameCount;
  if (frames < 0) frames = 0;
  if (frames > DemoStride) frames = DemoStride;
  // Stream k starts at k x DemoStride; every stream must lie in the buffer.
  if (players < 1 || players > 4 || DemoStride < 0 || frames > 0xFFFF ||
      static_cast<s64>(players - 1) * DemoStride + frames > DemoPadWords) {
    return 0;
  }
  // Each value keeps its low 16 bits.
  auto word = [](s32 value) { return static_cast<u16>(value); };
  DemoHeader head{word(PlayerCount), word(RacerCount), word(ViewCount), word(Course), word(GameMode),
                  word(SubMode), word(GameSettings.Difficulty), word(Weather), word(TimeOfDay),
                  {}, word(frames)};
  for (int i = 0; i < 5; ++i) head.types[i] = static_cast<u16>(Players[i].type);
  ByteWriter out;
  out.bytes.reserve(static_cast<std::size_t>(DemoHeaderBytes + 2 * players * frames));
  EncodeFields(head, out.Grow(DemoHeader::kBytes));
  for (s32 k = 0; k < players; ++k) {
    for (s32 f = 0; f < frames; ++f) out.U16(DemoPads[k * DemoStride + f]);
  }
  return ReplaceGameFile(path, out.bytes.data(), out.bytes.size(), false) ? 1 : 0;
}

s32 LoadDemo(const char* path) {
  SavedDifficulty = GameSettings.Difficulty;
  std::vector<u8> bytes;
  if (path == nullptr || !ReadFileStart(path, DemoFileLimit, &bytes)) return 0;
  return LoadDemoFromBytes(path, bytes.data(), bytes.size());
}

s32 LoadDemoFromBytes(const char* path, const u8* data, std::size_t size) {
  SavedDifficulty = GameSettings.Difficulty;
  DemoHeader h{};
  const FileBytes bytes(data, size, DemoFileLimit);
  if (!CheckDemoFile(path, bytes, &h)) return 0;

  PlayerCount = h.playerCount;
  RacerCount = h.racerCount;
  ViewCount = h.viewCount;
  Course = h.course;
  GameMode = h.gameMode;
  SubMode = h.subMode;
  GameSettings.Difficulty = h.difficulty;
  Weather = h.weather;
  TimeOfDay = h.timeOfDay;
  for (int i = 0; i < 5; ++i) {
    Players[i].type = static_cast<s16>(h.types[i]);
    ChosenCharacter[i] = h.types[i];
  }
  DemoStride = h.frames;
  // Player k's stream goes to k x n; the words past the buffer, or past the
  // end of the file, are not read and the buffer keeps what it held there.
  const long inFile = (Size(bytes) - DemoHeaderBytes) / 2;
  const long words = static_cast<long>(h.frames) * h.playerCount;
  for (long w = 0; w < words && w < DemoPadWords && w < inFile; ++w) {
    DemoPads[w] = LoadU16(data + DemoHeaderBytes + 2 * w);
  }
  return 1;
}

s32 LoadNextDemo() {
  for (s32 tries = 0; tries < AttractDemoCount; ++tries) {
    DemoIndex = ((DemoIndex + 1) % AttractDemoCount + AttractDemoCount) % AttractDemoCount;
    if (LoadDemo(AttractDemoPaths[DemoIndex]) != 0) return 1;
  }
  return 0;
}

}  // namespace tarvex
