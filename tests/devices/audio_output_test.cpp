// What really reaches the output: each test plays in a process of its own
// and measures the mix afterwards: where there is sound, how long, at what
// pitch and level. The sound is mixed by OpenAL's loopback device, which
// mixes only as the test asks, and the test's clock is the length of what
// it has mixed: no real time passes, so the lengths come out the same to
// the sample at any load of the machine.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "devices/audio_fixtures.h"
#include "devices/cd_music.h"
#include "devices/sound.h"
#include "platform/audio_output.h"
#include "platform/mci.h"
#include "platform/timer.h"
#include "race/race_state.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using testing::ChildProcessFolder;
using testing::FindSegments;
using testing::ReadRecording;
using testing::Recording;
using testing::Rms;
using testing::Segment;
using testing::ToneHz;

constexpr int MixRate = 44100;
constexpr int MixStepMs = 10;  // the loopback output mixes in steps of a hundredth of a second

// The child's output: what the loopback device mixed, in order, and the
// clock it sets (a thousand ms at the start, then the length mixed).
std::vector<s16> gMixed;

DWORD MixedTime() {
  return static_cast<DWORD>(1000 + audio_output::LoopbackFramesRendered() * 1000 / MixRate);
}

// In the child, before the game opens its sound: a loopback output and its
// clock. False when OpenAL has no loopback device.
bool UseLoopbackOutput() {
  if (!audio_output::UseLoopback(MixRate)) return false;
  SetTimeSource(MixedTime);
  return true;
}

// Lets `ms` of sound play: mixes them.
void Play(int ms) {
  const std::size_t at = gMixed.size();
  gMixed.resize(at + static_cast<std::size_t>(ms) * MixRate / 1000);
  audio_output::RenderLoopback(gMixed.data() + at, static_cast<int>(gMixed.size() - at));
}

// The mix as a 16-bit mono wave file, for the parent to measure.
void SaveMix(const std::filesystem::path& path) {
  std::vector<u8> data;
  for (s16 v : gMixed) testing::PutLE(data, static_cast<u16>(v), 2);
  std::vector<u8> chunks;
  testing::PutChunk(chunks, "fmt ", testing::FormatBody(1, 1, MixRate, 16));
  testing::PutChunk(chunks, "data", data);
  testing::WriteFileBytes(path, testing::RiffWave(chunks));
}

// Plays (within a bound) until a sound played once reaches its end.
void PlayToEnd(s32 id) {
  for (int i = 0; i < 400; ++i) {
    DWORD status = 0;
    SoundBuffer[id]->GetStatus(&status);
    if (status == 0) return;
    Play(MixStepMs);
  }
}

DWORD OutputPosition(s32 id) {
  DWORD play = 0, write = 0;
  SoundBuffer[id]->GetCurrentPosition(&play, &write);
  return play;
}

// The child's findings, one "name=value" a line, for the parent to check.
std::map<std::string, long> ReadReport(const std::filesystem::path& path) {
  std::map<std::string, long> values;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
  }
  return values;
}

void StartGame() {
  FirstLogMessage = 1;
  InitOptionDefaults();
  PlayState = 0;
}

double MsOf(std::size_t samples) { return 1000.0 * static_cast<double>(samples) / MixRate; }

// --- effects -------------------------------------------------------------------

// The loop is stopped 50 ms into its fourth time round (22050 frames a
// second, two bytes a frame).
constexpr int LoopedMs = 650;
constexpr long LoopStopByte = 50 * 22050 / 1000 * 2;

[[noreturn]] void PlayEffects(const ChildProcessFolder& shared) {
  shared.EnterChild("");
  testing::WriteFileBytes("sound/sfx/select.wav", testing::ToneWave(700, 200));  // slot 2
  testing::WriteFileBytes("sound/sfx/lorra.wav", testing::ToneWave(500, 200));   // slot 5
  StartGame();
  std::ofstream report("report.txt");
  report << "loopback=" << UseLoopbackOutput() << "\n";
  InitDirectSound();
  report << "device=" << (lpDS != nullptr) << "\n";
  report.flush();
  if (lpDS == nullptr) std::exit(0);
  Play(300);
  // Once.
  report << "once=" << gMixed.size() << "\n";
  PlaySFX(2);
  PlayToEnd(2);
  Play(300);
  // Looped, past three lengths of the sound; stopped, it keeps its place.
  report << "looped=" << gMixed.size() << "\n";
  PlaySFXEx(5, 256, 0);
  Play(LoopedMs);
  SoundBuffer[5]->Stop();
  const DWORD stoppedAt = OutputPosition(5);
  Play(50);
  report << "stopped=" << stoppedAt << "\nlater=" << OutputPosition(5) << "\n";
  StopSFX(5);
  report << "rewound=" << OutputPosition(5) << "\n";
  Play(300);
  // At twice the frequency.
  SoundBuffer[2]->SetFrequency(44100);
  PlaySFX(2);
  PlayToEnd(2);
  Play(300);
  // 6 dB down.
  SoundBuffer[2]->SetFrequency(22050);
  SoundBuffer[2]->SetVolume(-600);
  PlaySFX(2);
  PlayToEnd(2);
  Play(300);
  CloseDirectSound();
  SaveMix("effects.wav");
  report.close();  // exit runs no destructor of this frame
  std::exit(0);
}

