// The Direct3D objects of the stand-in and their OpenGL side. Shared by the
// d3d_*.cpp files only.
#pragma once

#include <array>
#include <vector>

#include "platform/ddraw_internal.h"

struct SDL_Window;

namespace tarvex::dd {

class ViewportObject;

class DeviceObject final : public IDirect3DDevice2 {
 public:
  DeviceObject(DirectDrawObject* owner, SurfaceObject* target, const ProfileDevice& device);
  ~DeviceObject();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT AddViewport(IDirect3DViewport2* viewport) override;
  HRESULT DeleteViewport(IDirect3DViewport2* viewport) override;
  HRESULT SetCurrentViewport(IDirect3DViewport2* viewport) override;
  HRESULT GetCurrentViewport(IDirect3DViewport2** out) override;
  HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) override;
  HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                               DWORD vertexCount, WORD* indices, DWORD indexCount,
                               DWORD flags) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                        DWORD vertexCount, DWORD flags) override;

  // --- for the stand-in ---
  SurfaceObject* target() const { return target_; }
  DirectDrawObject* owner() const { return owner_; }
  DWORD renderState(u32 state) const { return state < D3DRenderStateCount ? renderStates_[state] : 0; }
  // Clears rectangles of the target (viewport Clear).
  HRESULT ClearRects(const RECT& clip, DWORD count, const D3DRECT* rects, DWORD flags,
                     const D3DCOLORVALUE& colour);
  void ViewportGone(ViewportObject* viewport);

 private:
  HRESULT Draw(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, const void* vertices,
               DWORD vertexCount, const WORD* indices, DWORD indexCount);

  LiveObject live_;
  ULONG refs_ = 1;
  DirectDrawObject* owner_;
  SurfaceObject* target_;
  ProfileDevice device_;
  std::vector<ViewportObject*> viewports_;  // references held
  ViewportObject* current_ = nullptr;
  bool inScene_ = false;
  std::array<DWORD, D3DRenderStateCount> renderStates_{};
  std::array<DWORD, D3DLightStateCount> lightStates_{};
  u32 framebuffer_ = 0;
  // Strips and fans become triangle lists here; kept from draw to draw so
  // that a draw allocates nothing once it has grown.
  std::vector<WORD> scratch_;
};

class ViewportObject final : public IDirect3DViewport2 {
 public:
  ViewportObject();
  ~ViewportObject();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetViewport2(D3DVIEWPORT2* data) override;
  HRESULT SetViewport2(D3DVIEWPORT2* data) override;
  HRESULT SetBackground(D3DMATERIALHANDLE material) override;
  HRESULT GetBackground(D3DMATERIALHANDLE* material, BOOL* valid) override;
  HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags) override;

  DeviceObject*& device() { return device_; }
  bool hasData() const { return hasData_; }
  const D3DVIEWPORT2& data() const { return data_; }

 private:
  LiveObject live_;
  ULONG refs_ = 1;
  DeviceObject* device_ = nullptr;  // the device it was added to (not a reference)
  bool hasData_ = false;
  D3DVIEWPORT2 data_{};
  D3DMATERIALHANDLE background_ = 0;
  bool hasBackground_ = false;
};

class MaterialObject final : public IDirect3DMaterial2 {
 public:
  MaterialObject();
  ~MaterialObject();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetMaterial(D3DMATERIAL* data) override;
  HRESULT GetMaterial(D3DMATERIAL* data) override;
  HRESULT GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* handle) override;

  const D3DMATERIAL& data() const { return data_; }

 private:
  LiveObject live_;
  ULONG refs_ = 1;
  D3DMATERIAL data_{};
  D3DMATERIALHANDLE handle_ = 0;
};

// The material behind a handle, or null (handle 0 or a released material).
const MaterialObject* MaterialOfHandle(D3DMATERIALHANDLE handle);

// --- the OpenGL side (d3d_gl.cpp) ------------------------------------------------------
// One OpenGL 3.3 core context on a hidden window of its own, held while a
// device or a store texture exists.

bool AcquireGl();
void ReleaseGl();
// Makes the context current; false when there is none.
bool MakeGlCurrent();
// Makes the context current on a window of the game (made with OpenGL), to
// draw into the window's own framebuffer; false when it cannot be.
bool MakeGlCurrentOn(::SDL_Window* window);

// What a draw call needs of the device state.
struct DrawState {
  s32 targetWidth;
  s32 targetHeight;
  RECT scissor;
  bool depthTest;
  u32 depthFunc;  // D3DCMPFUNC
  bool depthWrite;
  bool blend;
  u32 srcBlend;   // D3DBLEND
  u32 destBlend;
  u32 cull;       // D3DCULL
  u32 fill;       // D3DFILLMODE
  bool flat;
  bool perspective;
  bool specular;
  bool fog;
  D3DCOLOR fogColour;
  bool alphaTest;
  u32 alphaFunc;
  DWORD alphaRef;
  // The texture bound to unit 0 (BindTexture), or none.
  bool textured;
  bool texHasAlpha;
  bool colourKey;   // key texels (alpha 0) are not drawn
  bool pointSampled;  // both filters nearest: texel edges are resolved exactly
  u32 texBlend;     // D3DTEXTUREBLEND
};

// The texture surface behind a handle, or null (0, or a released texture).
SurfaceObject* TextureOfHandle(D3DTEXTUREHANDLE handle);
// True for a texture filter that samples the nearest texel.
bool PointSampled(DWORD filter);
// Binds the surface's OpenGL texture to unit 0 with these filters and
// addressing, remaking it from the texels first when they changed or when
// `colourKey` (the key hides its texels) differs from the last draw's.
bool BindTexture(SurfaceObject* texture, bool colourKey, DWORD magFilter, DWORD minFilter, DWORD address);

// Binds the device's framebuffer to the target's store texture and the
// attached Z-buffer's depth buffer (creating them as needed, filling the
// texture from the bytes when those are newer).
bool BindTarget(u32* framebuffer, SurfaceObject* target);
void DeleteFramebuffer(u32 framebuffer);
// Draws triangles (indices into vertices, a multiple of 3) with one draw
// call, sending only the state that differs from the draw before.
void DrawTriangles(const DrawState& state, const D3DTLVERTEX* vertices, DWORD vertexCount,
                   const WORD* indices, DWORD indexCount);
// Fills a rectangle (in target pixels, top-left origin) of colour and/or depth.
void ClearRect(const RECT& rect, bool colour, const D3DCOLORVALUE& value, bool depth);
// Something other than a draw changed the context's state (the presenter
// drew into a window): the next draw sends all of its state again.
void ForgetDrawState();

}  // namespace tarvex::dd
