// The front end's screens in Direct3D against the same screens in software,
// through the real game typed by an input script on the frame clock: one
// run chooses Direct3D on the renderer choice, one chooses software at
// 640 x 480 x 16 (the size the Direct3D screens are drawn at, from the
// settings file the runs start with); both grab the logos, the title and
// the selection screens on the same frames. Each Direct3D grab shows the
// software grab's picture block by block, its pattern at the level the
// tolerance below allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "support/saved_globals.h"
#include "base/settings.h"
#include "support/block_compare.h"

namespace tarvex::e2e {
namespace {


// The two renderers shade the same pictures their own ways, as their screens
// ask: Direct3D multiplies every rectangle's and the wallpaper's texels by
// light grey (224) and the menu background's by a level from 160 to 224 with
// its depth, filtered, where software copies them; the software wallpaper
// tiles share their edge rows and columns, so its texels fall up to a pixel
// from the Direct3D ones. So a Direct3D block shows the software block's
// pattern at a gain between 0.55 and 1.05, up to a pixel off; a few blocks
// differ where the models are lit (software adds its light to a texel,
// Direct3D multiplies) and where the sparks blend (Direct3D draws them at
// three quarters over the picture, software adds them: their contrast in
// Direct3D falls to a third of the software one).
const testing::StructureTolerance D3DScreensTolerance{.lowContrast = 0.3, .share = 0.02};

// The box painted in one colour.
void D3DScreensFill(RgbPicture& p, const testing::PixelRegion& box, const u8 (&colour)[3]) {
  for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, p.height); ++y) {
    for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, p.width); ++x) {
      u8* c = &p.rgb[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x))];
      for (int k = 0; k < 3; ++k) c[k] = colour[k];
    }
  }
}

// The box filled with its own average colour.
void D3DScreensFlatten(RgbPicture& p, const testing::PixelRegion& box) {
  long sum[3] = {};
  long n = 0;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x, ++n) {
      for (int k = 0; k < 3; ++k) sum[k] += p.At(x, y)[k];
    }
  }
  const u8 average[3] = {static_cast<u8>(sum[0] / n), static_cast<u8>(sum[1] / n), static_cast<u8>(sum[2] / n)};
  D3DScreensFill(p, box, average);
}

// The box's pixels copied (dx, dy) away, over what lies there.
void D3DScreensMove(RgbPicture& p, const testing::PixelRegion& box, int dx, int dy) {
  const RgbPicture before = p;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height) continue;
      u8* c = &p.rgb[3 * (static_cast<std::size_t>(ty) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(tx))];
      for (int k = 0; k < 3; ++k) c[k] = before.At(x, y)[k];
    }
  }
}

// What one renderer draws and the other does not, or draws lit another way
// with nothing in common to compare, blanked in both pictures: the
// connection status line every software front-end frame prints at the top
// left, and on the title the emblem and the title card, whose colours
// software adds to each texel as a light level and Direct3D multiplies in
// (a card corner at 255 washes the software card out to white).
void D3DScreensLeaveOut(const std::string& screen, RgbPicture& direct3d, RgbPicture& software) {
  std::vector<testing::PixelRegion> boxes = {{0, 0, 80, 16}};
  if (screen == "title") {
    boxes.push_back({128, 32, 160, 304});  // the emblem at (-225, 100, 960), as it swings
    boxes.push_back({224, 344, 368, 96});  // the card about (405, 390), 555 to 725 deep
  }
  constexpr u8 black[3] = {0, 0, 0};
  for (const testing::PixelRegion& box : boxes) {
    D3DScreensFill(direct3d, box, black);
    D3DScreensFill(software, box, black);
  }
}

// The screens grabbed once their fade-in is over, in the order the script
// reaches them; the cursors moved on the character and course screens.
const std::vector<std::string> D3DScreensGrabs = {"orvi",      "quillhaven", "title",
                                                  "modeselect", "character",  "course"};
const std::string D3DScreensScript =
    "OrviLogoScreen+40 grab orvi\n"
    "QuillhavenLogoScreen+40 grab quillhaven\n"
    "TitleScreen+40 grab title\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+30 grab modeselect\n"
    "ModeSelectScreen+40 press Space\n"
    "CharacterSelectScreen+40 press Right\n"
    "CharacterSelectScreen+60 grab character\n"
    "CharacterSelectScreen+70 press Space\n"
    "CourseSelectScreen+40 press Right\n"
    "CourseSelectScreen+60 grab course\n"
    "CourseSelectScreen+70 quit\n";

// The software item is above the highlighted Direct3D one. Both runs leave
// the renderer choice on the same frame: the logos count whole seconds of
// the clock, so a run that left it a third of a second later would show its
// logos a second longer and open the title a second later, with the title
// card at another point of its swing.
const std::string D3DScreensSoftware = "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n";
const std::string D3DScreensDirect3D = "SwitchDriverScreen+40 press Space\n";

