#include "headless_race.h"

#include "frame_grab.h"
#include "frontend/view_reset.h"
#include "path_follower.h"

#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/track.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/draw_buckets.h"
#include "display/examine.h"
#include "display/framework.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/ghosts_demos.h"
#include "race/race_hash.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "base/tables.h"
#include "shell/winmain.h"
#include "shell/race_drawing.h"

namespace tarvex::racerun {

namespace {

// The runner's clock: every reading moves it on by one millisecond, so a
// frame's pacing wait ends after a few dozen readings instead of a thirtieth
// of a second, and every run reads the same times.
std::atomic<DWORD> ClockNow{0x00100000};
DWORD RunnerClock() { return ClockNow.fetch_add(1, std::memory_order_relaxed); }

// The script and the frame whose pads the devices give: -1 during the
// pre-roll, whose pads are zero.
const PadScript* Script = nullptr;
s64 PadFrame = -1;

// With --follow, player 0's words come from the follower, once a race frame;
// with --pads-out, every race frame's words are kept, by frame and player.
PathFollower* Follower = nullptr;
std::vector<std::array<u16, 4>>* HeldWords = nullptr;

// The racer device word 0 drives: the local machine's slot in a network
// race, else player 1's racer.
const Racer& FollowedRacer() { return Players[NetGame != 0 && PlayerSlot < 4 ? PlayerSlot : 0]; }

// Player p's words come from device word p: keyboard 1, keyboard 2, game
// pad 0, game pad 1. A one-player race reads every device at once, so a
// word of a player not in the race would reach racer 0: only the race's
// players are given theirs.
void ScriptedPadWords(PadWord (&pads)[PadCount]) {
  if (Script == nullptr || PadFrame < 0) return;
  // A frame may read the devices more than once: the follower chooses on
  // the first reading and every reading of the frame gives the same words.
  const bool known = HeldWords != nullptr && PadFrame < static_cast<s64>(HeldWords->size());
  for (int p = 0; p < PlayerCount && p < 4; ++p) {
    if (known) {
      pads[p] = (*HeldWords)[static_cast<std::size_t>(PadFrame)][static_cast<std::size_t>(p)];
    } else {
      pads[p] = p == 0 && Follower != nullptr ? Follower->Pad(FollowedRacer()) : Script->Word(PadFrame, p);
    }
  }
  if (HeldWords != nullptr && !known) {
    HeldWords->resize(static_cast<std::size_t>(PadFrame) + 1);
    std::array<u16, 4>& words = HeldWords->back();
    for (int p = 0; p < PlayerCount && p < 4; ++p) words[static_cast<std::size_t>(p)] = pads[p];
  }
}

// The words held, as a pad script: a rule for each run of frames in which a
// player held the same non-zero word.
bool WritePadScript(const std::string& path, const std::vector<std::array<u16, 4>>& words) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fprintf(out, "# the pad words the players held, frame by frame\n");
  const s64 frames = static_cast<s64>(words.size());
  for (std::size_t p = 0; p < 4; ++p) {
    s64 from = 0;
    for (s64 f = 1; f <= frames; ++f) {
      const u16 word = words[static_cast<std::size_t>(from)][p];
      if (f < frames && words[static_cast<std::size_t>(f)][p] == word) continue;
      if (word != 0) std::fprintf(out, "%" PRId64 " %" PRId64 " %zu 0x%04X\n", from, f - 1, p, word);
      from = f;
    }
  }
  const bool written = std::ferror(out) == 0;
  return std::fclose(out) == 0 && written;
}

// The weather and time of day the command line gave; the game's choice for
// what it left open.
const Options* Chosen = nullptr;
void ChooseRunnerWeather() {
  if (!Chosen->weather || !Chosen->timeOfDay) GameOuterLoopSteps.ChooseWeather();
  if (Chosen->weather) Weather = *Chosen->weather;
  if (Chosen->timeOfDay) TimeOfDay = *Chosen->timeOfDay;
}

bool FileThere(const char* gamePath) {
  std::FILE* f = OpenGameFile(gamePath, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// What the menus leave for a race: the course, the modes, the counts, the
// characters of the five racer slots, each player's device, and the
// difficulty the options screen left.
void ChooseRace(const Options& o) {
  // The menus are entered with the view reset.
  ResetView();
  NetGame = 0;
  NetRace = 0;
  PlayState = PLAY_LIVE;
  Course = o.course;
  GameMode = o.mode;
  SubMode = o.submode;
  RacerCount = o.racers;
  PlayerCount = o.players;
  // The menus give each player a view; the command line may give fewer.
  ViewCount = o.views != 0 ? o.views : o.players;
  for (int i = 0; i < 5; ++i) {
    Players[i].type = static_cast<s16>(o.chars[i]);
    ChosenCharacter[i] = o.chars[i];
  }
  for (int i = 0; i < 4; ++i) Players[i].pad = i < o.players ? &Pads[i] : nullptr;
  GameSettings.Difficulty = o.difficulty;
}

// What the network lobby leaves for a race: one view, every player of the
// session a racer, the split-screen race mode; the course and the rest come
// from the session's game settings.
void ChooseNetworkRace(const Options& o) {
  ResetView();
  PlayState = PLAY_LIVE;
  NetGame = 1;
  NetRace = 1;
  GameMode = MODE_MULTIPLAYER;
  ViewCount = 1;
  PlayerCount = RacerCount = static_cast<s32>(ePlyrCount > 4 ? 4 : ePlyrCount);
  GameSettings.Difficulty = o.difficulty;
}

// The racers of the race by place, the leader first (RaceOrder).
void PrintPlaces(std::FILE* out) {
  std::fputs("places", out);
  for (int r = 0; r < RacerCount && r < 5; ++r) std::fprintf(out, " %d", RaceOrder[r]);
  std::fputc('\n', out);
}

// The demo file the attract start loads in place of its list of demos.
const std::string* DemoPath = nullptr;
s32 LoadRunnerDemo() { return LoadDemo(DemoPath->c_str()); }

// What the attract mode leaves for a demo: the title's view reset, then the
// attract start with the demo file in place of the game's list, so that its
// header sets the race up exactly as the game's attract mode sets it up;
// each player's device as in a live race. Empty, or why the demo cannot be
// played.
std::string ChooseDemo(const Options& o) {
  ResetView();
  NetGame = 0;
  NetRace = 0;
  DemoPath = &o.demoFile;
  LoopSteps.LoadNextDemo = LoadRunnerDemo;
  const bool loaded = StartAttractDemo();
  LoopSteps.LoadNextDemo = GameOuterLoopSteps.LoadNextDemo;
  DemoPath = nullptr;
  if (!loaded) return "the demo file " + o.demoFile + " is missing or refused (see tarvex.log)";
  for (int i = 0; i < 4; ++i) Players[i].pad = i < PlayerCount ? &Pads[i] : nullptr;
  Options course = o;
  course.course = Course;
  if (const std::string missing = MissingDataFile(course); !missing.empty()) {
    return "no data tree for the demo's course in the working folder: " + missing + " is missing";
  }
  return {};
}

void PrintRacers(std::FILE* out) {
  for (int i = 0; i < RacerCount && i < 5; ++i) {
    const Racer& r = Players[i];
    std::fprintf(out, "racer %d %d %d %d %d %d %d %d\n", i, r.x, r.y, r.z, r.heading, r.speedFwd,
                 r.lap, r.place);
  }
}

// What ended the race loop, for the last line, when it was not the race's
// own end or the frame count.
const char* LeftReason(FrameOutcome outcome) {
  switch (outcome) {
    case FrameOutcome::Failed: return "failed";
    case FrameOutcome::RaceSetUp: return "restart";
    // The network exchange gave up: the game would open its lobby.
    case FrameOutcome::NetworkLobby: return "failed";
    default: return "left";
  }
}

}  // namespace

// The game's start-up steps in the game's order, through the game's own
// start-up code: settings defaults (no settings file is read, so every run
// starts alike), the machine examined, the game window, the first block
// (without the keys file), the renderer and the display, the second
// start-up block, the views and the 8-bit palette. The renderer choice screen
// is not shown: the renderer is chosen as that screen chooses it. The screen
// mode and depth are given as a settings file gives them, and the
// display-mode choice takes them as it takes a loaded file's.
bool StartGame(int depth, bool direct3d, s32 screenMode) {
  SetTimeSource(RunnerClock);
  InitOptionDefaults();
  InitNetworkDefaults();
  ExamineMachineAtStartUp();

  const HINSTANCE instance = GameInstance();
  static char commandLine[] = "";
  if (CreateGameWindow(instance, nullptr, commandLine, SW_SHOWNORMAL) == 0) return false;
  InitTarvex_A(instance, 0);

  if (direct3d) {
    if (UsesSoftwareRenderer()) return false;
    GameSettings.D3DMode = screenMode;
  } else {
    if (!UsesSoftwareRenderer()) {
      PC.bNativeSoftware = RenderMode;
      PC.DD = &PC.DDDriver[0];
      RenderMode = RENDER_SOFT;
    }
    GameSettings.SoftMode = screenMode;
    GameSettings.SoftBpp = depth;
  }
  return StartDisplay(1, commandLine) != 0;
}

void StopGame() {
  SetPadSource(nullptr);
  StopLoopedSFX();
  StopCD();
  // What the start allocated goes as the shut-down frees it, so a program
  // that starts the game again (a test program) does not leak the first.
  FreeTrackArrays();
  // The counts go with the arrays, so that nothing run after the stop (a
  // later test's drawing or hash) walks a freed array.
  VisObjCount = TrackVertexCount = TrackPolygonCount = TrackPointCount = 0;
  std::free(ParallaxBuffer);
  ParallaxBuffer = nullptr;
  std::free(ParallaxBuffer2);
  ParallaxBuffer2 = nullptr;
  delete[] DrawList;
  DrawList = nullptr;
  FreeTextures();
  CloseCDDevice();
  CloseDirectInput();
  CloseDirectSound();
  D3DAppDestroy();
  if (hWndGame != nullptr) DestroyWindow(hWndGame);
  hWndGame = nullptr;
  SetTimeSource(nullptr);
}

std::string MissingDataFile(const Options& options) {
  const CourseFileNames* course = CourseFiles(options.course);
  if (course == nullptr) return {};
  // A missing terrain file is not among them: the course loads with an
  // empty terrain, as the game loads it, and the log says so.
  for (const char* file : {course->geometry, course->ai}) {
    if (file != nullptr && !FileThere(file)) return MapGamePath(file);
  }
  for (const CharacterFileNames& character : CharacterFiles) {
    if (!FileThere(character.model)) return MapGamePath(character.model);
  }
  return {};
}

HeadlessRace::HeadlessRace(const Options& options, const PadScript& script)
    : HeadlessRace(options, script, false) {}

HeadlessRace::HeadlessRace(const Options& options, const PadScript& script, bool replay)
    : script_(script) {
  if (replay) {
    // The set-up and the recorded streams stay as the race left them.
    PlayState = PLAY_REPLAY;
    RaceSetUp();
  } else if (!options.demoFile.empty()) {
    demoError_ = ChooseDemo(options);
    if (!demoError_.empty()) {
      reason_ = "refused";
      return;
    }
    // The demo's weather and time of day stand: a demo's set-up chooses none.
    RaceSetUp();
  } else if (options.network) {
    // The session and its player table are made: the race is entered as
    // the outer loop enters it from the network lobby.
    ChooseNetworkRace(options);
    if (!RaceSetUp()) {
      reason_ = "failed";
      return;
    }
  } else {
    ChooseRace(options);
    Chosen = &options;
    LoopSteps.ChooseWeather = ChooseRunnerWeather;
    RaceSetUp();
    LoopSteps.ChooseWeather = GameOuterLoopSteps.ChooseWeather;
    Chosen = nullptr;
  }
  RaceLoopEntry();
  Script = &script_;
  PadFrame = -1;
  SetPadSource(ScriptedPadWords);
}

HeadlessRace::~HeadlessRace() {
  SetPadSource(nullptr);
  Script = nullptr;
  // The race loop's end stops the loops that may still play, and a demo's
  // end puts the player's difficulty back, as the attract mode does however
  // its demo ends.
  StopLoopedSFX();
  if (PlayState == PLAY_DEMO) GameSettings.Difficulty = SavedDifficulty;
}

bool HeadlessRace::Running() {
  if (reason_.empty() && RaceEndReason != 0 && FadeState == 0) {
    reason_ = std::to_string(RaceEndReason);
  }
  return reason_.empty();
}

bool HeadlessRace::AtRaceFrames() {
  // A racer-state network countdown stands at 3 until every machine's go
  // has come (AllPlayersGo): that wait, as long as the slowest machine
  // takes to load, belongs to the pre-roll, or a race of a few hundred
  // frames could pass with every racer still on the line.
  if (!started_ && RaceCountdown <= 60 && AllPlayersGo != 0) started_ = true;
  return started_;
}

void HeadlessRace::Advance() {
  const bool race = AtRaceFrames();
  PadFrame = race ? raceFrames_ : -1;
  const FrameOutcome outcome = RaceFrame();
  // Every outcome but these leaves the race loop before the frame's
  // simulation: that frame is not one of the race's.
  ran_ = outcome == FrameOutcome::Continue || outcome == FrameOutcome::Failed;
  if (race && ran_) ++raceFrames_;
  if (outcome != FrameOutcome::Continue) {
    reason_ = LeftReason(outcome);
    failed_ = outcome == FrameOutcome::Failed;
  }
}

u64 HeadlessRace::Step() {
  Advance();
  return RaceStateHash();
}

int RunHeadlessRace(const Options& options, const PadScript& script, std::FILE* out) {
  if (!StartGame(options.depth, options.direct3d)) {
    std::fprintf(stderr, options.direct3d && UsesSoftwareRenderer()
                             ? "racerun: the machine has no Direct3D device\n"
                             : "racerun: the display framework could not be made (see tarvex.log)\n");
    StopGame();
    return ExitFailed;
  }
  if (!options.direct3d && SBPP != options.depth) {
    std::fprintf(stderr, "racerun: the software renderer runs at %d bits per pixel, not %d\n", SBPP,
                 options.depth);
  }
  if ((SWIDTH << 16 | SHEIGHT) != RunnerScreenMode) {
    std::fprintf(stderr, "racerun: the screen is %d x %d, not %d x %d\n", SWIDTH, SHEIGHT,
                 RunnerScreenMode >> 16, RunnerScreenMode & 0xFFFF);
  }

  const int status = PrintRace(options, script, out);
  StopGame();
  return status;
}

int PrintRace(const Options& options, const PadScript& script, std::FILE* out) {
  int status = ExitOk;
  {
    HeadlessRace race(options, script);
    // A demo that cannot be played runs no frame and ends "refused".
    if (!race.DemoError().empty()) {
      std::fprintf(stderr, "racerun: %s\n", race.DemoError().c_str());
      status = ExitFailed;
    }
    // A demo runs as far as its streams go unless told otherwise.
    const s64 frames = options.frames >= 0 ? options.frames : DemoStride;
    if (race.DemoError().empty() && RaceCountdown <= 60) {
      std::fprintf(stderr,
                   "racerun: InitLevel left the start countdown at %d: the race has no pre-roll "
                   "and frame 0 is the first frame\n",
                   RaceCountdown);
    }
    PathFollower follower(options.pickups);
    std::vector<std::array<u16, 4>> held;
    Follower = options.follow ? &follower : nullptr;
    HeldWords = options.padsOut.empty() && !options.follow ? nullptr : &held;
    s64 preRoll = 0;
    bool started = false;
    const bool grab = !options.grabFolder.empty();
    const s64 grabEvery = options.grabEvery > 0 ? options.grabEvery : 1;
    s64 drawn = 0;  // frames drawn since race frame 0
    bool grabFailed = false;
    while (race.Running()) {
      const bool isRace = race.AtRaceFrames();
      if (isRace && race.RaceFrames() >= frames) break;
      const s64 number = isRace ? race.RaceFrames() : preRoll++;
      const u64 hash = race.Step();
      // Every Nth drawn frame of the race is grabbed, counted from frame 0.
      if (isRace && grab && race.Reason().empty() && SkipRender == 0) {
        if (drawn % grabEvery == 0) {
          std::string error;
          if (!GrabPresentedFrame(options.grabFolder, number, &error)) {
            std::fprintf(stderr, "racerun: frame %" PRId64 " not grabbed: %s\n", number, error.c_str());
            grabFailed = true;
          }
        }
        ++drawn;
      }
      // A frame that left the race loop before its simulation (a demo
      // played to its end, on its last recorded frame) has no line.
      if (!race.Ran()) break;
      std::fprintf(out, "%s %" PRId64 " %016" PRIx64 "\n", isRace ? "frame" : "pre", number, hash);
      // The follower's drive is replayed from the start signal on: the
      // frame on which the start countdown ended.
      if (options.follow && !started && RaceCountdown == 0) {
        started = true;
        std::fprintf(out, "go %" PRId64 "\n", number);
      }
      if (options.places) PrintPlaces(out);
      if (options.racerState) PrintRacers(out);
      if (grabFailed) break;
    }
    if (grabFailed) {
      status = ExitFailed;
      std::fprintf(out, "end failed frames %" PRId64 "\n", race.RaceFrames());
      std::fflush(out);
    } else if (race.Failed()) {
      std::fprintf(stderr, "racerun: the frame could not be presented (see tarvex.log)\n");
      status = ExitFailed;
    } else if (options.network && race.Reason() == "failed") {
      std::fprintf(stderr, "racerun: the network race failed (see tarvex.log)\n");
      status = ExitFailed;
    }
    if (options.pickups) std::fprintf(out, "tokens %d\nemeralds %d\n", TokenCount, EmeraldTaken);
    if (!grabFailed) {
      const std::string reason = race.Reason().empty() ? "frames" : race.Reason();
      std::fprintf(out, "end %s frames %" PRId64 "\n", reason.c_str(), race.RaceFrames());
      std::fflush(out);
    }
    Follower = nullptr;
    HeldWords = nullptr;
    if (!options.padsOut.empty() && !WritePadScript(options.padsOut, held)) {
      std::fprintf(stderr, "racerun: the pad script could not be written to %s\n", options.padsOut.c_str());
      status = ExitFailed;
    }
    // The race run as a demo file: its set-up and every pad word recorded.
    if (!options.recordFile.empty() && SaveDemoAs(options.recordFile.c_str()) == 0) {
      std::fprintf(stderr, "racerun: the demo could not be written to %s (see tarvex.log)\n",
                   options.recordFile.c_str());
      status = ExitFailed;
    }
  }
  return status;
}

}  // namespace tarvex::racerun
