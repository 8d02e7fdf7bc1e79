// DirectDraw surfaces and palettes: memory with a pitch fixed at creation,
// lock and unlock, flip chains that swap their memory, colour fills,
// attachments, colour keys, lost surfaces and restore.
#include <algorithm>
#include <cstring>

#include "platform/ddraw_internal.h"

namespace tarvex::dd {

namespace {

// Both overloads undo the upcast to one interface. The static_cast keeps a null pointer null, so
// DoBlt, DoFlip and DoAttach can still test for a missing surface, but it checks nothing else: the
// pointer must come from a SurfaceObject.
SurfaceObject* Of(IDirectDrawSurface* s) { return static_cast<SurfaceObject*>(s); }
SurfaceObject* Of(IDirectDrawSurface3* s) { return static_cast<SurfaceObject*>(s); }

// Writes one pixel value of `bits` bits at byte `p` (4-bit: nibble by x).
void PutPixel(u8* row, s32 x, s32 bits, DWORD value) {
  switch (bits) {
    case 4: {
      // Two pixels share a byte, the even one in the low nibble, and the neighbour's nibble is
      // kept. Writing 0xA at x = 5 over a byte 0x37 in row[2] gives 0xA7.
      u8& b = row[x / 2];
      if ((x & 1) == 0) {
        b = static_cast<u8>((b & 0xF0) | (value & 0x0F));
      } else {
        b = static_cast<u8>((b & 0x0F) | ((value & 0x0F) << 4));
      }
      break;
    }
    case 8:
      row[x] = static_cast<u8>(value);
      break;
    case 16: {
      // The value is cut to its low 16 bits and copied bytewise, so the row needs no particular
      // alignment.
      u16 v = static_cast<u16>(value);
      std::memcpy(row + 2 * x, &v, 2);
      break;
    }
    case 24:
      // Three bytes a pixel, lowest byte of the value first; the top byte of the DWORD is dropped.
      row[3 * x] = static_cast<u8>(value);
      row[3 * x + 1] = static_cast<u8>(value >> 8);
      row[3 * x + 2] = static_cast<u8>(value >> 16);
      break;
    default:
      std::memcpy(row + 4 * x, &value, 4);
      break;
  }
}

// Right and bottom are exclusive and an empty rectangle fails. On a 640 x 480 surface {0, 0, 640,
// 480} passes, while {10, 10, 10, 20} and {0, 0, 641, 480} do not. The copy loops and the offset
// in Lock rely on this check for their bounds.
bool RectInside(const RECT& r, s32 width, s32 height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

}  // namespace

// --- SurfaceObject -----------------------------------------------------------------

SurfaceObject::SurfaceObject(DirectDrawObject* owner, s32 width, s32 height, const Format& format,
                             LONG pitch, DWORD caps)
    : owner_(owner), width_(width), height_(height), format_(format), pitch_(pitch), caps_(caps) {
  // The surface holds its owner until the last line of the destructor, which still calls into it.
  static_cast<IDirectDraw2*>(owner_)->AddRef();
  // The bytes start zeroed. Both factors are widened first so that the product is formed in
  // size_t.
  store_.bytes.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
  LiveSurfaces().push_back(this);
}

// The order matters here: the surface leaves the live list first, then back pointers to it are
// cleared, then what it holds is released, and the owner goes last.
SurfaceObject::~SurfaceObject() {
  auto& live = LiveSurfaces();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Back buffers whose front goes away stand alone from now on.
  for (SurfaceObject* s : live) {
    if (s->chainFront_ == this) s->chainFront_ = nullptr;
  }
  if (palette_ != nullptr) palette_->Release();
  // A release may delete the attached surface, whose own destructor erases from the live list.
  // That is why the releases come after the loop over that list, and why they run from a local
  // vector with attached_ already empty.
  std::vector<SurfaceObject*> attached;
  attached.swap(attached_);
  for (SurfaceObject* s : attached) s->Release();
  if (store_.glTexture != 0) DeleteStoreTexture(store_);
  if (glDepth_ != 0) DeleteDepthBuffer(this);
  if ((caps_ & DDSCAPS_TEXTURE) != 0) TextureGone(this);
  if (poolBytes_ != 0) owner_->GiveTextureMemory(poolBytes_);
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) != 0) owner_->PrimaryGone();
  static_cast<IDirectDraw2*>(owner_)->Release();
}

