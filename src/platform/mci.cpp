// The "cdaudio" device over a disc of track files. The disc's position is
// kept from the clock; while it plays, a feeder thread decodes the tracks
// from the play position on and keeps a few buffers queued on an OpenAL
// source, each at its file's own sample rate (OpenAL resamples to the
// output's), in two channels. On a loopback output (a test's, which mixes
// only when asked) the renderer feeds the queue instead, before each step
// of its mix.
#include "platform/mci.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "platform/files.h"
#include "platform/timer.h"

namespace tarvex {

namespace {

constexpr DWORD CDFramesPerSecond = 75;
// The rate of the silence of a track without a file when no file has set
// one yet.
constexpr int SilenceRate = 44100;
// Each queued buffer holds about this much sound, and at most so many
// frames whatever rate a file states; a few are queued ahead.
constexpr s64 ChunkMs = 46;
constexpr s64 ChunkMaxFrames = 32768;
constexpr int StreamBuffers = 8;
// How often the feeder looks at the queue: while it plays, and while it
// waits for the last buffers of one rate to play out before the next
// track's buffers of another rate can be queued (a queue holds one rate).
constexpr auto FeedInterval = std::chrono::milliseconds(20);
constexpr auto DrainInterval = std::chrono::milliseconds(2);

// The disc the game was made for: a data track, then the twenty audio
// tracks. (The game keeps its own copy of these lengths for its estimate,
// as it never asks the drive.)
constexpr DWORD GameDisc[] = {0,      43210,  6993,   10170,  55580,  305305, 283904,
                              270474, 237737, 295113, 241929, 240949, 164269, 208959,
                              210448, 202700, 210360, 238142, 3921,   6451,   5910};

struct Disc {
  std::vector<DWORD> lengths;  // track k + 1
  std::vector<s64> starts;     // ms from the disc's start
  s64 total = 0;

  void Set(const DWORD* ms, int count) {
    lengths.assign(ms, ms + count);
    starts.clear();
    total = 0;
    for (DWORD length : lengths) {
      starts.push_back(total);
      total += length;
    }
  }
  int Count() const { return static_cast<int>(lengths.size()); }
  bool IsTrack(DWORD t) const { return t >= 1 && t <= lengths.size(); }
  s64 Start(int t) const { return starts[t - 1]; }
  s64 Length(int t) const { return lengths[t - 1]; }
  // The track playing at a position: the last track that starts at or
  // before it and is not empty (the last track at the very end).
  int TrackAt(s64 ms) const {
    int found = 1;
    for (int t = 1; t <= Count(); ++t) {
      if (Start(t) <= ms && (Length(t) > 0 || found == 1)) found = t;
    }
    return found;
  }
};

s64 MsToFrames(s64 ms, s64 rate) { return ms * rate / 1000; }

// What the feeder queued, for the test interface.
struct TraceEntry {
  QueuedMusic music;
  u64 play;  // the play command that queued it
};
std::mutex gTraceLock;
std::vector<TraceEntry> gTrace;
u64 gPlays = 0;  // play commands that started a feeder

void TraceQueued(u64 play, int track, int rate, s64 frames) {
  std::lock_guard<std::mutex> hold(gTraceLock);
  if (!gTrace.empty()) {
    TraceEntry& last = gTrace.back();
    if (last.play == play && last.music.track == track && last.music.rate == rate) {
      last.music.frames += frames;
      return;
    }
  }
  gTrace.push_back({{track, rate, frames}, play});
}

}  // namespace

bool DiscTrackHasSound(int track) {
  for (const char* extension : DiscTrackExtensions) {
    SF_INFO info{};
    SNDFILE* file = sf_open(MapGamePath(DiscTrackFile(track, extension).c_str()).c_str(), SFM_READ, &info);
    if (file == nullptr) continue;
    sf_close(file);
    if (info.channels >= 1 && info.samplerate >= 1) return true;
  }
  return false;
}

namespace {

// One track's sound over a stretch of it (ms from the track's start), at
// the rate of its file: the file's samples in two channels (a mono file on
// both, a file of more channels by its first two), then silence up to the
// stretch's end. A track without a usable file is silence at the rate it is
// given.
class TrackReader {
 public:
  TrackReader(int track, s64 fromMs, s64 toMs, int silenceRate) : rate_(silenceRate) {
    for (const char* extension : DiscTrackExtensions) {
      const std::string path = MapGamePath(DiscTrackFile(track, extension).c_str());
      SF_INFO info{};
      file_ = sf_open(path.c_str(), SFM_READ, &info);
      if (file_ == nullptr) continue;
      if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file_);
        file_ = nullptr;
        continue;
      }
      channels_ = info.channels;
      rate_ = info.samplerate;
      break;
    }
    const s64 first = MsToFrames(fromMs, rate_);
    total_ = std::max<s64>(0, MsToFrames(toMs, rate_) - first);
    if (file_ == nullptr) return;
    if (first > 0 && sf_seek(file_, first, SEEK_SET) < 0) ended_ = true;  // past the file's end
  }
  ~TrackReader() {
    if (file_ != nullptr) sf_close(file_);
  }
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  int Rate() const { return rate_; }
  bool Finished() const { return done_ >= total_; }