TEST(AudioOutput, EffectsSoundOnceLoopedAtAnotherPitchAndAnotherVolume) {
  ChildProcessFolder shared;
  EXPECT_EXIT(PlayEffects(shared), ::testing::ExitedWithCode(0), "");
  auto report = ReadReport(shared.Path() / "report.txt");
  ASSERT_EQ(report["loopback"], 1);
  ASSERT_EQ(report["device"], 1);
  const Recording r = ReadRecording(shared.Path() / "effects.wav");
  ASSERT_EQ(r.rate, MixRate);
  const std::vector<Segment> s = FindSegments(r);
  ASSERT_EQ(s.size(), 4u);

  // Once, as soon as it is played: the sound's own 200 ms and 700 Hz.
  EXPECT_NEAR(MsOf(s[0].first), MsOf(static_cast<std::size_t>(report["once"])), 2);
  EXPECT_NEAR(s[0].Ms(r.rate), 200, 2);
  EXPECT_NEAR(ToneHz(r, s[0]), 700, 10);
  // Looped: on without a break for the time it was left playing.
  EXPECT_NEAR(MsOf(s[1].first), MsOf(static_cast<std::size_t>(report["looped"])), 2);
  EXPECT_NEAR(s[1].Ms(r.rate), LoopedMs, 2);
  EXPECT_NEAR(ToneHz(r, s[1]), 500, 10);
  EXPECT_NEAR(report["stopped"], LoopStopByte, 2 * 22050 / 1000 * 2);
  EXPECT_EQ(report["later"], report["stopped"]);
  EXPECT_EQ(report["rewound"], 0);
  // Twice the frequency: an octave up in half the time.
  EXPECT_NEAR(s[2].Ms(r.rate), 100, 2);
  EXPECT_NEAR(ToneHz(r, s[2]), 1400, 20);
  // -600 against the master -4 hundredths of a decibel: 10^(-5.96 / 20).
  EXPECT_NEAR(s[3].Ms(r.rate), 200, 2);
  EXPECT_NEAR(ToneHz(r, s[3]), 700, 10);
  EXPECT_NEAR(Rms(r, s[3]) / Rms(r, s[0]), std::pow(10.0, -5.96 / 20), 0.01);
}

// --- pan -----------------------------------------------------------------------

// A buffer's pan, as the sound reaches the two sides of a stereo mix: a
// negative pan lowers the right side, a positive one the left, 0 neither.
constexpr LONG PanCases[] = {0, -2000, 2000, -10000, 10000};

[[noreturn]] void PlayPanned(const ChildProcessFolder& shared) {
  shared.EnterChild("");
  testing::WriteFileBytes("sound/sfx/select.wav", testing::ToneWave(700, 200));  // slot 2
  StartGame();
  std::ofstream report("report.txt");
  report << "loopback=" << audio_output::UseLoopback(MixRate, 2) << "\n";
  SetTimeSource(MixedTime);
  InitDirectSound();
  report << "device=" << (lpDS != nullptr) << "\n";
  report.flush();
  if (lpDS == nullptr) std::exit(0);
  // 150 ms of the tone's 200 at each pan, left and right samples in turn.
  constexpr int frames = 150 * MixRate / 1000;
  std::vector<s16> mix(2 * frames);
  for (std::size_t k = 0; k < std::size(PanCases); ++k) {
    SoundBuffer[2]->SetPan(PanCases[k]);
    PlaySFX(2);
    audio_output::RenderLoopback(mix.data(), frames);
    double side[2] = {0, 0};
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < 2; ++c) side[c] += static_cast<double>(mix[2 * i + c]) * mix[2 * i + c];
    }
    report << "left" << k << "=" << std::lround(std::sqrt(side[0] / frames)) << "\n";
    report << "right" << k << "=" << std::lround(std::sqrt(side[1] / frames)) << "\n";
    StopSFX(2);
    audio_output::RenderLoopback(mix.data(), frames);
  }
  CloseDirectSound();
  report.close();  // exit runs no destructor of this frame
  std::exit(0);
}

