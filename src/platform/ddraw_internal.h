// The objects behind the DirectDraw and Direct3D interfaces. Shared by the
// ddraw_*.cpp and d3d_*.cpp files of the stand-in only.
#pragma once

#include <array>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"

namespace tarvex::dd {

// Counts the stand-in's live objects; one member per object.
class LiveObject {
 public:
  LiveObject();
  ~LiveObject();
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
};

// A surface's pixel format, decoded.
struct Format {
  DDPIXELFORMAT pf{};
  s32 bitsPerPixel = 0;  // storage bits: 4, 8, 16, 24, 32
  bool palettised = false;
  bool zbuffer = false;
  bool rgb555 = false;  // 16-bit 5-5-5
  bool rgb565 = false;  // 16-bit 5-6-5
};
Format FormatForDepth(s32 bpp, bool sixteenBitAs555);
Format FormatForZ(s32 bits);
// DD_OK, or why the format cannot be a surface.
HRESULT DecodeFormat(const DDPIXELFORMAT& pf, Format* out);

// The memory of one surface. Flipping swaps the stores of the chain's
// surfaces. A store that a Direct3D device drew into also has an OpenGL
// texture; the flags say which copy is newer.
struct PixelStore {
  std::vector<u8> bytes;
  u32 glTexture = 0;
  bool gpuNewer = false;  // the texture holds pixels the bytes lack
  bool cpuNewer = false;  // the bytes changed since the texture was filled
};

class DirectDrawObject;
class PaletteObject;

// The device's copy of a texture surface: an RGBA8 OpenGL texture made from
// the surface's texels when a draw needs it and they changed since (Load,
// Unlock, a colour key or palette change), and the sampler settings it was
// last drawn with.
struct TextureState {
  D3DTEXTUREHANDLE handle = 0;  // 0 until GetHandle
  u32 glTexture = 0;
  bool dirty = true;
  u32 paletteStamp = 0;  // the palette contents the texture was made from
  bool hasAlpha = false;
  bool keyed = false;    // the surface has a source colour key
  bool keyHidden = true;  // made for draws with the key on: key texels have alpha 0 and their neighbours' colour
  u32 magFilter = 0;     // the GL values set on the texture, 0 before the first draw
  u32 minFilter = 0;
  u32 address = 0;
};

class SurfaceObject final : public IDirectDrawSurface,
                            public IDirectDrawSurface3,
                            public IDirect3DTexture2 {
 public:
  SurfaceObject(DirectDrawObject* owner, s32 width, s32 height, const Format& format, LONG pitch,
                DWORD caps);
  ~SurfaceObject();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT AddAttachedSurface(IDirectDrawSurface* surface) override;
  HRESULT AddAttachedSurface(IDirectDrawSurface3* surface) override;
  HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Blt(RECT* destRect, IDirectDrawSurface3* source, RECT* sourceRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
  HRESULT Flip(IDirectDrawSurface3* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface3** out) override;
  HRESULT GetCaps(DDSCAPS* caps) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetPalette(IDirectDrawPalette** out) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) override;
  HRESULT Restore() override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT Unlock(void* pointer) override;

  // The texture facet (d3d_texture.cpp).
  HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* handle) override;
  HRESULT Load(IDirect3DTexture2* source) override;

  // --- for the stand-in ---
  DirectDrawObject* owner() const { return owner_; }
  s32 width() const { return width_; }
  s32 height() const { return height_; }
  LONG pitch() const { return pitch_; }
  const Format& format() const { return format_; }
  DWORD caps() const { return caps_; }
  PixelStore& store() { return store_; }
  bool lost() const { return lost_; }
  bool locked() const { return locked_; }
  void SetLost() { lost_ = true; }
  // The Z-buffer attached to this surface, or null.
  SurfaceObject* zbuffer() const;
  PaletteObject* palette() const { return palette_; }
  // The pixels as the CPU must see them (read back from OpenGL if newer there).
  void SyncToCpu();
  // Marks the bytes as changed by the CPU.
  void TouchCpu();
  // Links the surfaces of a flip chain: this is the front.
  void AttachChain(SurfaceObject* back);
  // This surface holds this many bytes of its driver's texture memory.
  void SetTexturePoolBytes(DWORD bytes) { poolBytes_ = bytes; }
  // The OpenGL depth buffer of a Z-buffer surface and its depth in bits.
  u32& glDepth() { return glDepth_; }
  s32& glDepthBits() { return glDepthBits_; }
  // The source colour key, or null when none is set.
  const DDCOLORKEY* sourceKey() const { return hasSrcKey_ ? &srcKey_ : nullptr; }
  // What a texture surface shows the device (d3d_texture.cpp).
  TextureState& texture() { return texture_; }

