// One paced race frame, the pause menu's cursor and the network names.
#include <cstdlib>
#include <cstring>

#include "assets/level_start.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "net/network.h"
#include "platform/timer.h"
#include "race/cameras.h"
#include "race/course_effects.h"
#include "race/ghosts_demos.h"
#include "race/movement.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/racer_animation.h"
#include "race/racer_control.h"
#include "race/sound_dispatch.h"
#include "shell/function_keys.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "softrender/draw_list.h"
#include "softrender/presentation.h"

namespace tarvex {

DWORD FrameStartTime = 0;
s32 MeasuredFPS = 15;
s32 SkipRender = 0;
s32 SkipFrames = 0;
s32 FrameCount = 0;
s32 RaceStartTime = 0;
s32 RaceSeconds = 0;
s32 SavedSFXVolume = 8;
s32 RivalEntryPlace = 0;
s32 EmeraldTallyShown = 0;
s32 ReplayResult[6];
s32 GhostVerdict = 0;
s32 ViewCountSaved = 1;
HRESULT DXResult = 0;

s32 Paused = 0;
s32 PauseCursor = 0;
s32 PauseMoveLatch = 0;
s32 PauseMenuLocked = 0;
s32 PauseConfirmLatch = 0;

namespace {

// Flip(NULL, DDFLIP_WAIT) of the front buffer; the result code. Without a
// front buffer there is nothing to show the frame on.
HRESULT FlipFrontBuffer() {
  if (d3dappi.lpFrontBuffer == nullptr) return DDERR_SURFACELOST;
  return d3dappi.lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
}

// Step 23. False when a software flip failed: the window is then gone.
bool PresentRaceFrame() {
  if (RenderMode == RENDER_SOFT) {
    PXL_RenderRaceFrame();
    const HRESULT result = FlipFrontBuffer();
    if (result != 0) {
      DXResult = result;
      DestroyWindow(hWndGame);
      hWndGame = nullptr;
      return false;
    }
  } else {
    D3DAppShowBackBuffer();
  }
  return true;
}

// Steps 14 and 18: the lock-step host sends its pad frame once more, except
// over the modem and serial links.
void HostResendPadFrame() {
  const s32 protocol = MenuVars[35];
  if (NetGame != 0 && IsHost != 0 && NetSyncMode == 1 && protocol != 3 && protocol != 4) {
    NetSendToAll(LocalPlayerId, PadFrameMsg, 16);
  }
}

// Step 15: the racers, while the race is not over.
void SimulateRacers() {
  if (!NetStateBroadcast) {
    for (s32 i = 0; i < RacerCount; ++i) {
      Racer* racer = &Players[i];
      CheckTrackZone(racer);
      UpdateOffTrackState(racer);
      if (SubMode < 2) UpdateLapCounter(racer);
      if (GameMode != 2) ApplyItemBox(racer);
    }
    if (GameMode != 2 && SubMode != 2) UpdateRacePositions(RacerCount);

    UpdateRacerControl(&Players[0], PlayerPad[0]);
    if (GameMode == 1) {
      UpdateRacerControl(&Players[1], PlayerPad[1]);
      CollideRacers(0, 1);
      if (RacerCount > 2) {
        UpdateRacerControl(&Players[2], PlayerPad[2]);
        CollideRacers(2, 0);
        CollideRacers(2, 1);
      }
      if (RacerCount > 3) {
        UpdateRacerControl(&Players[3], PlayerPad[3]);
        CollideRacers(3, 0);
        CollideRacers(3, 1);
        CollideRacers(3, 2);
      }
    }
    if (GameMode == 2 && SubMode < 2 && GhostPresent) UpdateRacerControl(&Players[1], PlayerPad[1]);
  }

  if (RacePhase == 1) {
    UpdateComputerRival();
  } else if (RacerCount == 5) {
    UpdateComputerRacers();
  }

  if (!NetStateBroadcast) {
    for (s32 i = 0; i < PlayerCount && i < 4; ++i) MoveCharacter(&Players[i]);
    if (GameMode == 2 && SubMode < 2 && RacerCount == 2) MoveCharacter(&Players[1]);
  }

  if (PlayState == 0 && RaceCountdown == 0) {
    CycleCameraMode(&ViewCameras[0], PlayerPad[0]);
    if (GameMode == 1) {
      for (s32 v = 1; v < 4 && v < RacerCount; ++v) CycleCameraMode(&ViewCameras[v], PlayerPad[v]);
    }
  }
}

// The local player's slot as an index of the four views.
s32 LocalSlot() { return PlayerSlot < 4 ? PlayerSlot : 0; }

void UpdateCameras() {
  if (GameMode == 3) {
    UpdateChaseCamera(&Players[2], &ViewCameras[0], &CameraRecords[0]);
  } else if (NetGame != 0) {
    const s32 slot = LocalSlot();
    UpdateChaseCamera(&Players[slot], &ViewCameras[slot], &CameraRecords[slot]);
  } else {
    for (s32 v = 0; v < ViewCount && v < 4; ++v) {
      if (PlayState != 0) {
        UpdateTracksideCamera(&Players[v], &ViewCameras[v], &CameraRecords[v], v);
      } else {
        UpdateChaseCamera(&Players[v], &ViewCameras[v], &CameraRecords[v]);
      }
    }
  }
}

// Steps 24-26 of every frame, drawn, skipped or paused.
void EndFrame(bool skipped, bool simulated) {
  ++FrameCount;
  // The countdown sounds follow the simulated countdown; a paused frame
  // replays none of them (the "go" sound would restart every paused frame).
  if (simulated) {
    if (RaceCountdown == 59) {
      PlaySoundEffect(53, 0, 0, 0);
    } else if (RaceCountdown == 29) {
      PlaySoundEffect(54, 0, 0, 0);
    } else if (GoTimer == 60) {
      PlaySoundEffect(55, 0, 0, 0);
    }
  }
  if (NetGame != 0) {
    if (NetSyncMode == 1 && IsHost != 0) {
      HostWaitAcks();
    } else if (NetSyncMode == 3) {
      NetBroadcastRaceState();
    }
  }
  PaceFrame(skipped);
}

s32 MillisecondsSince(DWORD start) {
  return std::abs(static_cast<s32>(timeGetTime() - start));
}

// How long before the end of a frame's wait the pacing stops sleeping and
// watches the clock: more than a sleep oversleeps on a busy machine.
constexpr s32 PaceSpinMilliseconds = 2;

// Waits until 1000 / (ms since the frame began + 1) is `limit` or less, and
// leaves that value in MeasuredFPS. The wait ends on the same reading of the
// clock as a pure busy-wait would; only the bulk of it before that is slept.
void WaitForFrameRate(s32 limit) {
  // The first elapsed time that meets the limit.
  const s32 due = 1000 / (limit + 1);
  for (;;) {
    const s32 elapsed = MillisecondsSince(FrameStartTime);
    MeasuredFPS = 1000 / (elapsed + 1);
    if (MeasuredFPS <= limit) return;
    if (due - elapsed > PaceSpinMilliseconds) {
      Sleep(static_cast<DWORD>(due - elapsed - PaceSpinMilliseconds));
    }
  }
}

}  // namespace

void PaceFrame(bool skipped) {
  if (!skipped) {
    WaitForFrameRate(30);
  } else if (AnimFrame % 2 == 0) {
    WaitForFrameRate(15);
  }
}

FrameOutcome RaceFrame() {
  // 1-3
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  ++NetFrame;
  if (NetGame != 0) {
    if (NetSyncMode == 1) {
      NetExchangePads();
    } else {
      NetSendPadAndPoll();
    }
  }
  RaceSeconds = std::abs(static_cast<s32>(timeGetTime() / 1000) - RaceStartTime);

  // 4: frame skip.
  SkipRender = (SkipFrames > 0 && AnimFrame % (SkipFrames + 1) > 0) ? 1 : 0;
  if (!(SkipRender && (AnimFrame & 1))) FrameStartTime = timeGetTime();

  // 5-6
  if (FadeState != 0) StepScreenFade();
  UpdateCDMusic();
  MenuVars[10] = GameSettings.Interlace;
  if (NetGame == 0 && NetRace == 0) ReadRacePads();
  HandleRaceFunctionKeys();

  // 7: the network exchange gave up.
  if (NetGameFailed != 0) {
    CloseSession();
    if (hMsgThreadHandle != nullptr) DestroyThread();
    FadeLevel = -256;
    StopCD();
    StopLoopedSFX();
    ResetView();
    InitOptionStuff();
    NetRace = 0;
    NetGame = 0;
    ConnectionLost = 1;
    return FrameOutcome::NetworkLobby;
  }

  // 8-9: leaving a demo or replay.
  if (((MenuPad & PAD_START) && !Paused && PauseConfirmLatch == 0 && PlayState != 0 &&
       FadeState == 0) ||
      (PlayState == 1 && DemoPlayPos == DemoStride && FadeState == 0)) {
    FadeStep = 12;
    PauseCursor = -1;
    FadeState = 2;
  }
  if (PauseCursor == -1 && FadeLevel == -256) {
    StopCD();
    StopLoopedSFX();
    if (PlayState != 0 && GameSettings.CDMusic == 1) {
      GameSettings.SFXVolume = SavedSFXVolume;
      SetSFXVolume();
    }
    if (PlayState == 1) {
      GameSettings.Difficulty = SavedDifficulty;
      return FrameOutcome::OuterLoop;
    }
    if (PlayState == 2) return FrameOutcome::AfterReplay;
  }

  // 10: paused.
  if (Paused != 0) {
    if (FadeLevel == -256) {
      StopCD();
      if (PauseCursor == 1) return FrameOutcome::RaceSetUp;
      if (GameMode == 1 && NetGame == 0) {
        ResetView();
        InitOptionStuff();
        return FrameOutcome::MultiplayerKind;
      }
      if (GameMode == 4 && EmeraldTaken != 0 && Course != 5) return FrameOutcome::RivalTally;
      return FrameOutcome::MenusEntry;
    }
    // A paused frame is always drawn and presented, and paced as drawn.
    SkipRender = 0;
    DrawPolyCount = 0;
    RenderRace();
    if (!PresentRaceFrame()) return FrameOutcome::Failed;
    EndFrame(false, false);
    return FrameOutcome::Continue;
  }

  // 11-13
  if (PlayState == 2 && GoTimer == 30) PlaySoundEffect(56, 0, 0, 0);
  for (int i = 0; i < 5; ++i) Players[i].controlFlag = 1;
  CheckRaceEnd();
  if (Course != 5) UpdateWeather();
  UpdateAmbientParticles();
  if (GameMode == 2 && SubMode < 2 && GameSettings.TrackSparkles == 1 && Course != 5) {
    SpawnTrackSparkles();
  }
  CyclePhase[0] = (CyclePhase[0] + 77) & 4095;
  CyclePhase[1] = (CyclePhase[1] + 182) & 4095;
  CyclePhase[2] = (CyclePhase[2] + 115) & 4095;

  // 14-18
  HostResendPadFrame();
  if (EndSequenceFrames == 0) SimulateRacers();
  if (!NetStateBroadcast || EndSequenceFrames != 0) {
    for (s32 i = 0; i < RacerCount; ++i) SelectRacerAnimation(&Players[i]);
  }
  for (s32 i = 0; i < RacerCount; ++i) UpdateRacerEffects(&Players[i], i == 0 ? 1 : 0);
  if (EndSequenceFrames == 0) UpdateGroundMarks();
  UpdateParticles();
  UpdateHomingAttacks();
  UpdateCourseObjects();
  AnimateCourseObjects();
  UpdatePlayfieldQuad();
  if (GameMode != 2 && EndSequenceFrames == 0) {
    UpdateCollectables();
    UpdateMagnetCollectables();
  }
  HostResendPadFrame();

  // 19-21
  UpdateCameras();
  if (Course != 5) {
    StepGroundEffects();
    if (NetGame != 0) {
      SpawnGroundEffect(LocalSlot());
    } else {
      for (s32 v = 0; v < ViewCount && v < 4; ++v) SpawnGroundEffect(v);
    }
  }
  for (int i = 0; i < 5; ++i) {
    if (Players[i].rings > 999) Players[i].rings = 999;
  }

  // 22-23
  if (!SkipRender) {
    UpdateBlinkTimers(Players, RacerCount);
    DrawPolyCount = 0;
    RenderRace();
  }
  EndRaceFrame(1);
  if (!SkipRender && !PresentRaceFrame()) return FrameOutcome::Failed;

  // 24-26
  EndFrame(SkipRender != 0, true);
  return FrameOutcome::Continue;
}

s32 UpdatePauseMenuCursor() {
  if (PauseMenuLocked != 0) return 0;
  if (MenuPad & PAD_START) {
    if (PauseConfirmLatch == 0) {
      PlaySFX(2);
      return PauseCursor + 1;
    }
  } else {
    PauseConfirmLatch = 0;
  }
  const bool up = (MenuPad & PAD_UP) != 0;
  const bool down = (MenuPad & PAD_DOWN) != 0;
  if (up && !down) {
    if (PauseMoveLatch == 0) {
      if (PauseCursor > 0) {
        PlaySFX(1);
        --PauseCursor;
        if (GameMode > 2 && PauseCursor == 1) PauseCursor = 0;
      }
      PauseMoveLatch = 1;
    }
  } else if (down && !up) {
    if (PauseMoveLatch == 0) {
      if (PauseCursor < 2) {
        PlaySFX(1);
        ++PauseCursor;
        if (GameMode > 2 && PauseCursor == 1) PauseCursor = 2;
      }
      PauseMoveLatch = 1;
    }
  } else {
    PauseMoveLatch = 0;
  }
  return 0;
}

void CopyNetworkPlayerNames() {
  for (int i = 0; i < 4; ++i) {
    std::memcpy(LobbyRacers[i].netName, CurrentGameInfo.names[i], 16);
    LobbyRacers[i].netName[15] = '\0';
  }
}

}  // namespace tarvex
