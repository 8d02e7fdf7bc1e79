// The pad readers of the menus, the joining screen, network play and races.
#include "devices/pad_readers.h"

#include "devices/sound.h"
#include "frontend/menu_vars.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "softrender/presentation.h"

namespace tarvex {

PadWord MenuPad = 0;
PadWord PlayerPad[4];

namespace {

PadWord AllPads() {
  PadWord all = 0;
  for (PadWord pad : Pads) all |= pad;
  return all;
}

// The live word of the device driving racer p (0 when none drives it).
PadWord RacerPad(int p) { return Players[p].pad != nullptr ? *Players[p].pad : 0; }

PadWord CountdownMasked(PadWord word) {
  if (RaceCountdown > 60) return 0;
  if (RaceCountdown > 0) return word & CountdownPadMask;
  return word;
}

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
  if ((MenuPad & PAD_START) && Paused == 0 && PauseConfirmLatch == 0 && FadeState == 0 &&
      RaceCountdown == 0 && PlayState == 0 && EndSequenceFrames == 0) {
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
    if (GameMode == 1) {
      for (int p = 1; p < 4; ++p) {
        if (RacingPlayer(p)) PlayerPad[p] = MirrorPadWord(RacerPad(p));
      }
    } else if (Paused == 0 && GameSettings.Ghost == 1 && GameMode == 2 && SubMode < 2 &&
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
    if (GameMode == 1) {
      for (int p = 1; p < 4; ++p) {
        if (!RacingPlayer(p)) continue;
        RecordDemoWord(static_cast<s64>(p) * DemoStride + DemoFrameCount,
                       PlayerPad[p] & ~PAD_START);
      }
    }
    ++DemoFrameCount;
  }

  MenuPad = PlayerPad[0];
  if (GameMode != 2) MenuPad |= PlayerPad[1] | PlayerPad[2] | PlayerPad[3];
}

void ReadRecordedPads(PadWord all) {
  if (RaceCountdown <= 60 && DemoPlayPos < DemoStride && EndSequenceFrames == 0) {
    PlayerPad[0] = DemoWord(DemoPlayPos) | (RacerPad(0) & PAD_START);
    MenuPad = PlayerPad[0];
    if (GameMode == 1) {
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

PadWord MirrorPadWord(PadWord word) {
  if (MirrorMode == 0) return word;
  if (((word & PAD_LEFT) != 0) != ((word & PAD_RIGHT) != 0)) word ^= PAD_LEFT | PAD_RIGHT;
  if (((word & PAD_L) != 0) != ((word & PAD_R) != 0)) word ^= PAD_L | PAD_R;
  return word;
}

void ReadMenuPads() {
  GetPads();
  MenuPad = Pads[0];
  if (KeyState[1] != 0) MenuPad |= PAD_B;
  for (int i = 1; i < PadCount; ++i) MenuPad |= Pads[i];
}

s32 IsPadAssigned(const PadWord* word) {
  for (int i = 0; i < 4; ++i) {
    if (Players[i].pad == word) return 1;
  }
  return 0;
}

s32 JoinPlayerPad(s32 n) {
  ReadMenuPads();
  if (n >= 4) return n;
  // Game pads 0-3 first, then keyboard 1 and keyboard 2.
  static constexpr int Order[6] = {2, 3, 4, 5, 0, 1};
  static constexpr s32 JoinSounds[4] = {28, 27, 35, 34};
  for (int device : Order) {
    if ((Pads[device] & (PAD_A | PAD_C)) == 0 || IsPadAssigned(&Pads[device])) continue;
    Players[n].pad = &Pads[device];
    PlaySoundEffect(JoinSounds[n], 0, 0, 0);
    WorkArea[20 + n] = device >= 2 ? 0x10000 + (device - 2) : device;
    return n + 1;
  }
  return n;
}

PadWord ReadNetworkPad() {
  GetPads();
  const PadWord word = CountdownMasked(MirrorPadWord(AllPads()));
  return static_cast<PadWord>(word | PAD_SHIFT | PAD_PRESENT);
}

void ReadRacePads() {
  for (PadWord& pad : PlayerPad) pad = 0;
  GetPads();
  const PadWord all = AllPads();
  ApplyPauseMenu();
  if (PlayState == 0) {
    ReadLivePads(all);
  } else {
    ReadRecordedPads(all);
  }
}

}  // namespace tarvex
