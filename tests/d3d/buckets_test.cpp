// The draw buckets and the Direct3D frame, seen through the device trace of
// the stand-in: a scene's render states, the flush of each bucket (material,
// texture, one indexed draw) in page order, the thresholds at which a full
// bucket is drawn before a face is added, the vertex rules of the generic
// emitters (depth fade, colour packing with the lightning tint, texel
// scale), failed calls logged with their texts, and the texel table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/frame_device.h"
#include "d3d/tex_coords.h"
#include "display/errors.h"
#include "display/framework.h"
#include "platform/d3d.h"
#include "platform/d3d_trace.h"
#include "race/effects/weather.h"
#include "race/saved_globals.h"
#include "base/debug_log.h"

namespace tarvex {
namespace {

using framedev::FrameDeviceTest;
using Kind = D3DTraceEvent::Kind;

// Fixture for the draw tests: the base fixture supplies the traced device, and this class adds
// known globals. Depth divides by 1000, the lightning tint starts off, and the handles differ from
// page to page, so a draw with the wrong material or texture shows up in the trace.
class BucketsTest : public FrameDeviceTest {
 protected:
  void SetUp() override {
    FrameDeviceTest::SetUp();
    saved_.KeepAll(FarClipZf, LightningFrames, LightningRGB, LightningLight);
    // With the far plane at 1000, a corner at camZ 950 gets sz 0.95, so the tests can write depths
    // as thousandths.
    FarClipZf = 1000.0f;
    LightningFrames = 0;
    for (s32 p = 0; p < D3DBucketCount; ++p) {
      // The two ranges do not overlap: page 3 has texture handle 0x103 and material handle 0x203,
      // so a mix-up of the two fails as surely as a wrong page.
      d3dappi.TextureHandle[p] = 0x100 + static_cast<u32>(p);
      d3dappi.lpTextureMatHandle[p] = 0x200 + static_cast<u32>(p);
    }
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the globals go back before the base fixture takes down
    // its own state.
    saved_.Restore();
    FrameDeviceTest::TearDown();
  }

  // Fills page's bucket with exactly `count` vertices (up to 497) through the
  // append rule: triangles first, then quads, so nothing is flushed.
  static void FillBucket(s32 page, s32 count) {
    // The callers append faces without writing their corners, so the page's vertices are zeroed
    // first to give the draws known contents.
    std::memset(Vertice[page], 0, sizeof Vertice[page]);
    // Finds the smallest number of triangles that leaves a multiple of four for the quads. For 493
    // that is 3 triangles (9 vertices) and 121 quads (484). Counts of 1, 2 and 5 have no such
    // split and fail the last check.
    s32 triangles = 0;
    while ((count - 3 * triangles) % 4 != 0) ++triangles;
    for (s32 i = 0; i < triangles; ++i) ASSERT_NE(D3D_AppendTriangle(page), nullptr);
    // The last quad goes in at count - 4 vertices, at most 493, which is the highest fill that
    // still takes a quad without a flush.
    for (s32 i = 0; i < (count - 3 * triangles) / 4; ++i) ASSERT_NE(D3D_AppendQuad(page), nullptr);
    // Holds only if the bucket was empty on entry. A failed ASSERT here leaves this helper alone;
    // the calling test runs on.
    ASSERT_EQ(VerticeCount[page], count);
  }