TEST(AudioOutput, PanLowersTheOtherSide) {
  ChildProcessFolder shared;
  EXPECT_EXIT(PlayPanned(shared), ::testing::ExitedWithCode(0), "");
  auto report = ReadReport(shared.Path() / "report.txt");
  ASSERT_EQ(report["loopback"], 1);
  ASSERT_EQ(report["device"], 1);
  double left[std::size(PanCases)], right[std::size(PanCases)];
  for (std::size_t k = 0; k < std::size(PanCases); ++k) {
    left[k] = static_cast<double>(report["left" + std::to_string(k)]);
    right[k] = static_cast<double>(report["right" + std::to_string(k)]);
  }
  // In the middle both sides are heard alike.
  ASSERT_GT(left[0], 1000);
  EXPECT_NEAR(right[0] / left[0], 1.0, 0.02);
  // 20 dB to one side: the other side is well down, the loud side as loud
  // to the left as to the right.
  EXPECT_LT(right[1], left[1] / 2);
  EXPECT_LT(left[2], right[2] / 2);
  EXPECT_NEAR(left[1] / right[2], 1.0, 0.02);
  // All the way to one side: the other side is all but silent.
  EXPECT_LT(right[3], left[3] / 10);
  EXPECT_LT(left[4], right[4] / 10);
}

// --- music ---------------------------------------------------------------------

void WriteOggTone(const char* path, double hz, int ms) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path, SFM_WRITE, &info);
  if (f == nullptr) return;
  std::vector<float> samples(static_cast<std::size_t>(22050 * ms / 1000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * hz * i / 22050));
  }
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

DWORD CDMode() {
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_MODE;
  mciSendCommandA(static_cast<MCIDEVICEID>(CDDeviceId), MCI_STATUS, MCI_STATUS_ITEM,
                  reinterpret_cast<DWORD_PTR>(&status));
  return static_cast<DWORD>(status.dwReturn);
}

[[noreturn]] void PlayMusic(const ChildProcessFolder& shared) {
  shared.EnterChild("");
  testing::WriteFileBytes("sound/sfx/choose.wav", testing::ToneWave(2000, 50));  // slot 1
  // A disc of a data track and three short tracks: the first with a tune of
  // its length (Ogg Vorbis, 22050 Hz), the second without a file, the third
  // a wave of another rate (32000 Hz) than the output's and the first's.
  const DWORD lengths[] = {0, 1000, 400, 300};
  SetDiscTracks(lengths, 4);
  WriteOggTone("music/track02.ogg", 440, 1000);
  testing::WriteFileBytes("music/track04.wav", testing::ToneWave(880, 300, 32000));
  StartGame();
  std::ofstream report("report.txt");
  report << "loopback=" << UseLoopbackOutput() << "\n";
  InitDirectSound();
  CDDeviceId = OpenCDDevice();
  report << "device=" << (lpDS != nullptr) << "\ncd=" << CDDeviceId << "\n";
  Play(300);
  // Track 2 from its file, stopped half-way.
  report << "start2=" << gMixed.size() << "\n";
  report << "play2=" << PlayCD(2) << "\n";
  Play(500);
  StopCD();
  // Handed to the output at the file's own rate.
  const std::vector<QueuedMusic> queued2 = TakeQueuedMusic();
  report << "rate2=" << (queued2.empty() ? 0 : queued2.front().rate) << "\n";
  report << "stoppedMode=" << CDMode() << "\n";
  Play(400);
  // A click, and at the same moment track 3, which has no file: its 400 ms
  // pass in silence before track 4 sounds; then the disc ends.
  report << "start3=" << gMixed.size() << "\n";
  PlaySFX(1);
  report << "play3=" << PlayCD(3) << "\n";
  Play(690);
  report << "playingMode=" << CDMode() << "\n";
  Play(20);
  report << "endMode=" << CDMode() << "\n";
  Play(300);
  CloseCDDevice();
  CloseDirectSound();
  SaveMix("music.wav");
  report.close();  // exit runs no destructor of this frame
  std::exit(0);
}

