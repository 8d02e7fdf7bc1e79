// The calls the race frame and the outer loop make, as two tables of function
// pointers. Each table holds the game's own functions until something swaps
// an entry: the tests put recorders in them to see which calls a frame or a
// flow makes, in which order, and to choose what the screens and the race
// return, however much of the game behind them is built. An entry is named
// after the function it holds by default and has that function's signature.
#pragma once

#include "platform/win32.h"
#include "shell/loops.h"

namespace tarvex {

struct Racer;
struct ViewCamera;
struct CameraRecord;

// Everything RaceFrame calls, in the order of a frame.
struct RaceFrameSteps {
  // The message queue and the network pad exchange.
  BOOL (*PeekMessageA)(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
  void (*NetExchangePads)();
  void (*NetSendPadAndPoll)();
  // Fade, music, pads and function keys.
  void (*StepScreenFade)();
  void (*UpdateCDMusic)();
  void (*ReadRacePads)();
  void (*HandleRaceFunctionKeys)();
  // Leaving the race: a network game that gave up, the end of a demo or
  // replay, a pause menu choice.
  HRESULT (*CloseSession)();
  s32 (*DestroyThread)();
  void (*StopCD)();
  void (*StopLoopedSFX)();
  void (*ResetView)();
  void (*InitOptionStuff)();
  void (*SetSFXVolume)();
  // The race-end test, weather and sparkles; the sounds of the replay start
  // and of the countdown.
  void (*PlaySoundEffect)(s32 id, s32 direction, s32 attenuation, s32 pitch);
  void (*CheckRaceEnd)();
  void (*UpdateWeather)();
  void (*UpdateAmbientParticles)();
  void (*SpawnTrackSparkles)();
  // The lock-step host's re-send of its pad frame.
  HRESULT (*NetSendToAll)(u32 from, const void* data, u32 size);
  // Each racer's rules, then the places.
  void (*CheckTrackZone)(Racer* racer);
  void (*UpdateOffTrackState)(Racer* racer);
  void (*UpdateLapCounter)(Racer* racer);
  void (*ApplyItemBox)(Racer* racer);
  void (*UpdateRacePositions)(s32 count);
  // Control by the pads and the computer, movement, the camera keys.
  void (*UpdateRacerControl)(Racer* racer, u16 pad);
  void (*CollideRacers)(s32 a, s32 b);
  void (*UpdateComputerRival)();
  void (*UpdateComputerRacers)();
  void (*MoveCharacter)(Racer* racer);
  void (*CycleCameraMode)(ViewCamera* viewCamera, u16 pad);
  // Animation, effects, course objects and collectables.
  void (*SelectRacerAnimation)(Racer* racer);
  void (*UpdateRacerEffects)(Racer* racer, s32 first);
  void (*UpdateGroundMarks)();
  void (*UpdateParticles)();
  void (*UpdateHomingAttacks)();
  void (*UpdateCourseObjects)();
  void (*AnimateCourseObjects)();
  void (*UpdatePlayfieldQuad)();
  void (*UpdateCollectables)();
  void (*UpdateMagnetCollectables)();
  // Cameras and ground effects.
  void (*UpdateChaseCamera)(Racer* racer, ViewCamera* viewCamera, CameraRecord* record);
  void (*UpdateTracksideCamera)(Racer* racer, ViewCamera* viewCamera, CameraRecord* record,
                                s32 view);
  void (*StepGroundEffects)();
  void (*SpawnGroundEffect)(s32 view);
  // Drawing, the end of the simulated frame and the present.
  void (*UpdateBlinkTimers)(Racer* racers, s32 count);
  void (*RenderRace)();
  void (*EndRaceFrame)(s32 simulate);
  s32 (*PXL_RenderRaceFrame)();
  // Flip(NULL, DDFLIP_WAIT) of the front buffer; its result code.
  HRESULT (*FlipFrontBuffer)();
  s32 (*D3DAppShowBackBuffer)();
  BOOL (*DestroyWindow)(HWND hwnd);
  // The network end of the frame and the pacing.
  void (*HostWaitAcks)();
  void (*NetBroadcastRaceState)();
  void (*PaceFrame)(bool skipped);
};

// The game's own functions, and the table RaceFrame calls through.
extern const RaceFrameSteps GameRaceFrameSteps;
extern RaceFrameSteps RaceSteps;

// Everything the outer loop, the race set-up and the flow after a race call:
// the screens, the set-up and after-race work, and the race frame itself.
struct OuterLoopSteps {
  // Screens: each runs its own frames and returns its code.
  s32 (*OrviLogoScreen)();
  s32 (*QuillhavenLogoScreen)();
  s32 (*TitleScreen)();
  s32 (*ModeSelectScreen)();
  s32 (*TimeAttackModeSelectScreen)();
  s32 (*MultiPlayerScreen)();
  s32 (*MultiPlayerModeSelectScreen)();
  s32 (*OptionsScreen)();
  s32 (*LoadSaveScreen)();
  s32 (*TimeRankingScreen)();
  s32 (*CharacterSelectScreen)();
  s32 (*CourseSelectScreen)();
  s32 (*NetworkScreen)();
  s32 (*ResultsScreen)(s32 layout);
  s32 (*EmeraldTallyScreen)();
  s32 (*CreditsScreen)();
  // Screen set-up, music, sound and settings. The game's ShutDown never
  // returns; should an entry in its place return, RunGame returns.
  void (*ResetView)();
  void (*MakePaletteTables)(const u8* palette, s32 flags);
  void (*InitTitleStuff)();
  void (*InitOptionStuff)();
  void (*StopCD)();
  void (*StopLoopedSFX)();
  void (*SetSFXVolume)();
  s32 (*SaveGameState)();
  void (*ShutDown)();
  // Demos and ghosts.
  s32 (*LoadNextDemo)();
  s32 (*LoadGhost)();
  s32 (*SaveGhost)();
  // The network session.
  HRESULT (*CloseSession)();
  s32 (*DestroyThread)();
  // Race set-up, race-loop entry and the races that follow a race.
  void (*SetViewportLayout)();
  void (*ChooseWeather)();
  void (*InitLevel)();
  void (*ChooseCourseTrack)();
  void (*InitWeather)();
  void (*UpdateRaceRecords)();
  void (*InitRivalRace)();
  void (*InitPodium)();
  void (*ResetRaceStart)();
  void (*LoadReplayJingle)();
  // One race frame.
  FrameOutcome (*RaceFrame)();
};

// The game's own functions, and the table the outer loop calls through.
extern const OuterLoopSteps GameOuterLoopSteps;
extern OuterLoopSteps LoopSteps;

}  // namespace tarvex