HRESULT SurfaceObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Each interface is a separate base, so the cast picks the address that belongs to the one asked
  // for. IUnknown gets the same pointer as IDirectDrawSurface, and the texture interface is
  // offered only by surfaces created with the texture cap.
  if (iid == IID_IUnknown || iid == IID_IDirectDrawSurface) {
    *out = static_cast<IDirectDrawSurface*>(this);
  } else if (iid == IID_IDirectDrawSurface3) {
    *out = static_cast<IDirectDrawSurface3*>(this);
  } else if (iid == IID_IDirect3DTexture2 && (caps_ & DDSCAPS_TEXTURE) != 0) {
    *out = static_cast<IDirect3DTexture2*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // One count serves all the interfaces, so a reference taken through one may be released through
  // another.
  ++refs_;
  return DD_OK;
}

ULONG SurfaceObject::AddRef() { return ++refs_; }

ULONG SurfaceObject::Release() {
  // The count is kept in a local because refs_ is gone once the object has deleted itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Returns the attached depth surface without adding a reference, or null. DoAttach admits one at
// most.
SurfaceObject* SurfaceObject::zbuffer() const {
  for (SurfaceObject* s : attached_) {
    if ((s->caps_ & DDSCAPS_ZBUFFER) != 0) return s;
  }
  return nullptr;
}

void SurfaceObject::AttachChain(SurfaceObject* back) {
  // The pointer to the front holds no reference, since the front already holds the back buffer and
  // a pair of references would keep both alive for good. The front's destructor clears it.
  back->chainFront_ = this;
  attached_.push_back(back);  // takes the creation reference
}

// Must run before the CPU reads the bytes or overwrites part of them. It does nothing unless a
// texture exists and holds the newer picture.
void SurfaceObject::SyncToCpu() {
  if (store_.glTexture != 0 && store_.gpuNewer) ReadBackStore(this);
}

// To be called after every CPU write. With cpuNewer set, the presenter uploads the bytes instead
// of drawing from the store's texture.
void SurfaceObject::TouchCpu() {
  if (store_.glTexture != 0) store_.cpuNewer = true;
  texture_.dirty = true;
}

void SurfaceObject::ZeroFill() {
  std::fill(store_.bytes.begin(), store_.bytes.end(), u8{0});
  // Every byte was just overwritten, so the texture's picture is dropped unread. Left set, the
  // flag would make the next SyncToCpu read the old picture back over the zeros.
  store_.gpuNewer = false;
  TouchCpu();
}

HRESULT SurfaceObject::DoAttach(SurfaceObject* surface) {
  if (surface == nullptr || surface == this) return DDERR_INVALIDPARAMS;
  // Only a depth surface can be attached by a caller, and only to a surface that is not one
  // itself. Back buffers come in through AttachChain instead.
  if ((surface->caps_ & DDSCAPS_ZBUFFER) == 0 || (caps_ & DDSCAPS_ZBUFFER) != 0) {
    return DDERR_CANNOTATTACHSURFACE;
  }
  if (zbuffer() != nullptr) return DDERR_SURFACEALREADYATTACHED;
  if (surface->width_ != width_ || surface->height_ != height_) return DDERR_CANNOTATTACHSURFACE;
  // The reference added here is given back by the destructor, just as the creation reference taken
  // over in AttachChain is.
  surface->AddRef();
  attached_.push_back(surface);
  return DD_OK;
}

HRESULT SurfaceObject::AddAttachedSurface(IDirectDrawSurface* surface) {
  return DoAttach(Of(surface));
}
HRESULT SurfaceObject::AddAttachedSurface(IDirectDrawSurface3* surface) {
  return DoAttach(Of(surface));
}

HRESULT SurfaceObject::DoBlt(RECT* destRect, SurfaceObject* source, RECT* sourceRect, DWORD flags,
                             DDBLTFX* fx) {
  // An injected failure comes before the real checks, so a test sees its error whatever state the
  // surface is in.
  if (HRESULT r = TakeInjectedFailure(DDrawCall::Blt); r != DD_OK) return r;
  if (lost_ || (source != nullptr && source->lost_)) return DDERR_SURFACELOST;
  if (locked_ || (source != nullptr && source->locked_)) return DDERR_SURFACEBUSY;
  RECT dest = destRect != nullptr ? *destRect : RECT{0, 0, width_, height_};
  if (!RectInside(dest, width_, height_)) return DDERR_INVALIDRECT;

  if ((flags & DDBLT_COLORFILL) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    // The fill may cover only part of the surface. The rest has to be fetched from the texture
    // first, because clearing gpuNewer below declares the bytes current as a whole.
    SyncToCpu();
    for (LONG y = dest.top; y < dest.bottom; ++y) {
      u8* row = store_.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_);
      for (LONG x = dest.left; x < dest.right; ++x) PutPixel(row, x, format_.bitsPerPixel, fx->dwFillColor);
    }
    store_.gpuNewer = false;
    TouchCpu();
    return DD_OK;
  }

  // A copy between surfaces of one format, without stretching.
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  RECT src = sourceRect != nullptr ? *sourceRect : RECT{0, 0, source->width_, source->height_};
  if (!RectInside(src, source->width_, source->height_)) return DDERR_INVALIDRECT;
  if (src.right - src.left != dest.right - dest.left || src.bottom - src.top != dest.bottom - dest.top) {
    return DDERR_NOSTRETCHHW;
  }
  // Depths under 8 bits are refused because the copy works in whole bytes per pixel.
  if (source->format_.bitsPerPixel != format_.bitsPerPixel || format_.bitsPerPixel < 8) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  SyncToCpu();
  // The source is synced because its bytes are read, the destination because the pixels outside
  // the rectangle must survive.
  source->SyncToCpu();
  size_t bpp = static_cast<size_t>(format_.bitsPerPixel / 8);
  // For a rectangle 100 pixels wide at 16 bits, bpp is 2 and a row is 200 bytes; a left edge of 10
  // starts 20 bytes into the row. The temporary copy is packed without pitch, so the two surfaces
  // may have different pitches.
  size_t rowBytes = static_cast<size_t>(dest.right - dest.left) * bpp;
  std::vector<u8> copy;  // source and destination may be the same surface
  copy.resize(rowBytes * static_cast<size_t>(src.bottom - src.top));
  for (LONG y = 0; y < src.bottom - src.top; ++y) {
    std::memcpy(copy.data() + static_cast<size_t>(y) * rowBytes,
                source->store_.bytes.data() + static_cast<size_t>(src.top + y) * static_cast<size_t>(source->pitch_) +
                    static_cast<size_t>(src.left) * bpp,
                rowBytes);
  }
  for (LONG y = 0; y < dest.bottom - dest.top; ++y) {
    std::memcpy(store_.bytes.data() + static_cast<size_t>(dest.top + y) * static_cast<size_t>(pitch_) +
                    static_cast<size_t>(dest.left) * bpp,
                copy.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  store_.gpuNewer = false;
  TouchCpu();
  return DD_OK;
}

HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect,
                           DWORD flags, DDBLTFX* fx) {
  return DoBlt(destRect, Of(source), sourceRect, flags, fx);
}
HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface3* source, RECT* sourceRect,
                           DWORD flags, DDBLTFX* fx) {
  return DoBlt(destRect, Of(source), sourceRect, flags, fx);
}

