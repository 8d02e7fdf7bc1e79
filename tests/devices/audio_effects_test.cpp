// The sound slots on a running mixer (OpenAL's silent output, as the test
// binary chooses): the start-up list and its log, the volume and frequency
// formulas, once and looped play, stop and rewind, the replay jingle, and
// the buffers of the DirectSound stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devices/audio_fixtures.h"
#include "devices/sound_slots.h"
#include "devices/sound.h"
#include "platform/dsound.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "base/settings.h"
#include "base/tables.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

// The game path as a path here.
std::filesystem::path Here(const char* gamePath) {
  std::string p = gamePath;
  for (char& c : p) c = c == '\\' ? '/' : c;
  return p;
}

// Every effect file and jingle, each its own tone (200 ms at 22050 Hz);
// returns the total of their data bytes as the slots load them.
s32 WriteEffectTree() {
  s32 bytes = 0;
  std::set<std::string> done;
  double hz = 300;
  for (const SoundEffectFile& e : SoundEffectList) {
    bytes += 200 * 22050 / 1000 * 2;
    if (!done.insert(e.file).second) continue;
    testing::WriteFileBytes(Here(e.file), testing::ToneWave(hz, 200));
    hz += 40;
  }
  for (s32 n = 0; n < ReplayJingleCount; ++n) {
    char path[32];
    ReplayJingleFile(n, path);
    testing::WriteFileBytes(Here(path), testing::ToneWave(2000 + 100 * n, 100));
  }
  return bytes;
}

std::vector<std::string> AudioEffectsLogLines() { return testing::ReadLines("tarvex.log"); }

// Waits until the condition holds. The bound (30 seconds) only ends a wait
// that would never end: the mixer's thread may get no time for seconds on a
// loaded machine.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

using testing::Status;
using testing::Volume;
using testing::Frequency;
using testing::Pan;
using testing::Position;

class AudioEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    // What these tests set or the mixer's start-up writes, put back after
    // each test; the generator that the jingle draws from as well.
    saved_.KeepAll(GameSettings, PlayState, LastReplayJingle, FirstLogMessage, SFXMasterVolume, SoundFrequency,
                   SoundDeviceCount, SoundDeviceGuid, sfx_count, wav_memory, GeneratorState);
    InitOptionDefaults();
    PlayState = 0;
    LastReplayJingle = 0;
    FirstLogMessage = 1;
    treeBytes_ = WriteEffectTree();
  }
  void TearDown() override {
    CloseDirectSound();
    saved_.Restore();
  }
  testing::ScratchFolder folder_;
  testing::SavedGlobals saved_;
  s32 treeBytes_ = 0;
};