  // Writes up to `frames` frames (two samples each); the number written.
  s64 Read(s16* out, s64 frames) {
    const s64 n = std::min(frames, total_ - done_);
    s64 got = 0;
    if (file_ != nullptr && !ended_ && n > 0) {
      input_.resize(static_cast<std::size_t>(n * channels_));
      const sf_count_t read = sf_readf_short(file_, input_.data(), n);
      got = read > 0 ? read : 0;
      if (got < n) ended_ = true;
      for (s64 i = 0; i < got; ++i) {
        const short* in = &input_[static_cast<std::size_t>(i * channels_)];
        out[2 * i] = in[0];
        out[2 * i + 1] = channels_ >= 2 ? in[1] : in[0];
      }
    }
    std::fill(out + 2 * got, out + 2 * n, s16{0});
    done_ += n;
    return n;
  }

 private:
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  int rate_;
  std::vector<short> input_;
  bool ended_ = false;
  s64 done_ = 0;
  s64 total_ = 0;
};

// The feeder of one play command, from `from` to `to` (ms): a thread of its
// own that looks at the queue every so often, or, on a loopback output, the
// renderer's feeder, which looks before each step of the mix (Pump).
class Stream {
 public:
  Stream(const Disc& disc, s64 from, s64 to, bool threaded)
      : disc_(disc), from_(from), to_(to), play_(NextPlay()) {
    if (threaded) {
      thread_ = std::thread([this] { Run(); });
    } else {
      ready_ = Begin();
    }
  }
  ~Stream() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
      }
      wake_.notify_all();
      thread_.join();
    } else if (ready_) {
      End();
    }
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // One look at the queue, for a stream without a thread.
  void Pump() {
    if (!ready_ || over_) return;
    bool draining = false;
    over_ = !Feed(draining);
  }

 private:
  void Run() {
    if (!Begin()) return;
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
      bool draining = false;
      if (!Feed(draining)) break;
      wake_.wait_for(hold, draining ? DrainInterval : FeedInterval);
    }
    hold.unlock();
    End();
  }

  // The source and its buffers; false when OpenAL cannot make them.
  bool Begin() {
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) return false;
    alGenBuffers(StreamBuffers, buffers_);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &source_);
      return false;
    }
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    free_.assign(buffers_, buffers_ + StreamBuffers);
    track_ = disc_.TrackAt(from_);
    reader_ = OpenTrack(track_, SilenceRate);
    return true;
  }

  void End() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(StreamBuffers, buffers_);
  }

  // Takes back the buffers played and queues more; `draining` when it waits
  // for the buffers of one rate to play out. False once everything up to the
  // end point has played.
  bool Feed(bool& draining) {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint done = 0;
      alSourceUnqueueBuffers(source_, 1, &done);
      free_.push_back(done);
    }
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) queuedRate_ = 0;

    draining = false;
    while (!free_.empty() && !fed_) {
      if (reader_->Finished()) {
        if (track_ >= disc_.Count() || disc_.Start(track_) + disc_.Length(track_) >= to_) {
          fed_ = true;
          break;
        }
        ++track_;
        reader_ = OpenTrack(track_, reader_->Rate());
        continue;
      }
      const int rate = reader_->Rate();
      if (queuedRate_ != 0 && queuedRate_ != rate) {
        draining = true;
        break;
      }
      const s64 frames = std::clamp<s64>(MsToFrames(ChunkMs, rate), 1, ChunkMaxFrames);
      chunk_.resize(static_cast<std::size_t>(frames * 2));
      const s64 filled = reader_->Read(chunk_.data(), frames);
      const ALuint buffer = free_.back();
      free_.pop_back();
      alBufferData(buffer, AL_FORMAT_STEREO16, chunk_.data(), static_cast<ALsizei>(filled * 4),
                   static_cast<ALsizei>(rate));
      alSourceQueueBuffers(source_, 1, &buffer);
      TraceQueued(play_, track_, rate, filled);
      queuedRate_ = rate;
      // Sound starts with the first buffer, not once all are filled.
      ALint state = AL_STOPPED;
      alGetSourcei(source_, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) alSourcePlay(source_);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (queued == 0) return !fed_;
    if (state != AL_PLAYING) alSourcePlay(source_);  // it ran dry before the next buffer came
    return true;
  }

  // A reader for the part of a track between the play command's start and
  // end points.
  std::unique_ptr<TrackReader> OpenTrack(int track, int silenceRate) {
    const s64 start = disc_.Start(track);
    const s64 from = std::max<s64>(0, from_ - start);
    const s64 to = std::clamp<s64>(to_ - start, 0, disc_.Length(track));
    return std::make_unique<TrackReader>(track, from, to, silenceRate);
  }

  static u64 NextPlay() {
    std::lock_guard<std::mutex> hold(gTraceLock);
    return ++gPlays;
  }

  const Disc disc_;
  const s64 from_;
  const s64 to_;
  const u64 play_;
  ALuint source_ = 0;
  ALuint buffers_[StreamBuffers] = {};
  std::vector<ALuint> free_;
  std::vector<s16> chunk_;
  int track_ = 0;
  std::unique_ptr<TrackReader> reader_;
  int queuedRate_ = 0;  // the rate of the buffers on the queue; 0 while it is empty
  bool fed_ = false;    // everything up to the end point is queued
  bool ready_ = false;  // a stream without a thread has its source
  bool over_ = false;   // a stream without a thread has played to its end point
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

