// The music: a short synthesised tune for each audio track of the disc
// (tracks 2 to 21), as music\trackNN.ogg (Ogg Vorbis, 22050 Hz mono,
// encoded by libsndfile). Tracks no longer than 12 s last their whole
// length; the others are 8 s tunes that the disc follows with silence up to
// the track's length. The output is the same on every run: the one varying
// field libsndfile writes (the Ogg stream serial number, drawn from the
// clock) is set to a fixed value per track afterwards.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "devices/cd_tracks.h"
#include "platform/disc_tracks.h"
#include "sample_tree.h"

namespace tarvex::mkdata {

namespace {

constexpr int Rate = 22050;
constexpr int FirstAudioTrack = 2;
constexpr s32 FullLengthLimitMs = 12000;
constexpr s32 TuneMs = 8000;

// The tune of one track: a pentatonic melody of half beats over a bass note
// on every beat, its key, tempo and notes drawn from the track number by a
// generator of our own.
std::vector<float> Tune(int track, s32 ms) {
  u32 state = static_cast<u32>(track) * 2654435761u + 12345u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const int frames = static_cast<int>(static_cast<s64>(ms) * Rate / 1000);
  const double bpm = 90 + (track * 7) % 50;
  const int beat = static_cast<int>(Rate * 60 / bpm);
  const int half = beat / 2;
  const double root = 220.0 * std::pow(2.0, (track % 7) / 12.0);
  constexpr int Scale[5] = {0, 2, 4, 7, 9};
  std::vector<float> out(static_cast<std::size_t>(frames));
  double leadHz = root, bassHz = root / 2, leadPhase = 0, bassPhase = 0;
  for (int i = 0; i < frames; ++i) {
    if (i % half == 0) {
      const u32 r = next();
      leadHz = root * std::pow(2.0, (Scale[r % 5] + 12 * ((r >> 4) % 2)) / 12.0);
    }
    if (i % beat == 0) bassHz = root / 2 * ((next() % 3 == 0) ? 1.5 : 1.0);
    leadPhase += leadHz / Rate;
    bassPhase += bassHz / Rate;
    const double intoNote = static_cast<double>(i % half) / half;
    const double lead = (std::sin(2 * std::numbers::pi * leadPhase) +
                         0.25 * std::sin(4 * std::numbers::pi * leadPhase)) *
                        std::exp(-3.0 * intoNote);
    const double b = bassPhase - std::floor(bassPhase);
    const double bass = (b < 0.5 ? 4 * b - 1 : 3 - 4 * b) * 0.6;
    const double fadeOut = std::min(1.0, static_cast<double>(frames - i) / (Rate * 0.3));
    const double fadeIn = std::min(1.0, static_cast<double>(i) / (Rate * 0.01));
    out[static_cast<std::size_t>(i)] =
        static_cast<float>((0.35 * lead + 0.25 * bass) * fadeIn * fadeOut);
  }
  return out;
}

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, most
// significant bit first, starting from 0.
u32 OggCrc(const u8* data, std::size_t size) {
  u32 crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<u32>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Gives every page of the stream the serial number and a checksum to match.
bool FixSerialNumber(std::vector<u8>& file, u32 serial) {
  std::size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < 27 || std::string(file.begin() + at, file.begin() + at + 4) != "OggS") {
      return false;
    }
    const std::size_t segments = file[at + 26];
    if (file.size() - at < 27 + segments) return false;
    std::size_t body = 0;
    for (std::size_t s = 0; s < segments; ++s) body += file[at + 27 + s];
    const std::size_t page = 27 + segments + body;
    if (file.size() - at < page) return false;
    for (int k = 0; k < 4; ++k) {
      file[at + 14 + k] = static_cast<u8>(serial >> (8 * k));
      file[at + 22 + k] = 0;
    }
    const u32 crc = OggCrc(&file[at], page);
    for (int k = 0; k < 4; ++k) file[at + 22 + k] = static_cast<u8>(crc >> (8 * k));
    at += page;
  }
  return true;
}

bool WriteTrack(const std::string& path, int track) {
  const std::vector<float> samples = MusicTrackSamples(track);
  SF_INFO info{};
  info.samplerate = Rate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  double quality = 0.3;
  sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  const sf_count_t written =
      sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  if (written != static_cast<sf_count_t>(samples.size())) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
  }
  std::vector<u8> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!FixSerialNumber(bytes, 0x74720000u + static_cast<u32>(track))) {
    std::fprintf(stderr, "mkdata: %s is not the Ogg stream expected\n", path.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

std::vector<float> MusicTrackSamples(int track) {
  const s32 length = CDTrackLengthMs[track];
  return Tune(track, length <= FullLengthLimitMs ? length : TuneMs);
}

bool WriteMusic(const std::string& root) {
  std::error_code error;
  std::filesystem::create_directories(root + "/music", error);
  if (error) {
    std::fprintf(stderr, "mkdata: cannot make %s/music\n", root.c_str());
    return false;
  }
  for (int track = FirstAudioTrack; track < CDTrackCount; ++track) {
    std::string path = DiscTrackFile(track, "ogg");
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!WriteTrack(root + "/" + path, track)) return false;
  }
  return true;
}

}  // namespace tarvex::mkdata