class EndToEndD3DScreens : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }

  // The settings file of a first start, but for a software screen of
  // 640 x 480 x 16.
  void WriteSettings() {
    testing::SavedGlobals kept;
    kept.Keep(GameSettings);
    InitOptionDefaults();
    GameSettings.SoftMode = GameSettings.CurrentMode = 640 << 16 | 480;
    GameSettings.SoftBpp = 16;
    u8 bytes[GameSettingsSize];
    GameSettingsToBytes(GameSettings, bytes);
    WriteFileBytes(GameFile("tarvex.inf"), std::vector<u8>(std::begin(bytes), std::end(bytes)));
  }

  // A run from that settings file with `renderer`'s lines first; the grabs
  // it saved, in D3DScreensGrabs' order.
  std::vector<RgbPicture> GrabScreens(const std::string& renderer, const char* mode) {
    WriteSettings();
    for (const std::string& name : D3DScreensGrabs) fs::remove(GameFile((name + ".ppm").c_str()));
    const RunResult run = Run({.script = renderer + D3DScreensScript, .timeLimit = std::chrono::seconds(180)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(AnyLineMatches(run.lines, mode)) << run.Describe();
    std::vector<RgbPicture> grabs;
    for (const std::string& name : D3DScreensGrabs) {
      grabs.push_back(testing::ReadPpmPicture(GameFile((name + ".ppm").c_str())));
      EXPECT_FALSE(grabs.back().Empty()) << name << " was not grabbed";
    }
    return grabs;
  }
};

TEST_F(EndToEndD3DScreens, LogosTitleAndSelectionLookAsTheSoftwareScreens) {
  std::vector<RgbPicture> direct3d = GrabScreens(D3DScreensDirect3D, "RenderMode=RENDER_D3D");
  std::vector<RgbPicture> software = GrabScreens(D3DScreensSoftware, "RenderMode=RENDER_SOFT");
  ASSERT_EQ(direct3d.size(), D3DScreensGrabs.size());
  ASSERT_EQ(software.size(), D3DScreensGrabs.size());
  std::vector<std::string> failures;
  for (std::size_t k = 0; k < D3DScreensGrabs.size(); ++k) {
    EXPECT_EQ(direct3d[k].width, 640);
    EXPECT_EQ(direct3d[k].height, 480);
    D3DScreensLeaveOut(D3DScreensGrabs[k], direct3d[k], software[k]);
    const testing::BlockComparison result =
        testing::CompareBlockStructure(software[k], direct3d[k], D3DScreensTolerance);
    if (!result.Match()) failures.push_back(D3DScreensGrabs[k] + " (Direct3D against software): " + result.Describe(4));
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;

  // The comparison is not blind to what a screen shows: screens that differ
  // do not pass for each other, and a software picture with a fault planted
  // does not pass for the Direct3D one.
  const auto index = [](const char* name) {
    return static_cast<std::size_t>(std::find(D3DScreensGrabs.begin(), D3DScreensGrabs.end(), name) -
                                    D3DScreensGrabs.begin());
  };
  EXPECT_FALSE(testing::CompareBlockStructure(software[index("title")], direct3d[index("modeselect")],
                                              D3DScreensTolerance).Match());
  EXPECT_FALSE(testing::CompareBlockStructure(software[index("character")], direct3d[index("course")],
                                              D3DScreensTolerance).Match());
  struct Planted {
    const char* what;
    const char* screen;
    void (*plant)(RgbPicture&);
  };
  const Planted planted[] = {
      // The mode caption's picture left out: its box shows one flat colour.
      {"the mode caption missing", "modeselect", [](RgbPicture& p) { D3DScreensFlatten(p, {128, 288, 384, 32}); }},
      // The screen title's letters drawn 6 pixels to the right.
      {"the title strip's glyphs shifted", "modeselect", [](RgbPicture& p) { D3DScreensMove(p, {150, 40, 340, 48}, 6, 0); }},
      // The wallpaper's tiles one tile to the left: each column shows the
      // page of the next.
      {"the wallpaper off by a tile", "orvi", [](RgbPicture& p) { D3DScreensMove(p, {256, 0, 384, 480}, -256, 0); }},
      // The character slots' portraits one slot over.
      {"the portraits one slot over", "character", [](RgbPicture& p) { D3DScreensMove(p, {104, 360, 512, 80}, 64, 0); }},
  };
  for (const Planted& fault : planted) {
    const std::size_t k = index(fault.screen);
    RgbPicture faulty = software[k];
    fault.plant(faulty);
    EXPECT_FALSE(testing::CompareBlockStructure(faulty, direct3d[k], D3DScreensTolerance).Match())
        << fault.what << " passes on " << fault.screen;
  }
}

}  // namespace
}  // namespace tarvex::e2e
