// The front end at 8 bits per pixel against the same screens at 16, through
// the real game typed by an input script on the frame clock: both runs
// start in software at 640 x 480 (from the settings file they start with),
// one at 8 bits, one at 16, and grab the title, the mode menu, the options
// and the character and course screens on the same frames. Each 8-bit grab
// shows its 16-bit picture block by block within what the palette's
// roundings allow.
//
// The tolerance. At 8 bits a texel takes up to three roundings that 16 bits
// does not make: its conversion to the nearest palette colour when its page
// is loaded; where it is lit, the shade step of its light (the light's
// floor in steps of 32 of a channel, where the 16-bit ramps step by 8); and
// the look-up of the lit or blended colour in the palette again (the mix,
// add and subtract tables). With palettes whose levels lie some 40 to 64
// apart, each rounding moves a channel by up to about half a level plus the
// width of an inverse-map cell (8), or by up to a shade step: about 32 each.
// So a block's mean channel lies within three such steps, 96, of the 16-bit
// one (the lit emblem on the title, three roundings the same way, comes to
// about 80); a colour table missing or a layer drawn through the wrong
// table turns whole sprites black or into other colours and moves their
// blocks by 100 to 255. Blocks of 32 pixels: as large as the title's sparks.
//
// The menus' tinted background page is drawn by another rule at 8 bits: its
// three grey levels show shades 5, 10 and 15 of the tint's 31, where 16 bits
// shows each level's own blue (shades 16, 19 and 23): the background is as
// dark as 5/16 of its 16-bit picture. So on the menus (not on the title,
// which has no such page) a block may also match the 16-bit block scaled by
// one factor from 5/16 to 1 for the whole picture.
//
// The colours. The same grabs are compared region by region by the hue,
// chroma and lightness of each region's mean colour (support/
// region_colours.h), with the menus' dimming allowed as above: a channel
// allowance wide enough for the roundings lets a colour pass for its
// neighbour (a grey gear turned brown, black turned navy), which moves the
// hue or raises the chroma of its regions. Hue is compared only where both
// regions are clearly coloured.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "e2e/game_run.h"
#include "support/saved_globals.h"
#include "base/settings.h"
#include "support/block_compare.h"
#include "support/region_colours.h"

namespace tarvex::e2e {
namespace {


constexpr int kEightBitScreensStep = 32;  // a shade step of a channel

testing::BlockTolerance EightBitScreensTolerance(bool tintedBackground) {
  return {.block = 32,
          .channel = 3 * kEightBitScreensStep,
          .share = 0,
          .dimmest = tintedBackground ? 5.0 / (BlueScaleLevel1 >> 3) : 1.0};
}

// The colour bounds of a region (32 x 32 pixels, the screen in 20 x 15):
// hue in degrees where both regions' chroma is at least
// kEightBitScreensHueChroma, chroma and lightness 0 to 255; and the means
// over the screen. The screens of the built-in palettes reach a region's
// hue 45 degrees apart (mean 13), chroma 76 (mean 15) and lightness 39
// (mean 10); the title's emblem lit with the red and blue shade steps
// swapped reaches hue 124, its sparkles added through a table never built
// for its palette chroma 151 and lightness 180.
constexpr int kEightBitScreensRegion = 32;
constexpr double kEightBitScreensHueChroma = 40;
constexpr double kEightBitScreensHue = 75;
constexpr double kEightBitScreensChroma = 100;
constexpr double kEightBitScreensLightness = 70;
constexpr double kEightBitScreensMeanHue = 18;
constexpr double kEightBitScreensMeanChroma = 22;
constexpr double kEightBitScreensMeanLightness = 14;

testing::RegionColourTolerance EightBitScreensColours(bool tintedBackground) {
  testing::RegionColourTolerance t;
  t.region = kEightBitScreensRegion;
  t.hueChroma = kEightBitScreensHueChroma;
  t.hue = kEightBitScreensHue;
  t.chroma = kEightBitScreensChroma;
  t.lightness = kEightBitScreensLightness;
  t.meanHue = kEightBitScreensMeanHue;
  t.meanChroma = kEightBitScreensMeanChroma;
  t.meanLightness = kEightBitScreensMeanLightness;
  t.dimmest = tintedBackground ? 5.0 / (BlueScaleLevel1 >> 3) : 1.0;
  return t;
}

struct EightBitScreen {
  const char* name;
  bool tintedBackground;
};

// The screens of each run, grabbed once their fade-in is over.
const std::vector<EightBitScreen> EightBitScreensOptionsRun = {
    {"title", false}, {"modeselect", true}, {"options", true}};
const std::vector<EightBitScreen> EightBitScreensSelectionRun = {{"character", true}, {"course", true}};

// Software chosen on the renderer choice; the title, the mode menu, then
// the mode menu's fifth item (the options).
const std::string EightBitScreensToOptions =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
    "TitleScreen+40 grab title\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+30 grab modeselect\n"
    "TitleScreen+160 press Right\nTitleScreen+190 press Right\n"
    "TitleScreen+220 press Right\nTitleScreen+250 press Right\n"
    "TitleScreen+280 press Space\n"
    "OptionsScreen+40 grab options\n"
    "OptionsScreen+50 quit\n";

// Software, the mode menu's first item, then the character and course
// screens with their cursors moved.
const std::string EightBitScreensToSelection =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+40 press Space\n"
    "CharacterSelectScreen+40 press Right\n"
    "CharacterSelectScreen+60 grab character\n"
    "CharacterSelectScreen+70 press Space\n"
    "CourseSelectScreen+40 press Right\n"
    "CourseSelectScreen+60 grab course\n"
    "CourseSelectScreen+70 quit\n";

class EndToEndEightBitScreens : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }

