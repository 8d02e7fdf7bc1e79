// The Direct3D device: viewports, scenes, render and light states, texture
// format enumeration, and the drawing of transformed-and-lit triangles into
// its back buffer through OpenGL.
#include <algorithm>
#include <utility>

#include "platform/d3d_internal.h"
#include "platform/d3d_trace.h"

namespace tarvex::dd {

namespace {

// The cast is unchecked, so the pointer has to come from this implementation's own viewports. Null
// stays null, which lets callers test the result instead of the argument.
ViewportObject* Of(IDirect3DViewport2* v) { return static_cast<ViewportObject*>(v); }

// Right and bottom are exclusive. Rectangles that don't meet collapse to zero size instead of a
// negative one: spans 0..10 and 20..30 give left 20 and right 10, and right is then raised to 20.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void TraceState(D3DTraceEvent::Kind kind, u32 state, u32 value) {
  if (!D3DTraceOn()) return;
  D3DTraceEvent e;
  e.kind = kind;
  e.state = state;
  e.value = value;
  D3DTraceAdd(std::move(e));
}

// The sums are made in 64 bits and then capped, so a huge viewport can't wrap round. With dwX
// 0xFFFFFFF0 and dwWidth 0x20 a 32-bit sum would be 0x10; here both edges become 0x7FFFFFFF and
// the rectangle is empty.
RECT ViewportRect(const D3DVIEWPORT2& v) {
  auto clampLong = [](u64 x) { return static_cast<LONG>(std::min<u64>(x, 0x7FFFFFFF)); };
  return RECT{clampLong(v.dwX), clampLong(v.dwY), clampLong(static_cast<u64>(v.dwX) + v.dwWidth),
              clampLong(static_cast<u64>(v.dwY) + v.dwHeight)};
}

}  // namespace

