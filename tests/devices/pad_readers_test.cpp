// The pad readers on keyboard input: the menu word, joining players, the
// network word, and the race words with the countdown mask, the mirror, the
// pause menu, the ghost, demos, replays and the recording, each with the race
// globals set by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/audio_fixtures.h"
#include "devices/input.h"
#include "devices/input_fixture.h"
#include "devices/pad_readers.h"
#include "devices/sound.h"
#include "frontend/join_pads.h"
#include "frontend/menu_vars.h"
#include "platform/dinput.h"
#include "platform/dsound.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "shell/loops.h"
#include "shell/race_pads.h"
#include "shell/scratch_folder.h"
#include "base/settings.h"
#include "base/unbuilt.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

// Keys of the default map.
constexpr u8 P1Start = DIK_RETURN, P1Left = DIK_LEFT, P1Right = DIK_RIGHT, P1Up = DIK_UP,
             P1A = DIK_SPACE, P1L = DIK_Z, P1R = DIK_X;
constexpr u8 P2Start = DIK_TAB, P2Left = DIK_NUMPAD1, P2A = DIK_NUMPAD0;

class InputPadReaderTest : public testing::InputTest {
 protected:
  void SetUp() override {
    // What these tests set and the pad readers write, put back after each
    // test.
    saved_.KeepAll(GameSettings, Players, PlayState, GameMode, SubMode, PlayerCount, MirrorMode, RaceCountdown,
                   EndSequenceFrames, FadeState, FadeStep, Paused, PauseConfirmLatch, PauseMenuLocked, PauseCursor,
                   PauseMoveLatch, MenuPad, DemoPlayPos, DemoFrameCount, DemoStride, DemoPads, GhostPresent,
                   GhostSampleCount, GhostSamples, WorkArea);
    InputTest::SetUp();
    ASSERT_EQ(InitDirectInput(), 0);
    // The sounds the pad readers play: the pause and the four join sounds,
    // long tones that are still playing when the test looks.
    for (const SoundEffectFile& e : SoundEffectList) {
      if (e.id != 0 && e.id != 27 && e.id != 28 && e.id != 34 && e.id != 35) continue;
      std::string path = e.file;
      for (char& c : path) c = c == '\\' ? '/' : c;
      testing::WriteBytes(path, testing::ToneWave(400, 2000));
    }
    GameSettings.SFXVolume = 8;
    InitDirectSound();
    ASSERT_NE(lpDS, nullptr);
    for (Racer& r : Players) r.pad = nullptr;
    Players[0].pad = &Pads[0];
    Players[1].pad = &Pads[1];
    PlayState = 0;
    GameMode = 0;
    SubMode = 0;
    PlayerCount = 1;
    MirrorMode = 0;
    RaceCountdown = 0;
    EndSequenceFrames = 0;
    FadeState = 0;
    FadeStep = 0;
    Paused = 0;
    PauseConfirmLatch = 0;
    PauseMenuLocked = 0;
    PauseCursor = 0;
    PauseMoveLatch = 0;
    MenuPad = 0;
    DemoPlayPos = 0;
    DemoFrameCount = 0;
    DemoStride = DemoPadWords;
    std::fill(std::begin(DemoPads), std::end(DemoPads), u16{0});
    GhostPresent = 0;
    GhostSampleCount = 0;
    GameSettings.Ghost = 0;
  }
  void TearDown() override {
    for (Racer& r : Players) r.pad = nullptr;
    MirrorMode = 0;
    CloseDirectSound();
    InputTest::TearDown();
    saved_.Restore();
  }
  testing::SavedGlobals saved_;
  // The sound is playing in its slot.
  static bool Played(s32 id) {
    DWORD status = 0;
    SoundBuffer[id]->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  }
  testing::ScratchFolder folder_;
};

TEST_F(InputPadReaderTest, MenuWordIsEveryDeviceAndEscapeIsB) {
  Hold({P1Right, P2Start, DIK_ESCAPE});
  ReadMenuPads();
  EXPECT_EQ(MenuPad, PAD_RIGHT | PAD_START | PAD_B);
  Hold({});
  ReadMenuPads();
  EXPECT_EQ(MenuPad, 0);
}

