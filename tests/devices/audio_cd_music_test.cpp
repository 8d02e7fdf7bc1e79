// CD music on a clock the test moves: the play command and its log, the
// track estimate (and the disc agreeing with it), the choice of the course
// track and the race's music steps; and the "cdaudio" device's commands and
// the sound it hands to the output.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/audio_fixtures.h"
#include "devices/cd_music.h"
#include "platform/mci.h"
#include "platform/timer.h"
#include "race/course_music.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "base/settings.h"

namespace tarvex {
namespace {

DWORD Now = 0;
DWORD FakeClock() { return Now; }

// The log's lines, without the notes of tracks that have no sound file (the
// scratch folder has none; one test looks at those notes).
std::vector<std::string> LogLines(bool withSilentNotes = false) {
  std::vector<std::string> lines;
  std::ifstream in("tarvex.log");
  for (std::string line; std::getline(in, line);) {
    if (withSilentNotes || line.rfind("PlayCD: no music", 0) != 0) lines.push_back(line);
  }
  return lines;
}

DWORD Status(DWORD item, DWORD flags = 0, DWORD track = 0) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  status.dwTrack = track;
  EXPECT_EQ(mciSendCommandA(static_cast<MCIDEVICEID>(CDDeviceId), MCI_STATUS,
                            MCI_STATUS_ITEM | flags, reinterpret_cast<DWORD_PTR>(&status)),
            0u);
  return static_cast<DWORD>(status.dwReturn);
}

class AudioCDMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    // What these tests set and the music steps write, put back after each
    // test.
    saved_.KeepAll(GameSettings, PlayState, Course, PlayerCount, Players, EndSequenceFrames, RaceCountdown,
                   CDMusicState, CDPlaying, CDCurrentTrack, CDStartTime, RaceCDTrack, FirstLogMessage);
    Now = 1000000;
    SetTimeSource(FakeClock);
    InitOptionDefaults();
    PlayState = 0;
    Course = 1;
    PlayerCount = 1;
    for (Racer& r : Players) r.type = 0;
    EndSequenceFrames = 0;
    RaceCountdown = 0;
    CDMusicState = 0;
    CDCurrentTrack = 0;
    CDStartTime = 0;
    CDDeviceId = OpenCDDevice();
    // The log from here on.
    std::filesystem::remove("tarvex.log");
    FirstLogMessage = 1;
  }
  void TearDown() override {
    StopCD();
    CloseCDDevice();
    CDDeviceId = 0;
    SetDiscTracks(nullptr, 0);
    SetTimeSource(nullptr);
    saved_.Restore();
  }
  testing::ScratchFolder folder_;
  testing::SavedGlobals saved_;
};

TEST_F(AudioCDMusic, MenuTrackEndsByTheTableAndTheDiscAgrees) {
  ASSERT_NE(CDDeviceId, 0);
  EXPECT_EQ(PlayCD(5), 1);
  EXPECT_EQ(CDPlaying, 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"PlayCD(5)"});
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 5u);
  Now += 55579;
  EXPECT_EQ(GetCDTrack(), 5);
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 5u);
  Now += 2;
  EXPECT_EQ(GetCDTrack(), 6);
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 6u);
  // The position within track 6, in track, minute, second, frame.
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(6, 0, 0, 0));
  Now += 2000;
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(6, 0, 2, 0));
  // The next menu frame starts track 5 again.
  EXPECT_EQ(PlayCD(5), 1);
  EXPECT_EQ(GetCDTrack(), 5);

  // The estimate moves one track a call and stops at 21; so does the disc.
  PlayCD(19);
  Now += 3922;
  EXPECT_EQ(GetCDTrack(), 20);
  Now += 6452;
  EXPECT_EQ(GetCDTrack(), 21);
  Now += 100000;
  EXPECT_EQ(GetCDTrack(), 21);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
}

// Every track of the disc lasts its length in the table of the game's CD:
// the estimate keeps the track through its last millisecond and moves on
// one after, the time between the clock and the start counted either way
// round; from track 21 it goes no further.
// A track asked for whose file is missing is silent, and the log says so
// once for that track; a track with a file is not noted.
TEST_F(AudioCDMusic, ATrackWithoutASoundFileIsNotedOnceInTheLog) {
  testing::WriteFileBytes("music/TRACK06.WAV", testing::ToneWave(440, 200, 22050));
  testing::WriteFileBytes("music/track07.ogg", {'n', 'o', 't'});
  for (s32 track : {5, 6, 7, 5, 6, 7}) ASSERT_EQ(PlayCD(track), 1);
  EXPECT_EQ(LogLines(true), (std::vector<std::string>{
                                "PlayCD(5)", "PlayCD: no music\\track05.ogg, .flac or .wav: track 5 is silent",
                                "PlayCD(6)", "PlayCD(7)",
                                "PlayCD: no music\\track07.ogg, .flac or .wav: track 7 is silent", "PlayCD(5)",
                                "PlayCD(6)", "PlayCD(7)"}));
  // The next run of the device notes them again.
  CloseCDDevice();
  CDDeviceId = OpenCDDevice();
  ASSERT_EQ(PlayCD(5), 1);
  EXPECT_EQ(LogLines(true).back(), "PlayCD: no music\\track05.ogg, .flac or .wav: track 5 is silent");
}

