// Every file the screens read, missing or damaged (cut to half its size,
// empty, and for the files with a structure also the right size of
// garbage and twice as long), in both renderers: the screens before a race,
// the options, the load and save screen (its picture and a slot file), the
// time ranking, the results, the emerald tally, the ending pictures and the
// credits. The screen still runs and can be left with its usual pads, and
// the log says so in one line per failed load (a page file the Direct3D
// renderer cannot open: "ERROR : File %s error %s"; a short file: the
// loader's "is truncated"; a slot file of the wrong size: "is not a save"),
// or in none where the loader skips a missing file without a word (the
// software page loaders, the wallpapers, the placed pictures, the scene
// geometry, an empty slot) or the damage leaves the file whole (a picture
// of garbage, a picture with bytes after its pixels). The run is under the
// sanitizers in the test build: a read past a page or a record fails it.
// Last, the pages of the race HUD, in a race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "devices/input.h"
#include "display/display_modes.h"
#include "display/framework.h"
#include "frontend/credits.h"
#include "frontend/display_mode_change.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/menu_vars.h"
#include "frontend/options_screen.h"
#include "frontend/results_screen.h"
#include "base/save_block.h"
#include "frontend/screens.h"
#include "frontend/title_screens.h"
#include "net/network.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "race/cameras/cameras.h"
#include "race/courses/texture_animation.h"
#include "race/effects/weather.h"
#include "race/items/collectables.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "frontend/function_keys.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "softrender/grab_game_fixture.h"