  // A run from the settings file of a first start but for a software screen
  // of 640 x 480 at `bpp`; the grabs it saved, in the order of `screens`.
  std::vector<RgbPicture> Grab(int bpp, const std::string& script, const std::vector<EightBitScreen>& screens) {
    testing::SavedGlobals kept;
    kept.Keep(GameSettings);
    InitOptionDefaults();
    GameSettings.SoftMode = GameSettings.CurrentMode = 640 << 16 | 480;
    GameSettings.SoftBpp = bpp;
    u8 bytes[GameSettingsSize];
    GameSettingsToBytes(GameSettings, bytes);
    WriteFileBytes(GameFile("tarvex.inf"), std::vector<u8>(std::begin(bytes), std::end(bytes)));
    for (const EightBitScreen& s : screens) fs::remove(GameFile((std::string(s.name) + ".ppm").c_str()));
    const RunResult run = Run({.script = script, .timeLimit = std::chrono::seconds(180)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(AnyLineMatches(run.lines, "(SWIDTH=640,SHEIGHT=480,SBPP=" + std::to_string(bpp) + ",TWIDTH=%i)"))
        << run.Describe();
    std::vector<RgbPicture> grabs;
    for (const EightBitScreen& s : screens) {
      grabs.push_back(testing::ReadPpmPicture(GameFile((std::string(s.name) + ".ppm").c_str())));
      EXPECT_EQ(grabs.back().width, 640) << s.name << " at " << bpp << " bits";
      EXPECT_EQ(grabs.back().height, 480) << s.name << " at " << bpp << " bits";
    }
    return grabs;
  }

  // Each 8-bit grab of the run against its 16-bit grab; the grabs of both
  // depths into *eight and *sixteen.
  void Compare(const std::string& script, const std::vector<EightBitScreen>& screens, std::vector<RgbPicture>* eight,
               std::vector<RgbPicture>* sixteen) {
    *eight = Grab(8, script, screens);
    *sixteen = Grab(16, script, screens);
    ASSERT_EQ(eight->size(), screens.size());
    ASSERT_EQ(sixteen->size(), screens.size());
    for (std::size_t k = 0; k < screens.size(); ++k) {
      EXPECT_TRUE(testing::BlocksMatch((*eight)[k], (*sixteen)[k], EightBitScreensTolerance(screens[k].tintedBackground),
                                       std::string(screens[k].name) + " at 8 bits against 16"));
      EXPECT_TRUE(testing::RegionColoursMatch((*eight)[k], (*sixteen)[k],
                                              EightBitScreensColours(screens[k].tintedBackground),
                                              std::string(screens[k].name) + "'s colours at 8 bits against 16"));
    }
  }
};

TEST_F(EndToEndEightBitScreens, TitleMenusAndOptionsShowTheir16BitPictures) {
  std::vector<RgbPicture> eight, sixteen;
  Compare(EightBitScreensToOptions, EightBitScreensOptionsRun, &eight, &sixteen);
  // The comparison is not blind to what a screen shows: the title does not
  // pass for the options, even with the menus' allowance.
  ASSERT_EQ(eight.size(), 3u);
  EXPECT_FALSE(testing::CompareBlocks(eight[0], sixteen[2], EightBitScreensTolerance(true)).Match());
}

TEST_F(EndToEndEightBitScreens, SelectionScreensShowTheir16BitPictures) {
  std::vector<RgbPicture> eight, sixteen;
  Compare(EightBitScreensToSelection, EightBitScreensSelectionRun, &eight, &sixteen);
}

}  // namespace
}  // namespace tarvex::e2e