HRESULT SurfaceObject::DoFlip(SurfaceObject* target, DWORD flags) {
  (void)flags;  // presenting is immediate; waiting changes nothing
  if (HRESULT r = TakeInjectedFailure(DDrawCall::Flip); r != DD_OK) return r;
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) == 0 || (caps_ & DDSCAPS_FLIP) == 0) return DDERR_NOTFLIPPABLE;
  std::vector<SurfaceObject*> chain;
  chain.push_back(this);
  // The chain keeps the order of attachment, and an attached depth surface is left out, so it
  // stays with the front across flips.
  for (SurfaceObject* s : attached_) {
    if ((s->caps_ & DDSCAPS_BACKBUFFER) != 0 || s->chainFront_ == this) chain.push_back(s);
  }
  if (chain.size() < 2) return DDERR_NOTFLIPPABLE;
  // A target can only name the first back buffer, which is the one the swaps bring to the front
  // anyway.
  if (target != nullptr && target != chain[1]) return DDERR_INVALIDPARAMS;
  // All surfaces are checked before any memory moves, so a refused flip leaves the chain as it
  // was.
  for (SurfaceObject* s : chain) {
    if (s->lost_) return DDERR_SURFACELOST;
  }
  for (SurfaceObject* s : chain) {
    if (s->locked_) return DDERR_SURFACEBUSY;
  }
  // The front takes the first back buffer's memory, each back buffer the next
  // one's, the last the old front's.
  for (size_t i = 0; i + 1 < chain.size(); ++i) std::swap(chain[i]->store_, chain[i + 1]->store_);
  // With stores A, B, C in the front and two back buffers, the swaps leave B, C, A. A store
  // carries its bytes, texture and newer flags together, so the new picture is now in this
  // surface's own store_ and can be shown from here.
  PresentFront(this);
  return DD_OK;
}