TEST_F(InputPadReaderTest, JoiningTakesTheFirstFreeDevicePressingAOrC) {
  // Game pad 1 is already player 0's, player 1 has keyboard 2.
  Players[0].pad = &Pads[3];
  Players[1].pad = &Pads[1];
  Players[2].pad = nullptr;
  Hold({P1A, P2A});
  EXPECT_EQ(JoinPlayerPad(2), 3);
  EXPECT_EQ(Players[2].pad, &Pads[0]);
  EXPECT_EQ(WorkArea[22], 0);
  EXPECT_TRUE(Played(35));
  EXPECT_EQ(IsPadAssigned(&Pads[0]), 1);
  EXPECT_EQ(IsPadAssigned(&Pads[2]), 0);

  // Nobody else presses A: the count stays; four players never grow.
  EXPECT_EQ(JoinPlayerPad(3), 3);
  EXPECT_EQ(JoinPlayerPad(4), 4);
  EXPECT_EQ(MenuPad, PAD_A);  // the menu word is read all the same

  // Keyboard 2 joining: its code is 1.
  Players[1].pad = nullptr;
  Players[3].pad = nullptr;
  EXPECT_EQ(JoinPlayerPad(3), 4);
  EXPECT_EQ(Players[3].pad, &Pads[1]);
  EXPECT_EQ(WorkArea[23], 1);
  EXPECT_TRUE(Played(34));
}

TEST_F(InputPadReaderTest, JoiningByGamePadRecordsItsNumber) {
  testing::VirtualPad& pad = AttachPad("Pad X", 10);
  CloseDirectInput();
  ASSERT_EQ(InitDirectInput(), 0);
  for (Racer& r : Players) r.pad = nullptr;
  pad.Button(3, true);  // PAD_C
  EXPECT_EQ(JoinPlayerPad(0), 1);
  EXPECT_EQ(Players[0].pad, &Pads[2]);
  EXPECT_EQ(WorkArea[20], 0x10000);
  EXPECT_TRUE(Played(28));
}

// Several devices pressing at once: the game pads join before the
// keyboards, pad 0 before pad 3, keyboard 1 before keyboard 2; a device
// already someone's, or pressing neither A nor C, is passed over, and the
// seventh word is no joining device.
PadWord JoinWords[PadCount] = {};
void JoinWordsSource(PadWord (&pads)[PadCount]) {
  for (int i = 0; i < PadCount; ++i) pads[i] = JoinWords[i];
}

TEST_F(InputPadReaderTest, GamePadsJoinBeforeKeyboardsInTheirOrder) {
  struct Removed {
    s32 work[WorkAreaWords];
    ~Removed() {
      SetPadSource(nullptr);
      std::copy(std::begin(work), std::end(work), WorkArea);
    }
  } removed;
  std::copy(std::begin(WorkArea), std::end(WorkArea), removed.work);
  SetPadSource(JoinWordsSource);
  constexpr PadWord A = PAD_A, C = PAD_C, B = PAD_B;
  struct Case {
    const char* label;
    PadWord words[PadCount];  // keyboard 1, keyboard 2, game pads 0-3, the seventh
    int assigned;             // a device already player 0's, or -1
    s32 n;                    // players joined so far
    int joins;                // the device that joins, or -1
    s32 code;
  };
  const Case cases[] = {
      {"everything pressing", {A, A, A, A, A, A, A}, -1, 0, 2, 0x10000},
      {"pad 3 before the keyboards", {A, C, 0, 0, 0, C, 0}, -1, 1, 5, 0x10003},
      {"pad 1 before pad 2", {0, 0, 0, C, A, 0, 0}, -1, 2, 3, 0x10001},
      {"keyboard 1 before keyboard 2", {C, A, 0, 0, 0, 0, 0}, -1, 0, 0, 0},
      {"a pad already joined is passed over", {A, A, A, 0, 0, 0, 0}, 2, 1, 0, 0},
      {"a pad pressing B does not join", {0, A, B, 0, 0, 0, 0}, -1, 3, 1, 1},
      {"the seventh word alone", {0, 0, 0, 0, 0, 0, A}, -1, 0, -1, 0},
  };
  const s32 sounds[4] = {28, 27, 35, 34};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::copy(std::begin(c.words), std::end(c.words), JoinWords);
    for (Racer& r : Players) r.pad = nullptr;
    if (c.assigned >= 0) Players[0].pad = &Pads[c.assigned];
    WorkArea[20 + c.n] = -7;
    const s32 got = JoinPlayerPad(c.n);
    if (c.joins < 0) {
      EXPECT_EQ(got, c.n);
      EXPECT_EQ(Players[c.n].pad, c.assigned >= 0 && c.n == 0 ? &Pads[c.assigned] : nullptr);
      EXPECT_EQ(WorkArea[20 + c.n], -7);
      continue;
    }
    EXPECT_EQ(got, c.n + 1);
    EXPECT_EQ(Players[c.n].pad, &Pads[c.joins]);
    EXPECT_EQ(WorkArea[20 + c.n], c.code);
    EXPECT_TRUE(Played(sounds[c.n]));
    SoundBuffer[sounds[c.n]]->Stop();
  }
}

