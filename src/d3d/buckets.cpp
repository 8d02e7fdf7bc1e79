/*
 * Collects transformed vertices and triangle-list indices in one bucket per texture page, so that
 * faces sharing a page reach the device together. The emitters take slots from the append
 * functions and write screen position, depth, colour and texel coordinates into them; a bucket too
 * full for the next face is drawn first. Whatever is still pending goes out at the end of the
 * scene by page number, not in the order of appending.
 */
#include "d3d/buckets.h"

#include <algorithm>
#include <cmath>

#include "assets/level_state.h"
#include "assets/track.h"
#include "d3d/quad_append.h"
#include "display/errors.h"
#include "display/framework.h"
#include "platform/d3d.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"

namespace tarvex {

D3DTLVERTEX Vertice[D3DBucketCount][D3DBucketVertexMax];
u16 Index[D3DBucketCount][D3DBucketIndexMax];
// Each count doubles as the index of the next free slot.
s32 VerticeCount[D3DBucketCount];
s32 IndexCount[D3DBucketCount];

namespace {

static_assert(D3DBucketCount == D3DTexturePageCount, "one bucket for each texture page");
// At the limits, a bucket of 496 vertices still takes a triangle and ends at 499, and one of 493
// takes a quad and ends at 497.
static_assert(D3DTriangleFlushAbove + 3 < D3DBucketVertexMax, "a triangle always fits after the check");
static_assert(D3DQuadFlushAbove + 4 < D3DBucketVertexMax, "a quad always fits after the check");
static_assert(D3DBucketVertexMax * 3 / 2 <= D3DBucketIndexMax, "six indices for four vertices always fit");

using d3d_quads::BucketPage;

// A failed device call is logged with its text; drawing goes on.
void Checked(HRESULT result, const char* call) {
  if (result != D3D_OK) LogFailedCall(call, result);
}

// The flag word of every bucket draw (the device ignores it).
constexpr DWORD kDrawFlags = 0x00000008u;

}  // namespace

namespace {

// Reserves `count` vertex slots and appends `indexCount` indices (`pattern`,
// offset by the bucket's first free vertex), flushing first above `flushAbove`.
D3DTLVERTEX* Append(s32 page, s32 flushAbove, s32 count, const u16* pattern, s32 indexCount) {
  if (!BucketPage(page)) return nullptr;
  if (VerticeCount[page] > flushAbove) D3D_FlushTPageBucket(page);
  // Read only after the possible flush, which sets the count back to 0.
  const s32 base = VerticeCount[page];
  u16* index = &Index[page][IndexCount[page]];
  // With 8 vertices already in the bucket, a quad adds the indices 8, 9, 10, 8, 10, 11.
  for (s32 i = 0; i < indexCount; ++i) index[i] = static_cast<u16>(base + pattern[i]);
  IndexCount[page] += indexCount;
  // The slots count as used before the caller has written them, so all of them must be filled
  // before this page's next append or flush.
  VerticeCount[page] += count;
  return &Vertice[page][base];
}

constexpr u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr u16 kTriangleIndices[3] = {0, 1, 2};

u32 TintedChannel(s32 channel, int which) {
  u32 value = D3D_ChannelByte(channel);
  if (TintOn()) {
    value += static_cast<u32>(LightningRGB[which]);
    // Without the limit, 200 plus a tint of 100 would give 300 and carry into the neighbouring
    // byte of the packed colour.
    if (value > 255) value = 255;
  }
  return value;
}

// A corner of a generic emitter's face: screen position, depth, the fade and
// the colour, and the texel pair over 255.
void FillCorner(D3DTLVERTEX* out, const TrackVertex& corner, const PolygonUV& uv, u32 alpha) {
  const float z = static_cast<float>(corner.camZ);
  out->sx = static_cast<float>(corner.sx);
  out->sy = static_cast<float>(corner.sy);
  // Must be set before the colour, whose fade is worked out from it.
  out->sz = z / FarClipZf;
  out->rhw = 1.0f / z;
  out->color = D3D_PackColour(corner.r, corner.g, corner.b, D3D_DepthFadeAlpha(out->sz, alpha));
  out->specular = 0;
  // The 16 fraction bits are dropped, so texel 51 gives 0.2 and texel 255 exactly 1.0.
  out->tu = static_cast<float>(uv.u >> 16) / 255.0f;
  out->tv = static_cast<float>(uv.v >> 16) / 255.0f;
}

}  // namespace

s32 D3D_BeginFrame() {
  IDirect3DDevice2* device = d3dappi.lpD3DDevice;
  if (device == nullptr) return 1;
  Checked(device->BeginScene(), "d3dappi.lpD3DDevice->BeginScene()");
  for (const D3DSceneRenderState& s : D3DSceneRenderStates) Checked(device->SetRenderState(s.state, s.value), s.call);
  return 1;
}

s32 D3D_EndFrame() {
  // The buckets must go out while the scene is still open. The loop runs without a device too, so
  // the counts still return to 0.
  for (s32 page = 0; page < D3DBucketCount; ++page) D3D_FlushTPageBucket(page);
  IDirect3DDevice2* device = d3dappi.lpD3DDevice;
  if (device != nullptr) Checked(device->EndScene(), "d3dappi.lpD3DDevice->EndScene()");
  return 1;
}

s32 D3D_FlushTPageBucket(s32 page) {
  if (!BucketPage(page)) return 1;
  IDirect3DDevice2* device = d3dappi.lpD3DDevice;
  if (VerticeCount[page] > 0 && device != nullptr) {
    // Material and texture are device state that outlasts a draw, so both are set again for each
    // page.
    Checked(device->SetLightState(D3DLIGHTSTATE_MATERIAL, d3dappi.lpTextureMatHandle[page]),
            "d3dappi.lpD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL,(DWORD)d3dappi.lpTextureMatHandle[i])");
    Checked(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, d3dappi.TextureHandle[page]),
            "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,d3dappi.TextureHandle[i])");
    Checked(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, Vertice[page],
                                         static_cast<DWORD>(VerticeCount[page]), Index[page],
                                         static_cast<DWORD>(IndexCount[page]), kDrawFlags),
            "d3dappi.lpD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, "
            "(LPVOID)&(Vertice[i]), VerticeCount[i], (LPWORD)&(Index[i]), IndexCount[i], 0x00000008l)");
  }
  // Emptied even when nothing could be drawn; otherwise, without a device, later appends would run
  // past the end of the arrays.
  VerticeCount[page] = 0;
  IndexCount[page] = 0;
  return 1;
}