namespace tarvex {
namespace {

enum class MissingPictureScreen {
  OrviLogo,
  QuillhavenLogo,
  Title,
  RendererChoice,
  Mode,
  TimeAttack,
  MultiPlayerMode,
  Join,
  Character,
  Course,
  Options,
  LoadSave,
  TimeRanking,
  Results,
  Tally,
  Credits,
  ClosingPicture,
};

enum class MissingPictureDamage { Missing, Half, Empty, Garbage, Long };

// A damage the loader tells in at least one line, each fault it finds once
// (geometry of garbage: its counts and indices are whatever the bytes say).
constexpr std::size_t OneOrMoreLines = ~std::size_t{0};

// The renderers that read a row's file on its screen.
enum MissingPictureReaders : unsigned { ReadSoft = 1, ReadD3D = 2, ReadBoth = 3 };

struct MissingPictureFile {
  const char* file;
  MissingPictureScreen screen;  // a screen that reads it (after its scene loader)
  // The loaders that skip the file without a log line when it is missing,
  // in the software renderer and in Direct3D.
  bool silentWhenMissingSoft;
  bool silentWhenMissingD3D;
  // The results: the place shown (its place picture); the credits: the
  // ending picture shown before the pages (0 the gems, 1-10 a character's).
  s32 variant = 0;
  // Added to the test's name where a file is read by more than one screen.
  const char* tag = nullptr;
  unsigned readers = ReadBoth;
  // A file with a structure of its own (geometry, gouraud table, slot
  // file): garbage of its size and a long file are damages too. Pictures
  // are any bytes of their size.
  bool structured = false;
  // The log lines for garbage of the file's size, and for the file twice
  // as long (a loader reads what its records count and no further; a slot
  // file must be a save's size).
  std::size_t garbageLines = 0;
  std::size_t longLines = 0;
};

void PrintTo(const MissingPictureFile& f, std::ostream* os) {
  *os << f.file;
  if (f.tag != nullptr) *os << " (" << f.tag << ")";
}

using MissingPictureParam = std::tuple<MissingPictureFile, MissingPictureDamage, s32>;

// Every file of the logos, the title, the renderer choice, the menu scene and
// the selection screens.
const MissingPictureFile MissingPictureFiles[] = {
    // Every menu screen's background page.
    {"general\\tarvex.raw", MissingPictureScreen::Mode, true, false},
    // The logos: a page, and a wallpaper each.
    {"general\\player00.raw", MissingPictureScreen::OrviLogo, true, false},
    {"bin\\titles\\orvilogo.raw", MissingPictureScreen::OrviLogo, true, true},
    {"bin\\titles\\qhlogo.raw", MissingPictureScreen::QuillhavenLogo, true, true},
    // The title scene: geometry, four pages, the emblem picture, the wallpaper.
    {"bin\\titles\\titles3.bin", MissingPictureScreen::Title, true, true, 0, nullptr, ReadBoth, true,
     OneOrMoreLines, 0},
    {"bin\\titles\\titles00.raw", MissingPictureScreen::Title, true, false},
    {"general\\icon01.raw", MissingPictureScreen::Title, true, false},
    {"bin\\emap\\tarvex.raw", MissingPictureScreen::Title, true, true},
    {"general\\player01.raw", MissingPictureScreen::Title, true, false},
    {"bin\\titles\\titles.raw", MissingPictureScreen::Title, true, true},
    // The renderer choice's panel (always drawn by the software rasteriser).
    {"general\\switch00.raw", MissingPictureScreen::RendererChoice, true, true},
    // The menu scene: geometry, the seventeen pages, a character's gouraud table.
    {"bin\\option\\option3.bin", MissingPictureScreen::Course, true, true, 0, nullptr, ReadBoth, true,
     OneOrMoreLines, 0},
    {"ruin\\ruin00.raw", MissingPictureScreen::Course, true, false},
    {"ruin\\ruin03.raw", MissingPictureScreen::Course, true, false},
    {"ruin\\ruin01.raw", MissingPictureScreen::Course, true, false},
    {"factory\\fact00.raw", MissingPictureScreen::Course, true, false},
    {"factory\\fact01.raw", MissingPictureScreen::Course, true, false},
    {"factory\\fact02.raw", MissingPictureScreen::Course, true, false},
    {"island\\island01.raw", MissingPictureScreen::Course, true, false},
    {"island\\island04.raw", MissingPictureScreen::Course, true, false},
    {"island\\island03.raw", MissingPictureScreen::Course, true, false},
    {"island\\island02.raw", MissingPictureScreen::Course, true, false},
    {"city\\city02.raw", MissingPictureScreen::Course, true, false},
    {"city\\city00.raw", MissingPictureScreen::Course, true, false},
    {"emerald\\cas00.raw", MissingPictureScreen::Course, true, false},
    {"bin\\option\\option00.raw", MissingPictureScreen::Mode, true, false},
    {"bin\\objects\\brisko\\brisko_h.grd", MissingPictureScreen::Character, true, true, 0, nullptr, ReadBoth,
     true, 0, 0},
    // The selection screens' pictures.
    {"bin\\option\\smode00.raw", MissingPictureScreen::Mode, true, false},
    {"bin\\option\\stamod00.raw", MissingPictureScreen::TimeAttack, true, false},
    {"bin\\option\\smpmod00.raw", MissingPictureScreen::MultiPlayerMode, true, false},
    {"bin\\option\\mp00.raw", MissingPictureScreen::Join, true, false},
    {"bin\\option\\schar00.raw", MissingPictureScreen::Character, true, false},
    {"bin\\option\\scrse00.raw", MissingPictureScreen::Course, true, false},
    {"bin\\option\\scrse01.raw", MissingPictureScreen::Course, true, false},
    // The options: two pictures and the controls page.
    {"bin\\option\\opt00.raw", MissingPictureScreen::Options, true, false},
    {"bin\\option\\opt01.raw", MissingPictureScreen::Options, true, false},
    {"bin\\option\\ctrl00.raw", MissingPictureScreen::Options, true, false},
    // The load and save screen: its picture, and the used slot's file (a
    // missing file is an empty slot; a file of any other size than a save
    // is one too, said in a line; any bytes of the right size are a save).
    {"bin\\option\\load00.raw", MissingPictureScreen::LoadSave, true, false},
    {"save\\r03.sav", MissingPictureScreen::LoadSave, true, true, 0, nullptr, ReadBoth, true, 0, 1},
    // The time ranking's picture.
    {"bin\\option\\rank00.raw", MissingPictureScreen::TimeRanking, true, false},
    // The results: the background, the results picture, the icon page made
    // again (Direct3D only) and the place picture of each place.
    {"general\\tarvex.raw", MissingPictureScreen::Results, true, false, 1, "Results"},
    {"bin\\result\\res00.raw", MissingPictureScreen::Results, true, false, 1},
    {"general\\icon01.raw", MissingPictureScreen::Results, true, false, 1, "Results", ReadD3D},
    {"bin\\emap\\no1.raw", MissingPictureScreen::Results, true, true, 1},
    {"bin\\emap\\no2.raw", MissingPictureScreen::Results, true, true, 2},
    {"bin\\emap\\no3.raw", MissingPictureScreen::Results, true, true, 3},
    {"bin\\emap\\no4.raw", MissingPictureScreen::Results, true, true, 4},
    {"bin\\emap\\no5.raw", MissingPictureScreen::Results, true, true, 5},
    // The emerald tally's two pictures.
    {"bin\\result\\em00.raw", MissingPictureScreen::Tally, true, false},
    {"bin\\result\\em01.raw", MissingPictureScreen::Tally, true, false},
    // The ending pictures (wallpapers): the gems, each character's, the
    // closing one.
    {"bin\\end\\emeralds.raw", MissingPictureScreen::Credits, true, true, 0},
    {"bin\\end\\brisko.raw", MissingPictureScreen::Credits, true, true, 1},
    {"bin\\end\\fenwy.raw", MissingPictureScreen::Credits, true, true, 2},
    {"bin\\end\\grubbin.raw", MissingPictureScreen::Credits, true, true, 3},
    {"bin\\end\\lorra.raw", MissingPictureScreen::Credits, true, true, 4},
    {"bin\\end\\drumvald.raw", MissingPictureScreen::Credits, true, true, 5},
    {"bin\\end\\mbrisko.raw", MissingPictureScreen::Credits, true, true, 6},
    {"bin\\end\\dfenwy.raw", MissingPictureScreen::Credits, true, true, 7},
    {"bin\\end\\mgrubb.raw", MissingPictureScreen::Credits, true, true, 8},
    {"bin\\end\\mdrumv.raw", MissingPictureScreen::Credits, true, true, 9},
    {"bin\\end\\sbrisko.raw", MissingPictureScreen::Credits, true, true, 10},
    {"bin\\end\\the_end.raw", MissingPictureScreen::ClosingPicture, true, true},
    // The credits' six pages.
    {"general\\player00.raw", MissingPictureScreen::Credits, true, false, 1, "Credits"},
    {"general\\player01.raw", MissingPictureScreen::Credits, true, false, 1, "Credits"},
    {"bin\\credits\\credit00.raw", MissingPictureScreen::Credits, true, false, 1},
    {"bin\\credits\\views00.raw", MissingPictureScreen::Credits, true, false, 1},
    {"bin\\credits\\views01.raw", MissingPictureScreen::Credits, true, false, 1},
    {"bin\\credits\\views02.raw", MissingPictureScreen::Credits, true, false, 1},
};

const char* MissingPictureDamageName(MissingPictureDamage d) {
  switch (d) {
    case MissingPictureDamage::Missing: return "Missing";
    case MissingPictureDamage::Half: return "Half";
    case MissingPictureDamage::Empty: return "Empty";
    case MissingPictureDamage::Garbage: return "Garbage";
    case MissingPictureDamage::Long: return "Long";
  }
  return "";
}

// A test name from a game path: its letters and digits, the rest as '_'.
std::string MissingPictureName(const ::testing::TestParamInfo<MissingPictureParam>& info) {
  std::string name;
  for (const char* c = std::get<0>(info.param).file; *c != '\0'; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    name += plain ? *c : '_';
  }
  if (const char* tag = std::get<0>(info.param).tag) name += std::string("_") + tag;
  return name + "_" + MissingPictureDamageName(std::get<1>(info.param)) +
         (std::get<2>(info.param) == RENDER_SOFT ? "_Software" : "_Direct3D");
}

// The file of the tree moved aside for the life of the object; unless it is
// to be missing, a damaged copy stands in its place: its first half,
// nothing, as many bytes of garbage (a fixed sequence, every byte value
// in it), or the file followed by as many bytes again.
class MissingPictureDamaged {
 public:
  MissingPictureDamaged(const std::string& gamePath, MissingPictureDamage damage)
      : path_(testing::SampleTree::PathOf(gamePath)), aside_(gamePath) {
    if (!aside_.moved() || damage == MissingPictureDamage::Missing) return;
    std::vector<u8> bytes = testing::ReadFileBytes(path_.string() + ".aside");
    switch (damage) {
      case MissingPictureDamage::Empty: bytes.clear(); break;
      case MissingPictureDamage::Half: bytes.resize(bytes.size() / 2); break;
      case MissingPictureDamage::Garbage: {
        u32 x = 2463534242u;
        for (u8& b : bytes) {
          x ^= x << 13;
          x ^= x >> 17;
          x ^= x << 5;
          b = static_cast<u8>(x >> 24);
        }
        break;
      }
      case MissingPictureDamage::Long: {
        const std::vector<u8> copy = bytes;
        bytes.insert(bytes.end(), copy.begin(), copy.end());
        break;
      }
      default: break;
    }
    testing::WriteFileBytes(path_, bytes);
    written_ = true;
  }
  ~MissingPictureDamaged() {
    std::error_code ignored;
    if (written_) std::filesystem::remove(path_, ignored);
  }
  MissingPictureDamaged(const MissingPictureDamaged&) = delete;
  MissingPictureDamaged& operator=(const MissingPictureDamaged&) = delete;
  bool ready() const { return aside_.moved(); }