TEST_F(InputPadReaderTest, CountdownMasksTheRaceWord) {
  struct Case {
    s32 countdown;
    PadWord word;
  };
  const PadWord held = PAD_A | PAD_UP | PAD_LEFT | PAD_START | PAD_L;
  for (const Case& c : {Case{100, 0}, Case{61, 0}, Case{60, PAD_UP | PAD_START},
                        Case{30, PAD_UP | PAD_START}, Case{1, PAD_UP | PAD_START},
                        Case{0, held}}) {
    RaceCountdown = c.countdown;
    Paused = 0;
    Hold({P1A, P1Up, P1Left, P1Start, P1L});
    ReadRacePads();
    EXPECT_EQ(PlayerPad[0], c.word) << c.countdown;
    EXPECT_EQ(MenuPad, c.word) << c.countdown;
  }
}

TEST_F(InputPadReaderTest, OnePlayerIsDrivenByEveryDeviceSeveralByTheirOwn) {
  Hold({P2A, P1Right});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_A | PAD_RIGHT);

  GameMode = 1;
  PlayerCount = 2;
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_RIGHT);
  EXPECT_EQ(PlayerPad[1], PAD_A);
  EXPECT_EQ(PlayerPad[2] | PlayerPad[3], 0);
  EXPECT_EQ(MenuPad, PAD_A | PAD_RIGHT);

  // A racer without a device is still; players 2 and 3 only when racing.
  Players[0].pad = nullptr;
  Players[2].pad = &Pads[1];
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], 0);
  EXPECT_EQ(PlayerPad[2], 0);
  PlayerCount = 3;
  ReadRacePads();
  EXPECT_EQ(PlayerPad[2], PAD_A);
}

// A pad source stands for every device while installed: the keys held are
// not read (Escape would add B to the menu word), and the race players'
// words come from the device words their racers point at, with bits no
// keyboard makes. Removing it reads the devices again.
TEST_F(InputPadReaderTest, PadSourceStandsForTheDevicesUntilRemoved) {
  struct Removed {
    ~Removed() { SetPadSource(nullptr); }
  } removed;
  Hold({P1A, DIK_ESCAPE});
  SetPadSource([](PadWord (&pads)[PadCount]) {
    pads[1] = PAD_C | PAD_Y;
    pads[2] = PAD_Z | PAD_SHIFT;
  });
  ReadMenuPads();
  EXPECT_EQ(MenuPad, PAD_C | PAD_Y | PAD_Z | PAD_SHIFT);

  GameMode = 1;
  PlayerCount = 2;
  Players[0].pad = &Pads[2];
  Players[1].pad = &Pads[1];
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_Z | PAD_SHIFT);
  EXPECT_EQ(PlayerPad[1], PAD_C | PAD_Y);

  SetPadSource(nullptr);
  ReadMenuPads();
  EXPECT_EQ(MenuPad, PAD_A | PAD_B);
}

TEST_F(InputPadReaderTest, MirrorSwapsOnlyOneSidedPairs) {
  MirrorMode = 1;
  struct Case {
    std::initializer_list<u8> keys;
    PadWord word;
  };
  for (const Case& c : {Case{{P1Left}, PAD_RIGHT}, Case{{P1Right, P1L}, PAD_LEFT | PAD_R},
                        Case{{P1Left, P1Right}, PAD_LEFT | PAD_RIGHT},
                        Case{{P1L, P1R, P1A}, PAD_L | PAD_R | PAD_A}}) {
    Hold(c.keys);
    ReadRacePads();
    EXPECT_EQ(PlayerPad[0], c.word);
  }
}

