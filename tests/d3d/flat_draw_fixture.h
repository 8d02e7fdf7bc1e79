// What the tests of the sprite, rectangle and overlay emitters share: a full
// 640 x 480 view with a camera at the origin looking down +z, texture pages
// marked ready, a texel table whose entry i is i (so a vertex's coordinate
// names the texel it samples), empty buckets, and a device that records what
// a scene sends it. Every global set here is put back after the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "support/stub_d3d_device.h"
#include "shell/loops.h"
#include "shell/startup.h"
#include "base/tables.h"

namespace tarvex::flat_draw_test {

using Quad = std::vector<D3DTLVERTEX>;

// Records the indexed draws of a scene, with the texture handle set before
// each, and whether a scene was opened.
class RecordingDevice final : public testing::StubDevice2 {
 public:
  struct Draw {
    DWORD handle;
    std::vector<D3DTLVERTEX> vertices;
    std::vector<u16> indices;
  };
  HRESULT BeginScene() override {
    ++scenes;
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    if (state == D3DRENDERSTATE_TEXTUREHANDLE) handle_ = value;
    return D3D_OK;
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void* vertices, DWORD vertexCount,
                               WORD* indices, DWORD indexCount, DWORD) override {
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    draws.push_back({handle_, std::vector<D3DTLVERTEX>(v, v + vertexCount),
                     std::vector<u16>(indices, indices + indexCount)});
    return D3D_OK;
  }

  int scenes = 0;
  std::vector<Draw> draws;

 private:
  DWORD handle_ = 0;
};

class FlatDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewScaleX, ViewScaleY, ViewCentreX,
                  ViewCentreY, CameraMatrix, CameraPos, CameraPosFx, FarClipZ, FarClipZf, TPageRole, d3dappi,
                  TexCoordTable, Vertice, Index, VerticeCount, IndexCount, EffectCycle16, AuraPhase,
                  FrameCounters, d3d_alpha, GameViewLeft, GameViewTop, GameViewWidth, GameViewHeight, SWIDTH,
                  SHEIGHT, ScreenCentreX, ScreenCentreY, ViewCount, SplitSideBySide, FadeLevel, FrameCount);
    // The sine tables the drawers turn by, whatever ran before in the process.
    InitSinTables();
    SetView(0, 0, 640, 480);
    for (auto& row : CameraMatrix) std::fill(std::begin(row), std::end(row), 0);
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    std::fill(std::begin(CameraPos), std::end(CameraPos), 0);
    std::fill(std::begin(CameraPosFx), std::end(CameraPosFx), 0);
    FarClipZ = 8000;
    FarClipZf = 8000.0f;
    TPageRole[TPSLOT_EFFECTS] = 32;
    TPageRole[TPSLOT_MISC] = 33;
    TPageRole[TPSLOT_PLAYER0] = 34;
    TPageRole[TPSLOT_MENU] = 40;
    d3dappi.lpD3DDevice = nullptr;
    std::fill(std::begin(d3dappi.TextureStatus), std::end(d3dappi.TextureStatus), D3DTEXTURE_STATUS_READY);
    for (int i = 0; i < 256; ++i) TexCoordTable[i] = static_cast<float>(i);
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    EffectCycle16 = 0;
    AuraPhase = 0;
    std::fill(std::begin(FrameCounters), std::end(FrameCounters), 0);
    d3d_alpha = 1;
  }
  // The current view: its clip rectangle, centre and 640 x 480 unit scales.
  static void SetView(s32 left, s32 top, s32 width, s32 height) {
    ViewClipLeft = left;
    ViewClipTop = top;
    ViewClipRight = left + width - 1;
    ViewClipBottom = top + height - 1;
    ViewScaleX = width * 256 / 320;
    ViewScaleY = height * 256 / 240;
    ViewCentreX = left + width / 2;
    ViewCentreY = top + height / 2;
  }

  // Every bucket empty again.
  static void EmptyBuckets() {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  // The quads waiting in bucket `page`, four vertices each, after checking
  // that its indices are those of quads.
  static std::vector<Quad> BucketQuads(s32 page) {
    EXPECT_EQ(VerticeCount[page] % 4, 0);
    EXPECT_EQ(IndexCount[page], VerticeCount[page] / 4 * 6);
    std::vector<Quad> quads;
    for (s32 b = 0; b + 4 <= VerticeCount[page]; b += 4) {
      const u16 want[6] = {static_cast<u16>(b), static_cast<u16>(b + 1), static_cast<u16>(b + 2),
                           static_cast<u16>(b), static_cast<u16>(b + 2), static_cast<u16>(b + 3)};
      EXPECT_TRUE(std::equal(want, want + 6, &Index[page][b / 4 * 6])) << "quad at vertex " << b;
      quads.emplace_back(&Vertice[page][b], &Vertice[page][b] + 4);
    }
    return quads;
  }

  // Every vertex count of the buckets added together.
  static s32 VerticesQueued() {
    s32 n = 0;
    for (s32 c : VerticeCount) n += c;
    return n;
  }

  testing::SavedGlobals kept_;
};

// The corners' screen positions of a quad: left, top, right, bottom, after
// checking that its corners run from the top left clockwise.
struct Box {
  float left, top, right, bottom;
  bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}
inline Box BoxOf(const Quad& q) {
  EXPECT_EQ(q[0].sy, q[1].sy);
  EXPECT_EQ(q[1].sx, q[2].sx);
  EXPECT_EQ(q[2].sy, q[3].sy);
  EXPECT_EQ(q[3].sx, q[0].sx);
  return {q[0].sx, q[0].sy, q[2].sx, q[2].sy};
}
// The same for the texture coordinates.
inline Box TexelsOf(const Quad& q) {
  EXPECT_EQ(q[0].tv, q[1].tv);
  EXPECT_EQ(q[1].tu, q[2].tu);
  EXPECT_EQ(q[2].tv, q[3].tv);
  EXPECT_EQ(q[3].tu, q[0].tu);
  return {q[0].tu, q[0].tv, q[2].tu, q[2].tv};
}

}  // namespace tarvex::flat_draw_test
