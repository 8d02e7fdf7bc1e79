// The sound effects: one short synthesised sound per file of the game's
// effect list and the six replay jingles, as 22050 Hz mono 16-bit PCM wave
// files. Every sound has its own pitch, sweep or rhythm, so a recording of
// the mix tells them apart. The four looped sounds hold a whole number of
// cycles, so they loop without a click.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "devices/sound_files.h"
#include "platform/little_endian.h"
#include "platform/mmio.h"
#include "sample_tree.h"

namespace tarvex::mkdata {

namespace {

constexpr int Rate = 22050;

enum class Shape { Sine, Square, Saw, Noise };

// A tone gliding from one pitch to another, with a short fade in and out; a
// pulse rate above 0 chops it into that many bursts a second.
struct Recipe {
  const char* name;  // the file name in sound\sfx
  double startHz;
  double endHz;
  int ms;
  Shape shape;
  double pulsesPerSecond;
  bool looped;
};

constexpr Recipe Recipes[] = {
    {"pause.wav", 880, 440, 180, Shape::Sine, 0, false},
    {"choose.wav", 1320, 1320, 60, Shape::Square, 0, false},
    {"select.wav", 660, 1320, 150, Shape::Sine, 0, false},
    {"runleft.wav", 200, 120, 70, Shape::Noise, 0, false},
    {"runright.wav", 240, 140, 70, Shape::Noise, 0, false},
    {"lorra.wav", 110, 110, 400, Shape::Saw, 0, true},
    {"jet.wav", 330, 330, 400, Shape::Noise, 0, true},
    {"jump.wav", 300, 900, 220, Shape::Square, 0, false},
    {"spin.wav", 400, 1600, 300, Shape::Saw, 0, false},
    {"spingo.wav", 1600, 300, 250, Shape::Saw, 0, false},
    {"spinrev.wav", 500, 2000, 350, Shape::Square, 20, false},
    {"fenwy.wav", 180, 180, 500, Shape::Square, 0, true},
    {"fire.wav", 1200, 200, 200, Shape::Square, 0, false},
    {"explode.wav", 120, 40, 500, Shape::Noise, 0, false},
    {"lorraskid.wav", 2400, 1800, 300, Shape::Noise, 0, false},
    {"lorrawater.wav", 150, 150, 400, Shape::Sine, 0, true},
    {"waterrun.wav", 500, 300, 120, Shape::Noise, 0, false},
    {"bubble.wav", 300, 1200, 120, Shape::Sine, 0, false},
    {"splash.wav", 900, 200, 400, Shape::Noise, 0, false},
    {"pop.wav", 1000, 1500, 50, Shape::Sine, 0, false},
    {"hitchar.wav", 160, 90, 150, Shape::Square, 0, false},
    {"bonus.wav", 988, 1976, 400, Shape::Sine, 8, false},
    {"gettoken.wav", 1175, 1760, 250, Shape::Sine, 0, false},
    {"getglint.wav", 2637, 3520, 200, Shape::Sine, 12, false},
    {"Ring1.wav", 1568, 2093, 300, Shape::Sine, 0, false},
    {"warp.wav", 100, 2500, 450, Shape::Sine, 0, false},
    {"skid1.wav", 2000, 2000, 250, Shape::Noise, 0, false},
    {"door.wav", 70, 60, 300, Shape::Saw, 0, false},
    {"record.wav", 523, 1047, 500, Shape::Square, 6, false},
    {"gotall.wav", 784, 1568, 500, Shape::Sine, 10, false},
    {"tag.wav", 1480, 740, 120, Shape::Square, 0, false},
    {"thunder.wav", 60, 30, 500, Shape::Noise, 4, false},
    {"spring.wav", 250, 1250, 300, Shape::Sine, 30, false},
    {"bumper1.wav", 600, 600, 120, Shape::Square, 0, false},
    {"bumper2.wav", 450, 450, 150, Shape::Square, 0, false},
    {"ready.wav", 440, 440, 250, Shape::Sine, 0, false},
    {"set.wav", 554, 554, 250, Shape::Sine, 0, false},
    {"go.wav", 880, 880, 400, Shape::Sine, 0, false},
};

// The jingles: a few rising notes each, in semitones above the first.
struct Jingle {
  double firstHz;
  int notes[4];
};
constexpr Jingle Jingles[ReplayJingleCount] = {
    {523.25, {0, 4, 7, 12}}, {587.33, {0, 3, 7, 10}}, {440.0, {0, 5, 9, 12}},
    {659.26, {0, 2, 4, 7}},  {392.0, {0, 7, 12, 16}}, {493.88, {0, 4, 9, 14}},
};

// A small generator of our own for the noise (the same sequence every run).
struct Noise {
  u32 state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

double Wave(Shape shape, double phase, Noise& noise, double& held, double& lastPhase) {
  const double cycle = phase - std::floor(phase);
  switch (shape) {
    case Shape::Sine:
      return std::sin(2 * std::numbers::pi * cycle);
    case Shape::Square:
      return cycle < 0.5 ? 0.7 : -0.7;
    case Shape::Saw:
      return 0.8 * (2 * cycle - 1);
    case Shape::Noise:
      // A new random value every half cycle: noise pitched at the tone.
      if (std::floor(phase * 2) != std::floor(lastPhase * 2)) held = noise.Next();
      lastPhase = phase;
      return held;
  }
  return 0;
}

std::vector<s16> Synthesise(const Recipe& r, u32 seed) {
  int frames = r.ms * Rate / 1000;
  if (r.looped) {
    // A whole number of cycles of the tone.
    const int cycles = static_cast<int>(std::lround(r.ms * r.startHz / 1000));
    frames = static_cast<int>(std::lround(cycles * Rate / r.startHz));
  }
  std::vector<s16> out(static_cast<std::size_t>(frames));
  Noise noise{seed * 2654435761u + 1};
  double phase = 0, held = 0, lastPhase = -1;
  const int fade = Rate * 5 / 1000;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    const double hz = r.startHz * std::pow(r.endHz / r.startHz, t);
    double v = Wave(r.shape, phase, noise, held, lastPhase);
    phase += hz / Rate;
    if (!r.looped) {
      const double in = std::min(1.0, static_cast<double>(i) / fade);
      const double out = std::min(1.0, static_cast<double>(frames - i) / (fade * 6));
      v *= in * out;
    }
    if (r.pulsesPerSecond > 0) {
      const double pulse = i * r.pulsesPerSecond / Rate;
      if (pulse - std::floor(pulse) > 0.6) v = 0;
    }
    out[static_cast<std::size_t>(i)] = static_cast<s16>(std::lround(v * 0.5 * 32767));
  }
  return out;
}

std::vector<s16> SynthesiseJingle(const Jingle& j) {
  const int noteFrames = Rate * 150 / 1000;
  const int frames = noteFrames * 4 + Rate * 200 / 1000;
  std::vector<s16> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const int note = std::min(3, i / noteFrames);
    const int into = i - note * noteFrames;
    const double hz = j.firstHz * std::pow(2.0, j.notes[note] / 12.0);
    const double decay = std::exp(-3.0 * into / (note == 3 ? frames - 3 * noteFrames : noteFrames));
    const double t = static_cast<double>(i) / Rate;
    const double v = (std::sin(2 * std::numbers::pi * hz * t) +
                      0.3 * std::sin(4 * std::numbers::pi * hz * t)) *
                     decay;
    out[static_cast<std::size_t>(i)] = static_cast<s16>(std::lround(v * 0.4 * 32767));
  }
  return out;
}

void Put16(std::FILE* f, u32 v) {
  u8 b[2];
  StoreU16(b, static_cast<u16>(v));
  std::fwrite(b, 1, sizeof b, f);
}
void Put32(std::FILE* f, u32 v) {
  u8 b[4];
  StoreU32(b, v);
  std::fwrite(b, 1, sizeof b, f);
}

bool WriteWave(const std::string& path, const std::vector<s16>& samples) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
  }
  const u32 bytes = static_cast<u32>(samples.size() * 2);
  std::fputs("RIFF", f);
  Put32(f, 4 + 8 + 16 + 8 + bytes);
  std::fputs("WAVE", f);
  std::fputs("fmt ", f);
  Put32(f, 16);
  Put16(f, WAVE_FORMAT_PCM);
  Put16(f, 1);         // channels
  Put32(f, Rate);      // samples per second
  Put32(f, Rate * 2);  // bytes per second
  Put16(f, 2);         // block
  Put16(f, 16);        // bits per sample
  std::fputs("data", f);
  Put32(f, bytes);
  for (s16 s : samples) Put16(f, static_cast<u16>(s));
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  std::fclose(f);
  if (!ok) std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
  return ok;
}

