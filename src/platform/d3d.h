// Direct3D immediate mode (version 2) as the game uses it: device
// enumeration, a device on the back buffer with its attached Z-buffer, a
// viewport with a background material, render and light states, scenes, and
// DrawIndexedPrimitive of transformed-and-lit triangle lists. Drawing is done
// with OpenGL 3.3 core; the back buffer stays lockable (its pixels are read
// back from OpenGL).
//
// IDirect3D2 is obtained from a DirectDraw object with QueryInterface
// (IID_IDirect3D2) and shares that object's reference count. Device textures
// (IDirect3DTexture2) are the texture interface of texture surfaces; a draw
// samples the texture its TEXTUREHANDLE state names.
#pragma once

#include "platform/ddraw.h"

namespace tarvex {

using D3DVALUE = float;
using D3DCOLOR = DWORD;  // alpha << 24 | red << 16 | green << 8 | blue
using D3DMATERIALHANDLE = DWORD;
using D3DTEXTUREHANDLE = DWORD;

extern const IID IID_IDirect3D2;
extern const IID IID_IDirect3DDevice2;
extern const IID IID_IDirect3DViewport2;
extern const IID IID_IDirect3DMaterial2;
extern const IID IID_IDirect3DTexture2;

// --- result codes ----------------------------------------------------------------

inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DENUMRET_CANCEL = 0;
inline constexpr HRESULT D3DENUMRET_OK = 1;

inline constexpr HRESULT D3DERR_BADMINORVERSION = MakeDDHResult(701);
inline constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDDHResult(705);
inline constexpr HRESULT D3DERR_INITFAILED = MakeDDHResult(706);
inline constexpr HRESULT D3DERR_DEVICEAGGREGATED = MakeDDHResult(707);
inline constexpr HRESULT D3DERR_EXECUTE_CREATE_FAILED = MakeDDHResult(710);
inline constexpr HRESULT D3DERR_EXECUTE_DESTROY_FAILED = MakeDDHResult(711);
inline constexpr HRESULT D3DERR_EXECUTE_LOCK_FAILED = MakeDDHResult(712);
inline constexpr HRESULT D3DERR_EXECUTE_UNLOCK_FAILED = MakeDDHResult(713);
inline constexpr HRESULT D3DERR_EXECUTE_LOCKED = MakeDDHResult(714);
inline constexpr HRESULT D3DERR_EXECUTE_NOT_LOCKED = MakeDDHResult(715);
inline constexpr HRESULT D3DERR_EXECUTE_FAILED = MakeDDHResult(716);
inline constexpr HRESULT D3DERR_EXECUTE_CLIPPED_FAILED = MakeDDHResult(717);
inline constexpr HRESULT D3DERR_TEXTURE_NO_SUPPORT = MakeDDHResult(720);
inline constexpr HRESULT D3DERR_TEXTURE_CREATE_FAILED = MakeDDHResult(721);
inline constexpr HRESULT D3DERR_TEXTURE_DESTROY_FAILED = MakeDDHResult(722);
inline constexpr HRESULT D3DERR_TEXTURE_LOCK_FAILED = MakeDDHResult(723);
inline constexpr HRESULT D3DERR_TEXTURE_UNLOCK_FAILED = MakeDDHResult(724);
inline constexpr HRESULT D3DERR_TEXTURE_LOAD_FAILED = MakeDDHResult(725);
inline constexpr HRESULT D3DERR_TEXTURE_SWAP_FAILED = MakeDDHResult(726);
inline constexpr HRESULT D3DERR_TEXTURE_LOCKED = MakeDDHResult(727);
inline constexpr HRESULT D3DERR_TEXTURE_NOT_LOCKED = MakeDDHResult(728);
inline constexpr HRESULT D3DERR_TEXTURE_GETSURF_FAILED = MakeDDHResult(729);
inline constexpr HRESULT D3DERR_MATRIX_CREATE_FAILED = MakeDDHResult(730);
inline constexpr HRESULT D3DERR_MATRIX_DESTROY_FAILED = MakeDDHResult(731);
inline constexpr HRESULT D3DERR_MATRIX_SETDATA_FAILED = MakeDDHResult(732);
inline constexpr HRESULT D3DERR_MATRIX_GETDATA_FAILED = MakeDDHResult(733);
inline constexpr HRESULT D3DERR_SETVIEWPORTDATA_FAILED = MakeDDHResult(734);
inline constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = MakeDDHResult(735);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDHResult(736);
inline constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MakeDDHResult(737);
inline constexpr HRESULT D3DERR_TEXTURE_BADSIZE = MakeDDHResult(738);
inline constexpr HRESULT D3DERR_INVALIDRAMPTEXTURE = MakeDDHResult(739);
inline constexpr HRESULT D3DERR_MATERIAL_CREATE_FAILED = MakeDDHResult(740);
inline constexpr HRESULT D3DERR_MATERIAL_DESTROY_FAILED = MakeDDHResult(741);
inline constexpr HRESULT D3DERR_MATERIAL_SETDATA_FAILED = MakeDDHResult(742);
inline constexpr HRESULT D3DERR_MATERIAL_GETDATA_FAILED = MakeDDHResult(743);
inline constexpr HRESULT D3DERR_INVALIDPALETTE = MakeDDHResult(744);
inline constexpr HRESULT D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = MakeDDHResult(745);
inline constexpr HRESULT D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = MakeDDHResult(746);
inline constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = MakeDDHResult(747);
inline constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDDHResult(750);
inline constexpr HRESULT D3DERR_LIGHTHASVIEWPORT = MakeDDHResult(751);
inline constexpr HRESULT D3DERR_LIGHTNOTINTHISVIEWPORT = MakeDDHResult(752);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDHResult(760);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDHResult(761);
inline constexpr HRESULT D3DERR_SCENE_BEGIN_FAILED = MakeDDHResult(762);
inline constexpr HRESULT D3DERR_SCENE_END_FAILED = MakeDDHResult(763);
inline constexpr HRESULT D3DERR_INBEGIN = MakeDDHResult(770);
inline constexpr HRESULT D3DERR_NOTINBEGIN = MakeDDHResult(771);
inline constexpr HRESULT D3DERR_NOVIEWPORTS = MakeDDHResult(772);
inline constexpr HRESULT D3DERR_VIEWPORTDATANOTSET = MakeDDHResult(773);
inline constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDDHResult(774);
inline constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = MakeDDHResult(775);

// --- enumerated values ------------------------------------------------------------------

enum D3DCOLORMODEL : u32 {
  D3DCOLOR_MONO = 1,
  D3DCOLOR_RGB = 2,
};

enum D3DPRIMITIVETYPE : u32 {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DVERTEXTYPE : u32 {
  D3DVT_VERTEX = 1,
  D3DVT_LVERTEX = 2,
  D3DVT_TLVERTEX = 3,
};

enum D3DRENDERSTATETYPE : u32 {
  D3DRENDERSTATE_TEXTUREHANDLE = 1,
  D3DRENDERSTATE_ANTIALIAS = 2,
  D3DRENDERSTATE_TEXTUREADDRESS = 3,
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_WRAPU = 5,
  D3DRENDERSTATE_WRAPV = 6,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_FILLMODE = 8,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_LINEPATTERN = 10,
  D3DRENDERSTATE_MONOENABLE = 11,
  D3DRENDERSTATE_ROP2 = 12,
  D3DRENDERSTATE_PLANEMASK = 13,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_LASTPIXEL = 16,
  D3DRENDERSTATE_TEXTUREMAG = 17,
  D3DRENDERSTATE_TEXTUREMIN = 18,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_ALPHAREF = 24,
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_ZVISIBLE = 30,
  D3DRENDERSTATE_SUBPIXEL = 31,
  D3DRENDERSTATE_SUBPIXELX = 32,
  D3DRENDERSTATE_STIPPLEDALPHA = 33,
  D3DRENDERSTATE_FOGCOLOR = 34,
  D3DRENDERSTATE_FOGTABLEMODE = 35,
  D3DRENDERSTATE_FOGTABLESTART = 36,
  D3DRENDERSTATE_FOGTABLEEND = 37,
  D3DRENDERSTATE_FOGTABLEDENSITY = 38,
  D3DRENDERSTATE_STIPPLEENABLE = 39,
  D3DRENDERSTATE_EDGEANTIALIAS = 40,
  D3DRENDERSTATE_COLORKEYENABLE = 41,
  D3DRENDERSTATE_BORDERCOLOR = 43,
};
// Render states are kept for numbers below this.
inline constexpr u32 D3DRenderStateCount = 256;

enum D3DLIGHTSTATETYPE : u32 {
  D3DLIGHTSTATE_MATERIAL = 1,
  D3DLIGHTSTATE_AMBIENT = 2,
  D3DLIGHTSTATE_COLORMODEL = 3,
  D3DLIGHTSTATE_FOGMODE = 4,
  D3DLIGHTSTATE_FOGSTART = 5,
  D3DLIGHTSTATE_FOGEND = 6,
  D3DLIGHTSTATE_FOGDENSITY = 7,
};
inline constexpr u32 D3DLightStateCount = 8;

enum D3DSHADEMODE : u32 {
  D3DSHADE_FLAT = 1,
  D3DSHADE_GOURAUD = 2,
  D3DSHADE_PHONG = 3,
};

enum D3DFILLMODE : u32 {
  D3DFILL_POINT = 1,
  D3DFILL_WIREFRAME = 2,
  D3DFILL_SOLID = 3,
};

enum D3DTEXTUREFILTER : u32 {
  D3DFILTER_NEAREST = 1,
  D3DFILTER_LINEAR = 2,
  D3DFILTER_MIPNEAREST = 3,
  D3DFILTER_MIPLINEAR = 4,
  D3DFILTER_LINEARMIPNEAREST = 5,
  D3DFILTER_LINEARMIPLINEAR = 6,
};

enum D3DCMPFUNC : u32 {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DCULL : u32 {
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3,
};

enum D3DBLEND : u32 {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
  // Source x alpha + destination x (1 - alpha); the destination blend is
  // then ignored.
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum D3DTEXTUREADDRESS : u32 {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
};

enum D3DTEXTUREBLEND : u32 {
  D3DTBLEND_DECAL = 1,
  D3DTBLEND_MODULATE = 2,
  D3DTBLEND_DECALALPHA = 3,
  // Colour = texel x vertex colour; alpha = texel alpha x vertex alpha, or the
  // vertex alpha for a texture without alpha.
  D3DTBLEND_MODULATEALPHA = 4,
  D3DTBLEND_DECALMASK = 5,
  D3DTBLEND_MODULATEMASK = 6,
  D3DTBLEND_COPY = 7,
};

enum D3DFOGMODE : u32 {
  D3DFOG_NONE = 0,
  D3DFOG_EXP = 1,
  D3DFOG_EXP2 = 2,
  D3DFOG_LINEAR = 3,
};

// --- flags -------------------------------------------------------------------------------

// D3DDEVICEDESC.dwFlags: which fields are valid.
inline constexpr DWORD D3DDD_COLORMODEL = 0x00000001u;
inline constexpr DWORD D3DDD_DEVCAPS = 0x00000002u;
inline constexpr DWORD D3DDD_TRICAPS = 0x00000040u;
inline constexpr DWORD D3DDD_DEVICERENDERBITDEPTH = 0x00000080u;
inline constexpr DWORD D3DDD_DEVICEZBUFFERBITDEPTH = 0x00000100u;

// D3DDEVICEDESC.dwDevCaps.
inline constexpr DWORD D3DDEVCAPS_FLOATTLVERTEX = 0x00000001u;
inline constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x00000040u;
inline constexpr DWORD D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x00000100u;
inline constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x00000200u;
inline constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400u;

// D3DPRIMCAPS.dwTextureCaps, dwSrcBlendCaps / dwDestBlendCaps, dwZCmpCaps.
inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001u;
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002u;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004u;
inline constexpr DWORD D3DPTEXTURECAPS_TRANSPARENCY = 0x00000008u;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020u;
inline constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x00000010u;
inline constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x00000020u;
inline constexpr DWORD D3DPBLENDCAPS_BOTHSRCALPHA = 0x00000800u;
inline constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x00000008u;

// Viewport Clear.
inline constexpr DWORD D3DCLEAR_TARGET = 0x00000001u;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002u;

// DrawIndexedPrimitive flags (all accepted, none changes the drawing).
inline constexpr DWORD D3DDP_WAIT = 0x00000001u;
inline constexpr DWORD D3DDP_OUTOFORDER = 0x00000002u;
inline constexpr DWORD D3DDP_DONOTCLIP = 0x00000004u;
inline constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x00000008u;

// --- structures --------------------------------------------------------------------------

struct D3DCOLORVALUE {
  D3DVALUE r;
  D3DVALUE g;
  D3DVALUE b;
  D3DVALUE a;
};

struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

// A transformed-and-lit vertex: screen position in pixels (integer
// coordinates are pixel centres), depth sz in 0..1, rhw = 1 / camera depth
// (makes the texturing perspective-correct), colour and specular as
// alpha << 24 | red << 16 | green << 8 | blue, texture coordinates.
struct D3DTLVERTEX {
  D3DVALUE sx;
  D3DVALUE sy;
  D3DVALUE sz;
  D3DVALUE rhw;
  D3DCOLOR color;
  D3DCOLOR specular;
  D3DVALUE tu;
  D3DVALUE tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "a transformed-and-lit vertex is 32 bytes");

struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwMiscCaps;
  DWORD dwRasterCaps;
  DWORD dwZCmpCaps;
  DWORD dwSrcBlendCaps;
  DWORD dwDestBlendCaps;
  DWORD dwAlphaCmpCaps;
  DWORD dwShadeCaps;
  DWORD dwTextureCaps;
  DWORD dwTextureFilterCaps;
  DWORD dwTextureBlendCaps;
  DWORD dwTextureAddressCaps;
};

// A device description (hardware or emulation side of one device).
struct D3DDEVICEDESC {
  DWORD dwSize;
  DWORD dwFlags;                  // D3DDD_*
  D3DCOLORMODEL dcmColorModel;    // non-zero on the hardware side: a hardware device
  DWORD dwDevCaps;                // D3DDEVCAPS_*
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;   // DDBD_* set
  DWORD dwDeviceZBufferBitDepth;  // DDBD_* set; 0: no Z-buffer
  DWORD dwMaxBufferSize;
  DWORD dwMaxVertexCount;
};

struct D3DVIEWPORT2 {
  DWORD dwSize;
  DWORD dwX;  // the rectangle drawn into, in pixels of the render target
  DWORD dwY;
  DWORD dwWidth;
  DWORD dwHeight;
  D3DVALUE dvClipX;  // clip volume; no effect on transformed vertices
  D3DVALUE dvClipY;
  D3DVALUE dvClipWidth;
  D3DVALUE dvClipHeight;
  D3DVALUE dvMinZ;
  D3DVALUE dvMaxZ;
};

struct D3DMATERIAL {
  DWORD dwSize;
  D3DCOLORVALUE diffuse;  // the background colour when used as a viewport background
  D3DCOLORVALUE ambient;
  D3DCOLORVALUE specular;
  D3DCOLORVALUE emissive;
  D3DVALUE power;
  D3DTEXTUREHANDLE hTexture;
  DWORD dwRampSize;
};

// --- interfaces ------------------------------------------------------------------------

struct IDirect3DDevice2;
struct IDirect3DViewport2;
struct IDirect3DMaterial2;
struct IDirect3DTexture2;

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation,
                                             void* context);
using LPD3DENUMTEXTUREFORMATSCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);

struct IDirect3D2 : IUnknown {
  // Calls back once per device of the driver, in order; stops when the
  // callback returns 0.
  virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) = 0;
  virtual HRESULT CreateMaterial(IDirect3DMaterial2** out, IUnknown* outer) = 0;
  virtual HRESULT CreateViewport(IDirect3DViewport2** out, IUnknown* outer) = 0;
  // A device of this driver on a surface created with DDSCAPS_3DDEVICE at 15
  // or 16 bits; it draws into that surface and tests against the Z-buffer
  // attached to it.
  virtual HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface* target,
                               IDirect3DDevice2** out) = 0;

 protected:
  ~IDirect3D2() = default;
};

