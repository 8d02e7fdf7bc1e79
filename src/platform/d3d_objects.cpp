// Direct3D on a DirectDraw driver: device enumeration and creation,
// viewports (rectangle, background, Clear) and materials with their handles.
#include <algorithm>
#include <map>

#include "platform/d3d_internal.h"

namespace tarvex {

// A viewport and a material never point at each other: the viewport stores a material's handle,
// and Clear looks that handle up in a table shared by the whole process, then passes the colour
// and its own rectangle on to the device. Clear therefore needs the viewport to be attached to a
// device and to have had its data set, while a background is optional. Viewports and materials
// start with one reference, which belongs to the caller, and delete themselves when the count
// reaches zero.
const IID IID_IDirect3D2 = {0x5d6c0b01u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirect3DDevice2 = {0x5d6c0b02u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirect3DViewport2 = {0x5d6c0b03u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirect3DMaterial2 = {0x5d6c0b04u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirect3DTexture2 = {0x5d6c0b05u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};

namespace dd {

namespace {

// Holds only materials that have been asked for a handle. The pointers are not references: a
// material stays listed until its destructor erases it. As a local static, the map is built on
// first use, whatever the order of static initialisation.
std::map<D3DMATERIALHANDLE, MaterialObject*>& Materials() {
  static std::map<D3DMATERIALHANDLE, MaterialObject*> materials;
  return materials;
}
// Starts at 1 because 0 marks a material that has no handle yet.
D3DMATERIALHANDLE g_nextMaterialHandle = 1;

}  // namespace

// Uses find rather than operator[], so looking up an unknown handle adds no empty entry.
const MaterialObject* MaterialOfHandle(D3DMATERIALHANDLE handle) {
  auto it = Materials().find(handle);
  return it == Materials().end() ? nullptr : it->second;
}

// --- IDirect3D2 of a DirectDraw object ---------------------------------------------

HRESULT DirectDrawObject::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  // A copy, so the loop does not depend on driver_ staying unchanged while the application's
  // callback runs.
  const std::vector<ProfileDevice> devices = driver_.devices;
  for (const ProfileDevice& d : devices) {
    GUID guid = d.guid;
    // The callback gets writable, NUL-terminated strings and its own copies of the descriptions.
    // Whatever it writes there stays out of the profile, and the pointers are good only until it
    // returns.
    std::vector<char> description(d.description.begin(), d.description.end());
    description.push_back('\0');
    std::vector<char> name(d.name.begin(), d.name.end());
    name.push_back('\0');
    D3DDEVICEDESC hardware = d.hardware;
    D3DDEVICEDESC emulation = d.emulation;
    if (callback(&guid, description.data(), name.data(), &hardware, &emulation, context) ==
        D3DENUMRET_CANCEL) {
      break;
    }
  }
  return D3D_OK;
}

HRESULT DirectDrawObject::CreateMaterial(IDirect3DMaterial2** out, IUnknown* outer) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;
  *out = new MaterialObject();
  return D3D_OK;
}

// `*out` is cleared before any later check, so a failure leaves the caller with null. An injected
// failure is reported ahead of the aggregation check.
HRESULT DirectDrawObject::CreateViewport(IDirect3DViewport2** out, IUnknown* outer) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::CreateViewport); r != DD_OK) return r;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;
  *out = new ViewportObject();
  return D3D_OK;
}

HRESULT DirectDrawObject::CreateDevice(REFCLSID device, IDirectDrawSurface* target,
                                       IDirect3DDevice2** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::CreateDevice); r != DD_OK) return r;
  auto it = std::find_if(driver_.devices.begin(), driver_.devices.end(),
                         [&](const ProfileDevice& d) { return d.guid == device; });
  if (it == driver_.devices.end()) return D3DERR_INVALID_DEVICE;
  // A null target stays null through the cast and is refused on the next line, together with a
  // surface of another DirectDraw object.
  auto* surface = static_cast<SurfaceObject*>(target);
  if (surface == nullptr || surface->owner() != this) return DDERR_INVALIDPARAMS;
  if ((surface->caps() & DDSCAPS_3DDEVICE) == 0) return DDERR_INVALIDCAPS;
  const Format& f = surface->format();
  // Accepts 5-6-5, 5-5-5 and plain 32-bit colour. An 8-bit palettised surface fails here, and so
  // does a 32-bit Z-buffer, despite its matching depth.
  if (!f.rgb565 && !f.rgb555 && !(f.bitsPerPixel == 32 && !f.palettised && !f.zbuffer)) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  if (surface->lost()) return DDERR_SURFACELOST;
  // Comes after all the refusals, so a rejected request never takes hold of the OpenGL context.
  if (!AcquireGl()) return D3DERR_INITFAILED;
  *out = new DeviceObject(this, surface, *it);
  return D3D_OK;
}

// --- ViewportObject -----------------------------------------------------------------------

ViewportObject::ViewportObject() = default;

