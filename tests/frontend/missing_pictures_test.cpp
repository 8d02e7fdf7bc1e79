// Every file the screens before a race read, missing or damaged (cut to half
// its size, or empty), in both renderers: the screen still runs and can be
// left with its usual pads, and the log says so in one line per failed load
// (a page file the Direct3D renderer cannot open: "ERROR : File %s error %s";
// a short file: the loader's "is truncated"), or in none where the loader
// skips a missing file without a word (the software page loaders, the
// wallpapers, the scene geometry).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "devices/input.h"
#include "display/framework.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/screens.h"
#include "frontend/title_screens.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "support/log_lines.h"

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
};

enum class MissingPictureDamage { Missing, Half, Empty };

struct MissingPictureFile {
  const char* file;
  MissingPictureScreen screen;  // a screen that reads it (after its scene loader)
  // The loaders that skip the file without a log line when it is missing,
  // in the software renderer and in Direct3D.
  bool silentWhenMissingSoft;
  bool silentWhenMissingD3D;
};

void PrintTo(const MissingPictureFile& f, std::ostream* os) { *os << f.file; }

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
    {"bin\\titles\\titles3.bin", MissingPictureScreen::Title, true, true},
    {"bin\\titles\\titles00.raw", MissingPictureScreen::Title, true, false},
    {"general\\icon01.raw", MissingPictureScreen::Title, true, false},
    {"bin\\emap\\tarvex.raw", MissingPictureScreen::Title, true, true},
    {"general\\player01.raw", MissingPictureScreen::Title, true, false},
    {"bin\\titles\\titles.raw", MissingPictureScreen::Title, true, true},
    // The renderer choice's panel (always drawn by the software rasteriser).
    {"general\\switch00.raw", MissingPictureScreen::RendererChoice, true, true},
    // The menu scene: geometry, the seventeen pages, a character's gouraud table.
    {"bin\\option\\option3.bin", MissingPictureScreen::Course, true, true},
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
    {"bin\\objects\\brisko\\brisko_h.grd", MissingPictureScreen::Character, true, true},
    // The selection screens' pictures.
    {"bin\\option\\smode00.raw", MissingPictureScreen::Mode, true, false},
    {"bin\\option\\stamod00.raw", MissingPictureScreen::TimeAttack, true, false},
    {"bin\\option\\smpmod00.raw", MissingPictureScreen::MultiPlayerMode, true, false},
    {"bin\\option\\mp00.raw", MissingPictureScreen::Join, true, false},
    {"bin\\option\\schar00.raw", MissingPictureScreen::Character, true, false},
    {"bin\\option\\scrse00.raw", MissingPictureScreen::Course, true, false},
    {"bin\\option\\scrse01.raw", MissingPictureScreen::Course, true, false},
};

const char* MissingPictureDamageName(MissingPictureDamage d) {
  switch (d) {
    case MissingPictureDamage::Missing: return "Missing";
    case MissingPictureDamage::Half: return "Half";
    case MissingPictureDamage::Empty: return "Empty";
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
  return name + "_" + MissingPictureDamageName(std::get<1>(info.param)) +
         (std::get<2>(info.param) == RENDER_SOFT ? "_Software" : "_Direct3D");
}

// The file of the tree moved aside for the life of the object; unless it is
// to be missing, a damaged copy stands in its place: its first half, or
// nothing.
class MissingPictureDamaged {
 public:
  MissingPictureDamaged(const std::string& gamePath, MissingPictureDamage damage)
      : path_(testing::SampleTree::PathOf(gamePath)), aside_(gamePath) {
    if (!aside_.moved() || damage == MissingPictureDamage::Missing) return;
    std::ifstream in(path_.string() + ".aside", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (damage == MissingPictureDamage::Empty) bytes.clear();
    bytes.resize(bytes.size() / 2);
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    ClearInjectedFailures();
  }
  void TearDown() override {
    ReleaseSwitchDD();
    FrontScreenTest::TearDown();
  }

  // Runs the screen from its scene loader on, left the usual way; the code
  // it returned and the one it should have.
  std::pair<s32, s32> RunScreen(MissingPictureScreen screen) {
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
      default: return {CourseSelectScreen(), SCREEN_BACK};
    }
  }
};

TEST_P(MissingPictureTest, TheScreenRunsAndIsLeftWithOneLineForTheFile) {
  const auto& [file, damage, renderer] = GetParam();
  MissingPictureDamaged damaged(file.file, damage);
  ASSERT_TRUE(damaged.ready()) << file.file;
  RenderMode = renderer;
  PCVRAM = 8;  // a card that takes the pictures as they are
  const std::size_t before = testing::ReadLines("tarvex.log").size();

  const auto [result, expected] = RunScreen(file.screen);
  EXPECT_EQ(result, expected);

  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  const std::string name = file.file;
  std::vector<std::string> faults;
  for (const std::string& line : lines) {
    if (line.starts_with("ERROR : File " + name + " error ") || line.find(": " + name + " ") != std::string::npos) {
      faults.push_back(line);
    }
  }
  const bool silent =
      damage == MissingPictureDamage::Missing &&
      (renderer == RENDER_SOFT ? file.silentWhenMissingSoft : file.silentWhenMissingD3D);
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  EXPECT_EQ(faults.size(), silent ? 0u : 1u) << "the log of the run:\n" << all;
}

// Each file in each damage and renderer; the renderer choice only in the
// software renderer, which is the only one it draws with.
std::vector<MissingPictureParam> MissingPictureParams() {
  std::vector<MissingPictureParam> params;
  for (const MissingPictureFile& file : MissingPictureFiles) {
    for (const MissingPictureDamage damage :
         {MissingPictureDamage::Missing, MissingPictureDamage::Half, MissingPictureDamage::Empty}) {
      for (const s32 renderer : {RENDER_SOFT, RENDER_D3D}) {
        if (renderer == RENDER_D3D && file.screen == MissingPictureScreen::RendererChoice) continue;
        params.emplace_back(file, damage, renderer);
      }
    }
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPictureTest, ::testing::ValuesIn(MissingPictureParams()),
                         MissingPictureName);

}  // namespace
}  // namespace tarvex
