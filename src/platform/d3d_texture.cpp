// Device textures: the texture interface of texture surfaces (Load copies
// texels, palette and colour key from another texture surface; GetHandle
// gives the surface a handle from the device's table), and the OpenGL copy a
// draw samples: texels expanded to RGBA8, key texels with alpha 0, remade
// only when the texels, palette or key changed since the last draw (or the
// draws switched the colour key on or off).
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "platform/d3d_internal.h"

namespace tarvex {

namespace {
u32 g_textureUploads = 0;
}  // namespace

u32 D3DTextureUploadCount() { return g_textureUploads; }

namespace dd {

namespace {

std::map<D3DTEXTUREHANDLE, SurfaceObject*>& Handles() {
  static std::map<D3DTEXTUREHANDLE, SurfaceObject*> handles;
  return handles;
}
D3DTEXTUREHANDLE g_nextTextureHandle = 1;

// A channel of a packed texel widened to 8 bits (0 when the format has none).
u8 Widen(DWORD texel, DWORD mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const DWORD top = mask >> shift;
  const DWORD v = (texel & mask) >> shift;
  return static_cast<u8>((v * 255u + top / 2) / top);
}

DWORD ReadTexel(const u8* row, s32 x, s32 bits) {
  switch (bits) {
    case 4: return (x & 1) == 0 ? (row[x / 2] & 0x0Fu) : (row[x / 2] >> 4);
    case 8: return row[x];
    case 16: {
      u16 v;
      std::memcpy(&v, row + 2 * x, 2);
      return v;
    }
    case 24:
      return static_cast<DWORD>(row[3 * x]) | static_cast<DWORD>(row[3 * x + 1]) << 8 |
             static_cast<DWORD>(row[3 * x + 2]) << 16;
    default: {
      u32 v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

// Whether a texel's value (palette index or packed colour) lies in the
// source colour key's range.
bool InKey(DWORD v, const DDCOLORKEY* key) {
  return key != nullptr && v >= key->dwColorSpaceLowValue && v <= key->dwColorSpaceHighValue;
}

// Gives each key texel (alpha 0) the mean colour of its shown neighbours
// (the eight around it), or black when none is shown. A key texel is never
// drawn itself, but a linear filter mixes it into the samples beside it:
// weighted by its alpha 0 and coloured like its neighbours, it fades their
// edge out toward the background, where its own colour (the key's pure
// green) would tint it.
void ColourKeyTexels(s32 width, s32 height, const std::vector<bool>& keyed, std::vector<u8>* rgba) {
  u8* px = rgba->data();
  auto at = [&](s32 x, s32 y) { return px + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4; };
  for (s32 y = 0; y < height; ++y) {
    for (s32 x = 0; x < width; ++x) {
      if (!keyed[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) continue;
      u32 sum[3] = {0, 0, 0}, n = 0;
      for (s32 dy = -1; dy <= 1; ++dy) {
        for (s32 dx = -1; dx <= 1; ++dx) {
          const s32 nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          if (keyed[static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx)]) continue;
          const u8* q = at(nx, ny);
          for (int c = 0; c < 3; ++c) sum[c] += q[c];
          ++n;
        }
      }
      u8* p = at(x, y);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<u8>(n == 0 ? 0 : (sum[c] + n / 2) / n);
      p[3] = 0;
    }
  }
}

// The surface's texels as RGBA bytes, rows from the top. With `hideKey` a
// texel whose value lies in the source colour key's range gets alpha 0 and
// the colour of its shown neighbours; without, it is a texel like any other
// (the device draws with colour keying off).
void Expand(SurfaceObject& s, bool hideKey, std::vector<u8>* rgba) {
  TextureState& t = s.texture();
  const Format& f = s.format();
  const DDCOLORKEY* key = s.sourceKey();
  const std::array<PALETTEENTRY, 256>* entries = nullptr;
  if (f.palettised && s.palette() != nullptr) entries = &s.palette()->entries();
  const DWORD alphaMask = (f.pf.dwFlags & DDPF_ALPHAPIXELS) != 0 ? f.pf.dwRGBAlphaBitMask : 0;
  t.hasAlpha = !f.palettised && alphaMask != 0;
  t.keyed = key != nullptr;
  t.keyHidden = hideKey;
  const size_t count = static_cast<size_t>(s.width()) * static_cast<size_t>(s.height());
  rgba->resize(count * 4);
  std::vector<bool> keyTexels(count, false);
  bool anyKey = false;
  u8* out = rgba->data();
  for (s32 y = 0; y < s.height(); ++y) {
    const u8* row = s.store().bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(s.pitch());
    for (s32 x = 0; x < s.width(); ++x, out += 4) {
      const DWORD v = ReadTexel(row, x, f.bitsPerPixel);
      if (f.palettised) {
        const PALETTEENTRY e = entries != nullptr ? (*entries)[v & 0xFF] : PALETTEENTRY{};
        out[0] = e.peRed;
        out[1] = e.peGreen;
        out[2] = e.peBlue;
        out[3] = 255;
      } else {
        out[0] = Widen(v, f.pf.dwRBitMask);
        out[1] = Widen(v, f.pf.dwGBitMask);
        out[2] = Widen(v, f.pf.dwBBitMask);
        out[3] = alphaMask != 0 ? Widen(v, alphaMask) : 255;
      }
      if (hideKey && InKey(v, key)) {
        keyTexels[static_cast<size_t>(y) * static_cast<size_t>(s.width()) + static_cast<size_t>(x)] = true;
        anyKey = true;
      }
    }
  }
  if (anyKey) ColourKeyTexels(s.width(), s.height(), keyTexels, rgba);
}

GLint FilterOf(DWORD filter) {
  switch (filter) {
    case D3DFILTER_LINEAR:
    case D3DFILTER_MIPLINEAR:
    case D3DFILTER_LINEARMIPNEAREST:
    case D3DFILTER_LINEARMIPLINEAR: return GL_LINEAR;
    default: return GL_NEAREST;
  }
}

GLint AddressOf(DWORD address) {
  switch (address) {
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

}  // namespace

bool PointSampled(DWORD filter) { return FilterOf(filter) == GL_NEAREST; }

SurfaceObject* TextureOfHandle(D3DTEXTUREHANDLE handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

void TextureGone(SurfaceObject* surface) {
  TextureState& t = surface->texture();
  if (t.handle != 0) Handles().erase(t.handle);
  t.handle = 0;
  if (t.glTexture != 0) {
    if (MakeGlCurrent()) glDeleteTextures(1, &t.glTexture);
    t.glTexture = 0;
    ReleaseGl();
  }
}

bool BindTexture(SurfaceObject* surface, bool colourKey, DWORD magFilter, DWORD minFilter, DWORD address) {
  TextureState& t = surface->texture();
  // A keyed texture is remade when the key is switched on or off.
  if (surface->sourceKey() != nullptr && t.keyHidden != colourKey) t.dirty = true;
  if (t.glTexture == 0) {
    if (!AcquireGl()) return false;
    glGenTextures(1, &t.glTexture);
    t.dirty = true;
    t.magFilter = t.minFilter = t.address = 0;
  }
  if (surface->format().palettised) {
    const u32 stamp = surface->palette() != nullptr ? surface->palette()->stamp() : 0;
    if (stamp != t.paletteStamp) t.dirty = true;
    t.paletteStamp = stamp;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t.glTexture);
  if (t.dirty) {
    std::vector<u8> rgba;
    Expand(*surface, colourKey, &rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->width(), surface->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    t.dirty = false;
    ++g_textureUploads;
  }
  const auto mag = static_cast<u32>(FilterOf(magFilter));
  const auto min = static_cast<u32>(FilterOf(minFilter));
  const auto wrap = static_cast<u32>(AddressOf(address));
  if (t.magFilter != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
  if (t.minFilter != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  if (t.address != wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
  }
  t.magFilter = mag;
  t.minFilter = min;
  t.address = wrap;
  return true;
}

HRESULT SurfaceObject::GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* handle) {
  if (device == nullptr || handle == nullptr) return DDERR_INVALIDPARAMS;
  if (texture_.handle == 0) {
    while (g_nextTextureHandle == 0 || Handles().count(g_nextTextureHandle) != 0) ++g_nextTextureHandle;
    texture_.handle = g_nextTextureHandle++;
    Handles()[texture_.handle] = this;
  }
  *handle = texture_.handle;
  return D3D_OK;
}

HRESULT SurfaceObject::Load(IDirect3DTexture2* source) {
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  auto* src = static_cast<SurfaceObject*>(source);
  if (src == this) return D3D_OK;
  if (src->width_ != width_ || src->height_ != height_ ||
      src->format_.bitsPerPixel != format_.bitsPerPixel ||
      src->format_.palettised != format_.palettised) {
    return D3DERR_TEXTURE_LOAD_FAILED;
  }
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if (locked_ || src->locked_) return DDERR_SURFACEBUSY;

  const size_t rowBytes = (static_cast<size_t>(width_) * static_cast<size_t>(format_.bitsPerPixel) + 7) / 8;
  for (s32 y = 0; y < height_; ++y) {
    std::memcpy(store_.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_),
                src->store_.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(src->pitch_), rowBytes);
  }
  if (format_.palettised && src->palette_ != nullptr) {
    PaletteObject& from = *src->palette_;
    if (palette_ != nullptr) {
      palette_->SetEntries(0, 0, std::min(palette_->size(), from.size()), from.entries().data());
    } else {
      DWORD caps = 0;
      from.GetCaps(&caps);  // cannot fail
      auto* copy = new PaletteObject(caps, from.entries().data());
      SetPalette(copy);
      copy->Release();
    }
  }
  hasSrcKey_ = src->hasSrcKey_;
  srcKey_ = src->srcKey_;
  TouchCpu();
  return D3D_OK;
}

}  // namespace dd
}  // namespace tarvex