void D3D_SetViewport(ViewRecord* record) {
  SetViewport(record);
  const ViewRecord& r = *record;
  if (UsesSoftwareRenderer() || d3dappi.lpD3DViewport == nullptr) return;
  D3DVIEWPORT2 v{};
  v.dwSize = sizeof v;
  v.dvMinZ = 0.0f;
  v.dvMaxZ = 1.0f;
  // Read first, so that fields not assigned below, the depth range among them, keep the device's
  // values. The structure's size has to be filled in before the call.
  HRESULT result = d3dappi.lpD3DViewport->GetViewport2(&v);
  if (result != D3D_OK) LogFailedCall("d3dappi.lpD3DViewport->GetViewport2(&v)", result);
  v.dwX = static_cast<DWORD>(r.clipLeft);
  v.dwY = static_cast<DWORD>(r.clipTop);
  v.dwWidth = static_cast<DWORD>(r.width);
  v.dwHeight = static_cast<DWORD>(r.height);
  v.dvClipX = -1.0f;
  v.dvClipWidth = 2.0f;
  v.dvClipHeight = static_cast<float>(r.height) * 2.0f;
  v.dvClipY = static_cast<float>(r.height);
  result = d3dappi.lpD3DViewport->SetViewport2(&v);
  if (result != D3D_OK) LogFailedCall("d3dappi.lpD3DViewport->SetViewport2(&v)", result);
}

D3DTLVERTEX* D3D_AppendQuad(s32 page) { return Append(page, D3DQuadFlushAbove, 4, kQuadIndices, 6); }

D3DTLVERTEX* D3D_AppendTriangle(s32 page) {
  return Append(page, D3DTriangleFlushAbove, 3, kTriangleIndices, 3);
}

u32 D3D_DepthFadeAlpha(float sz, u32 alpha) {
  const double depth = sz;
  if (depth > 0.9) return 0;
  // The factor 1275 is 255 / 0.2, the full alpha over the width of the fade. A depth of 0.8 gives
  // about -127.5, cut to -127 and returned as 127.
  if (depth > 0.7) return static_cast<u32>(std::abs(std::trunc((depth - 0.9) * 1275.0)));
  return alpha;
}

// The shift comes before the clamp: 256 << 13 becomes 256 and then 255, and a negative channel
// ends at 0.
u32 D3D_ChannelByte(s32 channel) { return static_cast<u32>(std::clamp(channel >> 13, 0, 255)); }

D3DCOLOR D3D_PackColour(s32 red, s32 green, s32 blue, u32 alpha) {
  return alpha << 24 | TintedChannel(red, 0) << 16 | TintedChannel(green, 1) << 8 | TintedChannel(blue, 2);
}

// Corner k takes texel pair k, and the corners must run around the outline, or the triangles 0-1-2
// and 0-2-3 would not cover the quad.
void D3D_AddQuad(const TrackPolygon* polygon, const TrackVertex* corner0, const TrackVertex* corner1,
                 const TrackVertex* corner2, const TrackVertex* corner3, u32 alpha) {
  D3DTLVERTEX* out = D3D_AppendQuad(polygon->page);
  if (out == nullptr) return;
  const TrackVertex* corners[4] = {corner0, corner1, corner2, corner3};
  for (int k = 0; k < 4; ++k) FillCorner(&out[k], *corners[k], polygon->uv[k], alpha);
}

void D3D_AddTriangle(const TrackPolygon* polygon, const TrackVertex* corner0,
                     const TrackVertex* corner1, const TrackVertex* corner2, u32 alpha) {
  D3DTLVERTEX* out = D3D_AppendTriangle(polygon->page);
  if (out == nullptr) return;
  const TrackVertex* corners[3] = {corner0, corner1, corner2};
  for (int k = 0; k < 3; ++k) FillCorner(&out[k], *corners[k], polygon->uv[k], alpha);
}

}  // namespace tarvex