TEST_F(InputPadReaderTest, NetworkWordIsMirroredMaskedAndMarkedPresent) {
  MirrorMode = 1;
  RaceCountdown = 30;
  Hold({P1Left, P2A, P1Up});
  EXPECT_EQ(ReadNetworkPad(), PAD_UP | PAD_SHIFT | PAD_PRESENT);
  RaceCountdown = 0;
  EXPECT_EQ(ReadNetworkPad(), PAD_RIGHT | PAD_A | PAD_UP | PAD_SHIFT | PAD_PRESENT);
  RaceCountdown = 61;
  EXPECT_EQ(ReadNetworkPad(), PAD_SHIFT | PAD_PRESENT);
}

TEST_F(InputPadReaderTest, LiveWordsAreRecordedWithoutStartFromCountdownSixty) {
  GameMode = 1;
  PlayerCount = 2;
  DemoStride = 4;
  Hold({P1A, P1Start, P2Left, P2Start});
  struct Frame {
    s32 countdown;
    s32 recordedSoFar;
  };
  for (const Frame& f : {Frame{61, 0}, Frame{60, 1}, Frame{0, 2}, Frame{0, 3}, Frame{0, 4},
                         Frame{0, 4}}) {
    RaceCountdown = f.countdown;
    PauseConfirmLatch = 1;  // start held since the last confirm: no pause menu
    ReadRacePads();
    EXPECT_EQ(DemoFrameCount, f.recordedSoFar) << f.countdown;
  }
  // Frame at 60: masked; later: whole, start removed. Player 1 at stride 4.
  EXPECT_EQ(DemoPads[0], 0);
  EXPECT_EQ(DemoPads[1], PAD_A);
  EXPECT_EQ(DemoPads[2], PAD_A);
  EXPECT_EQ(DemoPads[4], 0);
  EXPECT_EQ(DemoPads[5], PAD_LEFT);
  EXPECT_EQ(DemoPads[8], 0);  // nothing past the streams in use
  // The race goes on with a full buffer.
  EXPECT_EQ(PlayerPad[0], PAD_A | PAD_START);

  // Nothing is recorded while paused or once the race is over.
  DemoFrameCount = 0;
  DemoStride = 100;
  EndSequenceFrames = 1;
  ReadRacePads();
  EndSequenceFrames = 0;
  Paused = 1;
  PauseMenuLocked = 1;
  ReadRacePads();
  EXPECT_EQ(DemoFrameCount, 0);
}

TEST_F(InputPadReaderTest, RecordingNeverWritesPastTheDemoBuffer) {
  GameMode = 1;
  PlayerCount = 4;
  Players[2].pad = &Pads[1];
  Players[3].pad = &Pads[1];
  DemoStride = DemoPadWords;  // as a loaded demo's length could leave it
  DemoFrameCount = DemoPadWords - 1;
  Hold({P2A});
  ReadRacePads();
  EXPECT_EQ(DemoFrameCount, DemoPadWords);
}

TEST_F(InputPadReaderTest, TimeAttackGhostPlaysItsStreamAndStaysOutOfTheMenuWord) {
  GameMode = 2;
  GameSettings.Ghost = 1;
  GhostPresent = 1;
  GhostSampleCount = 2;
  GhostSamples[0] = PAD_A;
  GhostSamples[1] = PAD_A | PAD_LEFT;
  Hold({P1Up});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[1], PAD_A);
  EXPECT_EQ(MenuPad, PAD_UP);
  ReadRacePads();
  EXPECT_EQ(PlayerPad[1], PAD_A | PAD_LEFT);
  ReadRacePads();
  EXPECT_EQ(PlayerPad[1], 0);
  EXPECT_EQ(DemoPlayPos, 2);

  // A ghost count beyond its buffer stops at the buffer's end.
  DemoPlayPos = GhostSampleMax;
  GhostSampleCount = 0x7FFFFFFF;
  ReadRacePads();
  EXPECT_EQ(DemoPlayPos, GhostSampleMax);

  // No ghost in sub-mode 2, with the option off, or while paused.
  DemoPlayPos = 0;
  GhostSampleCount = 2;
  for (int variant = 0; variant < 3; ++variant) {
    SubMode = variant == 0 ? 2 : 0;
    GameSettings.Ghost = variant == 1 ? 0 : 1;
    Paused = variant == 2 ? 1 : 0;
    PauseMenuLocked = Paused;
    ReadRacePads();
    EXPECT_EQ(PlayerPad[1], 0) << variant;
    EXPECT_EQ(DemoPlayPos, 0) << variant;
  }
}

