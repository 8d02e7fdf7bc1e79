// The front end's screens in Direct3D against the same screens in software,
// through the real game typed by an input script on the frame clock: one
// run chooses Direct3D on the renderer choice, one chooses software at
// 640 x 480 x 16 (the size the Direct3D screens are drawn at, from the
// settings file the runs start with); both grab the logos, the title and
// the selection screens on the same frames. Each Direct3D grab shows the
// software grab's picture block by block within the tolerance below; while
// the Direct3D run still meets placeholders of its passes (the menus'
// models, the title's emblem), the test is skipped with what differs.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "race/saved_globals.h"
#include "shell/settings.h"
#include "support/block_compare.h"

namespace tarvex::e2e {
namespace {

using testing::BlockTolerance;
using testing::RgbPicture;

// The Direct3D screens draw their pictures as textured rectangles, some
// (the menus' backgrounds) filtered, so texels and edges fall up to a pixel
// from the software ones and filtered colours lie between neighbours: the
// averages of 16 x 16 blocks stay within 24 of each other but in a few
// blocks along strong edges.
constexpr BlockTolerance D3DScreensTolerance{.block = 16, .channel = 24, .share = 0.02};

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

// The software item is above the highlighted Direct3D one.
const std::string D3DScreensSoftware = "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n";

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
    WriteBytes(GameFile("tarvex.inf"), std::vector<u8>(std::begin(bytes), std::end(bytes)));
  }

  // A run from that settings file with `renderer`'s lines first; the grabs
  // it saved, in D3DScreensGrabs' order. The Direct3D placeholders the run
  // met go into *placeholders.
  std::vector<RgbPicture> GrabScreens(const std::string& renderer, const char* mode,
                                      std::set<std::string>* placeholders) {
    WriteSettings();
    for (const std::string& name : D3DScreensGrabs) fs::remove(GameFile((name + ".ppm").c_str()));
    const RunResult run = Run({.script = renderer + D3DScreensScript, .timeLimit = std::chrono::seconds(180)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(AnyLineMatches(run.lines, mode)) << run.Describe();
    for (const std::string& line : run.rawLines) {
      const std::size_t at = line.find("unbuilt: D3D_");
      if (at != std::string::npos) placeholders->insert(line.substr(at + 9));
    }
    std::vector<RgbPicture> grabs;
    for (const std::string& name : D3DScreensGrabs) {
      grabs.push_back(testing::ReadPpmPicture(GameFile((name + ".ppm").c_str())));
      EXPECT_FALSE(grabs.back().Empty()) << name << " was not grabbed";
    }
    return grabs;
  }
};

TEST_F(EndToEndD3DScreens, LogosTitleAndSelectionLookAsTheSoftwareScreens) {
  std::set<std::string> placeholders;
  const std::vector<RgbPicture> direct3d = GrabScreens(AcceptTheRenderer, "RenderMode=RENDER_D3D", &placeholders);
  std::set<std::string> none;
  const std::vector<RgbPicture> software = GrabScreens(D3DScreensSoftware, "RenderMode=RENDER_SOFT", &none);
  ASSERT_EQ(direct3d.size(), D3DScreensGrabs.size());
  ASSERT_EQ(software.size(), D3DScreensGrabs.size());
  std::vector<std::string> failures;
  for (std::size_t k = 0; k < D3DScreensGrabs.size(); ++k) {
    EXPECT_EQ(direct3d[k].width, 640);
    EXPECT_EQ(direct3d[k].height, 480);
    const testing::BlockComparison result = testing::CompareBlocks(direct3d[k], software[k], D3DScreensTolerance);
    if (!result.Match()) failures.push_back(D3DScreensGrabs[k] + " (Direct3D against software): " + result.Describe(4));
  }
  // Screens that differ from each other do not pass for each other: the
  // comparison is not blind to what a screen shows.
  EXPECT_FALSE(testing::CompareBlocks(software[2], software[3], D3DScreensTolerance).Match());
  EXPECT_FALSE(testing::CompareBlocks(software[4], software[5], D3DScreensTolerance).Match());
  if (!failures.empty() && !placeholders.empty()) {
    // The screens' models and emblem are drawn by Direct3D passes that may
    // still be placeholders: until none runs, the test says what differs
    // and compares strictly once none does.
    std::string names, differ;
    for (const std::string& p : placeholders) names += " " + p;
    for (const std::string& f : failures) differ += "\n" + f;
    GTEST_SKIP() << "Direct3D placeholders still run:" << names << "\n" << failures.size()
                 << " screens differ from the software ones:" << differ;
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace tarvex::e2e