  // Holds the values from before SetUp until TearDown puts them back.
  testing::SavedGlobals saved_;
};

TEST_F(BucketsTest, AnEmptySceneIsBeginSceneTheNineStatesInOrderAndEndScene) {
  D3DTraceStart();
  EXPECT_EQ(D3D_BeginFrame(), 1);
  EXPECT_EQ(D3D_EndFrame(), 1);
  const std::vector<D3DTraceEvent> trace = D3DTraceStop();
  struct State {
    u32 state, value;
  };
  // The order matters as well as the values, since the trace is compared position by position. The
  // expected log of the failed calls further down follows the same order.
  const State states[] = {
      {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},         {D3DRENDERSTATE_COLORKEYENABLE, 1},
      {D3DRENDERSTATE_ALPHABLENDENABLE, 1},            {D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA},
      {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP}, {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST},
      {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},  {D3DRENDERSTATE_ALPHATESTENABLE, 1},
      {D3DRENDERSTATE_SUBPIXELX, 1},
  };
  // Nine states plus BeginScene and EndScene make 11 events. This is an ASSERT because the loop
  // indexes the trace by position.
  ASSERT_EQ(trace.size(), std::size(states) + 2);
  EXPECT_EQ(trace.front().kind, Kind::BeginScene);
  for (std::size_t i = 0; i < std::size(states); ++i) {
    // Index i + 1 skips the BeginScene event at the front.
    EXPECT_EQ(trace[i + 1].kind, Kind::RenderState) << i;
    EXPECT_EQ(trace[i + 1].state, states[i].state) << i;
    EXPECT_EQ(trace[i + 1].value, states[i].value) << i;
  }
  EXPECT_EQ(trace.back().kind, Kind::EndScene);
}

TEST_F(BucketsTest, EndFrameFlushesTheFilledBucketsInPageOrderAndEmptiesThem) {
  // A filter changed inside the scene is in force for the draws after it;
  // the next scene starts with nearest again.
  D3DTraceStart();
  D3D_BeginFrame();
  // Pages are filled in the order 40, 3, 7, 7, so draws in page order cannot come from the order
  // of appending. Page 7 gets two faces to show that they share one draw.
  D3D_AppendQuad(40);
  D3D_AppendTriangle(3);
  D3D_AppendQuad(7);
  D3D_AppendTriangle(7);
  // Set after the faces are appended but before EndFrame draws them, so all three draws must
  // report the linear filter.
  device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  D3D_EndFrame();
  std::vector<D3DTraceEvent> trace = D3DTraceStop();
  std::vector<D3DTraceEvent> flushes;
  for (const D3DTraceEvent& e : trace) {
    // Keeps the three events of a flush and drops the frame's own render states, which would
    // otherwise sit between the scene's start and the first material.
    if (e.kind == Kind::LightState || e.kind == Kind::Draw ||
        (e.kind == Kind::RenderState && e.state == D3DRENDERSTATE_TEXTUREHANDLE)) {
      flushes.push_back(e);
    }
  }
  struct Flush {
    s32 page;
    std::size_t vertices;
    std::vector<u16> indices;
  };
  // A quad becomes triangles 0,1,2 and 0,2,3. On page 7 the quad takes vertices 0 to 3, so the
  // triangle after it is numbered from 4, giving 7 vertices and 9 indices.
  const Flush expected[] = {
      {3, 3, {0, 1, 2}},
      {7, 7, {0, 1, 2, 0, 2, 3, 4, 5, 6}},
      {40, 4, {0, 1, 2, 0, 2, 3}},
  };
  // Three pages with three events each make 9, which also proves that the untouched pages sent
  // nothing. The loop's 3 * i indexing relies on it.
  ASSERT_EQ(flushes.size(), 3 * std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const s32 p = expected[i].page;
    const D3DTraceEvent& material = flushes[3 * i];
    const D3DTraceEvent& texture = flushes[3 * i + 1];
    const D3DTraceEvent& draw = flushes[3 * i + 2];
    EXPECT_EQ(material.kind, Kind::LightState) << p;
    EXPECT_EQ(material.state, D3DLIGHTSTATE_MATERIAL) << p;
    EXPECT_EQ(material.value, 0x200u + static_cast<u32>(p));
    EXPECT_EQ(texture.kind, Kind::RenderState) << p;
    EXPECT_EQ(texture.value, 0x100u + static_cast<u32>(p));
    ASSERT_EQ(draw.kind, Kind::Draw) << p;
    EXPECT_EQ(draw.primitive, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.textureHandle, 0x100u + static_cast<u32>(p));
    EXPECT_EQ(draw.magFilter, D3DFILTER_LINEAR);
    EXPECT_EQ(draw.minFilter, D3DFILTER_NEAREST);
    EXPECT_EQ(draw.indices, expected[i].indices) << p;
    EXPECT_EQ(draw.vertices.size(), expected[i].vertices) << p;
  }
  EXPECT_EQ(trace.back().kind, Kind::EndScene);
  for (s32 p = 0; p < D3DBucketCount; ++p) {
    EXPECT_EQ(VerticeCount[p], 0) << p;
    EXPECT_EQ(IndexCount[p], 0) << p;
  }

  // No filter is set in this scene, so nearest can only come from the states sent at its start.
  const std::vector<D3DTraceEvent> next = SceneDraws([] { D3D_AppendQuad(3); });
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].magFilter, D3DFILTER_NEAREST);
}