// device_ is not a reference, so the device is told while this object still exists.
ViewportObject::~ViewportObject() {
  if (device_ != nullptr) device_->ViewportGone(this);
}

HRESULT ViewportObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirect3DViewport2) {
    *out = static_cast<IDirect3DViewport2*>(this);
    ++refs_;
    return D3D_OK;
  }
  return E_NOINTERFACE;
}

ULONG ViewportObject::AddRef() { return ++refs_; }

ULONG ViewportObject::Release() {
  // The count is kept in a local because refs_ is gone after `delete this`.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ViewportObject::GetViewport2(D3DVIEWPORT2* data) {
  if (data == nullptr) return DDERR_INVALIDPARAMS;
  if (!hasData_) return D3DERR_VIEWPORTDATANOTSET;
  *data = data_;
  return D3D_OK;
}

HRESULT ViewportObject::SetViewport2(D3DVIEWPORT2* data) {
  if (data == nullptr) return DDERR_INVALIDPARAMS;
  data_ = *data;
  hasData_ = true;
  return D3D_OK;
}

HRESULT ViewportObject::SetBackground(D3DMATERIALHANDLE material) {
  background_ = material;
  hasBackground_ = true;
  return D3D_OK;
}

// `valid` tells whether SetBackground has been called, not whether the handle still names a living
// material. It may be null.
HRESULT ViewportObject::GetBackground(D3DMATERIALHANDLE* material, BOOL* valid) {
  if (material == nullptr) return DDERR_INVALIDPARAMS;
  *material = background_;
  if (valid != nullptr) *valid = hasBackground_ ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT ViewportObject::Clear(DWORD count, D3DRECT* rects, DWORD flags) {
  if (device_ == nullptr) return D3DERR_VIEWPORTHASNODEVICE;
  if (!hasData_) return D3DERR_VIEWPORTDATANOTSET;
  if (count > 0 && rects == nullptr) return DDERR_INVALIDPARAMS;
  // Opaque black is used when the background is unset or its material has been released. The
  // handle is resolved at each Clear, so a later SetMaterial shows in the next one.
  D3DCOLORVALUE colour{0.0f, 0.0f, 0.0f, 1.0f};
  if (const MaterialObject* m = MaterialOfHandle(background_); m != nullptr) {
    colour = m->data().diffuse;
  }
  // The far edges are summed in 64 bits and then capped to what LONG holds. With dwX 0xFFFFFFF0
  // and dwWidth 0x20, a 32-bit sum would wrap to 0x10; here it is 0x100000010, capped to
  // 0x7FFFFFFF like the left edge, which leaves an empty rectangle.
  RECT clip{static_cast<LONG>(std::min<DWORD>(data_.dwX, 0x7FFFFFFF)),
            static_cast<LONG>(std::min<DWORD>(data_.dwY, 0x7FFFFFFF)),
            static_cast<LONG>(std::min<u64>(static_cast<u64>(data_.dwX) + data_.dwWidth, 0x7FFFFFFF)),
            static_cast<LONG>(std::min<u64>(static_cast<u64>(data_.dwY) + data_.dwHeight, 0x7FFFFFFF))};
  return device_->ClearRects(clip, count, rects, flags, colour);
}

// --- MaterialObject -----------------------------------------------------------------------

MaterialObject::MaterialObject() { data_.dwSize = sizeof(D3DMATERIAL); }

MaterialObject::~MaterialObject() {
  // Takes the entry out of the table, so a viewport still holding this handle finds null instead
  // of a dangling pointer.
  if (handle_ != 0) Materials().erase(handle_);
}

HRESULT MaterialObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirect3DMaterial2) {
    *out = static_cast<IDirect3DMaterial2*>(this);
    ++refs_;
    return D3D_OK;
  }
  return E_NOINTERFACE;
}

ULONG MaterialObject::AddRef() { return ++refs_; }

ULONG MaterialObject::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT MaterialObject::SetMaterial(D3DMATERIAL* data) {
  if (data == nullptr) return DDERR_INVALIDPARAMS;
  data_ = *data;
  return D3D_OK;
}

HRESULT MaterialObject::GetMaterial(D3DMATERIAL* data) {
  if (data == nullptr) return DDERR_INVALIDPARAMS;
  *data = data_;
  return D3D_OK;
}

// The handle is given out on the first call and stays the same afterwards: if the first material
// to ask gets 1 and the second 2, asking the first again returns 1. The device is only checked for
// null, so the handle does not depend on which one is passed.
HRESULT MaterialObject::GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* handle) {
  if (device == nullptr || handle == nullptr) return DDERR_INVALIDPARAMS;
  if (handle_ == 0) {
    handle_ = g_nextMaterialHandle++;
    if (g_nextMaterialHandle == 0) g_nextMaterialHandle = 1;
    Materials()[handle_] = this;
  }
  *handle = handle_;
  return D3D_OK;
}

}  // namespace dd
}  // namespace tarvex
