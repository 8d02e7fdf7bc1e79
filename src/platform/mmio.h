// The WinMM buffered file calls the game reads RIFF files with: open, read,
// seek, chunk descent and ascent, and direct access to the read buffer.
// Files are read only, through the game's own path mapping; all reads are
// bounded by the buffer and the file, whatever the chunk sizes in the file
// say. Also the wave format record the sound loader keeps.
#pragma once

#include <cstdio>

#include "platform/win32.h"

namespace tarvex {

using FOURCC = DWORD;
using MMRESULT = UINT;

// Four characters as a chunk id, the first in the lowest byte (the order
// they have in the file).
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<u8>(a)) | static_cast<FOURCC>(static_cast<u8>(b)) << 8 |
         static_cast<FOURCC>(static_cast<u8>(c)) << 16 |
         static_cast<FOURCC>(static_cast<u8>(d)) << 24;
}
inline constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
inline constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// An open file.
struct MmioFile;
using HMMIO = MmioFile*;

// One chunk: its id and size as the file gives them, the form or list type
// of a RIFF or LIST chunk, and the file offset where its data begins (for
// RIFF and LIST, the offset of the type).
struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};

// The read buffer of an open file, for callers that copy bytes out of it
// themselves. The bytes from pchNext up to pchEndRead are the file's from
// offset lBufOffset + (pchNext - pchBuffer) on.
struct MMIOINFO {
  DWORD dwFlags;
  UINT wErrorRet;  // why mmioOpenA failed
  LONG cchBuffer;  // the buffer's capacity, 0 for an unbuffered file
  char* pchBuffer;
  char* pchNext;     // the next byte to read
  char* pchEndRead;  // one past the last valid byte
  char* pchEndWrite;
  LONG lBufOffset;   // file offset of pchBuffer[0]
  LONG lDiskOffset;  // file offset the next buffer fill starts at
  HMMIO hmmio;
};

// Open flags and operations.
inline constexpr DWORD MMIO_READ = 0x00000000u;
inline constexpr DWORD MMIO_WRITE = 0x00000001u;
inline constexpr DWORD MMIO_READWRITE = 0x00000002u;
inline constexpr DWORD MMIO_ALLOCBUF = 0x00010000u;
// mmioDescend searches.
inline constexpr UINT MMIO_FINDCHUNK = 0x0010u;
inline constexpr UINT MMIO_FINDRIFF = 0x0020u;
inline constexpr UINT MMIO_FINDLIST = 0x0040u;
// The buffer a file opened with MMIO_ALLOCBUF gets.
inline constexpr LONG MMIO_DEFAULTBUFFER = 8192;

// Results.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
inline constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
inline constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
inline constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
inline constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
inline constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
inline constexpr MMRESULT MMIOERR_UNBUFFERED = 266;

// Opens a game file for reading (writing is not offered); null when it
// cannot be opened, with the reason in info->wErrorRet when info is given.
HMMIO mmioOpenA(const char* file, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO h, UINT flags);
// The number of bytes read (0 at the end of the file), -1 on an error.
LONG mmioRead(HMMIO h, char* buffer, LONG bytes);
// The new offset, -1 when it cannot be reached (before the start).
LONG mmioSeek(HMMIO h, LONG offset, int origin);
// Reads the chunk header at the current offset into ck, or with a FIND flag
// goes from chunk to chunk until one with ck's id (and type) is found, never
// past the end of parent when one is given. Leaves the file at the chunk's
// data (after the type of a RIFF or LIST chunk). MMIOERR_CHUNKNOTFOUND when
// the file or the parent ends first.
MMRESULT mmioDescend(HMMIO h, MMCKINFO* ck, const MMCKINFO* parent, UINT flags);
// Moves to the end of the chunk (after its pad byte when its size is odd).
MMRESULT mmioAscend(HMMIO h, MMCKINFO* ck, UINT flags);
MMRESULT mmioGetInfo(HMMIO h, MMIOINFO* info, UINT flags);
// Takes back the read position the caller reached in the buffer.
MMRESULT mmioSetInfo(HMMIO h, const MMIOINFO* info, UINT flags);
// Refills the buffer from the read position on (MMIO_READ); at the end
// of the file the buffer comes back empty.
MMRESULT mmioAdvance(HMMIO h, MMIOINFO* info, UINT flags);

// --- wave formats ------------------------------------------------------------
inline constexpr WORD WAVE_FORMAT_PCM = 1;

// The format of a wave file's samples. A format with extra bytes (cbSize of
// them) keeps them right after the record, see WaveFormatExtra.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
inline u8* WaveFormatExtra(WAVEFORMATEX* format) { return reinterpret_cast<u8*>(format + 1); }

}  // namespace tarvex