// The game's effect list, slot by slot in load order: the file of each
// slot (the same file in two slots where both copies must sound at once),
// and no file for the slots between. The start-up's loading below follows
// this list.
TEST(AudioEffectList, TheFortyTwoFilesOfTheGameInSlotOrder) {
  struct Effect {
    s32 id;
    const char* file;
  };
  const Effect expected[] = {
      {0, "sound\\sfx\\pause.wav"},       {1, "sound\\sfx\\choose.wav"},    {2, "sound\\sfx\\select.wav"},
      {3, "sound\\sfx\\runleft.wav"},     {4, "sound\\sfx\\runright.wav"},  {5, "sound\\sfx\\lorra.wav"},
      {6, "sound\\sfx\\jet.wav"},         {7, "sound\\sfx\\jump.wav"},      {8, "sound\\sfx\\spin.wav"},
      {9, "sound\\sfx\\spingo.wav"},      {10, "sound\\sfx\\spinrev.wav"},  {11, "sound\\sfx\\fenwy.wav"},
      {13, "sound\\sfx\\jump.wav"},       {14, "sound\\sfx\\fire.wav"},     {15, "sound\\sfx\\explode.wav"},
      {16, "sound\\sfx\\lorraskid.wav"},  {17, "sound\\sfx\\lorrawater.wav"}, {18, "sound\\sfx\\waterrun.wav"},
      {19, "sound\\sfx\\waterrun.wav"},   {20, "sound\\sfx\\bubble.wav"},   {21, "sound\\sfx\\splash.wav"},
      {22, "sound\\sfx\\pop.wav"},        {24, "sound\\sfx\\hitchar.wav"},  {26, "sound\\sfx\\bonus.wav"},
      {27, "sound\\sfx\\gettoken.wav"},   {28, "sound\\sfx\\getglint.wav"}, {29, "sound\\sfx\\Ring1.wav"},
      {30, "sound\\sfx\\Ring1.wav"},      {31, "sound\\sfx\\warp.wav"},     {32, "sound\\sfx\\skid1.wav"},
      {33, "sound\\sfx\\door.wav"},       {34, "sound\\sfx\\record.wav"},   {35, "sound\\sfx\\gotall.wav"},
      {36, "sound\\sfx\\bonus.wav"},      {39, "sound\\sfx\\tag.wav"},      {45, "sound\\sfx\\thunder.wav"},
      {50, "sound\\sfx\\spring.wav"},     {51, "sound\\sfx\\bumper1.wav"},  {52, "sound\\sfx\\bumper2.wav"},
      {53, "sound\\sfx\\ready.wav"},      {54, "sound\\sfx\\set.wav"},      {55, "sound\\sfx\\go.wav"},
  };
  ASSERT_EQ(std::size(expected), static_cast<std::size_t>(SoundEffectCount));
  for (int k = 0; k < SoundEffectCount; ++k) {
    EXPECT_EQ(SoundEffectList[k].id, expected[k].id) << "entry " << k;
    EXPECT_STREQ(SoundEffectList[k].file, expected[k].file) << "entry " << k;
  }
  // The replay jingles, numbered from 1.
  for (s32 n = 0; n < ReplayJingleCount; ++n) {
    char path[32];
    ReplayJingleFile(n, path);
    EXPECT_EQ(std::string(path), "sound\\sfx\\replay" + std::to_string(n + 1) + ".wav");
  }
  EXPECT_EQ(ReplayJingleCount, 6);
}

