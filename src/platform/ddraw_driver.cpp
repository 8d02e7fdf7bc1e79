// DirectDraw drivers: enumeration, creation, cooperative level, display
// modes, capabilities and the creation of surfaces and palettes.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/ddraw_internal.h"

namespace tarvex {

// Builds DirectDraw objects from the entries of the current machine profile and answers their
// calls from that profile instead of from a graphics card. DirectDrawCreate picks a driver entry,
// and the new DirectDrawObject keeps its own copy of it for mode lists, capabilities and memory
// limits. SetDisplayMode records a mode in the object; mode() then supplies the size and depth of
// a primary surface and the default format of other surfaces, so a mode has to be set before the
// primary is created. Texture memory is tallied per driver index outside the objects, so objects
// made for the same driver draw on one pool.
const IID IID_IUnknown = {0x5d6c0a00u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirectDraw = {0x5d6c0a01u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirectDraw2 = {0x5d6c0a02u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirectDrawSurface = {0x5d6c0a03u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirectDrawSurface3 = {0x5d6c0a04u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};
const IID IID_IDirectDrawPalette = {0x5d6c0a05u, 0x3b2eu, 0x4f18u, {0x8a, 0x41, 0x6e, 0x02, 0x9c, 0x71, 0xd3, 0x01}};

namespace dd {

namespace {

// A plain integer with no lock, changed only by the LiveObject constructor and destructor.
s32 g_liveObjects = 0;
// Bytes in use, indexed by driver index; TextureMemoryUsed grows it on demand.
std::vector<DWORD> g_textureMemoryUsed;

// What mode() reports while an object has no mode of its own.
constexpr DisplayMode kDesktopMode = {640, 480, 16};
// Inclusive limit: a side of 4096 is accepted, 4097 gives DDERR_TOOBIGSIZE. Primary surfaces take
// their size from the mode and are not checked against it.
constexpr s32 kMaxSurfaceSide = 4096;
constexpr DWORD kMaxBackBuffers = 3;

DDPIXELFORMAT MakeRgb(DWORD bits, DWORD r, DWORD g, DWORD b) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof(DDPIXELFORMAT);
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = bits;
  pf.dwRBitMask = r;
  pf.dwGBitMask = g;
  pf.dwBBitMask = b;
  return pf;
}

// Fills a description of a display mode (the enumeration reports the mode's
// own depth, 15 for 5-5-5 modes).
void DescribeMode(const DirectDrawObject& dd, s32 width, s32 height, s32 bpp, DDSURFACEDESC* desc) {
  // The format carries the storage size, so a 15-bit mode gets its pitch from 16 bits per pixel:
  // 640 pixels take 1280 bytes before any padding.
  Format f = dd.ModeFormat(bpp);
  *desc = DDSURFACEDESC{};
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = static_cast<DWORD>(width);
  desc->dwHeight = static_cast<DWORD>(height);
  desc->lPitch = dd.PitchFor(width, f);
  desc->dwRefreshRate = 0;
  desc->ddpfPixelFormat = f.pf;
  // FormatForDepth stores 5-5-5 with a bit count of 16. The count is put back to 15 only after the
  // pitch is computed, so that callers and ModeMatches can tell the mode from a 16-bit one.
  if (bpp == 15) desc->ddpfPixelFormat.dwRGBBitCount = 15;
}

// An exclusive owner's window takes the size of the display mode it sets
// (a window that fills the desktop keeps it: the picture is scaled into it).
void FitWindowToMode(HWND window, s32 width, s32 height) {
  if (window == nullptr) return;
  SDL_Window* sdl = SdlWindowOf(window);
  // SDL's desktop fullscreen flag is made of several bits and shares one with ordinary fullscreen,
  // so the masked value is compared with the whole flag; a test for non-zero would also catch
  // ordinary fullscreen windows.
  if (sdl == nullptr || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
    return;
  }
  SDL_SetWindowSize(sdl, width, height);
}

// Only the template fields whose flags are set take part, and a null template accepts every mode.
// Depth is compared by the reported bit count, so a template asking for 16 does not match a mode
// listed as 15.
bool ModeMatches(const DDSURFACEDESC* templ, const DDSURFACEDESC& mode) {
  if (templ == nullptr) return true;
  if ((templ->dwFlags & DDSD_WIDTH) != 0 && templ->dwWidth != mode.dwWidth) return false;
  if ((templ->dwFlags & DDSD_HEIGHT) != 0 && templ->dwHeight != mode.dwHeight) return false;
  if ((templ->dwFlags & DDSD_PIXELFORMAT) != 0 &&
      templ->ddpfPixelFormat.dwRGBBitCount != mode.ddpfPixelFormat.dwRGBBitCount) {
    return false;
  }
  return true;
}

}  // namespace

// Objects hold a LiveObject as a member, so they are counted from construction until their members
// are destroyed, whichever path deletes them.
LiveObject::LiveObject() { ++g_liveObjects; }
LiveObject::~LiveObject() { --g_liveObjects; }

// The list is created on the first call. It holds plain pointers and so keeps no surface alive.
std::vector<SurfaceObject*>& LiveSurfaces() {
  static std::vector<SurfaceObject*> surfaces;
  return surfaces;
}

// Returns a reference into the vector, which a later call with a higher index may reallocate and
// ResetTextureMemory empties, so use it at once and do not store it. New slots start at 0, and a
// negative index shares slot 0.
DWORD& TextureMemoryUsed(s32 driverIndex) {
  size_t i = static_cast<size_t>(driverIndex < 0 ? 0 : driverIndex);
  if (g_textureMemoryUsed.size() <= i) g_textureMemoryUsed.resize(i + 1, 0);
  return g_textureMemoryUsed[i];
}

void ResetTextureMemory() { g_textureMemoryUsed.clear(); }

// Depth 16 becomes 5-5-5 or 5-6-5 by the driver's setting, while 15 is 5-5-5 either way. Depths
// other than 8, 15, 16 and 32 end in the last branch and get the 5-6-5 format.
Format FormatForDepth(s32 bpp, bool sixteenBitAs555) {
  Format f;
  if (bpp == 8) {
    f.pf = DDPIXELFORMAT{};
    f.pf.dwSize = sizeof(DDPIXELFORMAT);
    // Both flags are set, which is why DecodeFormat has to test the palette flag before the RGB
    // one.
    f.pf.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    f.pf.dwRGBBitCount = 8;
    f.bitsPerPixel = 8;
    f.palettised = true;
  } else if (bpp == 15 || (bpp == 16 && sixteenBitAs555)) {
    f.pf = MakeRgb(16, 0x7C00, 0x03E0, 0x001F);
    f.bitsPerPixel = 16;
    f.rgb555 = true;
  } else if (bpp == 32) {
    f.pf = MakeRgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
    f.bitsPerPixel = 32;
  } else {
    f.pf = MakeRgb(16, 0xF800, 0x07E0, 0x001F);
    f.bitsPerPixel = 16;
    f.rgb565 = true;
  }
  return f;
}

Format FormatForZ(s32 bits) {
  Format f;
  f.pf = DDPIXELFORMAT{};
  f.pf.dwSize = sizeof(DDPIXELFORMAT);
  f.pf.dwFlags = DDPF_ZBUFFER;
  f.pf.dwZBufferBitDepth = static_cast<DWORD>(bits);
  // Storage is rounded up to 8, 16 or 32 bits while the description keeps the requested depth: 24
  // bits of depth are stored in 32.
  f.bitsPerPixel = bits <= 8 ? 8 : (bits <= 16 ? 16 : 32);
  f.zbuffer = true;
  return f;
}

// Writes to out only on success. The order of the tests matters: a depth format wins over all
// others, and a palettised format that also carries DDPF_RGB must be caught before the RGB branch.
HRESULT DecodeFormat(const DDPIXELFORMAT& pf, Format* out) {
  Format f;
  f.pf = pf;
  // The caller's dwSize is neither checked nor kept; the stored format always gets the real size.
  f.pf.dwSize = sizeof(DDPIXELFORMAT);
  if ((pf.dwFlags & DDPF_ZBUFFER) != 0) {
    DWORD bits = pf.dwZBufferBitDepth;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return DDERR_INVALIDPIXELFORMAT;
    *out = FormatForZ(static_cast<s32>(bits));
    return DD_OK;
  }
  if ((pf.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    f.bitsPerPixel = 8;
    f.palettised = true;
    f.pf.dwRGBBitCount = 8;
  } else if ((pf.dwFlags & DDPF_PALETTEINDEXED4) != 0) {
    f.bitsPerPixel = 4;
    f.palettised = true;
    f.pf.dwRGBBitCount = 4;
  } else if ((pf.dwFlags & DDPF_RGB) != 0) {
    DWORD bits = pf.dwRGBBitCount;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return DDERR_INVALIDPIXELFORMAT;
    f.bitsPerPixel = static_cast<s32>(bits);
    // Set only when all three masks match exactly. A 16-bit format with other masks is still
    // accepted, with rgb565 and rgb555 both false, and its masks stay in pf.
    f.rgb565 = bits == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 &&
               pf.dwBBitMask == 0x001F;
    f.rgb555 = bits == 16 && pf.dwRBitMask == 0x7C00 && pf.dwGBitMask == 0x03E0 &&
               pf.dwBBitMask == 0x001F;
  } else {
    return DDERR_INVALIDPIXELFORMAT;
  }
  *out = f;
  return DD_OK;
}

// --- DirectDrawObject ------------------------------------------------------------

DirectDrawObject::DirectDrawObject(const ProfileDriver& driver, s32 driverIndex)
    : driver_(driver), driverIndex_(driverIndex) {}

// Runs while the members are still intact, so the presenter can drop what it made for this object
// before the object is gone.
DirectDrawObject::~DirectDrawObject() { PresenterGone(this); }

// All the interfaces share the one count in refs_. Each pointer is cast to its own base because
// the bases lie at different addresses in the object, and IUnknown is answered through IDirectDraw
// so that it is the same pointer each time. On failure out is null and the count is unchanged.
HRESULT DirectDrawObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectDraw) {
    *out = static_cast<IDirectDraw*>(this);
  } else if (iid == IID_IDirectDraw2) {
    *out = static_cast<IDirectDraw2*>(this);
  } else if (iid == IID_IDirect3D2 && driver_.hasDirect3D) {
    *out = static_cast<IDirect3D2*>(this);
  } else {
    return E_NOINTERFACE;
  }
  ++refs_;
  return DD_OK;
}

ULONG DirectDrawObject::AddRef() { return ++refs_; }

ULONG DirectDrawObject::Release() {
  // The count is copied first because refs_ no longer exists after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

DisplayMode DirectDrawObject::mode() const {
  // A width of 0 marks "no mode set", both before the first SetDisplayMode and after
  // RestoreDisplayMode.
  return displayMode_.width > 0 ? displayMode_ : kDesktopMode;
}

Format DirectDrawObject::ModeFormat(s32 bpp) const {
  return FormatForDepth(bpp, driver_.sixteenBitAs555);
}

// Bits are rounded up to whole bytes, then to a multiple of 4, and the driver's padding is added
// last, so the result is a multiple of 4 only if the padding is. For 5 pixels at 4 bits: (20 + 7)
// / 8 = 3, rounded to 4, plus padding. The product is formed in 64 bits so that it cannot
// overflow, and negative padding counts as 0.
LONG DirectDrawObject::PitchFor(s32 width, const Format& format) const {
  LONG bytes = static_cast<LONG>((static_cast<s64>(width) * format.bitsPerPixel + 7) / 8);
  bytes = (bytes + 3) & ~3;
  return bytes + std::max<LONG>(0, driver_.pitchPadding);
}

bool DirectDrawObject::TakeTextureMemory(DWORD bytes) {
  DWORD& used = TextureMemoryUsed(driverIndex_);
  // Compared before subtracting because the values are unsigned: with 100 free in the profile and
  // 120 in use, the subtraction would wrap to a huge number instead of giving 0.
  DWORD free = driver_.textureMemoryFree > used ? driver_.textureMemoryFree - used : 0;
  // A request that does not fit leaves the tally untouched; one that fits exactly is granted.
  if (bytes > free) return false;
  used += bytes;
  return true;
}

void DirectDrawObject::GiveTextureMemory(DWORD bytes) {
  DWORD& used = TextureMemoryUsed(driverIndex_);
  // Stops at 0 instead of wrapping, for instance when bytes taken before ResetTextureMemory are
  // given back after it.
  used = used > bytes ? used - bytes : 0;
}

HRESULT DirectDrawObject::CreatePalette(DWORD caps, PALETTEENTRY* entries,
                                        IDirectDrawPalette** out, IUnknown* outer) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::CreatePalette); r != DD_OK) return r;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;
  // Exactly one of the two size flags must be set; neither or both is an error.
  if ((caps & (DDPCAPS_8BIT | DDPCAPS_4BIT)) == 0 ||
      (caps & (DDPCAPS_8BIT | DDPCAPS_4BIT)) == (DDPCAPS_8BIT | DDPCAPS_4BIT)) {
    return DDERR_INVALIDPARAMS;
  }
  *out = new PaletteObject(caps, entries);
  return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out,
                                        IUnknown* outer) {
  if (out == nullptr || desc == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // An injected failure is returned before anything is allocated or tallied, with out already
  // null.
  if (HRESULT r = TakeInjectedFailure(DDrawCall::CreateSurface); r != DD_OK) return r;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;

  DWORD caps = (desc->dwFlags & DDSD_CAPS) != 0 ? desc->ddsCaps.dwCaps : 0;
  DWORD memory = caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
  // The caller may name one kind of memory or none, but not both. With none, memory stays 0 and
  // the place is chosen further down.
  if (memory == (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  bool hardware = (driver_.caps & DDCAPS_NOHARDWARE) == 0;
  if (memory == DDSCAPS_VIDEOMEMORY && !hardware) return DDERR_OUTOFVIDEOMEMORY;
  // The place bits are removed here and added back through place, so a surface's caps tell where
  // it really ended up, not what was asked for.
  caps &= ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);

  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
    // One primary per object at a time; PrimaryGone clears the flag so that another can be made.
    if (primaryAlive_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    DWORD backs = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0 ? desc->dwBackBufferCount : 0;
    bool flip = (caps & DDSCAPS_FLIP) != 0;
    // The flip flag and the back buffer count must agree: a flip chain needs at least one back
    // buffer, and a count without the flag is refused.
    if (flip != (backs > 0)) return DDERR_INVALIDCAPS;
    if (backs > kMaxBackBuffers) return DDERR_INVALIDPARAMS;
    if (flip && (caps & DDSCAPS_COMPLEX) == 0) return DDERR_INVALIDCAPS;
    // Size and format come from the current mode; width, height and pixel format in the caller's
    // description are not read for a primary.
    DisplayMode m = mode();
    Format f = ModeFormat(m.bpp);
    LONG pitch = PitchFor(m.width, f);
    DWORD place = memory != 0 ? memory : (hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    auto* front = new SurfaceObject(this, m.width, m.height, f, pitch,
                                    caps | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE | place);
    // Back buffers lose the primary flag but keep the others, and share the front's size, format
    // and pitch, as flipping swaps the pixel stores between them.
    DWORD backCaps = (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER | place;
    for (DWORD i = 0; i < backs; ++i) {
      front->AttachChain(new SurfaceObject(this, m.width, m.height, f, pitch, backCaps));
    }
    primaryAlive_ = true;
    *out = front;
    return DD_OK;
  }

  if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) {
    return DDERR_INVALIDPARAMS;
  }
  if (desc->dwWidth == 0 || desc->dwHeight == 0) return DDERR_INVALIDPARAMS;
  // This check also keeps the casts to s32 below in range.
  if (desc->dwWidth > kMaxSurfaceSide || desc->dwHeight > kMaxSurfaceSide) {
    return DDERR_TOOBIGSIZE;
  }
  s32 width = static_cast<s32>(desc->dwWidth);
  s32 height = static_cast<s32>(desc->dwHeight);

  Format f;
  if ((caps & DDSCAPS_ZBUFFER) != 0) {
    DWORD bits = 0;
    // The separate depth field wins over the one in the pixel format. If neither is given, bits
    // stays 0 and the next check refuses the surface.
    if ((desc->dwFlags & DDSD_ZBUFFERBITDEPTH) != 0) {
      bits = desc->dwZBufferBitDepth;
    } else if ((desc->dwFlags & DDSD_PIXELFORMAT) != 0 &&
               (desc->ddpfPixelFormat.dwFlags & DDPF_ZBUFFER) != 0) {
      bits = desc->ddpfPixelFormat.dwZBufferBitDepth;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return DDERR_INVALIDPIXELFORMAT;
    f = FormatForZ(static_cast<s32>(bits));
  } else if ((desc->dwFlags & DDSD_PIXELFORMAT) != 0) {
    if (HRESULT r = DecodeFormat(desc->ddpfPixelFormat, &f); r != DD_OK) return r;
    // A depth format is only allowed together with DDSCAPS_ZBUFFER, which the branch above
    // handles.
    if (f.zbuffer) return DDERR_INVALIDPIXELFORMAT;
  } else {
    f = ModeFormat(mode().bpp);
  }

  LONG pitch = PitchFor(width, f);
  DWORD bytes = static_cast<DWORD>(pitch) * static_cast<DWORD>(height);
  bool texture = (caps & DDSCAPS_TEXTURE) != 0;
  DWORD place = DDSCAPS_SYSTEMMEMORY;
  DWORD poolBytes = 0;
  if (memory == DDSCAPS_SYSTEMMEMORY) {
    place = DDSCAPS_SYSTEMMEMORY;
  } else if (texture && hardware) {
    // The exhausted flag is tested first so that nothing is taken from the pool when the profile
    // says it is full. A texture that does not fit fails only if video memory was asked for;
    // otherwise it falls back to system memory, with poolBytes left at 0.
    if (!driver_.textureVideoMemoryExhausted && TakeTextureMemory(bytes)) {
      place = DDSCAPS_VIDEOMEMORY;
      poolBytes = bytes;
    } else if (memory == DDSCAPS_VIDEOMEMORY) {
      return DDERR_OUTOFVIDEOMEMORY;
    }
  } else if (memory == DDSCAPS_VIDEOMEMORY || hardware) {
    place = DDSCAPS_VIDEOMEMORY;
  }
  if (!texture && (caps & DDSCAPS_ZBUFFER) == 0) caps |= DDSCAPS_OFFSCREENPLAIN;
  auto* surface = new SurfaceObject(this, width, height, f, pitch, caps | place);
  // The surface remembers its charge, which is 0 unless TakeTextureMemory succeeded, so that the
  // amount to give back is known.
  surface->SetTexturePoolBytes(poolBytes);
  if ((desc->dwFlags & DDSD_CKSRCBLT) != 0) surface->SetColorKey(DDCKEY_SRCBLT, &desc->ddckCKSrcBlt);
  *out = static_cast<IDirectDrawSurface*>(surface);
  return DD_OK;
}

HRESULT DirectDrawObject::EnumDisplayModes(DWORD flags, DDSURFACEDESC* templ, void* context,
                                           LPDDENUMMODESCALLBACK callback) {
  (void)flags;  // no refresh rates: each mode once
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::EnumDisplayModes); r != DD_OK) return r;
  const std::vector<ProfileMode> modes = driver_.modes;  // the callback may do anything
  for (const ProfileMode& m : modes) {
    if (m.width <= 0 || m.height <= 0) continue;
    // Filled anew for each mode, so changes the callback makes to it do not reach the next one.
    DDSURFACEDESC desc;
    DescribeMode(*this, m.width, m.height, m.bpp, &desc);
    if (!ModeMatches(templ, desc)) continue;
    // A cancel ends the loop but is not an error: the call still returns DD_OK.
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDrawObject::FlipToGDISurface() { return DD_OK; }

// Either pointer may be null, but not both. The first result describes the profile's driver, the
// second a fixed set of system memory abilities.
HRESULT DirectDrawObject::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  if (driverCaps == nullptr && emulationCaps == nullptr) return DDERR_INVALIDPARAMS;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::GetCaps); r != DD_OK) return r;
  DWORD used = TextureMemoryUsed(driverIndex_);
  DWORD free = driver_.textureMemoryFree > used ? driver_.textureMemoryFree - used : 0;
  if (driverCaps != nullptr) {
    // Saved because clearing the structure would wipe the size the caller filled in.
    DWORD size = driverCaps->dwSize;
    *driverCaps = DDCAPS{};
    driverCaps->dwSize = size;
    driverCaps->dwCaps = driver_.caps;
    driverCaps->dwSVBCaps = driver_.svbCaps;
    driverCaps->dwPalCaps = DDPCAPS_8BIT | DDPCAPS_4BIT | DDPCAPS_ALLOW256;
    driverCaps->dwVidMemTotal = driver_.textureMemoryTotal;
    driverCaps->dwVidMemFree = free;
    driverCaps->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                 DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE |
                                 DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
  }
  if (emulationCaps != nullptr) {
    DWORD size = emulationCaps->dwSize;
    *emulationCaps = DDCAPS{};
    emulationCaps->dwSize = size;
    emulationCaps->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE;
    emulationCaps->ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
  }
  return DD_OK;
}

HRESULT DirectDrawObject::GetDisplayMode(DDSURFACEDESC* desc) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  DisplayMode m = mode();
  DescribeMode(*this, m.width, m.height, m.bpp, desc);
  return DD_OK;
}

HRESULT DirectDrawObject::RestoreDisplayMode() {
  // Only the stored mode is cleared; the window is not resized here.
  displayMode_ = DisplayMode{};
  return DD_OK;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  if (HRESULT r = TakeInjectedFailure(DDrawCall::SetCooperativeLevel); r != DD_OK) return r;
  // Exclusive use needs both the fullscreen flag and a window. A refused call leaves the earlier
  // window and flags in place.
  if ((flags & DDSCL_EXCLUSIVE) != 0 && ((flags & DDSCL_FULLSCREEN) == 0 || hwnd == nullptr)) {
    return DDERR_INVALIDPARAMS;
  }
  if ((flags & (DDSCL_EXCLUSIVE | DDSCL_NORMAL)) == 0) return DDERR_INVALIDPARAMS;
  window_ = hwnd;
  cooperativeFlags_ = flags;
  return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp) {
  return SetDisplayMode(width, height, bpp, 0, 0);
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate,
                                         DWORD flags) {
  (void)refreshRate;
  (void)flags;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::SetDisplayMode); r != DD_OK) return r;
  // Depth must match as listed, so asking for 16 does not select a mode listed as 15. The sign
  // check comes first because a negative size cast to DWORD would become a large positive one.
  const auto same = [&](const ProfileMode& m) {
    return m.width > 0 && m.height > 0 && static_cast<DWORD>(m.width) == width &&
           static_cast<DWORD>(m.height) == height && static_cast<DWORD>(m.bpp) == bpp;
  };
  // A mode the profile lists but refuses fails as a mode the card cannot show.
  if (std::any_of(driver_.refusedModes.begin(), driver_.refusedModes.end(), same)) return DDERR_INVALIDMODE;
  // The mode is stored and the window resized only on a match, so a failed call keeps the previous
  // mode.
  for (const ProfileMode& m : driver_.modes) {
    if (same(m)) {
      displayMode_ = {m.width, m.height, m.bpp};
      FitWindowToMode(window_, m.width, m.height);
      return DD_OK;
    }
  }
  return DDERR_INVALIDMODE;
}

