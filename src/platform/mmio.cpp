// Buffered reading of RIFF files on stdio. The file keeps one buffer of the
// bytes around the read position; every read, seek and chunk step works on
// 64-bit offsets and stops at the end of the file, so no chunk size from a
// file, however large, makes it read outside the buffer or wrap an offset.
#include "platform/mmio.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/files.h"
#include "platform/little_endian.h"

namespace tarvex {

struct MmioFile {
  std::FILE* file = nullptr;
  s64 size = 0;
  // False when opened without MMIO_ALLOCBUF: the buffer is then not handed
  // out to callers (reads still go through it).
  bool buffered = false;
  std::vector<char> buffer;
  s64 bufOffset = 0;  // file offset of buffer[0]
  char* next = nullptr;
  char* endRead = nullptr;
  bool readError = false;

  char* Begin() { return buffer.data(); }
  s64 Position() const { return bufOffset + (next - buffer.data()); }
  s64 BufferEnd() const { return bufOffset + (endRead - buffer.data()); }

  // Fills the buffer with the file's bytes from `at` on.
  bool Fill(s64 at) {
    bufOffset = at;
    next = endRead = Begin();
    if (at >= size) return true;
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) {
      readError = true;
      return false;
    }
    const std::size_t got = std::fread(Begin(), 1, buffer.size(), file);
    endRead = Begin() + got;
    if (got == 0 && std::ferror(file)) {
      readError = true;
      return false;
    }
    return true;
  }

  // Moves the read position; the buffer is kept when the offset lies in it.
  void SeekTo(s64 at) {
    if (at >= bufOffset && at <= BufferEnd()) {
      next = Begin() + (at - bufOffset);
    } else {
      bufOffset = at;
      next = endRead = Begin();
    }
  }

  // Copies up to `bytes` bytes; the count copied, -1 on a read error.
  s64 Read(char* out, s64 bytes) {
    s64 done = 0;
    while (done < bytes) {
      if (next == endRead && !Fill(Position())) return -1;
      const s64 available = endRead - next;
      if (available == 0) break;
      const s64 n = available < bytes - done ? available : bytes - done;
      std::memcpy(out + done, next, static_cast<std::size_t>(n));
      next += n;
      done += n;
    }
    return done;
  }

  bool ReadWord(DWORD& value) {
    u8 b[4];
    if (Read(reinterpret_cast<char*>(b), 4) != 4) return false;
    value = LoadU32(b);
    return true;
  }

  void FillInfo(MMIOINFO* info) {
    *info = MMIOINFO{};
    info->hmmio = this;
    if (!buffered) return;
    info->cchBuffer = static_cast<LONG>(buffer.size());
    info->pchBuffer = Begin();
    info->pchNext = next;
    info->pchEndRead = endRead;
    info->pchEndWrite = Begin() + buffer.size();
    info->lBufOffset = static_cast<LONG>(bufOffset < LONG_MAX ? bufOffset : LONG_MAX);
    const s64 disk = BufferEnd();
    info->lDiskOffset = static_cast<LONG>(disk < LONG_MAX ? disk : LONG_MAX);
  }

  // Takes the caller's read position in the buffer back; false when it does
  // not point into the valid bytes.
  bool TakePosition(const MMIOINFO* info) {
    if (!buffered || info->pchNext < Begin() || info->pchNext > endRead) return false;
    next = info->pchNext;
    return true;
  }
};

HMMIO mmioOpenA(const char* file, MMIOINFO* info, DWORD flags) {
  auto fail = [info](MMRESULT why) -> HMMIO {
    if (info != nullptr) info->wErrorRet = why;
    return nullptr;
  };
  if (file == nullptr) return fail(MMSYSERR_INVALPARAM);
  if ((flags & (MMIO_WRITE | MMIO_READWRITE)) != 0) return fail(MMIOERR_CANNOTOPEN);
  errno = 0;
  std::FILE* f = OpenGameFile(file, "rb");
  if (f == nullptr) return fail(errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0) {
    std::fclose(f);
    return fail(MMIOERR_CANNOTOPEN);
  }
  auto* h = new (std::nothrow) MmioFile;
  if (h == nullptr) {
    std::fclose(f);
    return fail(MMIOERR_OUTOFMEMORY);
  }
  h->file = f;
  h->size = size;
  h->buffered = (flags & MMIO_ALLOCBUF) != 0;
  LONG capacity = MMIO_DEFAULTBUFFER;
  if (h->buffered && info != nullptr && info->cchBuffer > 0) capacity = info->cchBuffer;
  h->buffer.assign(static_cast<std::size_t>(capacity), 0);
  h->next = h->endRead = h->Begin();
  if (info != nullptr) info->wErrorRet = MMSYSERR_NOERROR;
  return h;
}