HRESULT SurfaceObject::Flip(IDirectDrawSurface* target, DWORD flags) { return DoFlip(Of(target), flags); }
HRESULT SurfaceObject::Flip(IDirectDrawSurface3* target, DWORD flags) { return DoFlip(Of(target), flags); }

HRESULT SurfaceObject::DoGetAttached(DDSCAPS* caps, SurfaceObject** out) {
  if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  for (SurfaceObject* s : attached_) {
    // Every requested bit must be present, extra ones do not matter, and the first match in order
    // of attachment wins. The caller receives its own reference.
    if ((s->caps_ & caps->dwCaps) == caps->dwCaps) {
      s->AddRef();
      *out = s;
      return DD_OK;
    }
  }
  return DDERR_NOTFOUND;
}

HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
  // The search fills a SurfaceObject pointer, which the assignment then converts to the caller's
  // interface, whose address may differ. On failure it stays null, and so does the caller's
  // pointer.
  SurfaceObject* s = nullptr;
  HRESULT r = DoGetAttached(caps, &s);
  if (out != nullptr) *out = s;
  return r;
}

HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface3** out) {
  SurfaceObject* s = nullptr;
  HRESULT r = DoGetAttached(caps, &s);
  if (out != nullptr) *out = s;
  return r;
}

HRESULT SurfaceObject::GetCaps(DDSCAPS* caps) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  caps->dwCaps = caps_;
  return DD_OK;
}

HRESULT SurfaceObject::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (key == nullptr) return DDERR_INVALIDPARAMS;
  // The flags are compared whole, so a combination of the two key kinds is an invalid parameter.
  if (flags == DDCKEY_SRCBLT) {
    if (!hasSrcKey_) return DDERR_NOCOLORKEY;
    *key = srcKey_;
    return DD_OK;
  }
  if (flags == DDCKEY_DESTBLT) {
    if (!hasDestKey_) return DDERR_NOCOLORKEY;
    *key = destKey_;
    return DD_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT SurfaceObject::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (flags == DDCKEY_SRCBLT) {
    // A null key removes the key. Changing the source key marks the texture dirty, as new pixels
    // do; the destination key below does not.
    hasSrcKey_ = key != nullptr;
    if (key != nullptr) srcKey_ = *key;
    texture_.dirty = true;
    return DD_OK;
  }
  if (flags == DDCKEY_DESTBLT) {
    hasDestKey_ = key != nullptr;
    if (key != nullptr) destKey_ = *key;
    return DD_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT SurfaceObject::GetPalette(IDirectDrawPalette** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = palette_;
  if (palette_ == nullptr) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  return DD_OK;
}

HRESULT SurfaceObject::SetPalette(IDirectDrawPalette* palette) {
  if (!format_.palettised) return DDERR_NOTPALETTIZED;
  auto* p = static_cast<PaletteObject*>(palette);
  // The new palette is referenced before the old one is released. If both are the same object, the
  // opposite order could delete it in between. Null detaches the palette.
  if (p != nullptr) p->AddRef();
  if (palette_ != nullptr) palette_->Release();
  palette_ = p;
  texture_.dirty = true;
  return DD_OK;
}

HRESULT SurfaceObject::GetPixelFormat(DDPIXELFORMAT* format) {
  if (format == nullptr) return DDERR_INVALIDPARAMS;
  *format = format_.pf;
  return DD_OK;
}

HRESULT SurfaceObject::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC{};
  // The whole structure was just reset, including whatever the caller had set, so Lock adds its
  // own fields only after calling this.
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = format_.pf;
  desc->ddsCaps.dwCaps = caps_;
  if (format_.zbuffer) {
    desc->dwFlags |= DDSD_ZBUFFERBITDEPTH;
    desc->dwZBufferBitDepth = format_.pf.dwZBufferBitDepth;
  }
  DWORD backs = 0;
  for (SurfaceObject* s : attached_) {
    // Only surfaces joined through AttachChain count; an attached depth surface has no chainFront_
    // pointing here.
    if (s->chainFront_ == this) ++backs;
  }
  if (backs > 0) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = backs;
  }
  if (hasSrcKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = srcKey_;
  }
  return DD_OK;
}