struct Drive {
  std::mutex lock;
  Disc disc;
  int opens = 0;  // MCI_OPEN calls not yet closed
  bool shareable = false;
  bool audio = false;  // holds a share of the OpenAL output
  DWORD timeFormat = MCI_FORMAT_MSF;
  bool playing = false;
  s64 from = 0, to = 0;  // ms of the disc
  DWORD startedAt = 0;   // timeGetTime of the play command
  s64 position = 0;      // while not playing
  std::unique_ptr<Stream> stream;
  bool exitHookSet = false;

  // The position now; a play that reached its end point has stopped.
  s64 Position() {
    if (!playing) return position;
    const s64 at = from + static_cast<DWORD>(timeGetTime() - startedAt);
    if (at < to) return at;
    playing = false;
    position = to;
    return position;
  }
};

constexpr DWORD CDDeviceIdValue = 1;

Drive& TheDrive() {
  // Never destroyed: the feeder must not be torn down by a static destructor.
  static Drive* drive = [] {
    auto* d = new Drive;
    d->disc.Set(GameDisc, static_cast<int>(std::size(GameDisc)));
    return d;
  }();
  return *drive;
}

void StopStream(Drive& d) { d.stream.reset(); }

// The feeder stops before the libraries' own clean-up at exit.
void StopStreamAtExit() {
  Drive& d = TheDrive();
  std::lock_guard<std::mutex> hold(d.lock);
  StopStream(d);
}