MMRESULT mmioClose(HMMIO h, UINT /*flags*/) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  std::fclose(h->file);
  delete h;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO h, char* buffer, LONG bytes) {
  if (h == nullptr || bytes < 0 || (buffer == nullptr && bytes > 0)) return -1;
  return static_cast<LONG>(h->Read(buffer, bytes));
}

LONG mmioSeek(HMMIO h, LONG offset, int origin) {
  if (h == nullptr) return -1;
  s64 target = offset;
  if (origin == SEEK_CUR) {
    target += h->Position();
  } else if (origin == SEEK_END) {
    target += h->size;
  } else if (origin != SEEK_SET) {
    return -1;
  }
  if (target < 0 || target > LONG_MAX) return -1;
  h->SeekTo(target);
  return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO h, MMCKINFO* ck, const MMCKINFO* parent, UINT flags) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  if (ck == nullptr) return MMSYSERR_INVALPARAM;
  const FOURCC wantedId = ck->ckid;
  const FOURCC wantedType = ck->fccType;
  const s64 end = parent != nullptr ? static_cast<s64>(parent->dwDataOffset) + parent->cksize
                                    : INT64_MAX;
  for (;;) {
    if (h->Position() + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found{};
    if (!h->ReadWord(found.ckid) || !h->ReadWord(found.cksize)) return MMIOERR_CHUNKNOTFOUND;
    const s64 dataOffset = h->Position();
    if (dataOffset > static_cast<s64>(UINT32_MAX)) return MMIOERR_CHUNKNOTFOUND;
    found.dwDataOffset = static_cast<DWORD>(dataOffset);
    if (found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST) {
      if (!h->ReadWord(found.fccType)) return MMIOERR_CHUNKNOTFOUND;
    }
    bool match = true;
    if ((flags & MMIO_FINDCHUNK) != 0) {
      match = found.ckid == wantedId;
    } else if ((flags & MMIO_FINDRIFF) != 0) {
      match = found.ckid == FOURCC_RIFF && found.fccType == wantedType;
    } else if ((flags & MMIO_FINDLIST) != 0) {
      match = found.ckid == FOURCC_LIST && found.fccType == wantedType;
    }
    if (match) {
      *ck = found;
      return MMSYSERR_NOERROR;
    }
    // On to the next chunk: data and the pad byte of an odd size.
    h->SeekTo(dataOffset + found.cksize + (found.cksize & 1));
  }
}

MMRESULT mmioAscend(HMMIO h, MMCKINFO* ck, UINT /*flags*/) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  if (ck == nullptr) return MMSYSERR_INVALPARAM;
  h->SeekTo(static_cast<s64>(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1));
  return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO h, MMIOINFO* info, UINT /*flags*/) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  if (info == nullptr) return MMSYSERR_INVALPARAM;
  h->FillInfo(info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, const MMIOINFO* info, UINT /*flags*/) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  if (info == nullptr) return MMSYSERR_INVALPARAM;
  if (!h->buffered) return MMSYSERR_NOERROR;
  return h->TakePosition(info) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT mmioAdvance(HMMIO h, MMIOINFO* info, UINT flags) {
  if (h == nullptr) return MMSYSERR_INVALHANDLE;
  if (!h->buffered) return MMIOERR_UNBUFFERED;
  if (flags != MMIO_READ) return MMSYSERR_INVALPARAM;
  if (info != nullptr && !h->TakePosition(info)) return MMSYSERR_INVALPARAM;
  // From the caller's read position on, so no unread byte is skipped.
  if (!h->Fill(h->Position())) return MMIOERR_CANNOTREAD;
  if (info != nullptr) h->FillInfo(info);
  return MMSYSERR_NOERROR;
}

}  // namespace tarvex