TEST_F(AudioCDMusic, EveryTrackLastsItsLength) {
  const DWORD lengths[22] = {0,      0,      43210,  6993,   10170,  55580,  305305, 283904,
                             270474, 237737, 295113, 241929, 240949, 164269, 208959, 210448,
                             202700, 210360, 238142, 3921,   6451,   5910};
  for (s32 track = 0; track < 22; ++track) {
    SCOPED_TRACE(track);
    const s32 next = track < 21 ? track + 1 : 21;
    for (const bool behind : {true, false}) {
      CDCurrentTrack = track;
      CDStartTime = behind ? Now - lengths[track] : Now + lengths[track];
      EXPECT_EQ(GetCDTrack(), track) << behind;
      CDStartTime = behind ? CDStartTime - 1 : CDStartTime + 1;
      EXPECT_EQ(GetCDTrack(), next) << behind;
    }
  }
}

TEST_F(AudioCDMusic, MusicOffOrNoDevicePlaysNothingAndLogsNothing) {
  GameSettings.CDMusic = 0;
  EXPECT_EQ(PlayCD(5), 5);
  EXPECT_EQ(PlayCD(9), 9);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
  GameSettings.CDMusic = 1;
  const s32 device = CDDeviceId;
  CDDeviceId = 0;
  EXPECT_EQ(PlayCD(5), 5);
  CDDeviceId = device;
  EXPECT_EQ(CDPlaying, 0);
  EXPECT_TRUE(LogLines().empty());
  // A track the disc does not have is refused and leaves the estimate alone.
  ASSERT_EQ(PlayCD(5), 1);
  Now += 10;
  EXPECT_EQ(PlayCD(0xFFFF), static_cast<s32>(MCIERR_OUTOFRANGE));
  EXPECT_EQ(PlayCD(1), static_cast<s32>(MCIERR_OUTOFRANGE));  // the data track
  EXPECT_EQ(CDPlaying, 0);
  EXPECT_EQ(GetCDTrack(), 5);
  // Music switched off in the options stops the disc.
  GameSettings.CDMusic = 0;
  StopCDIfMusicOff();
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_F(AudioCDMusic, CourseTrackFollowsCourseVocalsReplayAndCharacter) {
  struct Case {
    s32 course, vocals, playState, characterOfRacer1, playerCount;
    s32 track;
  };
  const Case cases[] = {
      {3, 1, 0, 0, 1, 9},
      {3, 1, 2, 0, 1, 15},
      {3, 0, 0, 0, 1, 15},
      {3, 0, 2, 0, 1, 9},
      {1, 1, 0, 0, 1, 6},
      {2, 1, 0, 0, 1, 7},
      {4, 1, 0, 0, 1, 8},
      {5, 1, 0, 0, 2, 10},
      {5, 1, 0, 9, 2, 11},
      {5, 0, 0, 9, 2, 17},
      {5, 1, 1, 9, 2, 11},
      // Only the first PlayerCount racers count.
      {5, 1, 0, 9, 1, 10},
  };
  for (const Case& c : cases) {
    Course = c.course;
    GameSettings.Vocals = c.vocals;
    PlayState = c.playState;
    Players[1].type = static_cast<s16>(c.characterOfRacer1);
    PlayerCount = c.playerCount;
    CDMusicState = 0;
    ChooseCourseTrack();
    EXPECT_EQ(RaceCDTrack, c.track) << c.course << " " << c.vocals << " " << c.playState;
    EXPECT_EQ(CDMusicState, c.playState != 0 ? 2 : 0);
  }
}

TEST_F(AudioCDMusic, RaceMusicRunsIntroCourseTrackRepeatAndPodium) {
  Course = 3;
  ChooseCourseTrack();
  // The countdown: nothing until 157, then the intro.
  for (RaceCountdown = 210; RaceCountdown >= 150; --RaceCountdown) {
    UpdateCDMusic();
    EXPECT_EQ(LogLines().empty(), RaceCountdown > 157) << RaceCountdown;
    Now += 16;
  }
  EXPECT_EQ(LogLines(), std::vector<std::string>{"PlayCD(3)"});
  EXPECT_EQ(CDMusicState, 1);
  RaceCountdown = 0;
  // The intro ends by the table: the course track starts in the same step.
  Now = CDStartTime + 6993;
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 1);
  Now += 1;
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 3);
  EXPECT_EQ(LogLines().back(), "PlayCD(9)");
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 9u);
  // It repeats when its length has passed (seen in one step, started in the next).
  Now += 237738;
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 2);
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 3);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"PlayCD(3)", "PlayCD(9)", "PlayCD(9)"}));
  // The podium: its set-up plays track 4; at its end the music stops for good.
  EndSequenceFrames = 1;
  PlayCD(CD_PODIUM);
  CDMusicState = 1;
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 1);
  Now += 10171;
  UpdateCDMusic();
  EXPECT_EQ(CDMusicState, 3);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
  Now += 500000;
  UpdateCDMusic();
  EXPECT_EQ(LogLines().back(), "PlayCD(4)");
}

