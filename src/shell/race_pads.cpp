#include "shell/race_pads.h"

#include "devices/pad_readers.h"
#include "devices/sound.h"
#include "display/screen_fade.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "shell/loops.h"
#include "base/settings.h"

namespace tarvex {

namespace {

// The live word of the device driving racer p (0 when none drives it).
PadWord RacerPad(int p) { return Players[p].pad != nullptr ? *Players[p].pad : 0; }

// Player p takes part in the race: player 1 always, 2 and 3 when there are
// that many.
bool RacingPlayer(int p) { return p == 1 || PlayerCount > p; }

// DemoStride and the ghost's length come from the demo and ghost files; a
// position beyond the stream buffers reads as no input and is never written.
PadWord DemoWord(s64 index) { return index >= 0 && index < DemoPadWords ? DemoPads[index] : 0; }
void RecordDemoWord(s64 index, PadWord word) {
  if (index >= 0 && index < DemoPadWords) DemoPads[index] = word;
}
bool GhostSampleLeft() {
  const s32 count = GhostSampleCount < GhostSampleMax ? GhostSampleCount : GhostSampleMax;
  return DemoPlayPos >= 0 && DemoPlayPos < count;
}

void ApplyPauseMenu() {
  // Opening, on the menu word of the previous frame.
  if ((MenuPad & PAD_START) && Paused == 0 && PauseConfirmLatch == 0 && FadeState == 0 && RaceCountdown == 0 &&
      PlayState == PLAY_LIVE && EndSequenceFrames == 0) {
    PlaySoundEffect(0, 0, 0, 0);
    StopLoopedSFX();
    Paused = 1;
    PauseConfirmLatch = 1;
  }
  if (!(MenuPad & PAD_START) && Paused == 0 && PauseConfirmLatch == 1) PauseConfirmLatch = 0;
  if (Paused == 0) return;
  switch (UpdatePauseMenuCursor()) {
    case 1:
      PauseConfirmLatch = 1;
      Paused = 0;
      break;
    case 2:
    case 3:
      // Restart or leave: the race loop acts when the fade-out ends.
      FadeState = 2;
      FadeStep = 16;
      PauseMenuLocked = 1;
      break;
    default:
      break;
  }
}

void ReadLivePads(PadWord all) {
  if (RaceCountdown <= 60) {
    PlayerPad[0] = MirrorPadWord(PlayerCount == 1 ? all : RacerPad(0));
    if (GameMode == MODE_MULTIPLAYER) {
      for (int p = 1; p < 4; ++p) {
        if (RacingPlayer(p)) PlayerPad[p] = MirrorPadWord(RacerPad(p));
      }
    } else if (Paused == 0 && GameSettings.Ghost == 1 && GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG &&
               GhostPresent != 0 && GhostSampleLeft()) {
      PlayerPad[1] = GhostSamples[DemoPlayPos];
      ++DemoPlayPos;
    }
  }
  if (RaceCountdown > 0) {
    for (PadWord& pad : PlayerPad) pad &= CountdownPadMask;
  }

  // Recording for the replay and the demo file.
  if (Paused == 0 && RaceCountdown <= 60 && DemoFrameCount < DemoStride &&
      EndSequenceFrames == 0) {
    RecordDemoWord(DemoFrameCount, PlayerPad[0] & ~PAD_START);
    if (GameMode == MODE_MULTIPLAYER) {
      for (int p = 1; p < 4; ++p) {
        if (!RacingPlayer(p)) continue;
        RecordDemoWord(static_cast<s64>(p) * DemoStride + DemoFrameCount,
                       PlayerPad[p] & ~PAD_START);
      }
    }
    ++DemoFrameCount;
  }

  MenuPad = PlayerPad[0];
  if (GameMode != MODE_TIME_ATTACK) MenuPad |= PlayerPad[1] | PlayerPad[2] | PlayerPad[3];
}

void ReadRecordedPads(PadWord all) {
  if (RaceCountdown <= 60 && DemoPlayPos < DemoStride && EndSequenceFrames == 0) {
    PlayerPad[0] = DemoWord(DemoPlayPos) | (RacerPad(0) & PAD_START);
    MenuPad = PlayerPad[0];
    if (GameMode == MODE_MULTIPLAYER) {
      for (int p = 1; p < 4; ++p) {
        if (!RacingPlayer(p)) continue;
        PlayerPad[p] = DemoWord(static_cast<s64>(p) * DemoStride + DemoPlayPos) |
                       (RacerPad(p) & PAD_START);
        MenuPad |= PlayerPad[p];
      }
    }
    ++DemoPlayPos;
  }
  // Any device's start button reaches the race loop, which ends the play-back.
  MenuPad |= all & PAD_START;
}

}  // namespace

void ReadRacePads() {
  for (PadWord& pad : PlayerPad) pad = 0;
  GetPads();
  const PadWord all = AllPads();
  ApplyPauseMenu();
  if (PlayState == PLAY_LIVE) {
    ReadLivePads(all);
  } else {
    ReadRecordedPads(all);
  }
}

}  // namespace tarvex
