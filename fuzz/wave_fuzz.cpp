// Wave files: the input (or a sound wave file damaged by it, see
// fuzz_support.h; bit 7 of the first byte picks a plain PCM sample or one of
// another format with extra format bytes) is read by WavLoad. A failed read
// leaves nothing allocated; a good one gives a format block with its extra
// bytes and the data chunk's bytes, the same bytes a read of the data chunk
// in small pieces gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/sound.h"
#include "fuzz_support.h"

namespace {

using namespace tarvex;

void Put(std::vector<unsigned char>& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutChunk(std::vector<unsigned char>& out, const char* id, const std::vector<unsigned char>& body) {
  out.insert(out.end(), id, id + 4);
  Put(out, static_cast<unsigned>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

// 22050 Hz mono 16-bit PCM, or format 2 with four extra format bytes; an
// odd-sized chunk before the data.
std::vector<unsigned char> Sample(bool extra) {
  std::vector<unsigned char> fmt;
  Put(fmt, extra ? 2 : 1, 2);
  Put(fmt, 1, 2);
  Put(fmt, 22050, 4);
  Put(fmt, 44100, 4);
  Put(fmt, 2, 2);
  Put(fmt, 16, 2);
  if (extra) {
    Put(fmt, 4, 2);
    Put(fmt, 0x04030201, 4);
  }
  std::vector<unsigned char> chunks;
  PutChunk(chunks, "fmt ", fmt);
  PutChunk(chunks, "LIST", std::vector<unsigned char>(5, 'x'));
  std::vector<unsigned char> samples;
  for (unsigned i = 0; i < 300; ++i) samples.push_back(static_cast<unsigned char>(i * 7));
  PutChunk(chunks, "data", samples);
  std::vector<unsigned char> file = {'R', 'I', 'F', 'F'};
  Put(file, static_cast<unsigned>(4 + chunks.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  static const std::vector<unsigned char> samples[2] = {Sample(false), Sample(true)};
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, samples[data[0] >> 7]);
  fuzz::WriteFile("fuzz.wav", file);

  DWORD bytes = 12345;
  WAVEFORMATEX* format = nullptr;
  u8* samplesRead = nullptr;
  const s32 result = WavLoad("fuzz.wav", &bytes, &format, &samplesRead);
  if (result != 0) {
    fuzz::Require(format == nullptr && samplesRead == nullptr && bytes == 0);
    return 0;
  }
  fuzz::Require(format != nullptr && samplesRead != nullptr && bytes <= file.size());
  fuzz::Require(format->wFormatTag != 1 || format->cbSize == 0);

  // The same file read again, the data chunk a few bytes at a time (the
  // comparisons read every extra format byte and sample byte).
  HMMIO h = nullptr;
  WAVEFORMATEX* again = nullptr;
  MMCKINFO riff{}, chunk{};
  fuzz::Require(WavOpenRead("fuzz.wav", &h, &again, &riff) == 0 && WavSeekData(&h, &chunk, &riff) == 0);
  fuzz::Require(again->wFormatTag == format->wFormatTag && again->nChannels == format->nChannels &&
                again->nSamplesPerSec == format->nSamplesPerSec && again->nAvgBytesPerSec == format->nAvgBytesPerSec &&
                again->nBlockAlign == format->nBlockAlign && again->wBitsPerSample == format->wBitsPerSample &&
                again->cbSize == format->cbSize &&
                std::memcmp(WaveFormatExtra(again), WaveFormatExtra(format), format->cbSize) == 0);
  const DWORD piece = 1 + static_cast<DWORD>(size % 97);
  std::vector<u8> pieces(bytes + piece);
  DWORD got = 0;
  while (got < bytes) {
    DWORD read = 0;
    fuzz::Require(WavRead(h, piece, pieces.data() + got, &chunk, &read) == 0 && read > 0);
    got += read;
  }
  fuzz::Require(got == bytes && chunk.cksize == 0 && std::memcmp(pieces.data(), samplesRead, bytes) == 0);
  mmioClose(h, 0);
  FreeWaveBlock(again);
  FreeWaveBlock(format);
  FreeWaveBlock(samplesRead);
  return 0;
}
