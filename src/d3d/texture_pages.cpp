// The texture-page manager: the status machine that turns loaded RGB pages
// into device textures (format choice, conversion into a system-memory
// surface, the device surface and its palette, Load, handle) and takes them
// down again, the materials of the ready pages, the destroy helpers, and the
// display-mode switch that keeps the ready pages' pixels across a rebuilt
// framework. In software mode only the status numbers move and destroyed
// pages lose their pixels.
#include "d3d/texture_pages.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "assets/texture_pages.h"
#include "display/errors.h"
#include "display/examine.h"
#include "display/surface_services.h"
#include "platform/com.h"
#include "base/debug_log.h"
#include "base/cd_autorun.h"

namespace tarvex {

// Each page moves through d3dappi.TextureStatus: a caller sets a status, then
// D3D_ProcessTPageStates does the work that status asks for. A loaded page goes from its RGB bytes
// in TPage through D3D_MatchTextureFormat and loadtex to a device texture in D3D_LoadTPageTexture,
// and D3D_GetTPageHandle then stores its handle. The destroy functions mark pages and run the same
// machine. D3DGenerateMaterials reads the handles of ready pages, so it has to run after the
// machine has settled. RestartD3D ties these together: it parks the ready pages, rebuilds the
// framework and sends the pages through loading again.
D3DTEXTUREHANDLE TPageTextureHandle[D3DTexturePageCount];

namespace {

bool ValidPage(s32 page) { return page >= 0 && page < D3DTexturePageCount; }

void LogIfFailed(HRESULT result, const char* callText) {
  if (result != DD_OK) LogFailedCall(callText, result);
}

// The page's Direct3D objects go; its pixels stay.
void ReleasePageObjects(s32 page) {
  ReleaseAndClear(d3dappi.lpTexture[page]);
  ReleaseAndClear(d3dappi.lpTextureSurf[page]);
  ReleaseAndClear(d3dappi.lpTextureMat[page]);
  // The handles name objects that have just been released, so they are zeroed with them and no
  // later draw can pick up a stale one.
  d3dappi.lpTextureMatHandle[page] = 0;
  TPageTextureHandle[page] = 0;
}

// The buffer in TPage is released with std::free, so whoever fills it must allocate with malloc or
// a relative. Both pointers end as null, which makes a second call for the same page free nothing.
void FreePagePixels(s32 page) {
  if (TPage[page] != nullptr) {
    std::free(TPage[page]);
    DebugLog("MEM : Pixel buffer for tpage %d destroyed.\n", page);
  }
  TPage[page] = nullptr;
  if (page < TPageSlotCount) {
    // A software page the loaders allocated would be lost with its pointer.
    if (TPageSlotAllocatedBytes(page) != 0) std::free(TPageSlot[page]);
    TPageSlot[page] = nullptr;
  }
}

// Both ends are inclusive and are cut to the table: a first of -3 starts at page 0, and a first
// past the last page marks nothing. Pages with no status are skipped, while kept pages are marked
// like the others. Nothing is freed here; the caller has to run D3D_ProcessTPageStates afterwards.
void MarkDestroyed(s32 first, s32 last) {
  for (s32 page = std::max(first, 0); page <= std::min(last, D3DTexturePageCount - 1); ++page) {
    if (d3dappi.TextureStatus[page] == D3DTEXTURE_STATUS_NULL) continue;
    d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_DESTROY;
    DebugLog("Texture %i -> D3DTEXTURE_STATUS_DESTROY\n", page);
  }
}

// A material description: no colour, no power, the texture and ramp size.
D3DMATERIAL MaterialOf(D3DTEXTUREHANDLE texture, DWORD rampSize) {
  D3DMATERIAL m = {};
  m.dwSize = sizeof m;
  m.hTexture = texture;
  m.dwRampSize = rampSize;
  return m;
}
// dwSize tells Direct3D which structure it is given, so a packing change that alters the size
// stops the build instead of making SetMaterial fail at run time.
static_assert(sizeof(D3DMATERIAL) == 80);

// The sky or ground material: made anew without a texture, ramp size 1 (the
// results of setting it and of its handle are not examined); false when it
// cannot be created.
bool MakeUntexturedMaterial(IDirect3D2* d3d, IDirect3DDevice2* device, IDirect3DMaterial2** material,
                            D3DMATERIALHANDLE* handle, const char* createText) {
  // The old material goes first, so the function can be called again after a mode change without
  // leaking one.
  ReleaseAndClear(*material);
  const HRESULT result = d3d->CreateMaterial(material, nullptr);
  if (result != D3D_OK || *material == nullptr) {
    *material = nullptr;
    LogFailedCall(createText, result);
    return false;
  }
  D3DMATERIAL m = MaterialOf(0, 1);
  (*material)->SetMaterial(&m);
  (*material)->GetHandle(device, handle);
  return true;
}

// Scale and shift of one channel mask of an RGB format (a missing channel
// contributes nothing; channels wider than 8 bits take the top 8).
struct Channel {
  s32 shift = 0;
  u32 scale = 0;  // 0: no such channel
};
Channel ChannelOf(DWORD mask) {
  Channel c;
  // For a zero mask countr_zero gives 32, and shifting a 32-bit value by 32 is undefined, so a
  // missing channel leaves here with scale 0.
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  // The scale is the divisor that brings an 8-bit value down to the channel's width. For a red
  // mask of 0xF800 the shift is 11, the mask moved down is 31 and 255 / 31 gives 8; a red of 255
  // then becomes 31 and lands as 0xF800. The lower limit of 1 keeps a present channel from looking
  // like a missing one.
  c.scale = std::max<u32>(1, 255u / (mask >> c.shift));
  return c;
}
// The test for scale 0 also prevents a division by zero. With a green mask of 0x07E0 (scale 4,
// shift 5) a value of 128 becomes 32 and then 0x0400.
u32 Part(u32 value, const Channel& c) { return c.scale == 0 ? 0 : (value / c.scale) << c.shift; }

// The palettised pass of loadtex: the page's colours become a palette built
// in scan order (first match wins; once full, a new colour replaces the last
// entry), the pure-green texel's index the colour key.
void WritePalettised(IDirectDraw2* dd, IDirectDrawSurface3* surface, const DDSURFACEDESC& locked, s32 page,
                     s32 w, s32 h) {
  // The surface arrives locked and is unlocked in here, so the caller must not unlock it again.
  // The pixel format reported by the lock, not the one asked for, decides between one byte and
  // half a byte per texel.
  const bool eight = (locked.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  const s32 limit = eight ? 256 : 16;
  u32 colours[256] = {};
  s32 count = 0;
  s16 keyIndex = -1;
  const u8* rgb = TPage[page];
  auto* base = static_cast<u8*>(locked.lpSurface);
  for (s32 y = 0; y < h; ++y) {
    // Rows are stepped by the surface's pitch, which can be larger than the width in bytes; the
    // source rows in TPage follow each other without a gap.
    u8* row = base + static_cast<std::ptrdiff_t>(y) * locked.lPitch;
    for (s32 x = 0; x < w; ++x, rgb += 3) {
      const u32 c = static_cast<u32>(rgb[0]) << 16 | static_cast<u32>(rgb[1]) << 8 | rgb[2];
      s32 index = 0;
      while (index < count && colours[index] != c) ++index;
      if (index == count) {
        if (count < limit) {
          colours[count++] = c;
        } else {
          // The index stays within 255 or 15, so it still fits the texel when the page has more
          // colours than the palette.
          index = limit - 1;
          colours[index] = c;
        }
      }
      if (c == 0x00FF00) keyIndex = static_cast<s16>(index);
      if (eight) {
        row[x] = static_cast<u8>(index);
      } else if ((x & 1) == 0) {
        // The even column writes the whole byte and so clears what the surface held before; the
        // odd column then adds the high half. Indices 3 and 10 in columns 0 and 1 give 0x03 and
        // then 0xA3. This relies on going through the columns from left to right.
        row[x / 2] = static_cast<u8>(index & 0x0F);
      } else {
        row[x / 2] = static_cast<u8>(row[x / 2] | (index << 4));
      }
    }
  }
  LogIfFailed(surface->Unlock(nullptr), "lpDDS->Unlock(0)");

  PALETTEENTRY entries[256];
  for (s32 i = 0; i < 256; ++i) {
    if (i < count) {
      entries[i] = {static_cast<BYTE>(colours[i] >> 16), static_cast<BYTE>(colours[i] >> 8),
                    static_cast<BYTE>(colours[i]), 0};
    } else {
      entries[i] = {0, 0, 0, D3DPAL_RESERVED};
    }
  }
  // Without a pure-green texel keyIndex is still -1, and widening it with its sign gives
  // 0xFFFFFFFF, which is no index from 0 to 255, so no texel matches the key.
  const DWORD key = static_cast<DWORD>(static_cast<s32>(keyIndex));
  DDCOLORKEY ckey = {key, key};
  LogIfFailed(surface->SetColorKey(DDCKEY_SRCBLT, &ckey), "lpDDS->SetColorKey(0x00000008l, &ckey)");
  const DWORD pcaps = eight ? (DDPCAPS_8BIT | DDPCAPS_ALLOW256) : DDPCAPS_4BIT;
  IDirectDrawPalette* palette = nullptr;
  const HRESULT result = dd->CreatePalette(DDPCAPS_INITIALIZE | pcaps, entries, &palette, nullptr);
  if (result != DD_OK || palette == nullptr) {
    LogFailedCall("lpDD->CreatePalette(0x00000008l | pcaps, ppe, &lpDDPal, 0)", result);
    return;
  }
  LogIfFailed(surface->SetPalette(palette), "lpDDS->SetPalette(lpDDPal)");
  palette->Release();  // the surface holds it
}

// The RGB pass of loadtex; false for a bit count it cannot write.
bool WriteRgb(IDirectDrawSurface3* surface, const DDSURFACEDESC& locked, s32 page, s32 w, s32 h) {
  const DDPIXELFORMAT& pf = locked.ddpfPixelFormat;
  const DWORD bits = pf.dwRGBBitCount;
  // Only these sizes have a write path below; a 24-bit surface, for one, is refused. The unlock
  // comes first because the caller goes straight on to release the surface.
  if (bits != 8 && bits != 16 && bits != 32) {
    LogIfFailed(surface->Unlock(nullptr), "lpDDS->Unlock(0)");
    return false;
  }
  const Channel red = ChannelOf(pf.dwRBitMask);
  const Channel green = ChannelOf(pf.dwGBitMask);
  const Channel blue = ChannelOf(pf.dwBBitMask);
  u32 alpha = 0;
  if (pf.dwRGBAlphaBitMask != 0) {
    const Channel a = ChannelOf(pf.dwRGBAlphaBitMask);
    // Every texel gets the same alpha, about half of the channel's range: a 4-bit mask of 0xF000
    // has scale 17, and 128 / 17 = 7 gives 0x7000. The mask is not zero here, so neither is the
    // scale.
    alpha = (128u / a.scale) << a.shift;
  }
  const u8* rgb = TPage[page];
  auto* base = static_cast<u8*>(locked.lpSurface);
  for (s32 y = 0; y < h; ++y) {
    u8* row = base + static_cast<std::ptrdiff_t>(y) * locked.lPitch;
    for (s32 x = 0; x < w; ++x, rgb += 3) {
      const u32 texel = Part(rgb[0], red) | Part(rgb[1], green) | Part(rgb[2], blue) | alpha;
      if (bits == 8) {
        row[x] = static_cast<u8>(texel);
      } else if (bits == 16) {
        const u16 v = static_cast<u16>(texel);
        std::memcpy(row + 2 * x, &v, 2);
      } else {
        std::memcpy(row + 4 * x, &texel, 4);
      }
    }
  }
  LogIfFailed(surface->Unlock(nullptr), "lpDDS->Unlock(0)");
  // The key has to be the exact value the loop writes for pure green, which is why the constant
  // alpha is part of it; in a 5-6-5 format it is 0x07E0. Since Part rounds down, a near green such
  // as (7, 252, 7) ends on that same value there and is keyed too.
  const DWORD key = alpha | Part(255, green);
  DDCOLORKEY ckey = {key, key};
  LogIfFailed(surface->SetColorKey(DDCKEY_SRCBLT, &ckey), "lpDDS->SetColorKey(0x00000008l, &ckey)");
  return true;
}

// The chosen driver's listed mode of that size at the depth of PC.Mode;
// none when the list holds no such mode.
ModeRecord* ListedModeOfSize(s32 w, s32 h) {
  if (PC.DD == nullptr || PC.Mode == nullptr) return nullptr;
  // NumModes is limited to the array's size before it is used as a loop bound. The result points
  // into the driver's own list, so two searches that find the same mode return the same pointer;
  // RestartD3D relies on this to skip repeats.
  const s32 n = std::clamp(PC.DD->NumModes, 0, MaxDisplayModes);
  for (s32 i = 0; i < n; ++i) {
    ModeRecord& m = PC.DD->ModeList[i];
    if (m.w == w && m.h == h && m.bpp == PC.Mode->bpp) return &m;
  }
  return nullptr;
}

}  // namespace

// The returned surface belongs to the caller, who must release it. It is already unlocked and has
// been filled from TPage at the size in TPageSize, so both must be set before the page is marked
// loaded.
IDirectDrawSurface3* loadtex(IDirectDraw2* dd, s32 page, const DDSURFACEDESC* desc, DWORD memoryCaps) {
  if (!ValidPage(page) || TPage[page] == nullptr || desc == nullptr) return nullptr;
  // The page buffer holds 256 x 256 texels: a size beyond it would read past.
  const s32 w = TPageSize[page][0];
  const s32 h = TPageSize[page][1];
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return nullptr;

  // Working on a copy leaves the device's format record untouched. Only its pixel format is
  // carried over, as the flags, caps and size are set again below.
  DDSURFACEDESC ddsd = *desc;
  ddsd.dwSize = sizeof ddsd;
  ddsd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  ddsd.ddsCaps.dwCaps = memoryCaps | DDSCAPS_TEXTURE;
  ddsd.dwHeight = static_cast<DWORD>(h);
  ddsd.dwWidth = static_cast<DWORD>(w);
  IDirectDrawSurface3* surface = nullptr;
  if (D3DAppICreateSurfaceWorker(dd, &ddsd, &surface, nullptr) != DD_OK || surface == nullptr) return nullptr;

  DDSURFACEDESC locked = {};
  locked.dwSize = sizeof locked;
  HRESULT result = surface->Lock(nullptr, &locked, 0, nullptr);
  if (result != DD_OK) {
    // Nothing to write into: the load ends as a failure.
    LogFailedCall("lpDDS->Lock(0, &ddsd, 0, 0)", result);
    surface->Release();
    return nullptr;
  }
  if ((locked.ddpfPixelFormat.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0) {
    WritePalettised(dd, surface, locked, page, w, h);
  } else if (!WriteRgb(surface, locked, page, w, h)) {
    // WriteRgb has already unlocked the surface on its failing path, so only the release is left
    // to do.
    surface->Release();
    D3DAppISetErrorString("Unknown pixel format (loadtex).");
    return nullptr;
  }
  return surface;
}

// The result points into the record of the current device and is not the caller's to free. The
// list is searched in order, so the first suitable format wins even if a later one would fit as
// well.
TextureFormatRecord* D3D_MatchTextureFormat(s32 page) {
  if (!ValidPage(page) || PC.D3D == nullptr) return nullptr;
  D3DDeviceRecord& device = *PC.D3D;
  const s32 count = std::clamp(device.NumTextureFormats, 0, MaxTextureFormats);
  const u8 type = d3dappi.TextureType[page];
  for (s32 i = 0; i < count; ++i) {
    TextureFormatRecord& f = device.TextureFormat[i];
    if (type == D3DTEXTURE_TYPE_8BIT_PALL && f.IndexBits == 8) return &f;
    // Formats with alpha bits are passed over for 16-bit pages, and unlike 8-bit pages these have
    // no fallback: without a match the result is null and the load fails.
    if (type == D3DTEXTURE_TYPE_16BIT_RGB && f.RGBBits == 16 && f.bAlphaPixels == 0) return &f;
  }
  if (type == D3DTEXTURE_TYPE_8BIT_PALL && count > 0) {
    DebugLog("FAILURE to map tpage %d as a 8 bit palettized surface - default surface used instead.\n", page);
    return &device.TextureFormat[0];
  }
  return nullptr;
}

// Two surfaces are involved: loadtex fills a system-memory source, then Load copies it into the
// page's own surface, which the device draws from. *inVideoMemory is written only on the
// successful path, so callers should give it a value beforehand.
s32 D3D_LoadTPageTexture(s32 page, s32* inVideoMemory) {
  if (!ValidPage(page)) return 0;
  ReleaseAndClear(d3dappi.lpTextureSurf[page]);
  TextureFormatRecord* fmt = D3D_MatchTextureFormat(page);
  if (fmt == nullptr) return 0;
  DebugLog("D3D : Matched texture format %dx%dx%dx%d \n", fmt->AlphaBits, fmt->RedBits, fmt->GreenBits,
           fmt->BlueBits);
  IDirectDrawSurface3* source = loadtex(d3dappi.lpDD, page, &fmt->SurfaceDesc, DDSCAPS_SYSTEMMEMORY);
  if (source == nullptr) {
    ReleaseAndClear(d3dappi.lpTexture[page]);
    ReleaseAndClear(d3dappi.lpTextureSurf[page]);
    return 0;
  }

  // A step that leaves the next one without its object ends the load as a
  // failure (the caller then destroys the page).
  IDirect3DTexture2* sourceTexture = nullptr;
  // This releases only the temporary source objects. Whatever was already stored in d3dappi for
  // the page stays there until the page's destroy status is processed.
  auto fail = [&]() {
    ReleaseAndClear(sourceTexture);
    ReleaseAndClear(source);
    return 0;
  };
  HRESULT result = source->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&sourceTexture));
  if (result != DD_OK || sourceTexture == nullptr) {
    sourceTexture = nullptr;
    LogFailedCall("lpSrcTextureSurf->QueryInterface(IID_IDirect3DTexture2, (LPVOID *) & lpSrcTexture)", result);
    return fail();
  }
  DDSURFACEDESC ddsd;
  // Reading the description back from the source gives the destination the same size and pixel
  // format.
  result = D3DAppIGetSurfDesc(&ddsd, source);
  if (result != DD_OK) {
    LogFailedCall("D3DAppIGetSurfDesc(&ddsd, lpSrcTextureSurf)", result);
    return fail();
  }
  ddsd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  // With DDSCAPS_ALLOCONLOAD the surface gets its memory only when Load runs, so where it ended up
  // can be asked only after that.
  ddsd.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD;
  // PC.D3D cannot be null here, because D3D_MatchTextureFormat would have returned null and ended
  // the load above. A device without hardware acceleration gets its textures in system memory.
  if (PC.D3D->bHardwareAccel == 0) ddsd.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  result = D3DAppICreateSurface(&ddsd, &d3dappi.lpTextureSurf[page]);
  if (result != DD_OK || d3dappi.lpTextureSurf[page] == nullptr) {
    d3dappi.lpTextureSurf[page] = nullptr;
    LogFailedCall("D3DAppICreateSurface(&ddsd, &d3dappi.lpTextureSurf[n])", result);
    return fail();
  }