HRESULT DirectDrawObject::GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::GetAvailableVidMem); r != DD_OK) return r;
  // Without hardware the call succeeds and reports zeros, whatever the profile's texture memory
  // figures say.
  if ((driver_.caps & DDCAPS_NOHARDWARE) != 0) {
    if (total != nullptr) *total = 0;
    if (free != nullptr) *free = 0;
    return DD_OK;
  }
  DWORD used = TextureMemoryUsed(driverIndex_);
  if (total != nullptr) *total = driver_.textureMemoryTotal;
  if (free != nullptr) *free = driver_.textureMemoryFree > used ? driver_.textureMemoryFree - used : 0;
  return DD_OK;
}

}  // namespace dd

// --- global functions ---------------------------------------------------------------

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  // A copy, so the loop stays valid even if the callback causes the profile to be replaced.
  const std::vector<ProfileDriver> drivers = CurrentMachineProfile().drivers;
  for (const ProfileDriver& d : drivers) {
    // The callback gets writable local copies of the id and both strings. They last only for that
    // one call, so it must copy what it wants to keep.
    GUID guid = d.guid;
    std::vector<char> description(d.description.begin(), d.description.end());
    description.push_back('\0');
    std::vector<char> name(d.name.begin(), d.name.end());
    name.push_back('\0');
    // A driver without an id is reported with a null one; a return value of 0 stops the
    // enumeration.
    if (callback(d.hasGuid ? &guid : nullptr, description.data(), name.data(), context) == 0) break;
  }
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::DirectDrawCreate); r != DD_OK) return r;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;
  const std::vector<ProfileDriver>& drivers = CurrentMachineProfile().drivers;
  bool primary = IsPrimaryDriverGuid(guid);
  s32 index = -1;
  for (size_t i = 0; i < drivers.size(); ++i) {
    // The primary driver is the first entry without an id; others are matched by id. The guid is
    // dereferenced only when IsPrimaryDriverGuid has said no.
    if (primary ? !drivers[i].hasGuid : (drivers[i].hasGuid && drivers[i].guid == *guid)) {
      index = static_cast<s32>(i);
      break;
    }
  }
  // The error tells the cases apart: no primary driver in the profile, or an id that no entry has.
  if (index < 0) return primary ? DDERR_NODIRECTDRAWHW : DDERR_INVALIDDIRECTDRAWGUID;
  const ProfileDriver& d = drivers[static_cast<size_t>(index)];
  // The profile can list a driver that enumerates normally but cannot be created.
  if (d.createFails) return DDERR_NODIRECTDRAWHW;
  *out = static_cast<IDirectDraw*>(new dd::DirectDrawObject(d, index));
  return DD_OK;
}

// Counts DirectDraw objects, surfaces and palettes alike, since each holds a LiveObject; a count
// that stays above its earlier value points to references not yet released.
s32 DDrawLiveObjectCount() { return dd::g_liveObjects; }

}  // namespace tarvex