// The loopback output's feeder: the playing stream, when it has no thread.
void PumpStreamOfLoopback() {
  Drive& d = TheDrive();
  std::lock_guard<std::mutex> hold(d.lock);
  if (d.stream != nullptr) d.stream->Pump();
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

s64 FramesToMs(DWORD frames) { return static_cast<s64>(frames) * 1000 / CDFramesPerSecond; }

DWORD MsToMsf(s64 ms) {
  const s64 frames = ms * CDFramesPerSecond / 1000;
  return MCI_MAKE_MSF(static_cast<DWORD>(frames / (60 * 75)), static_cast<DWORD>(frames / 75 % 60),
                      static_cast<DWORD>(frames % 75));
}

// A time of the current format as ms of the disc; false when it lies
// outside the disc (or in a data track).
bool ToDiscMs(const Drive& d, DWORD value, s64& ms) {
  if (d.timeFormat == MCI_FORMAT_TMSF) {
    const DWORD t = MCI_TMSF_TRACK(value);
    if (!d.disc.IsTrack(t) || d.disc.Length(static_cast<int>(t)) == 0) return false;
    const s64 offset = MCI_TMSF_MINUTE(value) * 60000LL + MCI_TMSF_SECOND(value) * 1000LL +
                       FramesToMs(MCI_TMSF_FRAME(value));
    if (offset >= d.disc.Length(static_cast<int>(t))) return false;
    ms = d.disc.Start(static_cast<int>(t)) + offset;
    return true;
  }
  if (d.timeFormat == MCI_FORMAT_MSF) {
    ms = (value & 0xFF) * 60000LL + ((value >> 8) & 0xFF) * 1000LL +
         FramesToMs((value >> 16) & 0xFF);
  } else {
    ms = value;
  }
  return ms <= d.disc.total;
}

// A position of the disc in the current format.
DWORD FromDiscMs(const Drive& d, s64 ms) {
  if (d.timeFormat == MCI_FORMAT_TMSF) {
    const int t = d.disc.TrackAt(ms);
    const s64 frames = std::max<s64>(0, ms - d.disc.Start(t)) * CDFramesPerSecond / 1000;
    return MCI_MAKE_TMSF(static_cast<DWORD>(t), static_cast<DWORD>(frames / (60 * 75)),
                         static_cast<DWORD>(frames / 75 % 60), static_cast<DWORD>(frames % 75));
  }
  if (d.timeFormat == MCI_FORMAT_MSF) return MsToMsf(ms);
  return static_cast<DWORD>(ms);
}

DWORD LengthIn(const Drive& d, s64 ms) {
  return d.timeFormat == MCI_FORMAT_MILLISECONDS ? static_cast<DWORD>(ms) : MsToMsf(ms);
}

MCIERROR Open(Drive& d, DWORD flags, MCI_OPEN_PARMSA* p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_OPEN_TYPE) == 0 || p->lpstrDeviceType == nullptr) {
    return MCIERR_MISSING_PARAMETER;
  }
  if (!SameIgnoringCase(p->lpstrDeviceType, "cdaudio")) return MCIERR_INVALID_DEVICE_NAME;
  const bool shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
  if (d.opens > 0) {
    if (!shareable || !d.shareable) return MCIERR_DEVICE_OPEN;
  } else {
    d.shareable = shareable;
    d.audio = audio_output::Acquire(nullptr);
    d.timeFormat = MCI_FORMAT_MSF;
    d.playing = false;
    d.position = 0;
  }
  ++d.opens;
  p->wDeviceID = CDDeviceIdValue;
  return 0;
}

void Stop(Drive& d) {
  d.position = d.Position();
  d.playing = false;
  StopStream(d);
}