TEST_F(AudioCDMusic, DemoStartsTheCourseTrackOnItsFirstFrame) {
  Course = 1;
  PlayState = 1;
  ChooseCourseTrack();
  RaceCountdown = 80;
  UpdateCDMusic();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"PlayCD(6)"});
  EXPECT_EQ(CDMusicState, 3);
}

TEST_F(AudioCDMusic, DeviceAnswersOpenPlayStopAndStatus) {
  // Only "cdaudio" opens; it opens again while open only when shared.
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "waveaudio";
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_INVALID_DEVICE_NAME);
  open.lpstrDeviceType = "CDAudio";
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_DEVICE_OPEN);
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE,
                            reinterpret_cast<DWORD_PTR>(&open)),
            0u);
  EXPECT_EQ(open.wDeviceID, static_cast<MCIDEVICEID>(CDDeviceId));
  MCI_GENERIC_PARMS generic{};
  EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&generic)),
            0u);
  EXPECT_EQ(mciSendCommandA(77, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&generic)),
            MCIERR_INVALID_DEVICE_ID);

  const auto id = static_cast<MCIDEVICEID>(CDDeviceId);
  // The game's disc: 21 tracks, track 5 of 55.58 s (0:55, frame 43).
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
            0u);
  EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 21u);
  EXPECT_EQ(Status(MCI_STATUS_LENGTH, MCI_TRACK, 5), MCI_MAKE_MSF(0, 55, 43));
  set.dwTimeFormat = 99;
  EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
            MCIERR_BAD_TIME_FORMAT);

  // Play from 0:30 into track 4... it is only 10 s long.
  MCI_PLAY_PARMS play{};
  play.dwFrom = MCI_MAKE_TMSF(4, 0, 30, 0);
  EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)),
            MCIERR_OUTOFRANGE);
  // From 0:02 of track 20 to the start of track 21.
  play.dwFrom = MCI_MAKE_TMSF(20, 0, 2, 0);
  play.dwTo = MCI_MAKE_TMSF(21, 0, 0, 0);
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, reinterpret_cast<DWORD_PTR>(&play)),
            0u);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
  Now += 1000;
  // Stop keeps the position; play without a start goes on from it.
  EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&generic)), 0u);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
  Now += 5000;
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(20, 0, 3, 0));
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_TO, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
  Now += 3451;  // to the end of track 20 (6.451 s)
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 21u);
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(21, 0, 0, 0));
}

// What a play command hands to the output, track by track: each file's
// sound at the file's own rate (OpenAL resamples it), for exactly the
// stretch of the track the command covers. A file longer than its track is
// cut, a shorter one is followed by silence at its rate, and a track without
// a file is silence at the rate in use.
TEST_F(AudioCDMusic, TracksAreQueuedAtTheirFilesRatesForTheirLengths) {
  const DWORD lengths[] = {0, 600, 500, 300, 200};
  SetDiscTracks(lengths, 5);
  testing::WriteFileBytes("music/track02.wav", testing::ToneWave(440, 1000, 22050));
  testing::WriteFileBytes("music/track03.wav", testing::ToneWave(500, 200, 8000));
  testing::WriteFileBytes("music/track05.wav", testing::ToneWave(700, 200, 48000));
  TakeQueuedMusic();

  const auto id = static_cast<MCIDEVICEID>(CDDeviceId);
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
            0u);
  // From 0.4 s into track 2 (30 frames of 1/75 s) to the end of the disc.
  MCI_PLAY_PARMS play{};
  play.dwFrom = MCI_MAKE_TMSF(2, 0, 0, 30);
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)), 0u);

  const std::vector<QueuedMusic> expected = {
      {2, 22050, 200 * 22050 / 1000},  // the last 200 ms of the track, not the file's rest
      {3, 8000, 500 * 8000 / 1000},    // 200 ms of sound, 300 ms of silence
      {4, 8000, 300 * 8000 / 1000},    // no file
      {5, 48000, 200 * 48000 / 1000},
  };
  s64 wanted = 0;
  for (const QueuedMusic& m : expected) wanted += m.frames;
  // The feeder keeps only a few buffers ahead of what plays, so the last
  // ones are queued near the end of the 1.2 s of music.
  std::vector<QueuedMusic> queued;
  s64 total = 0;
  for (int i = 0; i < 500 && total < wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const QueuedMusic& m : TakeQueuedMusic()) {
      total += m.frames;
      if (!queued.empty() && queued.back().track == m.track && queued.back().rate == m.rate) {
        queued.back().frames += m.frames;
      } else {
        queued.push_back(m);
      }
    }
  }
  ASSERT_EQ(queued.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(queued[i].track, expected[i].track) << i;
    EXPECT_EQ(queued[i].rate, expected[i].rate) << i;
    EXPECT_EQ(queued[i].frames, expected[i].frames) << i;
  }
}

}  // namespace
}  // namespace tarvex