struct IDirect3DDevice2 : IUnknown {
  virtual HRESULT AddViewport(IDirect3DViewport2* viewport) = 0;
  virtual HRESULT DeleteViewport(IDirect3DViewport2* viewport) = 0;
  virtual HRESULT SetCurrentViewport(IDirect3DViewport2* viewport) = 0;
  virtual HRESULT GetCurrentViewport(IDirect3DViewport2** out) = 0;
  virtual HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) = 0;
  // Nesting gives D3DERR_SCENE_IN_SCENE; EndScene outside a scene
  // D3DERR_SCENE_NOT_IN_SCENE.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) = 0;
  // D3DPT_TRIANGLELIST of D3DVT_TLVERTEX only, inside a scene, clipped to the
  // current viewport's rectangle.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType,
                                       void* vertices, DWORD vertexCount, WORD* indices,
                                       DWORD indexCount, DWORD flags) = 0;
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                                DWORD vertexCount, DWORD flags) = 0;

 protected:
  ~IDirect3DDevice2() = default;
};

struct IDirect3DViewport2 : IUnknown {
  virtual HRESULT GetViewport2(D3DVIEWPORT2* data) = 0;
  virtual HRESULT SetViewport2(D3DVIEWPORT2* data) = 0;
  virtual HRESULT SetBackground(D3DMATERIALHANDLE material) = 0;
  virtual HRESULT GetBackground(D3DMATERIALHANDLE* material, BOOL* valid) = 0;
  // Fills the rectangles (clipped to the viewport) with the background
  // material's diffuse colour and/or sets their depth to the far value.
  // D3DCLEAR_ZBUFFER without a Z-buffer is accepted and does nothing.
  virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags) = 0;

 protected:
  ~IDirect3DViewport2() = default;
};