// Pins the thresholds from both sides. A quad still fits at 493 held vertices but forces a flush
// at 494; a triangle fits at 496 and forces one at 497.
TEST_F(BucketsTest, AFullBucketIsDrawnBeforeTheFaceThatWouldOverfillIt) {
  struct Case {
    s32 held;
    bool quad;
    bool flushed;
  };
  const Case cases[] = {
      {493, true, false}, {494, true, true},  {494, false, false},
      {496, false, false}, {497, false, true}, {497, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.held << (c.quad ? " + quad" : " + triangle"));
    const s32 page = 11;
    D3DTraceStart();
    D3D_BeginFrame();
    FillBucket(page, c.held);
    // Read before the append, because a flush resets the count. For 494 vertices it is 2 triangles
    // and 122 quads: 6 + 732 = 738 indices.
    const s32 heldIndices = IndexCount[page];
    D3DTLVERTEX* slots = c.quad ? D3D_AppendQuad(page) : D3D_AppendTriangle(page);
    // The trace stops before EndFrame, so a draw found here was caused by the append itself and
    // not by the end of the scene.
    const std::vector<D3DTraceEvent> early = Draws(D3DTraceStop());
    const s32 added = c.quad ? 4 : 3;
    // First vertex number of the new face: 0 if the bucket was emptied to make room, otherwise
    // right after the held vertices.
    const s32 base = c.flushed ? 0 : c.held;
    ASSERT_EQ(early.size(), c.flushed ? 1u : 0u);
    if (c.flushed) {
      EXPECT_EQ(early[0].vertices.size(), static_cast<std::size_t>(c.held));
      EXPECT_EQ(early[0].indices.size(), static_cast<std::size_t>(heldIndices));
    }
    EXPECT_EQ(slots, &Vertice[page][base]);
    EXPECT_EQ(VerticeCount[page], base + added);
    // The fullest case is 496 + 3 = 499 vertices, still strictly below the limit.
    EXPECT_LT(VerticeCount[page], D3DBucketVertexMax);
    // The new face's indices are the last ones in the page: 6 for a quad, 3 for a triangle. They
    // must count from base, so after a flush they start at 0 again.
    const u16* tail = &Index[page][IndexCount[page] - (c.quad ? 6 : 3)];
    if (c.quad) {
      const u16 want[6] = {static_cast<u16>(base), static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                           static_cast<u16>(base), static_cast<u16>(base + 2), static_cast<u16>(base + 3)};
      EXPECT_EQ(std::memcmp(tail, want, sizeof want), 0);
    } else {
      const u16 want[3] = {static_cast<u16>(base), static_cast<u16>(base + 1), static_cast<u16>(base + 2)};
      EXPECT_EQ(std::memcmp(tail, want, sizeof want), 0);
    }
    // Empties the page for the next case, as FillBucket needs an empty bucket to reach its exact
    // count.
    D3D_EndFrame();
  }
}

TEST_F(BucketsTest, EmptyBucketsAndPagesOutsideTheBucketsSendNothing) {
  // An empty bucket makes no device call, and its index count is cleared
  // all the same; a page number past the 52 buckets touches none of them.
  IndexCount[5] = 7;
  D3DTraceStart();
  EXPECT_EQ(D3D_FlushTPageBucket(5), 1);
  // Both ends of the range are tried, -1 and the first number past the last page. The flush
  // reports success, while the append calls return null for such pages.
  EXPECT_EQ(D3D_FlushTPageBucket(-1), 1);
  EXPECT_EQ(D3D_FlushTPageBucket(D3DBucketCount), 1);
  EXPECT_EQ(D3D_AppendQuad(D3DBucketCount), nullptr);
  EXPECT_EQ(D3D_AppendTriangle(-1), nullptr);
  TrackPolygon polygon{};
  polygon.page = 200;
  TrackVertex corner{};
  // An ordinary depth, since rhw is 1 / camZ; the page number is then the one thing out of range
  // in these calls.
  corner.camZ = 10;
  D3D_AddQuad(&polygon, &corner, &corner, &corner, &corner, 255);
  D3D_AddTriangle(&polygon, &corner, &corner, &corner, 255);
  EXPECT_TRUE(D3DTraceStop().empty());
  EXPECT_EQ(IndexCount[5], 0);
  for (s32 p = 0; p < D3DBucketCount; ++p) EXPECT_EQ(VerticeCount[p], 0) << p;
}

// Builds a projected corner. Colour channels carry 13 fraction bits, so full light is 255 << 13;
// fields not given stay zero.
TrackVertex Corner(s32 sx, s32 sy, s32 z, s32 r, s32 g, s32 b) {
  TrackVertex v{};
  v.sx = sx;
  v.sy = sy;
  v.camZ = z;
  v.r = r;
  v.g = g;
  v.b = b;
  return v;
}

