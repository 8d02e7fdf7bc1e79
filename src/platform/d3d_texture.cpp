// Device textures: the texture interface of texture surfaces (Load copies
// texels, palette and colour key from another texture surface; GetHandle
// gives the surface a handle from the device's table), and the OpenGL copy a
// draw samples: texels expanded to RGBA8, key texels with alpha 0, remade
// only when the texels, palette or key changed since the last draw.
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

// The surface's texels as RGBA bytes, rows from the top. A texel whose value
// (palette index or packed colour) lies in the source colour key's range
// keeps its colour and gets alpha 0.
void Expand(SurfaceObject& s, std::vector<u8>* rgba) {
  TextureState& t = s.texture();
  const Format& f = s.format();
  const DDCOLORKEY* key = s.sourceKey();
  const std::array<PALETTEENTRY, 256>* entries = nullptr;
  if (f.palettised && s.palette() != nullptr) entries = &s.palette()->entries();
  const DWORD alphaMask = (f.pf.dwFlags & DDPF_ALPHAPIXELS) != 0 ? f.pf.dwRGBAlphaBitMask : 0;
  t.hasAlpha = !f.palettised && alphaMask != 0;
  t.keyed = key != nullptr;
  rgba->resize(static_cast<size_t>(s.width()) * static_cast<size_t>(s.height()) * 4);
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
      if (key != nullptr && v >= key->dwColorSpaceLowValue && v <= key->dwColorSpaceHighValue) out[3] = 0;
    }
  }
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

bool BindTexture(SurfaceObject* surface, DWORD magFilter, DWORD minFilter, DWORD address) {
  TextureState& t = surface->texture();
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
    Expand(*surface, &rgba);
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
