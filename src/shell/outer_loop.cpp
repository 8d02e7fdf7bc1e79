// The outer loop over the logos, the title, the menus, the race set-up, the
// race loop and the flow after a race.
#include <cstdint>
#include <cstring>
#include <mutex>

#include "assets/level_state.h"
#include "devices/cd_music.h"
#include "devices/sound.h"
#include "display/framework.h"
#include "frontend/course_items.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screens.h"
#include "frontend/view_reset.h"
#include "net/lobby_screen.h"
#include "net/net_receive.h"
#include "net/network.h"
#include "platform/test_seams.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/course_music.h"
#include "race/ghosts_demos.h"
#include "race/race_hash.h"
#include "race/race_records.h"
#include "race/race_setup.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "base/debug_log.h"
#include "frontend/function_keys.h"
#include "shell/level_start.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"

namespace tarvex {

namespace {

enum class Step {
  OuterLoop,
  Title,
  AttractStart,
  MenusEntry,
  MenuLoop,
  TimeAttackKind,
  MultiplayerJoin,
  MultiplayerKind,
  Options,
  CharacterChoice,
  CourseChoice,
  NetworkLobby,
  RaceSetUp,
  RaceLoopEntry,
  RaceLoop,
  AfterRace,
  AfterRaceCleanUp,
  RivalTally,
  Return,
};

// The players of the multiplayer kind menu.
s32 MultiplayerPlayers = 2;

// Handling common to the screens: -1 ends WinMain, and 12345 (the 30-second
// time-out) stops the CD and restarts the outer loop. True when the code was
// one of them, with the next step in *next. (99999, the shut-down, is the
// options screen's alone; from any other screen it is a choice like another.)
bool CommonScreenCode(s32 code, Step* next) {
  if (code == SCREEN_FAILED) {
    *next = Step::Return;
    return true;
  }
  if (code == SCREEN_TIMEOUT) {
    LoopSteps.StopCD();
    *next = Step::OuterLoop;
    return true;
  }
  return false;
}

// A screen, its entry marked for the input script of test runs.
s32 RunScreen(const char* name, s32 (*screen)()) {
  NoteScriptAnchor(name);
  return screen();
}

// The results are marked besides as following a live race or a replay, so
// that a script can answer the two apart.
s32 RunResultsScreen(s32 layout) {
  NoteScriptAnchor("ResultsScreen");
  NoteScriptAnchor(PlayState == PLAY_REPLAY ? "ReplayResultsScreen" : "RaceResultsScreen");
  return LoopSteps.ResultsScreen(layout);
}

void PutBackEffectVolume() {
  GameSettings.SFXVolume = SavedSFXVolume;
  LoopSteps.SetSFXVolume();
}

// The game info a network race is set up from comes from another machine:
// its course choice indexes the course table and its weather and time of day
// pick course files, so a record out of range is refused.
bool GameInfoInRange(const NetGameInfo& info) {
  return info.Course >= 0 && info.Course < CourseCount && info.Mode >= 0 && info.Mode <= 1 &&
         info.Weather >= 0 && info.Weather <= 2 && info.Time >= 0 && info.Time <= 3;
}

// A network race takes its course, kind, weather, time of day and sync mode
// from the game info (a client from the copy the host sent); false when the
// game info is refused.
bool TakeNetworkGameInfo() {
  if (IsHost == 0) {
    // The message thread writes the received copy whenever settings arrive.
    std::lock_guard<std::mutex> lock(NetLock);
    std::memcpy(&CurrentGameInfo, &ReceivedGameInfo, sizeof CurrentGameInfo);
  }
  if (!GameInfoInRange(CurrentGameInfo)) {
    DebugLog("NET->game info out of range (course %i, mode %i, weather %i, time %i)\n",
             CurrentGameInfo.Course, CurrentGameInfo.Mode, CurrentGameInfo.Weather,
             CurrentGameInfo.Time);
    return false;
  }
  Course = CourseItems[CurrentGameInfo.Course].course;
  SubMode = SUB_BALLOONS * CurrentGameInfo.Mode;
  NetCatchUp = CurrentGameInfo.CatchUp;
  Weather = CurrentGameInfo.Weather;
  TimeOfDay = CurrentGameInfo.Time;
  NetSyncMode = (CurrentGameInfo.options & 1) ? 3 : 1;
  NetOptions = CurrentGameInfo.options;
  if (NetSyncMode == 3) LoopSteps.DestroyThread();
  NetTimeouts = 0;
  CopyNetworkPlayerNames();
  return true;
}

// The ghost comparison and save of a time-attack run.
void JudgeGhost() {
  GhostVerdict = 0;
  u32 total = 0;
  for (u32 lap : Players[0].lapTime) total += lap & 0xFFFFFF;
  const s32 type = Players[0].type;
  if (GameSettings.Ghost != 1 || SubMode >= SUB_TAG || Players[0].lap != 3) return;
  if (SubMode < SUB_NORMAL || Course < COURSE_ISLAND || Course > COURSE_EMERALD || type < 0 || type > 9) return;
  s32& found = GhostFound[SubMode][Course - 1][type];
  u32& best = GhostTotalTimes[SubMode][Course - 1][type];
  if (found == 1 && Players[0].type == Players[1].type) GhostVerdict = total < best ? 2 : 1;
  if (found == 0 || total < best) {
    best = total;
    u32& bestLap = GhostBestLaps[SubMode][Course - 1][type];
    for (u32 lap : Players[0].lapTime) {
      if ((lap & 0xFFFFFF) < bestLap) bestLap = lap & 0xFFFFFF;
    }
    std::memcpy(GhostSamples, DemoPads, sizeof GhostSamples);
    GhostPresent = 1;
    GhostSampleCount = DemoFrameCount < GhostSampleMax ? DemoFrameCount : GhostSampleMax;
    LoopSteps.SaveGhost();
    found = 1;
  }
}

// A race has ended: an attract demo goes back to the logos; a finished live
// race goes on to the rival introduction (a single race placed 1-3 with all
// five tokens) or to its podium; otherwise a live race's pad stream is closed
// and a replay's effect volume put back. The next step.
Step AfterRace() {
  LoopSteps.StopLoopedSFX();
  LoopSteps.StopCD();
  if (PlayState == PLAY_DEMO) {
    if (GameSettings.CDMusic == 1) PutBackEffectVolume();
    GameSettings.Difficulty = SavedDifficulty;
    PlayState = PLAY_LIVE;
    return Step::OuterLoop;
  }
  if (PlayState == PLAY_LIVE && (RaceEndReason == 1 || RaceEndReason == 2) && GameMode != MODE_TIME_ATTACK &&
      !(GameMode == MODE_MULTIPLAYER && SubMode == SUB_BALLOONS)) {
    if (GameMode == MODE_SINGLE && TokenCount == 5 && Players[0].place >= 1 && Players[0].place <= 3) {
      LoopSteps.UpdateRaceRecords();
      RivalEntryPlace = Players[0].place;
      LoopSteps.InitRivalRace();
      RacerCount = 2;
      CDMusicState = 0;
    } else {
      LoopSteps.InitPodium();
    }
    return Step::RaceLoopEntry;
  }
  if (PlayState == PLAY_LIVE) {
    // The end mark follows player 0's stream; once the stream is full the
    // next word is another player's frame 0 (or past the buffer), so a full
    // stream has none.
    if (DemoFrameCount >= 0 && DemoFrameCount < DemoStride && DemoFrameCount < DemoPadWords) {
      DemoPads[DemoFrameCount] = 0xFFFF;
    }
  } else if (GameSettings.CDMusic == 1) {
    PutBackEffectVolume();
  }
  return Step::AfterRaceCleanUp;
}

// After the races: the network session is closed, then the results of each
// kind of race, the rival race after its introduction, the replay, the
// emerald tally and the credits. The next step.
Step AfterRaceCleanUp() {
  if (NetworkGame()) {
    NetGame = 0;
    LoopSteps.ChooseWeather();
    LoopSteps.CloseSession();
    if (hMsgThreadHandle != nullptr) LoopSteps.DestroyThread();
    LastRaceWasNetwork = 1;
  } else {
    LastRaceWasNetwork = 0;
  }

  if (GameMode == MODE_MULTIPLAYER) {
    ViewCountSaved = ViewCount;
    const s32 r = RunResultsScreen(SubMode == SUB_RACE ? 1 : 2);
    if (r == SCREEN_FAILED) return Step::Return;
    if (r == 1) {
      ViewCount = ViewCountSaved;
      LoopSteps.SetViewportLayout();
      return Step::RaceSetUp;
    }
    LoopSteps.InitOptionStuff();
    if (LastRaceWasNetwork) {
      NetRace = 0;
      return Step::NetworkLobby;
    }
    MultiplayerPlayers = RacerCount;
    return Step::MultiplayerKind;
  }

  if (GameMode == MODE_TIME_ATTACK) {
    JudgeGhost();
    static constexpr s32 Layouts[4] = {3, 4, 6, 5};  // by SubMode 0, 1, 2, 3
    const s32 r = RunResultsScreen(SubMode >= SUB_NORMAL && SubMode <= SUB_BALLOONS ? Layouts[SubMode] : 3);
    if (r == SCREEN_FAILED) return Step::Return;
    if (r == 1) {
      if (SubMode < SUB_TAG) ChosenCharacter[1] = GhostCharacter;
      DemoFrameCount = 0;
      DemoPlayPos = 0;
      if (RacerCount == 1 && SubMode < SUB_TAG && GhostPresent) RacerCount = 2;
      return Step::RaceSetUp;
    }
    return Step::MenusEntry;
  }

  if (GameMode == MODE_RIVAL_INTRO) {
    if (RaceEndReason == 4) {
      GameMode = MODE_RIVAL_RACE;
      LoopSteps.ResetRaceStart();
      return Step::RaceLoopEntry;
    }
    return Step::MenusEntry;
  }

  if (GameMode == MODE_RIVAL_RACE) return Step::RivalTally;

  // Single race.
  if (PlayState == PLAY_LIVE && EmeraldTaken != 0 && Course != COURSE_EMERALD) {
    if (RunScreen("EmeraldTallyScreen", LoopSteps.EmeraldTallyScreen) == SCREEN_FAILED) {
      return Step::Return;
    }
    EmeraldTallyShown = 1;
  }
  const s32 r = RunResultsScreen(0);
  PlayState = PLAY_LIVE;
  if (r == SCREEN_FAILED) return Step::Return;
  if (r == 0) {
    for (int i = 0; i < 3; ++i) ReplayResult[i] = static_cast<s32>(ResultLapTimes[0][i] & 0xFFFFFF);
    ReplayResult[3] = static_cast<s32>(ResultTotals[0]);
    ReplayResult[4] = Players[0].lap;
    ReplayResult[5] = Players[0].place;
    PlayState = PLAY_REPLAY;
    LoopSteps.LoadReplayJingle();
    return Step::RaceSetUp;
  }
  if (EmeraldTallyShown) StoreEmeraldProgress();
  if (r == 1) return Step::RaceSetUp;
  if (r == 2 && Course == COURSE_EMERALD && Players[0].place == 1) {
    LoopSteps.ResetView();
    if (RunScreen("CreditsScreen", LoopSteps.CreditsScreen) == SCREEN_FAILED) {
      return Step::Return;
    }
    return Step::OuterLoop;
  }
  return Step::MenusEntry;
}

// After the rival race's podium, or when it is left from the pause menu.
Step RivalTally() {
  if (EmeraldTaken != 0 && Course != COURSE_EMERALD) {
    Players[0].place = static_cast<s16>(RivalEntryPlace);
    if (RunScreen("EmeraldTallyScreen", LoopSteps.EmeraldTallyScreen) == SCREEN_FAILED) {
      return Step::Return;
    }
    StoreEmeraldProgress();
  }
  LoopSteps.UpdateRaceRecords();
  GameMode = MODE_SINGLE;
  return Step::MenusEntry;
}

Step RaceLoop() {
  // Test runs may log the hash of every frame from the countdown's start on
  // (a live race and its replay count down from different starts).
  bool counting = false;
  s32 counted = 0;
  // Test scripts may also count from the frame on which a race's start
  // countdown ends: a network race's countdown waits for every machine, so
  // its racers start after a number of frames no script can know.
  bool countingDown = RaceCountdown != 0 && EndSequenceFrames == 0;
  if (TestTraceOn()) {
    DebugLog("race player 1 character %i\n", static_cast<s32>(Players[0].type));
    DebugLog("race weather %i, time of day %i\n", Weather, TimeOfDay);
    // The volume the sound buffer of a plainly played effect (the menus'
    // accept) holds as the race starts, in hundredths of a decibel.
    LONG volume = DSBVOLUME_MIN;
    if (SoundLoaded[2] != 0 && SoundBuffer[2] != nullptr) SoundBuffer[2]->GetVolume(&volume);
    DebugLog("race effects volume %i, sound buffers at %i\n", GameSettings.SFXVolume, static_cast<s32>(volume));
  }
  while (RaceEndReason == 0 || FadeState != 0) {
    if (RaceCountdown <= 60) counting = true;
    switch (LoopSteps.RaceFrame()) {
      case FrameOutcome::Continue:
        if (counting && TestTraceOn()) {
          DebugLog("race frame %i hash %016llx\n", counted++, static_cast<unsigned long long>(RaceStateHash()));
        }
        if (countingDown && RaceCountdown == 0) {
          countingDown = false;
          NoteScriptAnchor("RaceGo");
        }
        break;
      case FrameOutcome::Failed: return Step::Return;
      case FrameOutcome::NetworkLobby: return Step::NetworkLobby;
      case FrameOutcome::OuterLoop: return Step::OuterLoop;
      case FrameOutcome::AfterReplay: return Step::AfterRaceCleanUp;
      case FrameOutcome::RaceSetUp: return Step::RaceSetUp;
      case FrameOutcome::MultiplayerKind:
        MultiplayerPlayers = RacerCount;
        return Step::MultiplayerKind;
      case FrameOutcome::RivalTally: return Step::RivalTally;
      case FrameOutcome::MenusEntry: return Step::MenusEntry;
    }
  }
  return Step::AfterRace;
}

}  // namespace

void StoreEmeraldProgress() {
  bool all = true;
  for (int i = 0; i < 7; ++i) {
    SaveBlock.emeraldState[i] = GemResult[i];
    if (GemResult[i] != 2) all = false;
  }
  if (all && SaveBlock.characterState[9] == 0) {
    SaveBlock.characterState[9] = 2;
    CharacterToggleKept = 40;
  }
}

// Sets up a race, or the same race again: the views, the weather or the
// network game info, the course, and the per-race state. False when a network
// game's info was refused.
bool RaceSetUp() {
  LoopSteps.SetViewportLayout();
  if (NetGame == 0) {
    LoopSteps.ChooseWeather();
    NetCatchUp = 0;
  } else if (!TakeNetworkGameInfo()) {
    return false;
  }
  LoopSteps.InitLevel();
  DebugLog("InitLevel OK.\n");
  DrawPolyCount = 0;
  ObjectsDrawnCount = 0;
  EffectCycle16 = 0;
  EffectPhase = 0;
  GouraudFlag = GameSettings.Gouraud == 1 ? 0x40 : 0;
  AnimFrame = 0;
  ViewClipLeft = 0;
  ViewClipRight = SWIDTH - 1;
  ViewClipTop = 0;
  ViewClipBottom = SHEIGHT - 1;
  ViewCentreX = SWIDTH / 2;
  ViewCentreY = SHEIGHT / 2;
  ViewScaleX = SWIDTH * 256 / 320;
  ViewScaleY = SHEIGHT * 256 / 240;
  FadeState = 1;
  FadeLevel = -256;
  if (PlayState == PLAY_LIVE) DemoStride = DemoPadWords / (PlayerCount > 0 ? PlayerCount : 1);
  CDMusicState = 0;
  LoopSteps.ChooseCourseTrack();
  NetFrame = 0;
  NetGameFailed = 0;
  FirstNetFrameDone = 0;
  for (s32& go : GoReceived) go = 0;
  AllPlayersGo = (NetGame != 0 && NetSyncMode == 3) ? 0 : 1;
  return true;
}

bool StartAttractDemo() {
  PlayState = PLAY_DEMO;
  if (LoopSteps.LoadNextDemo() != 0) return true;
  PlayState = PLAY_LIVE;
  return false;
}

void RaceLoopEntry() {
  SkyObject = -1;
  MirrorMode = PlayState == PLAY_DEMO ? 0 : 1 - TitleAngle / 2048;
  if (Course != COURSE_EMERALD) LoopSteps.InitWeather();
  HotKeyHeld = 1;
  GrabLatch = 1;
  HudNoticeTimer = 0;
  ShowMiniMap = GameSettings.MiniMap;
  FrameStartTime = timeGetTime();
  MeasuredFPS = 15;
  RaceStartTime = static_cast<s32>(timeGetTime() / 1000);
  DebugLog("MAIN GAME LOOP!\n");
  InterlaceClearCount = 2;
  ScreenClearCount = 2;
  NetStateBroadcast = (NetGame != 0 && IsHost == 0 && NetSyncMode == 3) ? 1 : 0;
  if (PlayState != PLAY_LIVE && GameSettings.CDMusic == 1) {
    SavedSFXVolume = GameSettings.SFXVolume;
    GameSettings.SFXVolume = GameSettings.SFXVolume * 3 / 4;
    if (GameSettings.SFXVolume < 1) GameSettings.SFXVolume = 1;
    LoopSteps.SetSFXVolume();
  }
  if (PlayState == PLAY_LIVE) EmeraldTallyShown = 0;
}

void RunGame() {
  Step step = Step::OuterLoop;
  for (;;) {
    s32 r = 0;
    switch (step) {
      case Step::Return: return;

      case Step::OuterLoop:
        LoopSteps.ResetView();
        if (SBPP == 8) LoopSteps.MakePaletteTables(LogoPalette.data(), 1);
        r = RunScreen("OrviLogoScreen", LoopSteps.OrviLogoScreen);
        if (CommonScreenCode(r, &step)) break;
        r = RunScreen("QuillhavenLogoScreen", LoopSteps.QuillhavenLogoScreen);
        if (CommonScreenCode(r, &step)) break;
        step = Step::Title;
        break;

      case Step::Title:
        LoopSteps.ResetView();
        LoopSteps.InitTitleStuff();
        DebugLog(UsesSoftwareRenderer() ? "RenderMode=RENDER_SOFT\n" : "RenderMode=RENDER_D3D\n");
        DebugLog("(SWIDTH=%i,SHEIGHT=%i,SBPP=%i,TWIDTH=%i)\n", SWIDTH, SHEIGHT, SBPP, TWIDTH);
        // The first slot of the active polygon table, as a 32-bit number.
        DebugLog("(pRender->Sprite3D=%i)\n",
                 static_cast<s32>(static_cast<u32>(reinterpret_cast<std::uintptr_t>(pRender->Sprite3D))));
        r = RunScreen("TitleScreen", LoopSteps.TitleScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r == 2) {
          PlayState = PLAY_DEMO;
          step = Step::AttractStart;
        } else {
          step = Step::MenusEntry;
        }
        break;

      case Step::AttractStart:
        step = StartAttractDemo() ? Step::RaceSetUp : Step::MenusEntry;
        break;

      case Step::MenusEntry:
        NetGame = 0;
        LoopSteps.ResetView();
        LoopSteps.InitOptionStuff();
        step = Step::MenuLoop;
        break;

      case Step::MenuLoop:
        Course = COURSE_NONE;
        NetGame = 0;
        NetRace = 0;
        ViewCount = 1;
        PlayerCount = 1;
        RacerCount = 5;
        r = RunScreen("ModeSelectScreen", LoopSteps.ModeSelectScreen);
        if (CommonScreenCode(r, &step)) break;
        switch (r) {
          case SCREEN_BACK:
            LoopSteps.StopCD();
            step = Step::Title;
            break;
          case 2:
            GameMode = MODE_TIME_ATTACK;
            step = Step::TimeAttackKind;
            break;
          case 3:
            GameMode = MODE_MULTIPLAYER;
            step = Step::MultiplayerJoin;
            break;
          case 4: step = Step::NetworkLobby; break;
          case 5: step = Step::Options; break;
          default:
            GameMode = MODE_SINGLE;
            SubMode = SUB_RACE;
            step = Step::CharacterChoice;
        }
        break;

      case Step::TimeAttackKind:
        r = RunScreen("TimeAttackModeSelectScreen", LoopSteps.TimeAttackModeSelectScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r == SCREEN_BACK) {
          step = Step::MenuLoop;
          break;
        }
        RacerCount = 1;
        PlayerCount = 1;
        if (r == 4) {
          SubMode = SUB_TAG;
          RacerCount = 5;
        } else {
          SubMode = r == 2 ? 1 : (r == 3 ? 3 : 0);
        }
        step = Step::CharacterChoice;
        break;

      case Step::MultiplayerJoin:
        r = RunScreen("MultiPlayerScreen", LoopSteps.MultiPlayerScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r < 2) {
          step = Step::MenuLoop;
          break;
        }
        MultiplayerPlayers = r > 4 ? 4 : r;
        step = Step::MultiplayerKind;
        break;

      case Step::MultiplayerKind:
        r = RunScreen("MultiPlayerModeSelectScreen", LoopSteps.MultiPlayerModeSelectScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r == SCREEN_BACK) {
          step = Step::MenuLoop;
          break;
        }
        GameMode = MODE_MULTIPLAYER;
        SubMode = r == 2 ? 3 : 0;
        PlayerCount = ViewCount = RacerCount = MultiplayerPlayers;
        step = Step::CharacterChoice;
        break;

      case Step::Options:
        r = RunScreen("OptionsScreen", LoopSteps.OptionsScreen);
        if (r == SCREEN_FAILED) return;
        LoopSteps.SaveGameState();
        if (r == SCREEN_QUIT) {
          LoopSteps.ShutDown();
          return;
        }
        if (CommonScreenCode(r, &step)) break;
        if (r == SCREEN_LOADSAVE || r == SCREEN_BESTTIMES) {
          const s32 r2 = r == SCREEN_LOADSAVE
                             ? RunScreen("LoadSaveScreen", LoopSteps.LoadSaveScreen)
                             : RunScreen("TimeRankingScreen", LoopSteps.TimeRankingScreen);
          if (CommonScreenCode(r2, &step)) break;
          step = Step::Options;
        } else {
          step = Step::MenuLoop;
        }
        break;

      case Step::CharacterChoice:
        r = RunScreen("CharacterSelectScreen", LoopSteps.CharacterSelectScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r == SCREEN_BACK) {
          if (CharacterSelectBack == BackToTimeAttackMenu) {
            step = Step::TimeAttackKind;
          } else if (CharacterSelectBack == BackToMultiplayerMenu) {
            MultiplayerPlayers = PlayerCount;
            step = Step::MultiplayerKind;
          } else {
            step = Step::MenuLoop;
          }
          break;
        }
        step = Step::CourseChoice;
        break;

      case Step::CourseChoice:
        r = RunScreen("CourseSelectScreen", LoopSteps.CourseSelectScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r == SCREEN_BACK) {
          step = Step::CharacterChoice;
          break;
        }
        // A ghost races only when it was loaded for this race: one left
        // from an earlier time attack would otherwise still be driven.
        GhostPresent = 0;
        if (GameSettings.Ghost == 1 && GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG) {
          if (LoopSteps.LoadGhost() != 0) RacerCount = 2;
          GhostCharacter = Players[0].type;
        }
        for (int i = 0; i < 5; ++i) ChosenCharacter[i] = Players[i].type;
        NetGame = 0;
        PlayState = PLAY_LIVE;
        step = Step::RaceSetUp;
        break;

      case Step::NetworkLobby:
        NetRace = 0;
        r = RunScreen("NetworkScreen", LoopSteps.NetworkScreen);
        if (CommonScreenCode(r, &step)) break;
        if (r != 1) {
          step = Step::MenuLoop;
          break;
        }
        NetGame = 1;
        NetRace = 1;
        GameMode = MODE_MULTIPLAYER;
        ViewCount = 1;
        PlayerCount = RacerCount = static_cast<s32>(ePlyrCount > 4 ? 4 : ePlyrCount);
        step = Step::RaceSetUp;
        break;

      case Step::RaceSetUp:
        if (!RaceSetUp()) {
          // Refused like a connection that gave up: back to the lobby.
          LoopSteps.CloseSession();
          if (hMsgThreadHandle != nullptr) LoopSteps.DestroyThread();
          NetRace = 0;
          NetGame = 0;
          ConnectionLost = 1;
          step = Step::NetworkLobby;
          break;
        }
        // A race, the attract demo's and a replay included, starts here; a
        // replay is marked besides.
        NoteScriptAnchor("Race");
        if (PlayState == PLAY_REPLAY) NoteScriptAnchor("Replay");
        step = Step::RaceLoopEntry;
        break;

      case Step::RaceLoopEntry:
        RaceLoopEntry();
        step = Step::RaceLoop;
        break;

      case Step::RaceLoop: step = RaceLoop(); break;
      case Step::AfterRace: step = AfterRace(); break;
      case Step::AfterRaceCleanUp: step = AfterRaceCleanUp(); break;
      case Step::RivalTally: step = RivalTally(); break;
    }
  }
}

constexpr OuterLoopSteps GameOuterLoopSteps = {
    .OrviLogoScreen = OrviLogoScreen,
    .QuillhavenLogoScreen = QuillhavenLogoScreen,
    .TitleScreen = TitleScreen,
    .ModeSelectScreen = ModeSelectScreen,
    .TimeAttackModeSelectScreen = TimeAttackModeSelectScreen,
    .MultiPlayerScreen = MultiPlayerScreen,
    .MultiPlayerModeSelectScreen = MultiPlayerModeSelectScreen,
    .OptionsScreen = OptionsScreen,
    .LoadSaveScreen = LoadSaveScreen,
    .TimeRankingScreen = TimeRankingScreen,
    .CharacterSelectScreen = CharacterSelectScreen,
    .CourseSelectScreen = CourseSelectScreen,
    .NetworkScreen = NetworkScreen,
    .ResultsScreen = ResultsScreen,
    .EmeraldTallyScreen = EmeraldTallyScreen,
    .CreditsScreen = CreditsScreen,
    .ResetView = ResetView,
    .MakePaletteTables = MakePaletteTables,
    .InitTitleStuff = InitTitleStuff,
    .InitOptionStuff = InitOptionStuff,
    .StopCD = StopCD,
    .StopLoopedSFX = StopLoopedSFX,
    .SetSFXVolume = SetSFXVolume,
    .SaveGameState = SaveGameState,
    .ShutDown = ShutDown,
    .LoadNextDemo = LoadNextDemo,
    .LoadGhost = LoadGhost,
    .SaveGhost = SaveGhost,
    .CloseSession = CloseSession,
    .DestroyThread = DestroyThread,
    .SetViewportLayout = SetViewportLayout,
    .ChooseWeather = ChooseWeather,
    .InitLevel = InitLevel,
    .ChooseCourseTrack = ChooseCourseTrack,
    .InitWeather = InitWeather,
    .UpdateRaceRecords = UpdateRaceRecords,
    .InitRivalRace = InitRivalRace,
    .InitPodium = InitPodium,
    .ResetRaceStart = ResetRaceStart,
    .LoadReplayJingle = LoadReplayJingle,
    .RaceFrame = RaceFrame,
};
OuterLoopSteps LoopSteps = GameOuterLoopSteps;

}  // namespace tarvex