// The file name of a game path (after its last backslash).
std::string FileName(const char* gamePath) {
  const std::string path = gamePath;
  return path.substr(path.rfind('\\') + 1);
}

}  // namespace

bool WriteSounds(const std::string& root) {
  const std::string folder = root + "/sound/sfx/";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "mkdata: cannot make %s\n", folder.c_str());
    return false;
  }
  std::set<std::string> written;
  for (const SoundEffectFile& effect : SoundEffectList) {
    const std::string name = FileName(effect.file);
    if (!written.insert(name).second) continue;
    const Recipe* recipe = nullptr;
    u32 seed = 0;
    for (const Recipe& r : Recipes) {
      ++seed;
      if (name == r.name) {
        recipe = &r;
        break;
      }
    }
    if (recipe == nullptr) {
      std::fprintf(stderr, "mkdata: no sound made for %s\n", name.c_str());
      return false;
    }
    if (!WriteWave(folder + name, Synthesise(*recipe, seed))) return false;
  }
  for (s32 n = 0; n < ReplayJingleCount; ++n) {
    char path[32];
    ReplayJingleFile(n, path);
    if (!WriteWave(folder + FileName(path), SynthesiseJingle(Jingles[n]))) return false;
  }
  return true;
}

}  // namespace tarvex::mkdata
