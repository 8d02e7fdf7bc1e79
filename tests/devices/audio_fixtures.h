// Small wave files for the audio tests, a reader of the wave files that
// OpenAL's file output writes, and measures of what they hold.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/files.h"

namespace tarvex::testing {

inline void PutLE(std::vector<u8>& out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}
inline void PutId(std::vector<u8>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(id[i]));
}

// A chunk: its id, then its size and bytes as given (the size may lie).
inline void PutChunk(std::vector<u8>& out, const char* id, const std::vector<u8>& body,
                     u32 statedSize) {
  PutId(out, id);
  PutLE(out, statedSize, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}
inline void PutChunk(std::vector<u8>& out, const char* id, const std::vector<u8>& body) {
  PutChunk(out, id, body, static_cast<u32>(body.size()));
}

inline std::vector<u8> FormatBody(u16 tag, u16 channels, u32 rate, u16 bits) {
  std::vector<u8> fmt;
  const u16 block = static_cast<u16>(channels * bits / 8);
  PutLE(fmt, tag, 2);
  PutLE(fmt, channels, 2);
  PutLE(fmt, rate, 4);
  PutLE(fmt, rate * block, 4);
  PutLE(fmt, block, 2);
  PutLE(fmt, bits, 2);
  return fmt;
}

// A RIFF WAVE file of the chunks given (each already written by PutChunk).
inline std::vector<u8> RiffWave(const std::vector<u8>& chunks) {
  std::vector<u8> out;
  PutId(out, "RIFF");
  PutLE(out, static_cast<u32>(4 + chunks.size()), 4);
  PutId(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// 16-bit mono samples of a sine tone.
inline std::vector<u8> ToneBytes(double hz, int ms, int rate, double amplitude) {
  std::vector<u8> data;
  const int frames = ms * rate / 1000;
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
    PutLE(data, static_cast<u16>(static_cast<s16>(std::lround(v))), 2);
  }
  return data;
}

// A plain 16-bit mono PCM wave file of a tone.
inline std::vector<u8> ToneWave(double hz, int ms, int rate = 22050, double amplitude = 12000) {
  std::vector<u8> chunks;
  PutChunk(chunks, "fmt ", FormatBody(1, 1, static_cast<u32>(rate), 16));
  PutChunk(chunks, "data", ToneBytes(hz, ms, rate, amplitude));
  return RiffWave(chunks);
}


// --- what OpenAL's file output wrote --------------------------------------------

struct Recording {
  int rate = 0;
  int channels = 0;
  std::vector<s16> samples;  // the first channel
};

// Reads a 16-bit wave file as the wave writer makes it (its size fields may
// be unfinished when the device was never closed: the file's end counts).
inline Recording ReadRecording(const std::filesystem::path& path) {
  const std::vector<u8> b = ReadFileBytes(path);
  auto word = [&](std::size_t at) { return static_cast<u32>(b[at] | b[at + 1] << 8); };
  auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
  Recording r;
  if (b.size() < 12) return r;
  std::size_t at = 12;
  int bits = 0;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const u32 size = dword(at + 4);
    if (id == "fmt " && at + 24 <= b.size()) {
      r.channels = static_cast<int>(word(at + 10));
      r.rate = static_cast<int>(dword(at + 12));
      bits = static_cast<int>(word(at + 22));
    } else if (id == "data") {
      if (bits != 16 || r.channels < 1) return r;
      const std::size_t frame = 2 * static_cast<std::size_t>(r.channels);
      for (std::size_t p = at + 8; p + frame <= b.size(); p += frame) {
        r.samples.push_back(static_cast<s16>(word(p)));
      }
      return r;
    }
    at += 8 + size + (size & 1);
  }
  return r;
}

// A stretch of sound between silences.
struct Segment {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last loud sample
  double Ms(int rate) const { return 1000.0 * static_cast<double>(end - first) / rate; }
};

// The stretches where the level passes `threshold`, quiet gaps shorter than
// `bridgeMs` counting as sound (a tone crosses zero all the time).
inline std::vector<Segment> FindSegments(const Recording& r, int threshold = 300,
                                         double bridgeMs = 15) {
  std::vector<Segment> out;
  const auto bridge = static_cast<std::size_t>(bridgeMs * r.rate / 1000);
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    if (std::abs(r.samples[i]) <= threshold) continue;
    if (!out.empty() && i - out.back().end <= bridge) {
      out.back().end = i + 1;
    } else {
      out.push_back({i, i + 1});
    }
  }
  return out;
}

// The tone's frequency from its zero crossings.
inline double ToneHz(const Recording& r, const Segment& s) {
  int crossings = 0;
  for (std::size_t i = s.first + 1; i < s.end; ++i) {
    if ((r.samples[i - 1] < 0) != (r.samples[i] < 0)) ++crossings;
  }
  return crossings / 2.0 / (static_cast<double>(s.end - s.first) / r.rate);
}

inline double Rms(const Recording& r, const Segment& s) {
  double sum = 0;
  for (std::size_t i = s.first; i < s.end; ++i)
    sum += static_cast<double>(r.samples[i]) * r.samples[i];
  return std::sqrt(sum / static_cast<double>(s.end - s.first));
}

// --- tests that need a process of their own ---------------------------------------
// OpenAL reads its configuration (which output, which file) once per
// process, on its first use. A test that records the output therefore runs
// its sound in a child process started afresh (the "threadsafe" death-test
// style re-runs the test binary for the one test). Parent and child share
// one folder: the parent's scratch folder, handed down in the environment,
// plus the test's name.
class ChildProcessFolder {
 public:
  ChildProcessFolder() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    own_ = std::filesystem::current_path();
    if (std::getenv("TARVEX_AUDIO_TEST_FOLDER") == nullptr) {
      ::setenv("TARVEX_AUDIO_TEST_FOLDER", own_.c_str(), 1);
    }
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::filesystem::path(std::getenv("TARVEX_AUDIO_TEST_FOLDER")) / name;
    std::filesystem::create_directories(folder_);
  }
  const std::filesystem::path& Path() const { return folder_; }

  // In the child: works in the shared folder with OpenAL writing its output
  // to `recording` there (an empty name: no output device at all).
  void EnterChild(const char* recording) const {
    std::filesystem::current_path(folder_);
    // The child's own scratch folder is not needed (nor removed at its exit).
    if (own_ != folder_.parent_path()) {
      std::error_code ignored;
      std::filesystem::remove_all(own_, ignored);
    }
    std::ofstream conf(folder_ / "alsoft.conf", std::ios::trunc);
    conf << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
         << "[wave]\nfile = " << (recording[0] != '\0' ? (folder_ / recording).string() : "")
         << "\n";
    conf.close();
    ::setenv("ALSOFT_CONF", (folder_ / "alsoft.conf").c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
  }

 private:
  std::filesystem::path own_;
  std::filesystem::path folder_;
};

}  // namespace tarvex::testing