 private:
  HRESULT DoAttach(SurfaceObject* surface);
  HRESULT DoBlt(RECT* destRect, SurfaceObject* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx);
  HRESULT DoFlip(SurfaceObject* target, DWORD flags);
  HRESULT DoGetAttached(DDSCAPS* caps, SurfaceObject** out);
  void ZeroFill();

  LiveObject live_;
  ULONG refs_ = 1;
  DirectDrawObject* owner_;
  s32 width_;
  s32 height_;
  Format format_;
  LONG pitch_;
  DWORD caps_;
  PixelStore store_;
  bool lost_ = false;
  bool locked_ = false;
  bool lockedReadOnly_ = false;
  PaletteObject* palette_ = nullptr;
  bool hasSrcKey_ = false;
  DDCOLORKEY srcKey_{};
  bool hasDestKey_ = false;
  DDCOLORKEY destKey_{};
  std::vector<SurfaceObject*> attached_;  // references held: back buffers, Z-buffer
  SurfaceObject* chainFront_ = nullptr;   // for a back buffer: its front (not a reference)
  DWORD poolBytes_ = 0;
  u32 glDepth_ = 0;
  s32 glDepthBits_ = 0;
  TextureState texture_;
};

class PaletteObject final : public IDirectDrawPalette {
 public:
  PaletteObject(DWORD caps, const PALETTEENTRY* entries);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetCaps(DWORD* caps) override;
  HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) override;

  const std::array<PALETTEENTRY, 256>& entries() const { return entries_; }
  DWORD size() const { return size_; }
  // Changes whenever the entries do; unique among all palettes.
  u32 stamp() const { return stamp_; }

 private:
  LiveObject live_;
  ULONG refs_ = 1;
  DWORD caps_;
  DWORD size_;
  std::array<PALETTEENTRY, 256> entries_{};
  u32 stamp_ = 0;
};

struct DisplayMode {
  s32 width = 0;
  s32 height = 0;
  s32 bpp = 0;
};

class DirectDrawObject final : public IDirectDraw, public IDirectDraw2, public IDirect3D2 {
 public:
  DirectDrawObject(const ProfileDriver& driver, s32 driverIndex);
  ~DirectDrawObject();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreatePalette(DWORD caps, PALETTEENTRY* entries, IDirectDrawPalette** out,
                        IUnknown* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* templ, void* context,
                           LPDDENUMMODESCALLBACK callback) override;
  HRESULT FlipToGDISurface() override;
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
  HRESULT GetDisplayMode(DDSURFACEDESC* desc) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate,
                         DWORD flags) override;
  HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) override;

  // IDirect3D2 (d3d_objects.cpp).
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) override;
  HRESULT CreateMaterial(IDirect3DMaterial2** out, IUnknown* outer) override;
  HRESULT CreateViewport(IDirect3DViewport2** out, IUnknown* outer) override;
  HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface* target,
                       IDirect3DDevice2** out) override;

  // --- for the stand-in ---
  const ProfileDriver& driver() const { return driver_; }
  s32 driverIndex() const { return driverIndex_; }
  HWND window() const { return window_; }
  DisplayMode mode() const;
  Format ModeFormat(s32 bpp) const;
  LONG PitchFor(s32 width, const Format& format) const;
  void PrimaryGone() { primaryAlive_ = false; }
  // Texture pool of the driver: takes bytes if they fit.
  bool TakeTextureMemory(DWORD bytes);
  void GiveTextureMemory(DWORD bytes);

 private:
  LiveObject live_;
  ULONG refs_ = 1;
  ProfileDriver driver_;
  s32 driverIndex_;
  HWND window_ = nullptr;
  DWORD cooperativeFlags_ = 0;
  bool primaryAlive_ = false;
  // The mode this object set (0 x 0 until it sets one, and after it restores
  // it): each object keeps its own, so one object restoring its mode leaves
  // another's alone.
  DisplayMode displayMode_;
};

// The texture memory in use per driver index (reset with a new profile).
DWORD& TextureMemoryUsed(s32 driverIndex);
void ResetTextureMemory();

// Every live surface, for LoseAllSurfaces.
std::vector<SurfaceObject*>& LiveSurfaces();

// Shows the front buffer in its owner's window (ddraw_present.cpp).
void PresentFront(SurfaceObject* front);
// A DirectDraw object goes: the OpenGL objects its presents made go with it.
void PresenterGone(const DirectDrawObject* owner);

// A texture surface goes: its handle and OpenGL texture go with it
// (d3d_texture.cpp).
void TextureGone(SurfaceObject* surface);

// OpenGL side of surfaces (d3d_gl.cpp); called only for stores that have a
// texture.
void ReadBackStore(SurfaceObject* surface);
void DeleteStoreTexture(PixelStore& store);
void DeleteDepthBuffer(SurfaceObject* zbuffer);

}  // namespace tarvex::dd