TEST(AudioOutput, MusicTrackPlaysFromItsFileAndStopsATrackWithoutAFileIsSilentForItsLength) {
  ChildProcessFolder shared;
  EXPECT_EXIT(PlayMusic(shared), ::testing::ExitedWithCode(0), "");
  auto report = ReadReport(shared.Path() / "report.txt");
  ASSERT_EQ(report["loopback"], 1);
  ASSERT_EQ(report["device"], 1);
  EXPECT_NE(report["cd"], 0);
  EXPECT_EQ(report["play2"], 1);
  EXPECT_EQ(report["play3"], 1);
  EXPECT_EQ(report["rate2"], 22050);
  EXPECT_EQ(report["stoppedMode"], static_cast<long>(MCI_MODE_STOP));
  // Tracks 3 and 4 last 700 ms from the play command.
  EXPECT_EQ(report["playingMode"], static_cast<long>(MCI_MODE_PLAY));
  EXPECT_EQ(report["endMode"], static_cast<long>(MCI_MODE_STOP));

  const Recording r = ReadRecording(shared.Path() / "music.wav");
  ASSERT_EQ(r.rate, MixRate);
  const std::vector<Segment> s = FindSegments(r);
  ASSERT_EQ(s.size(), 3u);
  // Track 2: its tune from the play command until the stop half-way
  // through, far from the track's 1000 ms.
  EXPECT_NEAR(ToneHz(r, s[0]), 440, 10);
  EXPECT_NEAR(MsOf(s[0].first), MsOf(static_cast<std::size_t>(report["start2"])), 2);
  EXPECT_NEAR(s[0].Ms(r.rate), 500, 2);
  // The click at once, then track 4 once track 3's 400 ms of silence have
  // passed (the change of rate from the silence to track 4 waits for the
  // silence to play out: up to one step of the mix).
  EXPECT_NEAR(MsOf(s[1].first), MsOf(static_cast<std::size_t>(report["start3"])), 2);
  EXPECT_NEAR(s[1].Ms(r.rate), 50, 2);
  EXPECT_NEAR(ToneHz(r, s[2]), 880, 15);
  EXPECT_NEAR(s[2].Ms(r.rate), 300, 2);
  const double gap = MsOf(s[2].first - s[1].first);
  EXPECT_GE(gap, 400 - 2);
  EXPECT_LE(gap, 400 + MixStepMs + 2);
}

// --- no device -------------------------------------------------------------------

[[noreturn]] void PlayWithoutADevice(const ChildProcessFolder& shared) {
  shared.EnterChild("");
  testing::WriteFileBytes("sound/sfx/select.wav", testing::ToneWave(700, 200));
  StartGame();
  InitDirectSound();
  std::ofstream report("report.txt");
  report << "device=" << (lpDS != nullptr) << "\n";
  report << "play=" << PlaySFX(2) << "\nloop=" << PlaySFXEx(5, 64, 128) << "\n";
  report << "stop=" << StopSFX(2) << "\nplaying=" << IsSFXPlaying(2) << "\n";
  StopLoopedSFX();
  SetSFXVolume();
  LoadReplayJingle();
  report << "master=" << SFXMasterVolume << "\n";
  // The disc still turns, silently.
  CDDeviceId = OpenCDDevice();
  report << "cd=" << CDDeviceId << "\nplayCD=" << PlayCD(5) << "\nmode=" << CDMode() << "\n";
  report.close();
  CloseCDDevice();
  CloseDirectSound();
  CloseDirectSound();
  std::exit(0);
}

TEST(AudioOutput, WithoutADeviceTheGameGoesOnSilent) {
  ChildProcessFolder shared;
  EXPECT_EXIT(PlayWithoutADevice(shared), ::testing::ExitedWithCode(0), "");
  auto report = ReadReport(shared.Path() / "report.txt");
  EXPECT_EQ(report["device"], 0);
  for (const char* zero : {"play", "loop", "stop", "playing", "master"}) {
    EXPECT_EQ(report[zero], 0) << zero;
  }
  EXPECT_NE(report["cd"], 0);
  EXPECT_EQ(report["playCD"], 1);
  EXPECT_EQ(report["mode"], static_cast<long>(MCI_MODE_PLAY));
  EXPECT_EQ(testing::ReadLines((shared.Path() / "tarvex.log").string()),
            (std::vector<std::string>{"sfx_count=0", "wav_memory=0", "OpenCDDevice", "PlayCD(5)",
                                      "PlayCD: no music\\track05.ogg, .flac or .wav: track 5 is silent",
                                      "CloseCDDevice"}));
}

}  // namespace
}  // namespace tarvex