// The device holds a reference on its owner and on its target until the destructor gives them
// back.
DeviceObject::DeviceObject(DirectDrawObject* owner, SurfaceObject* target, const ProfileDevice& device)
    : owner_(owner), target_(target), device_(device) {
  static_cast<IDirectDraw2*>(owner_)->AddRef();
  target_->AddRef();
  // Defaults go straight into the array, so they leave no trace events as SetRenderState would.
  // ZENABLE starts on only if the target already has a Z-buffer.
  auto set = [this](D3DRENDERSTATETYPE s, DWORD v) { renderStates_[s] = v; };
  set(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_WRAP);
  set(D3DRENDERSTATE_ZENABLE, target_->zbuffer() != nullptr ? 1u : 0u);
  set(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
  set(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
  set(D3DRENDERSTATE_PLANEMASK, 0xFFFFFFFFu);
  set(D3DRENDERSTATE_ZWRITEENABLE, 1);
  set(D3DRENDERSTATE_LASTPIXEL, 1);
  set(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
  set(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST);
  set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
  set(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  set(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
  set(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
  set(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS);
  set(D3DRENDERSTATE_SPECULARENABLE, 1);
  lightStates_[D3DLIGHTSTATE_COLORMODEL] = D3DCOLOR_RGB;
}

DeviceObject::~DeviceObject() {
  // The list is emptied before any Release runs, so nothing reached from a Release can find this
  // device's viewports half torn down.
  std::vector<ViewportObject*> viewports;
  viewports.swap(viewports_);
  for (ViewportObject* v : viewports) {
    // A viewport the caller still holds outlives the device, so its back pointer is cleared first.
    v->device() = nullptr;
    v->Release();
  }
  // The framebuffer goes while the context is still there. ReleaseGl comes last because dropping
  // the last reference destroys the context, which the target's own textures may need for their
  // deletion.
  DeleteFramebuffer(framebuffer_);
  target_->Release();
  static_cast<IDirectDraw2*>(owner_)->Release();
  ReleaseGl();
}

HRESULT DeviceObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirect3DDevice2) {
    *out = static_cast<IDirect3DDevice2*>(this);
    ++refs_;
    return D3D_OK;
  }
  return E_NOINTERFACE;
}

ULONG DeviceObject::AddRef() { return ++refs_; }

ULONG DeviceObject::Release() {
  // The count is kept in a local because the member is gone after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT DeviceObject::AddViewport(IDirect3DViewport2* viewport) {
  ViewportObject* v = Of(viewport);
  // A viewport belongs to one device at a time, so adding it again, here or to another device,
  // fails until it is deleted from the first.
  if (v == nullptr || v->device() != nullptr) return DDERR_INVALIDPARAMS;
  v->AddRef();
  v->device() = this;
  viewports_.push_back(v);
  return D3D_OK;
}

HRESULT DeviceObject::DeleteViewport(IDirect3DViewport2* viewport) {
  ViewportObject* v = Of(viewport);
  auto it = std::find(viewports_.begin(), viewports_.end(), v);
  if (v == nullptr || it == viewports_.end()) return DDERR_INVALIDPARAMS;
  viewports_.erase(it);
  // current_ holds no reference of its own and relies on the one in viewports_, so it must be
  // cleared before that one is released.
  if (current_ == v) current_ = nullptr;
  v->device() = nullptr;
  // Released last, since this may destroy the viewport.
  v->Release();
  return D3D_OK;
}

void DeviceObject::ViewportGone(ViewportObject* viewport) {
  if (current_ == viewport) current_ = nullptr;
}

HRESULT DeviceObject::SetCurrentViewport(IDirect3DViewport2* viewport) {
  ViewportObject* v = Of(viewport);
  // Only an added viewport can be current; that is what keeps the uncounted current_ pointer
  // valid.
  if (v == nullptr || std::find(viewports_.begin(), viewports_.end(), v) == viewports_.end()) {
    return DDERR_INVALIDPARAMS;
  }
  current_ = v;
  return D3D_OK;
}

HRESULT DeviceObject::GetCurrentViewport(IDirect3DViewport2** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = current_;
  // The caller's pointer has already been set to null here, and no reference is taken.
  if (current_ == nullptr) return D3DERR_NOCURRENTVIEWPORT;
  current_->AddRef();
  return D3D_OK;
}

HRESULT DeviceObject::EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  // The loop walks a local copy, so it stays valid whatever the callback does to the device.
  const std::vector<DDPIXELFORMAT> formats = device_.textureFormats;
  for (const DDPIXELFORMAT& pf : formats) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddpfPixelFormat = pf;
    if (callback(&desc, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT DeviceObject::BeginScene() {
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  inScene_ = true;
  TraceState(D3DTraceEvent::Kind::BeginScene, 0, 0);
  return D3D_OK;
}

HRESULT DeviceObject::EndScene() {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene_ = false;
  TraceState(D3DTraceEvent::Kind::EndScene, 0, 0);
  return D3D_OK;
}

HRESULT DeviceObject::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The state number indexes the array directly, so this check keeps the write inside it. The
  // value itself is stored as given and read at the next Draw.
  if (state >= D3DRenderStateCount) return DDERR_INVALIDPARAMS;
  renderStates_[state] = value;
  TraceState(D3DTraceEvent::Kind::RenderState, state, value);
  return D3D_OK;
}

HRESULT DeviceObject::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= D3DRenderStateCount || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT DeviceObject::SetLightState(D3DLIGHTSTATETYPE state, DWORD value) {
  if (state >= D3DLightStateCount) return DDERR_INVALIDPARAMS;
  // Light states are kept for GetLightState and the trace; Draw doesn't read them.
  lightStates_[state] = value;
  TraceState(D3DTraceEvent::Kind::LightState, state, value);
  return D3D_OK;
}

HRESULT DeviceObject::GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) {
  if (state >= D3DLightStateCount || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = lightStates_[state];
  return D3D_OK;
}

HRESULT DeviceObject::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType,
                                           void* vertices, DWORD vertexCount, WORD* indices,
                                           DWORD indexCount, DWORD flags) {
  (void)flags;
  if (indices == nullptr && indexCount > 0) return DDERR_INVALIDPARAMS;
  return Draw(type, vertexType, vertices, vertexCount, indices, indexCount);
}

HRESULT DeviceObject::DrawPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                                    DWORD vertexCount, DWORD flags) {
  (void)flags;
  // Indices are 16 bits wide: 65536 vertices use 0 to 65535, and one more would wrap back to 0.
  if (vertexCount > 65536) return DDERR_INVALIDPARAMS;
  std::vector<WORD> sequence(vertexCount);
  for (DWORD i = 0; i < vertexCount; ++i) sequence[i] = static_cast<WORD>(i);
  return Draw(type, vertexType, vertices, vertexCount, sequence.data(), vertexCount);
}

// Checks the call, turns any primitive into a triangle list, records it, binds the target, gathers
// the render states into a DrawState and hands everything to DrawTriangles. The order of the
// checks decides which error a call with several mistakes gets.
HRESULT DeviceObject::Draw(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, const void* vertices,
                           DWORD vertexCount, const WORD* indices, DWORD indexCount) {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  if (vertexType != D3DVT_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) {
    return D3DERR_INVALIDPRIMITIVETYPE;
  }
  if (vertices == nullptr && vertexCount > 0) return DDERR_INVALIDPARAMS;
  if (current_ == nullptr) return D3DERR_NOCURRENTVIEWPORT;
  if (!current_->hasData()) return D3DERR_VIEWPORTDATANOTSET;
  if (target_->lost()) return DDERR_SURFACELOST;
  if (target_->locked()) return DDERR_SURFACEBUSY;
  // Every index is checked before use, even those of an incomplete last triangle, so OpenGL never
  // fetches past the copied vertices.
  for (DWORD i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  }

  // A list is drawn from the caller's indices; strips and fans become lists
  // (each triangle's first vertex gives its flat colour, and a strip's odd
  // triangles are turned to keep the winding).
  const WORD* list = indices;
  // Leftover indices of a list are dropped: 8 indices draw 6, two triangles.
  DWORD listCount = indexCount - indexCount % 3;
  if (type != D3DPT_TRIANGLELIST) {
    scratch_.clear();
    // Starting at 2 means fewer than three indices yield no triangles. Indices 0 1 2 3 4 as a
    // strip give (0,1,2), (2,1,3), (2,3,4); as a fan they give (0,1,2), (0,2,3), (0,3,4).
    for (DWORD i = 2; i < indexCount; ++i) {
      if (type == D3DPT_TRIANGLEFAN) {
        scratch_.insert(scratch_.end(), {indices[0], indices[i - 1], indices[i]});
      } else if ((i & 1) == 0) {
        scratch_.insert(scratch_.end(), {indices[i - 2], indices[i - 1], indices[i]});
      } else {
        scratch_.insert(scratch_.end(), {indices[i - 1], indices[i - 2], indices[i]});
      }
    }
    list = scratch_.data();
    listCount = static_cast<DWORD>(scratch_.size());
  }
  // The trace gets the caller's own primitive type and indices, not the expanded list, and also
  // records calls that end up drawing nothing.
  if (D3DTraceOn()) {
    D3DTraceEvent e;
    e.kind = D3DTraceEvent::Kind::Draw;
    e.textureHandle = renderStates_[D3DRENDERSTATE_TEXTUREHANDLE];
    e.magFilter = renderStates_[D3DRENDERSTATE_TEXTUREMAG];
    e.minFilter = renderStates_[D3DRENDERSTATE_TEXTUREMIN];
    e.blend = renderStates_[D3DRENDERSTATE_ALPHABLENDENABLE];
    e.primitive = type;
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    e.vertices.assign(v, v + vertexCount);
    e.indices.assign(indices, indices + indexCount);
    D3DTraceAdd(std::move(e));
  }
  if (listCount == 0) return D3D_OK;
  // Besides binding, this uploads the surface's bytes if they are newer than its texture, so the
  // triangles land on the current picture.
  if (!BindTarget(&framebuffer_, target_)) return DDERR_GENERIC;

  auto rs = [this](D3DRENDERSTATETYPE s) { return renderStates_[s]; };
  DrawState s{};
  s.targetWidth = target_->width();
  s.targetHeight = target_->height();
  // The vertices are already in screen coordinates, so the viewport only clips. A viewport at x
  // 600 and 200 wide on a 640-wide target leaves columns 600 to 639.
  s.scissor = Intersect(ViewportRect(current_->data()), RECT{0, 0, target_->width(), target_->height()});
  // The Z-buffer is looked up at each draw, as ZENABLE may be set on a target without one.
  s.depthTest = rs(D3DRENDERSTATE_ZENABLE) != 0 && target_->zbuffer() != nullptr;
  s.depthFunc = rs(D3DRENDERSTATE_ZFUNC);
  s.depthWrite = rs(D3DRENDERSTATE_ZWRITEENABLE) != 0;
  s.blend = rs(D3DRENDERSTATE_ALPHABLENDENABLE) != 0;
  s.srcBlend = rs(D3DRENDERSTATE_SRCBLEND);
  s.destBlend = rs(D3DRENDERSTATE_DESTBLEND);
  s.cull = rs(D3DRENDERSTATE_CULLMODE);
  s.fill = rs(D3DRENDERSTATE_FILLMODE);
  s.flat = rs(D3DRENDERSTATE_SHADEMODE) == D3DSHADE_FLAT;
  s.perspective = rs(D3DRENDERSTATE_TEXTUREPERSPECTIVE) != 0;
  s.specular = rs(D3DRENDERSTATE_SPECULARENABLE) != 0;
  s.fog = rs(D3DRENDERSTATE_FOGENABLE) != 0;
  s.fogColour = rs(D3DRENDERSTATE_FOGCOLOR);
  s.alphaTest = rs(D3DRENDERSTATE_ALPHATESTENABLE) != 0;
  s.alphaFunc = rs(D3DRENDERSTATE_ALPHAFUNC);
  s.alphaRef = rs(D3DRENDERSTATE_ALPHAREF);
  // An unknown handle (or 0) draws with the vertex colours alone.
  if (SurfaceObject* t = TextureOfHandle(rs(D3DRENDERSTATE_TEXTUREHANDLE)); t != nullptr) {
    // This has to follow BindTarget, which can leave the target's own texture bound after an
    // upload. If the binding fails, the draw goes on untextured.
    s.textured = BindTexture(t, rs(D3DRENDERSTATE_COLORKEYENABLE) != 0, rs(D3DRENDERSTATE_TEXTUREMAG),
                             rs(D3DRENDERSTATE_TEXTUREMIN), rs(D3DRENDERSTATE_TEXTUREADDRESS));
    s.texHasAlpha = t->texture().hasAlpha;
    s.colourKey = t->texture().keyed && rs(D3DRENDERSTATE_COLORKEYENABLE) != 0;
    s.texBlend = rs(D3DRENDERSTATE_TEXTUREMAPBLEND);
    // Both filters must be point sampling, because the shader then snaps coordinates to steps
    // within a texel.
    s.pointSampled = PointSampled(rs(D3DRENDERSTATE_TEXTUREMAG)) && PointSampled(rs(D3DRENDERSTATE_TEXTUREMIN));
  }
  if (s.scissor.right > s.scissor.left && s.scissor.bottom > s.scissor.top) {
    DrawTriangles(s, static_cast<const D3DTLVERTEX*>(vertices), vertexCount, list, listCount);
    // The texture now holds the newest pixels. Clearing cpuNewer keeps the next bind from
    // uploading the old bytes over the drawing; ReadBackStore later brings them up to date.
    target_->store().gpuNewer = true;
    target_->store().cpuNewer = false;
  }
  return D3D_OK;
}

// Clears the parts of the given rectangles that lie inside both the clip and the target. It needs
// no open scene, and a count of 0 clears nothing.
HRESULT DeviceObject::ClearRects(const RECT& clip, DWORD count, const D3DRECT* rects, DWORD flags,
                                 const D3DCOLORVALUE& colour) {
  if (target_->lost()) return DDERR_SURFACELOST;
  if (target_->locked()) return DDERR_SURFACEBUSY;
  bool clearColour = (flags & D3DCLEAR_TARGET) != 0;
  bool clearDepth = (flags & D3DCLEAR_ZBUFFER) != 0 && target_->zbuffer() != nullptr;
  TraceState(D3DTraceEvent::Kind::Clear, 0, flags);
  // Asking for a depth clear without a Z-buffer succeeds and does nothing.
  if (!clearColour && !clearDepth) return D3D_OK;
  if (!BindTarget(&framebuffer_, target_)) return DDERR_GENERIC;
  RECT bounds = Intersect(clip, RECT{0, 0, target_->width(), target_->height()});
  for (DWORD i = 0; i < count; ++i) {
    RECT r = Intersect(bounds, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    ClearRect(r, clearColour, colour, clearDepth);
  }
  // These flags track the colour pixels only, so a depth clear leaves them alone. BindTarget has
  // already uploaded any newer bytes, so none are lost.
  if (clearColour) {
    target_->store().gpuNewer = true;
    target_->store().cpuNewer = false;
  }
  return D3D_OK;
}

}  // namespace tarvex::dd