TEST_F(BucketsTest, GenericQuadCornersFadeWithDepthAndScaleTexelsOver255) {
  // sz = z / 1000: 0.95 is past the fade, 0.8 inside it, 0.7 and nearer keep
  // the caller's alpha (200 here, to tell it from the fade's 255).
  TrackPolygon polygon{};
  polygon.page = 9;
  polygon.uv[0] = {0, 0};
  polygon.uv[1] = {255 << 16, 0};
  // Texel coordinates carry 16 fraction bits. The fraction 0xFFFF must be dropped, not rounded up:
  // 51 / 255 gives 0.2, where 52 would give about 0.204.
  polygon.uv[2] = {(51 << 16) + 0xFFFF, 255 << 16};
  polygon.uv[3] = {0, 128 << 16};
  const TrackVertex c0 = Corner(10, 20, 950, 255 << 13, 0, 0);
  const TrackVertex c1 = Corner(30, 20, 800, 0, 128 << 13, 0);
  // The 8191 is the largest 13-bit fraction; blue must still pack as 64 (0x40), not 65.
  const TrackVertex c2 = Corner(30, 40, 700, 0, 0, (64 << 13) + 8191);
  const TrackVertex c3 = Corner(10, 40, 300, 12 << 13, 34 << 13, 56 << 13);
  const std::vector<D3DTraceEvent> draws =
      SceneDraws([&] { D3D_AddQuad(&polygon, &c0, &c1, &c2, &c3, 200); });
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 4u);
  EXPECT_EQ(draws[0].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));
  const D3DTLVERTEX* v = draws[0].vertices.data();
  EXPECT_EQ(v[0].color, 0x00FF0000u);
  // Depth 0.8 gives (0.8 - 0.9) x 1275 = -127.5, cut to 127, and the caller's 200 is not used. The
  // corner at 0.7 below keeps 200, because the fade starts just beyond that depth.
  EXPECT_EQ(v[1].color, 127u << 24 | 0x008000u);
  EXPECT_EQ(v[2].color, 200u << 24 | 0x000040u);
  EXPECT_EQ(v[3].color, 200u << 24 | 12u << 16 | 34u << 8 | 56u);
  const float sz[4] = {0.95f, 0.8f, 0.7f, 0.3f};
  const float z[4] = {950.0f, 800.0f, 700.0f, 300.0f};
  const float tu[4] = {0.0f, 1.0f, 0.2f, 0.0f};
  const float tv[4] = {0.0f, 0.0f, 1.0f, 128.0f / 255.0f};
  const float sx[4] = {10, 30, 30, 10};
  const float sy[4] = {20, 20, 40, 40};
  for (int k = 0; k < 4; ++k) {
    // Screen positions are copied whole numbers and compared exactly; the divided values below
    // allow for float rounding.
    EXPECT_EQ(v[k].sx, sx[k]) << k;
    EXPECT_EQ(v[k].sy, sy[k]) << k;
    EXPECT_FLOAT_EQ(v[k].sz, sz[k]) << k;
    EXPECT_FLOAT_EQ(v[k].rhw, 1.0f / z[k]) << k;
    EXPECT_FLOAT_EQ(v[k].tu, tu[k]) << k;
    EXPECT_FLOAT_EQ(v[k].tv, tv[k]) << k;
    EXPECT_EQ(v[k].specular, 0u) << k;
  }
}

