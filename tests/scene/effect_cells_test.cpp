// Each renderer's weather and sparkle cells, and the set the renderer in use
// (and, for Direct3D, the device's alpha blending) makes current.
#include <gtest/gtest.h>

#include "base/startup_state.h"
#include "display/screen_mode.h"
#include "race/saved_globals.h"
#include "scene/effect_cells.h"

namespace tarvex {
namespace {

struct Expected {
  const char* what;
  s32 renderMode, alpha;
  u8 dropU, dropV;
  s16 dropWidth, dropHeight;
  u8 splashV, snowU, snowV, sparkleU, titleSparkU;
};

TEST(EffectCellsTest, EachRendererDrawsTheEffectsFromItsOwnCells) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3d_alpha);
  // Rain: software (192, 208) 32 x 32, Direct3D without alpha blending
  // (224, 208) 32 x 16, with it (128, 176) 64 x 64; splash rows from v 120 in
  // software, 96 in Direct3D; snow (96, 208) or (224, 224); the emerald and
  // guide sparkles from u 0 or 64; the title sparks from u 128 or 192. The
  // software renderer ignores the device's blending.
  const Expected cases[] = {
      {"software", RENDER_SOFT, 0, 192, 208, 32, 32, 120, 96, 208, 0, 128},
      {"software, blending device", RENDER_SOFT, 1, 192, 208, 32, 32, 120, 96, 208, 0, 128},
      {"Direct3D without blending", RENDER_D3D, 0, 224, 208, 32, 16, 96, 224, 224, 64, 192},
      {"Direct3D with blending", RENDER_D3D, 1, 128, 176, 64, 64, 96, 224, 224, 64, 192},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.what);
    RenderMode = e.renderMode;
    d3d_alpha = e.alpha;
    const EffectSpriteCells c = RendererEffectCells();
    EXPECT_EQ(c.rainDrop.u, e.dropU);
    EXPECT_EQ(c.rainDrop.v, e.dropV);
    EXPECT_EQ(c.rainDrop.width, e.dropWidth);
    EXPECT_EQ(c.rainDrop.height, e.dropHeight);
    EXPECT_EQ(c.splashV, e.splashV);
    EXPECT_EQ(c.snowU, e.snowU);
    EXPECT_EQ(c.snowV, e.snowV);
    EXPECT_EQ(c.sparkleU, e.sparkleU);
    EXPECT_EQ(c.titleSparkU, e.titleSparkU);
  }
}

}  // namespace
}  // namespace tarvex