TEST_F(InputPadReaderTest, ReplayPlaysTheStreamsAndAnyStartReachesTheLoop) {
  PlayState = 2;
  GameMode = 1;
  PlayerCount = 2;
  DemoStride = 3;
  const u16 streams[6] = {PAD_A, PAD_B, 0, PAD_LEFT, PAD_RIGHT, 0};
  std::copy(std::begin(streams), std::end(streams), DemoPads);
  MirrorMode = 1;      // never applied to recorded words
  RaceCountdown = 30;  // nor the countdown mask
  Hold({P1Up});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_A);
  EXPECT_EQ(PlayerPad[1], PAD_LEFT);
  EXPECT_EQ(MenuPad, PAD_A | PAD_LEFT);
  // A start button of a device that drives no racer reaches only the menu
  // word.
  Players[1].pad = nullptr;
  Hold({P2Start});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_B);
  EXPECT_EQ(PlayerPad[1], PAD_RIGHT);
  EXPECT_EQ(MenuPad, PAD_B | PAD_RIGHT | PAD_START);
  // Racer 0's own start button joins its word.
  Hold({P1Start, P1Left});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_START);
  EXPECT_EQ(DemoPlayPos, 3);
  // The streams are over: only the start button still arrives.
  Hold({P2Start});
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], 0);
  EXPECT_EQ(DemoPlayPos, 3);
  EXPECT_EQ(MenuPad & PAD_START, PAD_START);
}

TEST_F(InputPadReaderTest, DemoWaitsForTheCountdown) {
  PlayState = 1;
  DemoStride = 10;
  DemoPads[0] = PAD_A;
  RaceCountdown = 70;
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], 0);
  EXPECT_EQ(DemoPlayPos, 0);
  RaceCountdown = 60;
  ReadRacePads();
  EXPECT_EQ(PlayerPad[0], PAD_A);
  EXPECT_EQ(DemoPlayPos, 1);
}

TEST_F(InputPadReaderTest, StartOpensThePauseMenuOnlyInARunningLiveRace) {
  struct Case {
    const char* what;
    s32 fade, countdown, playState, endFrames, latch;
    bool opens;
  };
  for (const Case& c : {Case{"running", 0, 0, 0, 0, 0, true}, Case{"fading", 1, 0, 0, 0, 0, false},
                        Case{"countdown", 0, 5, 0, 0, 0, false},
                        Case{"demo", 0, 0, 1, 0, 0, false}, Case{"ended", 0, 0, 0, 3, 0, false},
                        Case{"start still held", 0, 0, 0, 0, 1, false}}) {
    StopSFX(0);
    Paused = 0;
    PauseMenuLocked = 0;
    FadeState = c.fade;
    RaceCountdown = c.countdown;
    PlayState = c.playState;
    EndSequenceFrames = c.endFrames;
    PauseConfirmLatch = c.latch;
    MenuPad = PAD_START;  // the previous frame's
    Hold({P1Start});
    ReadRacePads();
    EXPECT_EQ(Paused, c.opens ? 1 : 0) << c.what;
    EXPECT_EQ(Played(0), c.opens) << c.what;
  }
}

TEST_F(InputPadReaderTest, PauseMenuResumesOrStartsTheFadeOut) {
  MenuPad = PAD_START;
  Hold({P1Start});
  ReadRacePads();
  ASSERT_EQ(Paused, 1);
  ASSERT_EQ(PauseConfirmLatch, 1);
  // Start let go, then pressed again on "continue".
  Hold({});
  ReadRacePads();
  ReadRacePads();
  EXPECT_EQ(Paused, 1);
  Hold({P1Start});
  ReadRacePads();  // the menu word now holds start
  ReadRacePads();  // and the menu answers it
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(PauseConfirmLatch, 1);
  // Held on: the menu does not open again until start is let go.
  ReadRacePads();
  EXPECT_EQ(Paused, 0);
  Hold({});
  ReadRacePads();
  ReadRacePads();
  EXPECT_EQ(PauseConfirmLatch, 0);

  // Open again and choose "leave": the fade-out starts and the menu locks.
  Hold({P1Start});
  ReadRacePads();
  ReadRacePads();
  ASSERT_EQ(Paused, 1);
  Hold({});
  ReadRacePads();
  ReadRacePads();
  PauseCursor = 2;
  Hold({P1Start});
  ReadRacePads();
  ReadRacePads();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(FadeState, 2);
  EXPECT_EQ(FadeStep, 16);
  EXPECT_EQ(PauseMenuLocked, 1);
}

}  // namespace
}  // namespace tarvex
