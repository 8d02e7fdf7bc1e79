// A scratch game folder with the track arrays allocated and the renderer
// globals the asset loaders read saved and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "platform/files.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "shell/scratch_folder.h"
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
inline std::vector<u8> RandomBytes(std::size_t count, u32 seed) {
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
    saved_ = {SBPP, RenderMode, PCVRAM, Course, Weather, TimeOfDay, d3d_alpha};
    savedMap_ = InverseColourMap;
    savedArea_ = TextureArea8;
    savedParallax_ = ParallaxBuffer;
    savedParallaxSize_ = ParallaxBufferSize;
    ParallaxBuffer = nullptr;
    ParallaxBufferSize = 0;
    InverseColourMap = nullptr;
    TextureArea8 = nullptr;
    for (int i = 0; i < TPageSlotCount; ++i) {
      savedSlots_[i] = TPageSlot[i];
      TPageSlot[i] = nullptr;
    }
    for (int i = 0; i < TPageMax; ++i) {
      savedPages_[i] = TPage[i];
      TPage[i] = nullptr;
    }
    for (int i = 0; i < TPageRoleCount; ++i) savedRoles_[i] = TPageRole[i];
    SBPP = 16;
    RenderMode = RENDER_SOFT;
    PCVRAM = 8;
    Course = 1;
    Weather = 0;
    TimeOfDay = 1;
    d3d_alpha = 1;

    saved_arrays_ = {VisObj, TrackVertices, TrackPolygons, TrackPoints, TrackPathBlock};
    // What a load leaves pointing into the test's arrays, and their counts,
    // go back with the arrays.
    loaderState_.KeepAll(VisObjCount, TrackVertexCount, TrackPolygonCount, TrackPointCount, PathList, PathCount,
                         TrackPathLength);
    VisObj = new TrackObject[VisObjMax]();
    TrackVertices = new TrackVertex[TrackVertexMax]();
    TrackPolygons = new TrackPolygon[TrackPolygonMax]();
    TrackPoints = new TrackPoint[TrackPointMax]();
    TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
  }

  void TearDown() override {
    delete[] VisObj;
    delete[] TrackVertices;
    delete[] TrackPolygons;
    delete[] TrackPoints;
    delete[] TrackPathBlock;
    VisObj = saved_arrays_.visObj;
    TrackVertices = saved_arrays_.vertices;
    TrackPolygons = saved_arrays_.polygons;
    TrackPoints = saved_arrays_.points;
    TrackPathBlock = saved_arrays_.path;
    loaderState_.Restore();
    // A test's own 8-bit pages are its own; a page a test allocated itself
    // is freed here, and the loaders' pages by their own release.
    for (int i = 0; i < TPageSlotCount; ++i) {
      if (TPageSlotAllocatedBytes(i) == 0 && !IsTestBuffer(TPageSlot[i])) std::free(TPageSlot[i]);
    }
    FreeTPageSlots();
    for (int i = 0; i < TPageSlotCount; ++i) TPageSlot[i] = savedSlots_[i];
    FreeTPageBuffers();
    for (int i = 0; i < TPageMax; ++i) TPage[i] = savedPages_[i];
    for (int i = 0; i < TPageRoleCount; ++i) TPageRole[i] = savedRoles_[i];
    std::free(ParallaxBuffer);
    ParallaxBuffer = savedParallax_;
    ParallaxBufferSize = savedParallaxSize_;
    InverseColourMap = savedMap_;
    TextureArea8 = savedArea_;
    SBPP = saved_[0];
    RenderMode = saved_[1];
    PCVRAM = saved_[2];
    Course = saved_[3];
    Weather = saved_[4];
    TimeOfDay = saved_[5];
    d3d_alpha = saved_[6];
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
  SavedGlobals loaderState_;
  std::array<s32, 7> saved_{};
  u8* savedMap_ = nullptr;
  u8* savedArea_ = nullptr;
  void* savedParallax_ = nullptr;
  s32 savedParallaxSize_ = 0;
  std::array<void*, TPageSlotCount> savedSlots_{};
  std::array<u8*, TPageMax> savedPages_{};
  std::array<s32, TPageRoleCount> savedRoles_{};
  struct Arrays {
    TrackObject* visObj;
    TrackVertex* vertices;
    TrackPolygon* polygons;
    TrackPoint* points;
    TrackPathPoint* path;
  } saved_arrays_{};
  std::vector<std::vector<u8>> testPages_;
};

}  // namespace tarvex::testing
