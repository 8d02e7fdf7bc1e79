// A scratch game folder with the track arrays allocated and the renderer
// globals the asset loaders read saved and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "platform/files.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/saved_modes.h"
#include "support/scratch_folder.h"
#include "support/track_arrays.h"
#include "shell/startup.h"

namespace tarvex::testing {

// Writes a file under its game path (backslashes), making its folders.
inline void WriteGameFile(const std::string& gamePath, const std::vector<u8>& bytes) {
  std::string path = gamePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  WriteFileBytes(path.c_str(), bytes);
}

// The bytes of a bounded random generator of its own (tests never touch the
// game's generator unless they mean to).
inline std::vector<u8> NoiseBytes(std::size_t count, u32 seed) {
  std::vector<u8> out(count);
  u32 state = seed;
  for (u8& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<u8>(state >> 24);
  }
  return out;
}

class AssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FirstLogMessage = 1;
    assetKept_.KeepAll(SBPP, PCVRAM, d3d_alpha, InverseColourMap, TextureArea8, ParallaxBuffer, ParallaxBufferSize,
                       TPageSlot, TPage, TPageRole);
    ParallaxBuffer = nullptr;
    ParallaxBufferSize = 0;
    InverseColourMap = nullptr;
    TextureArea8 = nullptr;
    for (int i = 0; i < TPageSlotCount; ++i) TPageSlot[i] = nullptr;
    for (int i = 0; i < TPageMax; ++i) TPage[i] = nullptr;
    SBPP = 16;
    RenderMode = RENDER_SOFT;
    PCVRAM = 8;
    Course = 1;
    Weather = 0;
    TimeOfDay = 1;
    d3d_alpha = 1;

    arrays_.emplace();
  }

  void TearDown() override {
    arrays_.reset();
    // A test's own 8-bit pages are its own; a page a test allocated itself
    // is freed here, and the loaders' pages by their own release.
    for (int i = 0; i < TPageSlotCount; ++i) {
      if (TPageSlotAllocatedBytes(i) == 0 && !IsTestBuffer(TPageSlot[i])) std::free(TPageSlot[i]);
    }
    FreeTPageSlots();
    FreeTPageBuffers();
    std::free(ParallaxBuffer);
    assetKept_.Restore();
  }

  // An 8-bit page owned by the test (not freed by the fixture).
  u8* TestPage8(int slot) {
    auto& page = testPages_.emplace_back(65536, 0xEE);
    TPageSlot[slot] = page.data();
    return page.data();
  }

  bool IsTestBuffer(void* p) const {
    for (const auto& page : testPages_) {
      if (page.data() == p) return true;
    }
    return false;
  }

  static std::string Log() { return ReadFileText("tarvex.log"); }

 private:
  ScratchFolder folder_;
  SavedModes assetKept_;  // the modes, and the renderer's globals the loaders read
  std::optional<OwnTrackArrays> arrays_;
  std::vector<std::vector<u8>> testPages_;
};

}  // namespace tarvex::testing