MCIERROR Play(Drive& d, DWORD flags, const MCI_PLAY_PARMS* p) {
  if ((flags & (MCI_FROM | MCI_TO)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  s64 from = d.Position();
  s64 to = d.disc.total;
  if ((flags & MCI_FROM) != 0 && !ToDiscMs(d, p->dwFrom, from)) return MCIERR_OUTOFRANGE;
  if ((flags & MCI_TO) != 0 && (!ToDiscMs(d, p->dwTo, to) || to < from)) return MCIERR_OUTOFRANGE;
  Stop(d);
  d.from = from;
  d.to = to;
  d.startedAt = timeGetTime();
  d.playing = from < to;
  d.position = from;
  if (d.playing && d.audio) {
    if (!d.exitHookSet) {
      std::atexit(StopStreamAtExit);
      d.exitHookSet = true;
    }
    // A loopback output mixes on the thread that renders it, which feeds
    // the stream before each step; a real one plays on, fed by a thread.
    const bool loopback = audio_output::LoopbackOpen();
    if (loopback) audio_output::SetLoopbackFeeder(PumpStreamOfLoopback);
    d.stream = std::make_unique<Stream>(d.disc, from, to, !loopback);
  }
  return 0;
}

MCIERROR Status(Drive& d, DWORD flags, MCI_STATUS_PARMS* p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
  const bool ofTrack = (flags & MCI_TRACK) != 0;
  if (ofTrack && !d.disc.IsTrack(p->dwTrack)) return MCIERR_OUTOFRANGE;
  const int track = static_cast<int>(p->dwTrack);
  switch (p->dwItem) {
    case MCI_STATUS_LENGTH:
      p->dwReturn = LengthIn(d, ofTrack ? d.disc.Length(track) : d.disc.total);
      return 0;
    case MCI_STATUS_POSITION:
      p->dwReturn = ofTrack ? (d.timeFormat == MCI_FORMAT_TMSF ? MCI_MAKE_TMSF(p->dwTrack, 0, 0, 0)
                                                               : FromDiscMs(d, d.disc.Start(track)))
                            : FromDiscMs(d, d.Position());
      return 0;
    case MCI_STATUS_NUMBER_OF_TRACKS:
      p->dwReturn = static_cast<DWORD>(d.disc.Count());
      return 0;
    case MCI_STATUS_MODE:
      d.Position();  // ends a play that has reached its end point
      p->dwReturn = d.playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
      return 0;
    case MCI_STATUS_MEDIA_PRESENT:
    case MCI_STATUS_READY:
      p->dwReturn = TRUE;
      return 0;
    case MCI_STATUS_TIME_FORMAT:
      p->dwReturn = d.timeFormat;
      return 0;
    case MCI_STATUS_CURRENT_TRACK:
      p->dwReturn = static_cast<DWORD>(d.disc.TrackAt(d.Position()));
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

}  // namespace

void SetDiscTracks(const DWORD* lengthsMs, int count) {
  Drive& d = TheDrive();
  std::lock_guard<std::mutex> hold(d.lock);
  Stop(d);
  d.position = 0;
  if (lengthsMs == nullptr || count < 1) {
    d.disc.Set(GameDisc, static_cast<int>(std::size(GameDisc)));
  } else {
    d.disc.Set(lengthsMs, std::min(count, DiscMaxTracks));
  }
}

std::vector<QueuedMusic> TakeQueuedMusic() {
  std::lock_guard<std::mutex> hold(gTraceLock);
  std::vector<QueuedMusic> out;
  for (const TraceEntry& e : gTrace) out.push_back(e.music);
  gTrace.clear();
  return out;
}

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
  Drive& d = TheDrive();
  std::lock_guard<std::mutex> hold(d.lock);
  const DWORD f = static_cast<DWORD>(flags);
  if (message == MCI_OPEN) {
    if (device != 0) return MCIERR_INVALID_DEVICE_ID;
    return Open(d, f, reinterpret_cast<MCI_OPEN_PARMSA*>(param));
  }
  if (device != CDDeviceIdValue || d.opens == 0) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_CLOSE:
      if (--d.opens == 0) {
        Stop(d);
        if (d.audio) audio_output::Release();
        d.audio = false;
      }
      return 0;
    case MCI_STOP:
      Stop(d);
      return 0;
    case MCI_PLAY:
      return Play(d, f, reinterpret_cast<const MCI_PLAY_PARMS*>(param));
    case MCI_SET: {
      if ((f & MCI_SET_TIME_FORMAT) == 0) return MCIERR_UNSUPPORTED_FUNCTION;
      const auto* p = reinterpret_cast<const MCI_SET_PARMS*>(param);
      if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
      if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS && p->dwTimeFormat != MCI_FORMAT_MSF &&
          p->dwTimeFormat != MCI_FORMAT_TMSF) {
        return MCIERR_BAD_TIME_FORMAT;
      }
      d.timeFormat = p->dwTimeFormat;
      return 0;
    }
    case MCI_STATUS:
      return Status(d, f, reinterpret_cast<MCI_STATUS_PARMS*>(param));
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

}  // namespace tarvex