HRESULT SurfaceObject::IsLost() {
  if (HRESULT r = TakeInjectedFailure(DDrawCall::IsLost); r != DD_OK) return r;
  return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT SurfaceObject::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) {
  (void)event;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  if (HRESULT r = TakeInjectedFailure(DDrawCall::Lock); r != DD_OK) return r;
  if (lost_) return DDERR_SURFACELOST;
  // One lock at a time for the whole surface, even when the rectangles would not overlap.
  if (locked_) return DDERR_SURFACEBUSY;
  size_t offset = 0;
  if (rect != nullptr) {
    if (!RectInside(*rect, width_, height_)) return DDERR_INVALIDRECT;
    // Offset of the rectangle's first pixel: top 2 and left 10 with a pitch of 1280 at 16 bits
    // give 2560 + 20 = 2580. Multiplying by the bits before dividing by 8 keeps this right for
    // 4-bit surfaces, where left 6 is byte 3.
    offset = static_cast<size_t>(rect->top) * static_cast<size_t>(pitch_) +
             static_cast<size_t>(rect->left) * static_cast<size_t>(format_.bitsPerPixel) / 8;
  }
  // Done before the pointer is handed out, so that the caller sees what Direct3D last drew. The
  // description still gives the full surface's size and pitch, even for a rectangle.
  SyncToCpu();
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = store_.bytes.data() + offset;
  locked_ = true;
  // Remembered for Unlock, which marks the bytes as changed only after a lock that allowed
  // writing.
  lockedReadOnly_ = (flags & DDLOCK_READONLY) != 0;
  return DD_OK;
}

HRESULT SurfaceObject::Unlock(void* pointer) {
  (void)pointer;
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  if (!lockedReadOnly_) TouchCpu();
  return DD_OK;
}

HRESULT SurfaceObject::Restore() {
  if (HRESULT r = TakeInjectedFailure(DDrawCall::Restore); r != DD_OK) return r;
  // Restoring a front buffer restores its chain, as the surfaces were made
  // together.
  std::vector<SurfaceObject*> chain = {this};
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) != 0) {
    for (SurfaceObject* s : attached_) {
      if (s->chainFront_ == this) chain.push_back(s);
    }
  }
  for (SurfaceObject* s : chain) {
    // Surfaces that were not lost keep their pixels; the others come back black or zero, ready to
    // be redrawn.
    if (!s->lost_) continue;
    s->ZeroFill();
    s->lost_ = false;
  }
  return DD_OK;
}

// --- PaletteObject --------------------------------------------------------------------

namespace {
u32 g_paletteStamp = 0;
u32 NextPaletteStamp() {
  // Zero is skipped when the counter wraps (0xFFFFFFFF goes to 1), so no palette ever carries
  // stamp 0.
  if (++g_paletteStamp == 0) g_paletteStamp = 1;
  return g_paletteStamp;
}
}  // namespace

PaletteObject::PaletteObject(DWORD caps, const PALETTEENTRY* entries)
    : caps_(caps), size_((caps & DDPCAPS_4BIT) != 0 ? 16 : 256), stamp_(NextPaletteStamp()) {
  // The caller's array must hold 16 entries for a 4-bit palette and 256 otherwise.
  if (entries != nullptr) std::copy(entries, entries + size_, entries_.begin());
}

HRESULT PaletteObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectDrawPalette) {
    *out = static_cast<IDirectDrawPalette*>(this);
    ++refs_;
    return DD_OK;
  }
  return E_NOINTERFACE;
}

ULONG PaletteObject::AddRef() { return ++refs_; }

ULONG PaletteObject::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT PaletteObject::GetCaps(DWORD* caps) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  *caps = caps_;
  return DD_OK;
}

HRESULT PaletteObject::GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) {
  // Testing base first keeps size_ - base from wrapping, and the subtraction avoids a sum that
  // could. With 256 entries and base 250, a count of 6 passes and 7 fails; a count of 0xFFFFFFFF
  // fails too, where base + count would have wrapped to 249. A base equal to size_ passes only
  // with a count of 0.
  if (flags != 0 || entries == nullptr || base > size_ || count > size_ - base) {
    return DDERR_INVALIDPARAMS;
  }
  std::copy(entries_.begin() + base, entries_.begin() + base + count, entries);
  return DD_OK;
}

HRESULT PaletteObject::SetEntries(DWORD flags, DWORD start, DWORD count,
                                  const PALETTEENTRY* entries) {
  if (flags != 0 || entries == nullptr || start > size_ || count > size_ - start) {
    return DDERR_INVALIDPARAMS;
  }
  std::copy(entries, entries + count, entries_.begin() + start);
  // Surfaces holding this palette are not told of the change; the fresh stamp is what shows it,
  // and it is taken even when the entries are the same as before.
  stamp_ = NextPaletteStamp();
  return DD_OK;
}

}  // namespace tarvex::dd