TEST_F(BucketsTest, TheDepthFadeAcrossItsZone) {
  struct Case {
    float sz;
    u32 alpha;
  };
  // |trunc((sz - 0.9) x 1275)| in double precision from the float depth.
  const Case cases[] = {{0.0f, 255}, {0.7f, 255}, {0.70001f, 254}, {0.75f, 191},
                        {0.8f, 127}, {0.9f, 0},   {0.95f, 0},      {1.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(D3D_DepthFadeAlpha(c.sz, 255), c.alpha) << c.sz;
  EXPECT_EQ(D3D_DepthFadeAlpha(0.5f, 17), 17u);
  // Inside the zone the fade replaces the caller's alpha and does not scale it, so a face passed
  // in at 17 comes out at 127.
  EXPECT_EQ(D3D_DepthFadeAlpha(0.8f, 17), 127u);
}

TEST_F(BucketsTest, TheLightningTintIsAddedAndLimitedOnlyWhileItIsOn) {
  TrackPolygon polygon{};
  polygon.page = 20;
  const TrackVertex c0 = Corner(0, 0, 100, 250 << 13, 100 << 13, 255 << 13);
  const TrackVertex c1 = Corner(8, 0, 100, 0, 0, 0);
  LightningRGB[0] = 40;
  LightningRGB[1] = 20;
  LightningRGB[2] = 0;
  // The emitters of faces with packed colours add the tint in bytes, not
  // the flash's light in the 13-bit scale.
  LightningLight[0] = LightningLight[1] = LightningLight[2] = 100 << 13;
  struct Case {
    s32 flash;
    D3DCOLOR first, second;
  };
  // With the flash on, red 250 + 40 stops at 255, green 100 + 20 is 120 (0x78), and blue 255 + 0
  // stays full. The black corner shows the bare tint, 0x281400.
  const Case cases[] = {
      {0, 0xFFFA64FFu, 0xFF000000u},
      {3, 0xFFFF78FFu, 0xFF281400u},
  };
  for (const Case& c : cases) {
    LightningFrames = c.flash;
    const std::vector<D3DTraceEvent> draws =
        SceneDraws([&] { D3D_AddTriangle(&polygon, &c0, &c1, &c1, 255); });
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    EXPECT_EQ(draws[0].vertices[0].color, c.first) << c.flash;
    EXPECT_EQ(draws[0].vertices[1].color, c.second) << c.flash;
  }
}

// The emerald course's colour cycle peaks at (256 << 13) + 32: the channel
// shows at full light, not wrapped to 0 with its carry in the byte above.
TEST_F(BucketsTest, AChannelPastFullLightPacksAsFullWithOrWithoutTheTint) {
  LightningRGB[0] = 40;
  LightningRGB[1] = LightningRGB[2] = 0;
  // Shifted down by 13 bits this is 256, or 0x100, one more than a byte holds.
  const s32 crest = (256 << 13) + 32;
  struct Case {
    s32 flash, red, green, blue;
    D3DCOLOR packed;
  };
  // The cases cover a value just past full, one far past it (300), a negative one that must pack
  // as 0, and a full channel with 40 of tint on top. Alpha 0x80 would show a carry out of red.
  const Case cases[] = {
      {0, crest, 128 << 13, 0, 0x80FF8000u},
      {0, crest, crest, crest, 0x80FFFFFFu},
      {0, 300 << 13, -1, 255 << 13, 0x80FF00FFu},
      {3, crest, 0, 0, 0x80FF0000u},
  };
  for (const Case& c : cases) {
    LightningFrames = c.flash;
    EXPECT_EQ(D3D_PackColour(c.red, c.green, c.blue, 0x80), c.packed) << c.flash << " " << c.red;
  }
  TrackPolygon polygon{};
  polygon.page = 20;
  LightningFrames = 0;
  // The same limit seen through a whole triangle: depth 100 is nearer than the fade, so alpha
  // stays 255, and green 0 would reveal a carry out of blue.
  const TrackVertex c0 = Corner(0, 0, 100, crest, 0, crest);
  const std::vector<D3DTraceEvent> draws = SceneDraws([&] { D3D_AddTriangle(&polygon, &c0, &c0, &c0, 255); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertices[0].color, 0xFFFF00FFu);
}

// A device whose every call fails, and which keeps the arrays each draw was
// given.
class BucketsFailingDevice final : public IDirect3DDevice2 {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
  // The object lives on the test's stack, so reference counts are not kept and Release destroys
  // nothing.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AddViewport(IDirect3DViewport2*) override { return kFailure; }
  HRESULT DeleteViewport(IDirect3DViewport2*) override { return kFailure; }
  HRESULT SetCurrentViewport(IDirect3DViewport2*) override { return kFailure; }
  HRESULT GetCurrentViewport(IDirect3DViewport2**) override { return kFailure; }
  HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK, void*) override { return kFailure; }
  HRESULT BeginScene() override { return kFailure; }
  HRESULT EndScene() override { return kFailure; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return kFailure; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return kFailure; }
  HRESULT SetLightState(D3DLIGHTSTATETYPE, DWORD) override { return kFailure; }
  HRESULT GetLightState(D3DLIGHTSTATETYPE, DWORD*) override { return kFailure; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void* vertices, DWORD vertexCount,
                               WORD* indices, DWORD indexCount, DWORD) override {
    drawnVertices.push_back(vertices);
    drawnIndices.push_back(indices);
    counts.push_back({vertexCount, indexCount});
    return kFailure;
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void*, DWORD, DWORD) override { return kFailure; }

  // One code for all the scene, state and draw calls, so the logged failures all end in the same
  // text.
  static constexpr HRESULT kFailure = D3DERR_SCENE_BEGIN_FAILED;
  std::vector<const void*> drawnVertices;
  std::vector<const void*> drawnIndices;
  std::vector<std::pair<DWORD, DWORD>> counts;
};

TEST_F(BucketsTest, FailedCallsAreLoggedWithTheirTextsAndDrawingGoesOn) {
  BucketsFailingDevice failing;
  d3dappi.lpD3DDevice = &failing;
  // The whole log file is compared below, so the flag is set before the first call that can log.
  FirstLogMessage = 1;
  D3D_BeginFrame();
  D3D_AppendQuad(6);
  D3D_EndFrame();
  // Put back before the first ASSERT: an early return would otherwise leave the global pointing at
  // a destroyed local object.
  d3dappi.lpD3DDevice = device_;

  // The draw is made straight from the bucket's own arrays, and the bucket
  // is empty after the failed draw.
  ASSERT_EQ(failing.drawnVertices.size(), 1u);
  EXPECT_EQ(failing.drawnVertices[0], static_cast<const void*>(Vertice[6]));
  EXPECT_EQ(failing.drawnIndices[0], static_cast<const void*>(Index[6]));
  EXPECT_EQ(failing.counts[0], (std::pair<DWORD, DWORD>{4, 6}));
  EXPECT_EQ(VerticeCount[6], 0);
  EXPECT_EQ(IndexCount[6], 0);

  // Read in binary so that line ends are compared exactly as they were written.
  std::ifstream in("tarvex.log", std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  const std::string failure = std::string(" - ") + D3DAppErrorToString(BucketsFailingDevice::kFailure);
  // The texts are matched character for character, including spacing and the index name i. Their
  // order is the scene's: begin, nine states, then material, texture and draw of the one filled
  // page, then end. A failed BeginScene therefore does not cut the scene short.
  const char* calls[] = {
      "d3dappi.lpD3DDevice->BeginScene()",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, (DWORD) D3DFILTER_NEAREST)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, (DWORD) D3DFILTER_NEAREST)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1)",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_SUBPIXELX, 1)",
      "d3dappi.lpD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL,(DWORD)d3dappi.lpTextureMatHandle[i])",
      "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,d3dappi.TextureHandle[i])",
      ("d3dappi.lpD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, (LPVOID)&(Vertice[i]), "
       "VerticeCount[i], (LPWORD)&(Index[i]), IndexCount[i], 0x00000008l)"),
      "d3dappi.lpD3DDevice->EndScene()",
  };
  std::string expected;
  // The entries are joined with nothing between them, so a line end can only come from the error
  // text itself.
  for (const char* call : calls) expected += call + failure;
  EXPECT_EQ(log.str(), expected);

  // The next scene on a working device draws as usual.
  const std::vector<D3DTraceEvent> draws = SceneDraws([] { D3D_AppendTriangle(6); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertices.size(), 3u);
}

TEST(TexCoordTable, EachEntryFallsJustInsideTheEdgeOfItsOwnTexel) {
  testing::SavedGlobals saved;
  saved.Keep(TexCoordTable);
  D3D_InitTexCoordTable();
  // Entries are 0.0005 inside an edge: entry 1 is 2 / 256 - 0.0005 = 0.0073125, and entry 254 is
  // 254 / 256 + 0.0005 = 0.9926875.
  EXPECT_FLOAT_EQ(TexCoordTable[0], 0.0005f);
  EXPECT_FLOAT_EQ(TexCoordTable[1], 0.0073125f);
  EXPECT_FLOAT_EQ(TexCoordTable[254], 0.9926875f);
  EXPECT_FLOAT_EQ(TexCoordTable[255], 0.9995f);
  // Even entries lie just past the texel's near edge, odd ones just short
  // of its far edge: a cell from an even to an odd texel samples itself.
  for (int i = 0; i < 256; ++i) {
    const float texel = TexCoordTable[i] * 256.0f;
    EXPECT_EQ(static_cast<int>(std::floor(texel)), i) << i;
    // Adding the low bit picks the edge: texel 254 is measured from 254, texel 255 from 256.
    const float edge = static_cast<float>(i + (i & 1));
    // The inset of 0.0005 is 0.128 of a texel, which the tolerance of 0.2 admits; the floor check
    // above makes sure it lies on the inner side.
    EXPECT_NEAR(texel, edge, 0.2f) << i;
  }
}

}  // namespace
}  // namespace tarvex