TEST_F(AudioEffects, StartUpLoadsTheListInOrderAndLogsIt) {
  // One file missing, one that is not a wave file (it serves two slots).
  std::filesystem::remove("sound/sfx/explode.wav");
  testing::WriteFileBytes("sound/sfx/bonus.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
  InitDirectSound();
  ASSERT_NE(lpDS, nullptr);

  std::vector<std::string> expected;
  for (const SoundEffectFile& e : SoundEffectList) {
    expected.push_back("LoadSFX(" + std::string(e.file) + "," + std::to_string(e.id) + ")");
  }
  expected.push_back("sfx_count=39");
  expected.push_back("wav_memory=" + std::to_string(treeBytes_ - 3 * 8820));
  EXPECT_EQ(AudioEffectsLogLines(), expected);

  std::set<s32> listed;
  for (const SoundEffectFile& e : SoundEffectList) listed.insert(e.id);
  for (s32 id = 0; id < SoundSlotCount; ++id) {
    const bool loaded = listed.count(id) == 1 && id != 15 && id != 26 && id != 36;
    EXPECT_EQ(SoundLoaded[id], loaded ? 1 : 0) << id;
    if (!loaded) continue;
    EXPECT_EQ(SoundFrequency[id], 22050) << id;
    EXPECT_EQ(Volume(id), -4) << id;  // the master volume at option 8
    EXPECT_EQ(Pan(id), 0) << id;      // every effect sounds from the middle
  }
  EXPECT_EQ(SFXMasterVolume, -4);
  // Ids without a sound play nothing.
  for (s32 id : {12, 15, 26, 47, 56, 63, -1, 64}) EXPECT_EQ(PlaySFX(id), 0) << id;
}

TEST_F(AudioEffects, LoopedPlaySetsVolumeAndFrequencyByTheFormulas) {
  InitDirectSound();
  ASSERT_NE(lpDS, nullptr);
  ASSERT_NE(SoundBuffer[5], nullptr);
  struct Case {
    s32 playState, attenuation, pitch;
    LONG volume;
    DWORD frequency;
  };
  // Master volume -4 (option 8): |-4 + 2500| = 2496.
  const Case cases[] = {
      {0, 64, 128, -631, 50245},   // 191 × 2496 / 255 - 2500
      {0, 63, 0, -4, 50245},       // below 64: the master volume; pitch 0 keeps the frequency
      {0, 0, 255, -4, 100000},
      {0, 255, 1, -2500, 491},
      {0, 256, 0, -2500, 491},     // 256 keeps the volume
      {2, 0, 0, -379, 491},        // in a replay: 255 × 2496 / 300 - 2500
      {2, 64, 0, -911, 491},       // 191 × 2496 / 300 - 2500
      {1, 64, 0, -631, 491},       // a demo is no replay: 191 × 2496 / 255 - 2500
      {1, 0, 0, -4, 491},
  };
  for (const Case& c : cases) {
    PlayState = c.playState;
    EXPECT_EQ(PlaySFXEx(5, c.attenuation, c.pitch), 1);
    EXPECT_EQ(Volume(5), c.volume) << c.attenuation << " " << c.pitch;
    EXPECT_EQ(Frequency(5), c.frequency) << c.attenuation << " " << c.pitch;
    EXPECT_EQ(Status(5), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  }
  PlayState = 0;

  // Looping again does not rewind: a stopped loop goes on from where it is.
  StopSFX(5);
  const DWORD half = 8820 / 2;
  SoundBuffer[5]->SetCurrentPosition(half);
  PlaySFXEx(5, 256, 0);
  EXPECT_GE(Position(5), half);
  EXPECT_EQ(IsSFXPlaying(5), 1);
  // Stop keeps the position; StopSFX rewinds.
  SoundBuffer[5]->Stop();
  const DWORD kept = Position(5);
  EXPECT_GE(kept, half);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Position(5), kept);
  EXPECT_EQ(StopSFX(5), 1);
  EXPECT_EQ(IsSFXPlaying(5), 0);
  EXPECT_EQ(StopSFX(12), 0);

  // The four loops stop together.
  for (s32 id : {11, 5, 17, 6}) PlaySFXEx(id, 256, 0);
  StopLoopedSFX();
  for (s32 id : {11, 5, 17, 6}) {
    EXPECT_EQ(Status(id), 0u) << id;
    EXPECT_EQ(IsSFXPlaying(id), 0) << id;
  }
}

TEST_F(AudioEffects, OncePlaysFromTheStartAndEndsRewound) {
  InitDirectSound();
  ASSERT_NE(lpDS, nullptr);
  // Effects off: the call succeeds and nothing plays.
  GameSettings.SFXVolume = 0;
  EXPECT_EQ(PlaySFX(2), 1);
  EXPECT_EQ(PlaySFXEx(5, 64, 128), 1);
  EXPECT_EQ(Status(2), 0u);
  EXPECT_EQ(Status(5), 0u);
  EXPECT_EQ(Frequency(5), 22050u);
  GameSettings.SFXVolume = 8;

  ASSERT_NE(SoundBuffer[2], nullptr);
  ASSERT_EQ(PlaySFX(2), 1);
  EXPECT_EQ(Status(2), DSBSTATUS_PLAYING);
  ASSERT_TRUE(Eventually([] { return IsSFXPlaying(2) == 1; }));
  // Played again while playing: from the start.
  SoundBuffer[2]->SetCurrentPosition(8000);
  ASSERT_EQ(PlaySFX(2), 1);
  EXPECT_LT(Position(2), 8000u);
  // At its end it stops with the cursor at the start.
  ASSERT_TRUE(Eventually([] { return Status(2) == 0; }));
  EXPECT_EQ(IsSFXPlaying(2), 0);
}

TEST_F(AudioEffects, MasterVolumeFollowsTheOptionExceptTheJingleInAReplay) {
  InitDirectSound();
  ASSERT_NE(lpDS, nullptr);
  LoadReplayJingle();
  ASSERT_EQ(SoundLoaded[SFX_REPLAY_JINGLE], 1);
  GameSettings.SFXVolume = 1;
  PlayState = 1;
  SetSFXVolume();
  EXPECT_EQ(SFXMasterVolume, -2188);
  EXPECT_EQ(Volume(0), -2188);
  EXPECT_EQ(Volume(55), -2188);
  EXPECT_EQ(Volume(SFX_REPLAY_JINGLE), -4);
  PlayState = 0;
  SetSFXVolume();
  EXPECT_EQ(Volume(SFX_REPLAY_JINGLE), -2188);
}

TEST_F(AudioEffects, ReplayJingleIsNeverTheSameTwiceRunning) {
  InitDirectSound();
  ASSERT_NE(lpDS, nullptr);
  // Seed 3 draws the same jingle twice in a row soon after its start (its
  // third call finds two draws in a row equal to the last jingle), so a
  // single second draw is not enough there.
  for (const u32 seed : {12345u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    LastReplayJingle = 0;
    srand(seed);
    FirstLogMessage = 1;
    for (int i = 0; i < 30; ++i) LoadReplayJingle();
    std::vector<std::string> jingles;
    for (const std::string& line : AudioEffectsLogLines()) {
      if (line.rfind("LoadSFX(sound\\sfx\\replay", 0) == 0) jingles.push_back(line);
    }
    ASSERT_EQ(jingles.size(), 30u);
    EXPECT_NE(jingles[0], "LoadSFX(sound\\sfx\\replay1.wav,56)");
    std::set<std::string> seen(jingles.begin(), jingles.end());
    EXPECT_EQ(seen.size(), 6u);
    for (std::size_t i = 1; i < jingles.size(); ++i) EXPECT_NE(jingles[i], jingles[i - 1]) << i;
  }
  EXPECT_EQ(SoundLoaded[SFX_REPLAY_JINGLE], 1);
  EXPECT_EQ(PlaySFX(SFX_REPLAY_JINGLE), 1);
}

TEST_F(AudioEffects, BuffersRefuseWhatTheyCannotPlayAndOutliveTheirDevice) {
  LPDIRECTSOUND ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 1000, 0, &f};
  struct Case {
    const char* what;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT result;
  };
  const Case cases[] = {
      {"compressed", {2, 1, 22050, 44100, 2, 16, 0}, 1000, DSERR_BADFORMAT},
      {"24 bits", {1, 1, 22050, 66150, 3, 24, 0}, 1000, DSERR_BADFORMAT},
      {"three channels", {1, 3, 22050, 132300, 6, 16, 0}, 1000, DSERR_BADFORMAT},
      {"wrong block", {1, 2, 22050, 88200, 2, 16, 0}, 1000, DSERR_BADFORMAT},
      {"rate too high", {1, 1, 200000, 400000, 2, 16, 0}, 1000, DSERR_BADFORMAT},
      {"empty", f, 0, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX format = c.format;
    DSBUFFERDESC d = desc;
    d.lpwfxFormat = &format;
    d.dwBufferBytes = c.bytes;
    LPDIRECTSOUNDBUFFER b = reinterpret_cast<LPDIRECTSOUNDBUFFER>(&d);
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), c.result) << c.what;
    EXPECT_EQ(b, nullptr) << c.what;
  }

  LPDIRECTSOUNDBUFFER buffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  // A lock past the end comes back in two parts, the second from the start.
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(buffer->Lock(900, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 200u);
  EXPECT_EQ(static_cast<u8*>(p1) - static_cast<u8*>(p2), 900);
  EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(buffer->Lock(1000, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetFrequency(100001), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetCurrentPosition(1000), DSERR_INVALIDPARAM);
  // The device goes first: the buffer falls silent, refuses work, and can
  // still be released.
  EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ds->Release();
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_INVALIDCALL);
  buffer->Release();

  // Closing twice, or without ever starting, is harmless.
  CloseDirectSound();
  CloseDirectSound();
}

}  // namespace
}  // namespace tarvex
