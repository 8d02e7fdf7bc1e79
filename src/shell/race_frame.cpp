// One paced race frame, the pause menu's cursor and the network names.
#include <cstdlib>
#include <cstring>

#include "assets/level_state.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "frontend/view_reset.h"
#include "net/network.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/drivers/computer_racers.h"
#include "race/courses/course_effects.h"
#include "race/ghosts_demos.h"
#include "race/racers/movement.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/racers/racer_control.h"
#include "race/sound_dispatch.h"
#include "raster/polygon_functions.h"
#include "frontend/function_keys.h"
#include "shell/level_start.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "shell/race_pads.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"
#include "softrender/sky_playfield.h"

namespace tarvex {

s32 SkipRender = 0;
s32 RaceStartTime = 0;
s32 RaceSeconds = 0;
s32 SavedSFXVolume = 8;
s32 RivalEntryPlace = 0;
s32 EmeraldTallyShown = 0;
s32 ViewCountSaved = 1;
HRESULT DXResult = 0;

namespace {

// Flip(NULL, DDFLIP_WAIT) of the front buffer; the result code. Without a
// front buffer there is nothing to show the frame on.
HRESULT FlipFrontBuffer() {
  if (d3dappi.lpFrontBuffer == nullptr) return DDERR_SURFACELOST;
  return d3dappi.lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
}

// Software: draws what RenderRace built (each view's sky, ground, draw list
// and HUD, the dividers and the pause overlay) into the back buffer and
// flips. Direct3D: RenderRace drew it all; the back buffer is shown. False
// when a software flip failed: the window is then gone.
bool DrawAndShowRaceFrame() {
  if (UsesSoftwareRenderer()) {
    // The presenter answers 0 when the back buffer would not lock: nothing
    // was drawn, and the flip goes on all the same, showing the last frame
    // drawn into it. Only the flip's own failure ends the loop.
    static_cast<void>(RaceSteps.PXL_RenderRaceFrame());
    const HRESULT result = RaceSteps.FlipFrontBuffer();
    if (result != 0) {
      DXResult = result;
      RaceSteps.DestroyWindow(hWndGame);
      hWndGame = nullptr;
      return false;
    }
  } else {
    RaceSteps.D3DAppShowBackBuffer();
  }
  return true;
}

// The lock-step host sends its pad frame once more, except over the modem
// and serial links; a frame does this before and after the racers move.
void HostResendPadFrame() {
  if (NetGame != 0 && IsHost != 0 && NetSyncMode == 1 && NetProtocol != ProtocolModem &&
      NetProtocol != ProtocolSerial) {
    RaceSteps.NetSendToAll(LocalPlayerId, PadFrameMsg, 16);
  }
}

// While the race is not over: each racer's rules and the places, control by
// the pads, the computer racers, movement and the camera keys. A client fed
// the racers' state by the host leaves the local racers alone.
void SimulateRacers() {
  if (!NetStateBroadcast) {
    for (s32 i = 0; i < RacerCount; ++i) {
      Racer* racer = &Players[i];
      RaceSteps.CheckTrackZone(racer);
      RaceSteps.UpdateOffTrackState(racer);
      if (SubMode < SUB_TAG) RaceSteps.UpdateLapCounter(racer);
      if (GameMode != MODE_TIME_ATTACK) RaceSteps.ApplyItemBox(racer);
    }
    if (GameMode != MODE_TIME_ATTACK && SubMode != SUB_TAG) RaceSteps.UpdateRacePositions(RacerCount);

    RaceSteps.UpdateRacerControl(&Players[0], PlayerPad[0]);
    if (GameMode == MODE_MULTIPLAYER) {
      RaceSteps.UpdateRacerControl(&Players[1], PlayerPad[1]);
      RaceSteps.CollideRacers(0, 1);
      if (RacerCount > 2) {
        RaceSteps.UpdateRacerControl(&Players[2], PlayerPad[2]);
        RaceSteps.CollideRacers(2, 0);
        RaceSteps.CollideRacers(2, 1);
      }
      if (RacerCount > 3) {
        RaceSteps.UpdateRacerControl(&Players[3], PlayerPad[3]);
        RaceSteps.CollideRacers(3, 0);
        RaceSteps.CollideRacers(3, 1);
        RaceSteps.CollideRacers(3, 2);
      }
    }
    if (GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG && GhostPresent) {
      RaceSteps.UpdateRacerControl(&Players[1], PlayerPad[1]);
    }
  }

  if (RacePhase == 1) {
    RaceSteps.UpdateComputerRival();
  } else if (RacerCount == 5) {
    RaceSteps.UpdateComputerRacers();
  }

  if (!NetStateBroadcast) {
    for (s32 i = 0; i < PlayerCount && i < 4; ++i) RaceSteps.MoveCharacter(&Players[i]);
    if (GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG && RacerCount == 2) RaceSteps.MoveCharacter(&Players[1]);
  }

  if (PlayState == PLAY_LIVE && RaceCountdown == 0) {
    RaceSteps.CycleCameraMode(&ViewCameras[0], PlayerPad[0]);
    if (GameMode == MODE_MULTIPLAYER) {
      for (s32 v = 1; v < 4 && v < RacerCount; ++v) {
        RaceSteps.CycleCameraMode(&ViewCameras[v], PlayerPad[v]);
      }
    }
  }
}

// The local player's slot as an index of the four views.
s32 FrameLocalSlot() { return PlayerSlot < 4 ? PlayerSlot : 0; }

void UpdateCameras() {
  if (GameMode == MODE_RIVAL_INTRO) {
    RaceSteps.UpdateChaseCamera(&Players[2], &ViewCameras[0], &CameraRecords[0]);
  } else if (NetGame != 0) {
    const s32 slot = FrameLocalSlot();
    RaceSteps.UpdateChaseCamera(&Players[slot], &ViewCameras[slot], &CameraRecords[slot]);
  } else {
    for (s32 v = 0; v < ViewCount && v < 4; ++v) {
      if (PlayState != PLAY_LIVE) {
        RaceSteps.UpdateTracksideCamera(&Players[v], &ViewCameras[v], &CameraRecords[v], v);
      } else {
        RaceSteps.UpdateChaseCamera(&Players[v], &ViewCameras[v], &CameraRecords[v]);
      }
    }
  }
}

// The end of every frame, drawn, skipped or paused: the frame count, the
// countdown sounds, the network end of frame and the pacing.
void EndFrame(bool skipped, bool simulated) {
  ++FrameCount;
  // The countdown sounds follow the simulated countdown; a paused frame
  // replays none of them (the "go" sound would restart every paused frame).
  if (simulated) {
    if (RaceCountdown == 59) {
      RaceSteps.PlaySoundEffect(53, 0, 0, 0);
    } else if (RaceCountdown == 29) {
      RaceSteps.PlaySoundEffect(54, 0, 0, 0);
    } else if (GoTimer == 60) {
      RaceSteps.PlaySoundEffect(55, 0, 0, 0);
    }
  }
  if (NetGame != 0) {
    if (NetSyncMode == 1 && IsHost != 0) {
      RaceSteps.HostWaitAcks();
    } else if (NetSyncMode == 3) {
      RaceSteps.NetBroadcastRaceState();
    }
  }
  RaceSteps.PaceFrame(skipped);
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
  // One message is taken off the queue, never dispatched, so it stays
  // drained; then the network pad exchange and the race clock.
  MSG msg;
  RaceSteps.PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  ++NetFrame;
  if (NetGame != 0) {
    if (NetSyncMode == 1) {
      RaceSteps.NetExchangePads();
    } else {
      RaceSteps.NetSendPadAndPoll();
    }
  }
  RaceSeconds = std::abs(static_cast<s32>(timeGetTime() / 1000) - RaceStartTime);

  // Frame skip (F9): a skipped frame is simulated but neither drawn nor
  // presented, and every odd one keeps the frame start of the one before.
  SkipRender = (SkipFrames > 0 && AnimFrame % (SkipFrames + 1) > 0) ? 1 : 0;
  if (!(SkipRender && (AnimFrame & 1))) FrameStartTime = timeGetTime();

  // Fade, music, interlace, then the pads outside network play (the pause
  // menu, demo, replay and ghost streams) and the function keys.
  if (FadeState != 0) RaceSteps.StepScreenFade();
  RaceSteps.UpdateCDMusic();
  LastInterlace = GameSettings.Interlace;
  if (!NetworkGame()) RaceSteps.ReadRacePads();
  RaceSteps.HandleRaceFunctionKeys();

  // The network exchange gave up: back to the lobby.
  if (NetGameFailed != 0) {
    RaceSteps.CloseSession();
    if (hMsgThreadHandle != nullptr) RaceSteps.DestroyThread();
    FadeLevel = -256;
    RaceSteps.StopCD();
    RaceSteps.StopLoopedSFX();
    RaceSteps.ResetView();
    RaceSteps.InitOptionStuff();
    NetRace = 0;
    NetGame = 0;
    ConnectionLost = 1;
    return FrameOutcome::NetworkLobby;
  }

  // Start pressed in a demo or replay, or an attract demo played to its end,
  // fades out; once the fade has ended the demo or replay is left.
  if (((MenuPad & PAD_START) && !Paused && PauseConfirmLatch == 0 && PlayState != PLAY_LIVE && FadeState == 0) ||
      (PlayState == PLAY_DEMO && DemoPlayPos == DemoStride && FadeState == 0)) {
    FadeStep = 12;
    PauseCursor = -1;
    FadeState = 2;
  }
  if (PauseCursor == -1 && FadeLevel == -256) {
    RaceSteps.StopCD();
    RaceSteps.StopLoopedSFX();
    if (PlayState != PLAY_LIVE && GameSettings.CDMusic == 1) {
      GameSettings.SFXVolume = SavedSFXVolume;
      RaceSteps.SetSFXVolume();
    }
    if (PlayState == PLAY_DEMO) {
      GameSettings.Difficulty = SavedDifficulty;
      return FrameOutcome::OuterLoop;
    }
    if (PlayState == PLAY_REPLAY) return FrameOutcome::AfterReplay;
  }

  // Paused: a pause menu choice is acted on once its fade-out has ended;
  // until then the frame is drawn but nothing is simulated.
  if (Paused != 0) {
    if (FadeLevel == -256) {
      RaceSteps.StopCD();
      if (PauseCursor == 1) return FrameOutcome::RaceSetUp;
      if (GameMode == MODE_MULTIPLAYER && NetGame == 0) {
        RaceSteps.ResetView();
        RaceSteps.InitOptionStuff();
        return FrameOutcome::MultiplayerKind;
      }
      if (GameMode == MODE_RIVAL_RACE && EmeraldTaken != 0 && Course != COURSE_EMERALD) return FrameOutcome::RivalTally;
      return FrameOutcome::MenusEntry;
    }
    // A paused frame is always drawn and presented, and paced as drawn.
    SkipRender = 0;
    DrawPolyCount = 0;
    RaceSteps.RenderRace();
    if (!DrawAndShowRaceFrame()) return FrameOutcome::Failed;
    EndFrame(false, false);
    return FrameOutcome::Continue;
  }

  // The replay's start sound, the race-end test, weather, sparkles and the
  // colour cycles.
  if (PlayState == PLAY_REPLAY && GoTimer == 30) RaceSteps.PlaySoundEffect(56, 0, 0, 0);
  for (int i = 0; i < 5; ++i) Players[i].controlFlag = 1;
  RaceSteps.CheckRaceEnd();
  if (Course != COURSE_EMERALD) RaceSteps.UpdateWeather();
  RaceSteps.UpdateAmbientParticles();
  if (GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG && GameSettings.TrackSparkles == 1 &&
      Course != COURSE_EMERALD) {
    RaceSteps.SpawnTrackSparkles();
  }
  AdvanceCyclePhases();

  // The racers, their animation and effects, the course objects and the
  // collectables, between the lock-step host's two re-sends.
  HostResendPadFrame();
  if (EndSequenceFrames == 0) SimulateRacers();
  if (!NetStateBroadcast || EndSequenceFrames != 0) {
    for (s32 i = 0; i < RacerCount; ++i) RaceSteps.SelectRacerAnimation(&Players[i]);
  }
  for (s32 i = 0; i < RacerCount; ++i) RaceSteps.UpdateRacerEffects(&Players[i], i == 0 ? 1 : 0);
  if (EndSequenceFrames == 0) RaceSteps.UpdateGroundMarks();
  RaceSteps.UpdateParticles();
  RaceSteps.UpdateHomingAttacks();
  RaceSteps.UpdateCourseObjects();
  RaceSteps.AnimateCourseObjects();
  RaceSteps.UpdatePlayfieldQuad();
  if (GameMode != MODE_TIME_ATTACK && EndSequenceFrames == 0) {
    RaceSteps.UpdateCollectables();
    RaceSteps.UpdateMagnetCollectables();
  }
  HostResendPadFrame();

  // Cameras, ground effects, and the ring count held at 999.
  UpdateCameras();
  if (Course != COURSE_EMERALD) {
    RaceSteps.StepGroundEffects();
    if (NetGame != 0) {
      RaceSteps.SpawnGroundEffect(FrameLocalSlot());
    } else {
      for (s32 v = 0; v < ViewCount && v < 4; ++v) RaceSteps.SpawnGroundEffect(v);
    }
  }
  for (int i = 0; i < 5; ++i) {
    if (Players[i].rings > 999) Players[i].rings = 999;
  }

  // Draw, end the simulated frame, present.
  if (!SkipRender) {
    RaceSteps.UpdateBlinkTimers(Players, RacerCount);
    DrawPolyCount = 0;
    RaceSteps.RenderRace();
  }
  RaceSteps.EndRaceFrame(1);
  if (!SkipRender && !DrawAndShowRaceFrame()) return FrameOutcome::Failed;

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
        if (GameMode > MODE_TIME_ATTACK && PauseCursor == 1) PauseCursor = 0;
      }
      PauseMoveLatch = 1;
    }
  } else if (down && !up) {
    if (PauseMoveLatch == 0) {
      if (PauseCursor < 2) {
        PlaySFX(1);
        ++PauseCursor;
        if (GameMode > MODE_TIME_ATTACK && PauseCursor == 1) PauseCursor = 2;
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

constexpr RaceFrameSteps GameRaceFrameSteps = {
    .PeekMessageA = PeekMessageA,
    .NetExchangePads = NetExchangePads,
    .NetSendPadAndPoll = NetSendPadAndPoll,
    .StepScreenFade = StepScreenFade,
    .UpdateCDMusic = UpdateCDMusic,
    .ReadRacePads = ReadRacePads,
    .HandleRaceFunctionKeys = HandleRaceFunctionKeys,
    .CloseSession = CloseSession,
    .DestroyThread = DestroyThread,
    .StopCD = StopCD,
    .StopLoopedSFX = StopLoopedSFX,
    .ResetView = ResetView,
    .InitOptionStuff = InitOptionStuff,
    .SetSFXVolume = SetSFXVolume,
    .PlaySoundEffect = PlaySoundEffect,
    .CheckRaceEnd = CheckRaceEnd,
    .UpdateWeather = UpdateWeather,
    .UpdateAmbientParticles = UpdateAmbientParticles,
    .SpawnTrackSparkles = SpawnTrackSparkles,
    .NetSendToAll = NetSendToAll,
    .CheckTrackZone = CheckTrackZone,
    .UpdateOffTrackState = UpdateOffTrackState,
    .UpdateLapCounter = UpdateLapCounter,
    .ApplyItemBox = ApplyItemBox,
    .UpdateRacePositions = UpdateRacePositions,
    .UpdateRacerControl = UpdateRacerControl,
    .CollideRacers = CollideRacers,
    .UpdateComputerRival = UpdateComputerRival,
    .UpdateComputerRacers = UpdateComputerRacers,
    .MoveCharacter = MoveCharacter,
    .CycleCameraMode = CycleCameraMode,
    .SelectRacerAnimation = SelectRacerAnimation,
    .UpdateRacerEffects = UpdateRacerEffects,
    .UpdateGroundMarks = UpdateGroundMarks,
    .UpdateParticles = UpdateParticles,
    .UpdateHomingAttacks = UpdateHomingAttacks,
    .UpdateCourseObjects = UpdateCourseObjects,
    .AnimateCourseObjects = AnimateCourseObjects,
    .UpdatePlayfieldQuad = UpdatePlayfieldQuad,
    .UpdateCollectables = UpdateCollectables,
    .UpdateMagnetCollectables = UpdateMagnetCollectables,
    .UpdateChaseCamera = UpdateChaseCamera,
    .UpdateTracksideCamera = UpdateTracksideCamera,
    .StepGroundEffects = StepGroundEffects,
    .SpawnGroundEffect = SpawnGroundEffect,
    .UpdateBlinkTimers = UpdateBlinkTimers,
    .RenderRace = RenderRace,
    .EndRaceFrame = EndRaceFrame,
    .PXL_RenderRaceFrame = PXL_RenderRaceFrame,
    .FlipFrontBuffer = FlipFrontBuffer,
    .D3DAppShowBackBuffer = D3DAppShowBackBuffer,
    .DestroyWindow = DestroyWindow,
    .HostWaitAcks = HostWaitAcks,
    .NetBroadcastRaceState = NetBroadcastRaceState,
    .PaceFrame = PaceFrame,
};
RaceFrameSteps RaceSteps = GameRaceFrameSteps;

constexpr FunctionKeySteps GameFunctionKeySteps = {
    .SetDrawDistance = SetDrawDistance,
    .SetViewportSize = SetViewportSize,
    .StoreGameViewport = StoreGameViewport,
    .SetViewportLayout = SetViewportLayout,
    .ReloadParallax = ReloadParallax,
    .ResetView = ResetView,
    .ResetPolygonFunctionPointers = ResetPolygonFunctionPointers,
};
FunctionKeySteps KeySteps = GameFunctionKeySteps;

}  // namespace tarvex