 private:
  std::filesystem::path path_;
  testing::FileMovedAside aside_;
  bool written_ = false;
};

// The debug log's lines written since it held `at` bytes (all of it when it
// has been started again since). Told by bytes, not by lines: a message
// without a newline of its own (a loader's first mark before a file it
// finds missing) leaves the log mid-line, and the next run's first message
// then joins that line, which a count of lines would put among the lines
// before.
std::uintmax_t MissingPictureLogSize() {
  std::error_code e;
  const std::uintmax_t size = std::filesystem::file_size("tarvex.log", e);
  return e ? 0 : size;
}

std::vector<std::string> MissingPictureLogSince(std::uintmax_t at) {
  std::ifstream in("tarvex.log", std::ios::binary);
  if (at > MissingPictureLogSize()) at = 0;
  in.seekg(static_cast<std::streamoff>(at));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MissingPictureTest : public testing::FrontScreenTest,
                           public ::testing::WithParamInterface<MissingPictureParam> {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    if (HasFatalFailure()) return;
    kept_.KeepAll(SwitchDD, GameSettings, GameViewLeft, GameViewTop, GameViewRight, GameViewBottom,
                  GameViewWidth, GameViewHeight, GameViewScaleX, GameViewScaleY, ScreenCentreX,
                  ScreenCentreY, ScreenScale, LightningFrames, d3dappi.TextureStatus,
                  d3dappi.TextureType);
    // What the options, the results, the tally and the credits change.
    after_.KeepAll(OptionsState, KeyMap, PadTypes, CurrentModeIndex, ModeRangeFirst, ModeRangeLast,
                   LastRaceWasNetwork, PaletteDirty, ResultLapTimes, ResultTotals, CourseRecordFlags,
                   CharacterRecordFlags, AllComplete, ReplayResult, GhostVerdict, GemResult,
                   EmeraldTaken, PlayState, Weather, CollectedMarkers, PickupMarkers, TexAnimCount,
                   SurfaceEntryCount, CreditsTexts, CreditsPictureCounter, CreditsMusicOn,
                   CreditsTextPage, CreditsViewsPage, hWndGame, FrameStartTime);
    ClearInjectedFailures();
  }
  void TearDown() override {
    ReleaseSwitchDD();
    // The shared game goes on at the mode it started in.
    if (SWIDTH != 640 || SHEIGHT != 480 || SBPP != 16) PXL_SetResolution(640, 480, 16);
    after_.Restore();
    FrontScreenTest::TearDown();
  }

  // The state a single race on course 1 leaves for the results and the
  // tally: racer 0 in `place`, the others behind, no course loaded (its
  // texture animations are not stepped), the course's emblem page made.
  void AfterASingleRace(s32 place) {
    TexAnimCount = 0;
    SurfaceEntryCount = 0;
    GameMode = 0;
    SubMode = 0;
    PlayerCount = 1;
    RacerCount = 5;
    Course = 1;
    PlayState = 0;
    Weather = 0;
    LastRaceWasNetwork = 0;
    GhostVerdict = 0;
    EmeraldTaken = 0;
    for (s32 i = 0; i < 5; ++i) {
      Racer& r = Players[i];
      r.type = static_cast<s16>(i);
      r.lap = 0;
      r.place = static_cast<s16>(i == 0 ? place : i < place ? i : i + 1);
      r.balloons = 0;
      for (u32& t : r.lapTime) t = 0;
    }
    TPageRole[TPSLOT_EMBLEM] = TPageRole[TPSLOT_ICONS];
    if (RenderMode == RENDER_SOFT) LoadTPageRAW(TPageRole[TPSLOT_EMBLEM], "general\\icon01.raw");
  }

  // The credits from the start to the third page, with the ending picture
  // `picture` before the pages (0 the gems: every emerald had; 1-10 the
  // character's); START moves each picture and page on, START with accept
  // stops at the third page.
  s32 RunCredits(s32 picture) {
    AllComplete = picture == EndingGemPicture ? 1 : 0;
    Players[0].type = static_cast<s16>(picture == EndingGemPicture ? 0 : picture - 1);
    for (s32 c = 0; c < 10; ++c) SaveBlock.characterState[c] = c < 4 ? 2 : 0;
    const s32 last = 3 + AllComplete;  // the gems, the character's, pages 0-2
    s32 shown = -1;
    Pad1([&shown, last](s32) -> PadWord {
      if (AnimFrame == 0) ++shown;
      return shown >= last ? PAD_START | PAD_A : PAD_START;
    });
    return CreditsScreen();
  }

  // Runs the screen from its scene loader on, left the usual way; the code
  // it returned and the one it should have.
  std::pair<s32, s32> RunScreen(MissingPictureScreen screen, s32 variant) {
    const auto fadedIn = [](PadWord pads) {
      return [pads](s32) -> PadWord { return FadeState == 0 ? pads : 0; };
    };
    switch (screen) {
      case MissingPictureScreen::OrviLogo:
        Pad1(fadedIn(PAD_A | PAD_B));
        return {OrviLogoScreen(), 1};
      case MissingPictureScreen::QuillhavenLogo:
        Pad1(fadedIn(PAD_A | PAD_B));
        return {QuillhavenLogoScreen(), 1};
      case MissingPictureScreen::Title:
        InitTitleStuff();
        Pad1(fadedIn(PAD_A | PAD_B));
        return {TitleScreen(), 2};
      case MissingPictureScreen::RendererChoice:
        RenderMode = RENDER_D3D;
        Pad1(fadedIn(PAD_A));
        return {SwitchDriverScreen(), RENDER_D3D};
      case MissingPictureScreen::Results:
        AfterASingleRace(variant);
        // The cursor starts on the replay (0).
        Pad1([](s32) -> PadWord { return FadeState == 0 && AnimFrame > 8 ? PAD_A : 0; });
        return {ResultsScreen(0), 0};
      case MissingPictureScreen::Tally:
        AfterASingleRace(1);
        Course = 2;
        EmeraldTaken = 1;
        // The tally ends by itself after six seconds.
        Pad1([this](s32) -> PadWord {
          SkipTo(Elapsed() + 100);
          return 0;
        });
        return {EmeraldTallyScreen(), 1};
      case MissingPictureScreen::Credits:
        return {RunCredits(variant), 1};
      case MissingPictureScreen::ClosingPicture:
        Pad1(fadedIn(PAD_START));
        return {ShowEndingPicture(EndingClosingPicture), 1};
      default: break;
    }
    InitOptionStuff();
    Pad1([](s32 read) -> PadWord { return read > 40 ? PAD_B : 0; });
    switch (screen) {
      case MissingPictureScreen::Mode: return {ModeSelectScreen(), SCREEN_BACK};
      case MissingPictureScreen::TimeAttack: return {TimeAttackModeSelectScreen(), SCREEN_BACK};
      case MissingPictureScreen::MultiPlayerMode: return {MultiPlayerModeSelectScreen(), SCREEN_BACK};
      case MissingPictureScreen::Join: return {MultiPlayerScreen(), SCREEN_BACK};
      case MissingPictureScreen::Character: return {CharacterSelectScreen(), SCREEN_BACK};
      case MissingPictureScreen::Options: return {OptionsScreen(), 1};
      case MissingPictureScreen::LoadSave: return {LoadSaveScreen(), SCREEN_BACK};
      case MissingPictureScreen::TimeRanking: return {TimeRankingScreen(), SCREEN_BACK};
      default: return {CourseSelectScreen(), SCREEN_BACK};
    }
  }

  testing::SavedGlobals after_;
};

TEST_P(MissingPictureTest, TheScreenRunsAndIsLeftWithOneLineForTheFile) {
  const auto& [file, damage, renderer] = GetParam();
  MissingPictureDamaged damaged(file.file, damage);
  ASSERT_TRUE(damaged.ready()) << file.file;
  RenderMode = renderer;
  PCVRAM = 8;  // a card that takes the pictures as they are
  const std::uintmax_t before = MissingPictureLogSize();

  const auto [result, expected] = RunScreen(file.screen, file.variant);
  EXPECT_EQ(result, expected);

  const std::vector<std::string> lines = MissingPictureLogSince(before);
  const std::string name = file.file;
  std::vector<std::string> faults;
  for (const std::string& line : lines) {
    if (line.starts_with("ERROR : File " + name + " error ") || line.find(": " + name + " ") != std::string::npos ||
        line.starts_with(name + " ")) {
      faults.push_back(line);
    }
  }
  std::size_t want = 1;
  switch (damage) {
    case MissingPictureDamage::Missing:
      want = (renderer == RENDER_SOFT ? file.silentWhenMissingSoft : file.silentWhenMissingD3D) ? 0 : 1;
      break;
    case MissingPictureDamage::Garbage: want = file.garbageLines; break;
    case MissingPictureDamage::Long: want = file.longLines; break;
    default: break;
  }
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  if (want == OneOrMoreLines) {
    EXPECT_GE(faults.size(), 1u) << "the log of the run:\n" << all;
  } else {
    EXPECT_EQ(faults.size(), want) << "the log of the run:\n" << all;
  }
}

// Each file in each damage and renderer that reads it on its screen (garbage
// and a long file only for the files with a structure); the renderer choice
// only in the software renderer, which is the only one it draws with.
std::vector<MissingPictureParam> MissingPictureParams() {
  std::vector<MissingPictureParam> params;
  for (const MissingPictureFile& file : MissingPictureFiles) {
    for (const MissingPictureDamage damage :
         {MissingPictureDamage::Missing, MissingPictureDamage::Half, MissingPictureDamage::Empty,
          MissingPictureDamage::Garbage, MissingPictureDamage::Long}) {
      const bool whole = damage == MissingPictureDamage::Garbage || damage == MissingPictureDamage::Long;
      if (whole && !file.structured) continue;
      for (const s32 renderer : {RENDER_SOFT, RENDER_D3D}) {
        if (renderer == RENDER_D3D && file.screen == MissingPictureScreen::RendererChoice) continue;
        if ((file.readers & (renderer == RENDER_SOFT ? ReadSoft : ReadD3D)) == 0) continue;
        params.emplace_back(file, damage, renderer);
      }
    }
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPictureTest, ::testing::ValuesIn(MissingPictureParams()),
                         MissingPictureName);

// --- the race HUD ------------------------------------------------------------------
//
// Every file the race HUD draws from, missing or damaged (cut to half its
// size, or empty), in both renderers: a one-player race on course 1 set up
// with it still runs, draws its HUD with the mini-map and the pause menu
// over the frames, and the log says so as for the screens: one line per
// failed load, none where the loader skips a missing file without a word
// (the software page loader, the pictures placed into the icon page).

enum class MissingHudDamage { Missing, Half, Empty };

struct MissingHudFile {
  const char* file;
  // Whether a missing file is skipped without a log line, in the software
  // renderer and in Direct3D.
  bool silentWhenMissingSoft;
  bool silentWhenMissingD3D;
};

void PrintTo(const MissingHudFile& f, std::ostream* os) { *os << f.file; }

// Course 1's HUD pages: the HUD and pause-menu page, the icon page (digits,
// mini-map dots) and the two pictures the course set-up places into it.
const MissingHudFile MissingHudFiles[] = {
    {"general\\icon00.raw", true, false},
    {"general\\icon01.raw", true, false},
    {"island\\map_i.raw", true, true},
    {"bin\\emap\\no1.raw", true, true},
};

using MissingHudParam = std::tuple<MissingHudFile, MissingHudDamage>;

const char* MissingHudDamageName(MissingHudDamage d) {
  switch (d) {
    case MissingHudDamage::Missing: return "Missing";
    case MissingHudDamage::Half: return "Half";
    case MissingHudDamage::Empty: return "Empty";
  }
  return "";
}

std::string MissingHudName(const ::testing::TestParamInfo<MissingHudParam>& info) {
  std::string name;
  for (const char* c = std::get<0>(info.param).file; *c != '\0'; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    name += plain ? *c : '_';
  }
  return name + "_" + MissingHudDamageName(std::get<1>(info.param));
}

// The file of the tree moved aside for the life of the object; unless it is
// to be missing, its first half (or nothing) stands in its place.
class MissingHudDamaged {
 public:
  MissingHudDamaged(const std::string& gamePath, MissingHudDamage damage)
      : path_(testing::SampleTree::PathOf(gamePath)), aside_(gamePath) {
    if (!aside_.moved() || damage == MissingHudDamage::Missing) return;
    std::vector<u8> bytes = testing::ReadFileBytes(path_.string() + ".aside");
    bytes.resize(damage == MissingHudDamage::Empty ? 0 : bytes.size() / 2);
    testing::WriteFileBytes(path_, bytes);
    written_ = true;
  }
  ~MissingHudDamaged() {
    std::error_code ignored;
    if (written_) std::filesystem::remove(path_, ignored);
  }
  MissingHudDamaged(const MissingHudDamaged&) = delete;
  MissingHudDamaged& operator=(const MissingHudDamaged&) = delete;
  bool ready() const { return aside_.moved(); }

 private:
  std::filesystem::path path_;
  testing::FileMovedAside aside_;
  bool written_ = false;
};

// Runs the race with the damaged file and checks it; the suites start the
// game in one renderer each.
class MissingHudTest : public testing::GrabGameTest, public ::testing::WithParamInterface<MissingHudParam> {
 protected:
  void SetUp() override {
    GrabGameTest::SetUp();
    if (HasFatalFailure()) return;
    hud_.KeepAll(ShowMiniMap, Paused, PauseCursor, SkipFrames);
    ShowHud(true);
  }
  void TearDown() override {
    hud_.Restore();
    GrabGameTest::TearDown();
  }

  void RunRace() {
    const auto& [file, damage] = GetParam();
    MissingHudDamaged damaged(file.file, damage);
    ASSERT_TRUE(damaged.ready()) << file.file;
    const std::uintmax_t before = MissingPictureLogSize();
    {
      racerun::Options o;
      o.course = 1;
      o.racers = 5;
      o.players = 1;
      o.views = 1;
      for (int i = 0; i < 5; ++i) o.chars[i] = i;
      o.weather = 0;
      o.timeOfDay = 1;
      const racerun::PadScript script;
      racerun::HeadlessRace race(o, script);
      // The pre-roll and the countdown undrawn; then drawn frames with the
      // mini-map, and one with the pause menu over it.
      SkipFrames = 0x3FFFFFFF;
      while (race.Running() && race.RaceFrames() < 20) race.Advance();
      SkipFrames = 0;
      ShowMiniMap = 1;
      while (race.Running() && race.RaceFrames() < 24) race.Advance();
      ASSERT_TRUE(race.Running()) << race.Reason();
      Paused = 1;
      PauseCursor = 1;
      race.Advance();
      Paused = 0;
      PauseCursor = 0;
      race.Advance();
      EXPECT_TRUE(race.Running()) << race.Reason();
    }
    const std::vector<std::string> lines = MissingPictureLogSince(before);
    const std::string name = file.file;
    std::vector<std::string> faults;
    for (const std::string& line : lines) {
      if (line.starts_with("ERROR : File " + name + " error ") || line.find(": " + name + " ") != std::string::npos) {
        faults.push_back(line);
      }
    }
    const bool silent = damage == MissingHudDamage::Missing &&
                        (RenderMode == RENDER_SOFT ? file.silentWhenMissingSoft : file.silentWhenMissingD3D);
    std::string all;
    for (const std::string& line : faults) all += "  " + line + "\n";
    // Each load of the file says it once; the race loads it once.
    EXPECT_EQ(faults.size(), silent ? 0u : 1u) << "the lines naming the file:\n" << all;
  }

  testing::SavedGlobals hud_;
};

class MissingHudSoftwareTest : public MissingHudTest {
 protected:
  static void SetUpTestSuite() { StartGame(16, "hudfiles"); }
};

class MissingHudDirect3DTest : public MissingHudTest {
 protected:
  static void SetUpTestSuite() { StartGame(16, "hudfilesd3d", /*direct3d=*/true); }
  void SetUp() override {
    MissingHudTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(RenderMode, RENDER_D3D) << "the game did not start in the Direct3D renderer";
  }
};

TEST_P(MissingHudSoftwareTest, TheRaceRunsAndDrawsItsHudWithOneLineForTheFile) { RunRace(); }
TEST_P(MissingHudDirect3DTest, TheRaceRunsAndDrawsItsHudWithOneLineForTheFile) { RunRace(); }

const auto MissingHudParams = ::testing::Combine(
    ::testing::ValuesIn(MissingHudFiles),
    ::testing::Values(MissingHudDamage::Missing, MissingHudDamage::Half, MissingHudDamage::Empty));

INSTANTIATE_TEST_SUITE_P(Files, MissingHudSoftwareTest, MissingHudParams, MissingHudName);
INSTANTIATE_TEST_SUITE_P(Files, MissingHudDirect3DTest, MissingHudParams, MissingHudName);

}  // namespace
}  // namespace tarvex