struct IDirect3DMaterial2 : IUnknown {
  virtual HRESULT SetMaterial(D3DMATERIAL* data) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL* data) = 0;
  // The handle is non-zero and valid on every device of the same driver.
  virtual HRESULT GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* handle) = 0;

 protected:
  ~IDirect3DMaterial2() = default;
};

// The texture interface of a texture surface (QueryInterface of a surface
// created with DDSCAPS_TEXTURE). Draws expand its texels to 8 bits a channel
// (palettised ones through the attached palette; formats without alpha are
// opaque) and give texels inside the source colour key's range alpha 0; with
// COLORKEYENABLE those are not drawn. Filters (TEXTUREMAG, TEXTUREMIN),
// addressing (TEXTUREADDRESS) and the texture blend are those in force at
// each draw. The expanded copy is remade only after the texels, palette or
// key changed (Load, Unlock, SetColorKey, SetPalette, SetEntries).
struct IDirect3DTexture2 : IUnknown {
  // A non-zero handle, the same for the texture's whole life and on every
  // device; no other live texture has it.
  virtual HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* handle) = 0;
  // Copies the source's texels, palette entries (into the attached palette,
  // or a copy of the source's when none is attached) and source colour key.
  // The source must have the same size and storage format
  // (D3DERR_TEXTURE_LOAD_FAILED otherwise).
  virtual HRESULT Load(IDirect3DTexture2* source) = 0;

 protected:
  ~IDirect3DTexture2() = default;
};

using LPDIRECT3D2 = IDirect3D2*;
using LPDIRECT3DDEVICE2 = IDirect3DDevice2*;
using LPDIRECT3DVIEWPORT2 = IDirect3DViewport2*;
using LPDIRECT3DMATERIAL2 = IDirect3DMaterial2*;
using LPDIRECT3DTEXTURE2 = IDirect3DTexture2*;
using LPD3DDEVICEDESC = D3DDEVICEDESC*;

// --- test interface ----------------------------------------------------------------------

// Textures expanded and sent to OpenGL since the start.
u32 D3DTextureUploadCount();

}  // namespace tarvex