  const DWORD formatFlags = ddsd.ddpfPixelFormat.dwFlags;
  if ((formatFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0) {
    const DWORD pcaps =
        (formatFlags & DDPF_PALETTEINDEXED8) != 0 ? (DDPCAPS_8BIT | DDPCAPS_ALLOW256) : DDPCAPS_4BIT;
    // The entries can stay zero because Load brings the source's palette over together with its
    // texels; the surface only needs a palette attached to receive them.
    PALETTEENTRY ppe[256] = {};
    IDirectDrawPalette* palette = nullptr;
    result = d3dappi.lpDD->CreatePalette(pcaps, ppe, &palette, nullptr);
    if (result != DD_OK || palette == nullptr) {
      LogFailedCall("d3dappi.lpDD->CreatePalette(pcaps, ppe, &lpDstPalette, 0)", result);
    } else {
      LogIfFailed(d3dappi.lpTextureSurf[page]->SetPalette(palette), "d3dappi.lpTextureSurf[n]->SetPalette(lpDstPalette)");
      palette->Release();  // the surface holds it
    }
  }

  result = d3dappi.lpTextureSurf[page]->QueryInterface(IID_IDirect3DTexture2,
                                                       reinterpret_cast<void**>(&d3dappi.lpTexture[page]));
  if (result != DD_OK || d3dappi.lpTexture[page] == nullptr) {
    d3dappi.lpTexture[page] = nullptr;
    LogFailedCall("d3dappi.lpTextureSurf[n]->QueryInterface(IID_IDirect3DTexture2, (LPVOID *) & d3dappi.lpTexture[n])",
                  result);
    return fail();
  }
  result = d3dappi.lpTexture[page]->Load(sourceTexture);
  if (result != DD_OK) {
    // A texture without the page's pixels would draw garbage.
    LogFailedCall("d3dappi.lpTexture[n]->Load(lpSrcTexture)", result);
    return fail();
  }
  ReleaseAndClear(sourceTexture);
  ReleaseAndClear(source);

  // The description is read a second time, after Load, since the caps now show the memory that was
  // really allocated. D3D_ProcessTPageStates uses the answer to reject a page on a hardware device
  // that did not reach video memory.
  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpTextureSurf[page]);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpTextureSurf[n])", result);
  if (inVideoMemory != nullptr) *inVideoMemory = (ddsd.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0 ? 1 : 0;
  return 1;
}

s32 D3D_GetTPageHandle(s32 page) {
  if (!ValidPage(page)) return 0;
  // Starting from an error code makes a page without a texture report failure without a call to
  // GetHandle.
  HRESULT result = D3DERR_TEXTURE_NO_SUPPORT;
  if (d3dappi.lpTexture[page] != nullptr) {
    result = d3dappi.lpTexture[page]->GetHandle(d3dappi.lpD3DDevice, &TPageTextureHandle[page]);
  } else {
    TPageTextureHandle[page] = 0;
  }
  // Both handle tables are written together, including the 0 of a page without a texture, so
  // drawing code and D3DGenerateMaterials see the same value.
  d3dappi.TextureHandle[page] = TPageTextureHandle[page];
  return result == D3D_OK ? 1 : 0;
}

// A good page takes two passes: loaded becomes get-handle in the first and ready in the second. A
// page whose load fails is marked destroyed in the first pass and is free after the second. The
// loop ends because each change leads on towards ready or free, and neither of those is changed
// here.
s32 D3D_ProcessTPageStates() {
  const bool d3d = !UsesSoftwareRenderer();
  for (bool again = true; again;) {
    again = false;
    for (s32 page = 0; page < D3DTexturePageCount; ++page) {
      u8& status = d3dappi.TextureStatus[page];
      switch (status) {
        case D3DTEXTURE_STATUS_LOADED: {
          again = true;
          if (!d3d) {
            status = D3DTEXTURE_STATUS_GETHANDLE;
            break;
          }
          s32 inVideoMemory = 0;
          if (D3D_LoadTPageTexture(page, &inVideoMemory) == 0) {
            DebugLog("D3DTEXTURE_STATUS_LOADED failed, tpage %d \n", page);
            status = D3DTEXTURE_STATUS_DESTROY;
          } else if (PC.D3D != nullptr && PC.D3D->bHardwareAccel != 0 && inVideoMemory == 0) {
            DebugLog("ERROR : TPage %d failed to load into hardware video ram, destroying...\n", page);
            status = D3DTEXTURE_STATUS_DESTROY;
          } else {
            status = D3DTEXTURE_STATUS_GETHANDLE;
          }
          break;
        }
        case D3DTEXTURE_STATUS_GETHANDLE:
          if (!d3d || D3D_GetTPageHandle(page) != 0) {
            status = D3DTEXTURE_STATUS_READY;
            if (d3d) DebugLog("D3DTEXTURE_STATUS_GETHANDLE succeded, tpage %d \n", page);
          } else {
            DebugLog("D3DTEXTURE_STATUS_GETHANDLE failed, tpage %d \n", page);
            status = D3DTEXTURE_STATUS_DESTROY;
            // This page's turn in the current pass is over, so another pass is needed to carry out
            // the destroy; otherwise its pixels and objects would stay until the next call.
            again = true;
          }
          break;
        case D3DTEXTURE_STATUS_KEEP:
          // Only the device objects go; the pixel buffer stays allocated. RestartD3D depends on
          // this, as it holds on to the pointer and loads the page from it again.
          if (d3d) ReleasePageObjects(page);
          status = D3DTEXTURE_STATUS_NULL;
          break;
        case D3DTEXTURE_STATUS_DESTROY:
          FreePagePixels(page);
          if (d3d) ReleasePageObjects(page);
          status = D3DTEXTURE_STATUS_NULL;
          break;
        default:  // free, ready, or a value no writer uses
          break;
      }
    }
  }
  if (d3d) CheckForLostSurfaces();
  return 1;
}

void D3D_ReleaseTPages() {
  if (UsesSoftwareRenderer()) return;
  for (u8& status : d3dappi.TextureStatus) {
    // Kept pages are spared here so that the machine releases their textures without freeing their
    // pixels.
    if (status != D3DTEXTURE_STATUS_NULL && status != D3DTEXTURE_STATUS_KEEP) status = D3DTEXTURE_STATUS_DESTROY;
  }
  D3D_ProcessTPageStates();
}

void D3D_DestroyAllTPages() {
  for (u8& status : d3dappi.TextureStatus) {
    if (status != D3DTEXTURE_STATUS_NULL) status = D3DTEXTURE_STATUS_DESTROY;
  }
  // The machine has to run before the tables are cleared, because the status is what tells it
  // which pages still own pixels and textures. With the sizes at zero afterwards, loadtex refuses
  // a page until a new size is set.
  D3D_ProcessTPageStates();
  std::memset(d3dappi.TextureStatus, 0, sizeof d3dappi.TextureStatus);
  std::memset(d3dappi.TextureType, 0, sizeof d3dappi.TextureType);
  std::memset(TPageSize, 0, sizeof TPageSize);
}

void D3D_DestroyAllTextures() {
  MarkDestroyed(0, D3DTexturePageCount - 1);
  D3D_ProcessTPageStates();
}

// Pages below `first` keep their status, texture and pixels, so pages shared between screens
// belong there.
void D3D_DestroyLevelTextures(s32 first) {
  MarkDestroyed(first, D3DTexturePageCount - 1);
  D3D_ProcessTPageStates();
}

void D3DGenerateMaterials() {
  DebugLog("D3DGenerateMaterials 0...");
  IDirect3D2* d3d = d3dappi.lpD3D;
  IDirect3DDevice2* device = d3dappi.lpD3DDevice;
  if (d3d == nullptr || device == nullptr) {
    // Software mode, or no device: nothing to make materials for.
    DebugLog("1\n");
    return;
  }

  // The background is set only when the material was made and a viewport exists; the ground
  // material at the end is made whether or not this succeeded.
  if (MakeUntexturedMaterial(d3d, device, &d3dappi.lpSkyMat, &d3dappi.lpSkyMatHandle,
                             "d3dappi.lpD3D->CreateMaterial(&d3dappi.lpSkyMat, 0)") &&
      d3dappi.lpD3DViewport != nullptr) {
    LogIfFailed(d3dappi.lpD3DViewport->SetBackground(d3dappi.lpSkyMatHandle),
                "d3dappi.lpD3DViewport->SetBackground(d3dappi.lpSkyMatHandle)");
  }

  for (s32 page = 0; page < D3DTexturePageCount; ++page) {
    if (d3dappi.TextureStatus[page] != D3DTEXTURE_STATUS_READY) continue;
    // The old material and handle are dropped before the new one is made, so a page whose creation
    // fails is left with handle 0 rather than the previous one.
    ReleaseAndClear(d3dappi.lpTextureMat[page]);
    d3dappi.lpTextureMatHandle[page] = 0;
    const HRESULT result = d3d->CreateMaterial(&d3dappi.lpTextureMat[page], nullptr);
    if (result != D3D_OK || d3dappi.lpTextureMat[page] == nullptr) {
      d3dappi.lpTextureMat[page] = nullptr;
      LogFailedCall("d3dappi.lpD3D->CreateMaterial(&(d3dappi.lpTextureMat[i]), 0)", result);
      continue;
    }
    // The texture handle comes from D3D_GetTPageHandle, so a page loaded again later needs its
    // material made again as well.
    D3DMATERIAL mat = MaterialOf(d3dappi.TextureHandle[page], 16);
    LogIfFailed(d3dappi.lpTextureMat[page]->SetMaterial(&mat), "d3dappi.lpTextureMat[i]->SetMaterial(&mat)");
    LogIfFailed(d3dappi.lpTextureMat[page]->GetHandle(device, &d3dappi.lpTextureMatHandle[page]),
                "d3dappi.lpTextureMat[i]->GetHandle(d3dappi.lpD3DDevice, &(d3dappi.lpTextureMatHandle[i]))");
  }

  MakeUntexturedMaterial(d3d, device, &d3dappi.lpGroundMat, &d3dappi.lpGroundMatHandle,
                         "d3dappi.lpD3D->CreateMaterial(&d3dappi.lpGroundMat, 0)");
  DebugLog("1\n");
}

s32 RestartD3D() {
  DebugLog("RestartD3D\n");
  // The size on show is noted before anything is torn down, because it picks the second mode to
  // try.
  const s32 showingW = d3dappi.ClientWidth;
  const s32 showingH = d3dappi.ClientHeight;
  for (s32 page = 0; page < D3DTexturePageCount; ++page) {
    if (d3dappi.TextureStatus[page] != D3DTEXTURE_STATUS_READY) continue;
    DebugLog("RestartD3D : Keeping tpage %d.\n", page);
    d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_KEEP;
  }
  u8 status[D3DTexturePageCount];
  u8 type[D3DTexturePageCount];
  u8* pixels[D3DTexturePageCount];
  // These copies come after the marking and before the release: in Direct3D mode the release turns
  // the live kept status into free, and only the copy still says which pages to bring back. Just
  // the pointers to the pixels are copied, so the buffers themselves must outlive the rebuild.
  std::memcpy(status, d3dappi.TextureStatus, sizeof status);
  std::memcpy(type, d3dappi.TextureType, sizeof type);
  std::memcpy(pixels, TPage, sizeof pixels);

  d3dappi.bRenderingIsOK = 0;
  D3DAppIReleaseViewport();
  D3D_ReleaseTPages();

  // Objects go in the reverse of the order they depend on each other: materials, device, buffers,
  // then the Direct3D and DirectDraw interfaces last.
  ReleaseAndClear(d3dappi.lpSkyMat);
  d3dappi.lpSkyMatHandle = 0;
  ReleaseAndClear(d3dappi.lpGroundMat);
  d3dappi.lpGroundMatHandle = 0;
  ReleaseAndClear(d3dappi.lpD3DDevice);
  ReleaseAndClear(d3dappi.lpZBuffer);
  ReleaseAndClear(lpPalette);
  ReleaseAndClear(d3dappi.lpBackBuffer);
  ReleaseAndClear(d3dappi.lpFrontBuffer);
  ReleaseAndClear(d3dappi.lpD3D);
  ReleaseAndClear(d3dappi.lpDD);

  // A mode that cannot be made gives way to the one that was showing, and
  // that to the mode every machine shows; PC.Mode ends on the mode made.
  bool made = false;
  if (PC.Mode == nullptr) {
    made = CreateD3DApp(myglobs.lpCmdLine) != 0;
  } else {
    // All three candidates are looked up before the loop, since ListedModeOfSize takes its colour
    // depth from PC.Mode and the loop changes that.
    ModeRecord* const tries[3] = {PC.Mode, ListedModeOfSize(showingW, showingH), ListedModeOfSize(640, 480)};
    const ModeRecord* failed = nullptr;
    for (s32 t = 0; t < 3 && !made; ++t) {
      ModeRecord* mode = tries[t];
      // A mode that is not in the list or was already tried is skipped. If the game was showing
      // 640 x 480, the second and third entries are the same pointer and it is tried once.
      if (mode == nullptr || std::find(tries, tries + t, mode) != tries + t) continue;
      if (failed != nullptr) {
        DebugLog("RestartD3D : %dx%d cannot be shown, trying %dx%d.\n", failed->w, failed->h, mode->w, mode->h);
      }
      PC.Mode = mode;
      DebugLog("D3DRESTART : Switching to mode %dx%d.\n", PC.Mode->w, PC.Mode->h);
      made = CreateD3DApp(myglobs.lpCmdLine) != 0;
      failed = mode;
    }
  }
  if (!made) {
    // The failed creations have released what they made and said why;
    // nothing is left to draw with, so the game ends as when the creation
    // fails at start-up.
    DebugLog("RestartD3D : CreateD3DApp failed.\n");
    // ExitProcess does not return, so the autorun setting has to be restored before it.
    RestoreCDAutoRun();
    ExitProcess(0);
  }

  for (s32 page = 0; page < D3DTexturePageCount; ++page) {
    if (status[page] != D3DTEXTURE_STATUS_KEEP) continue;
    // The type is put back because D3D_MatchTextureFormat chooses the format by it, and the pixels
    // because loadtex reads them; only then is the page marked loaded.
    d3dappi.TextureType[page] = type[page];
    TPage[page] = pixels[page];
    DebugLog("RestartD3D : Re-loading tpage %d.\n", page);
    d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_LOADED;
  }
  // The machine runs first so that each surviving page has its new handle, which the materials
  // made next are built from.
  D3D_ProcessTPageStates();
  D3DGenerateMaterials();
  return 1;
}

}  // namespace tarvex
