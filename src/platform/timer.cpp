// timeGetTime on the monotonic clock. Its epoch (the machine's start on
// Linux) is as arbitrary as Windows' own, and the count wraps at 2^32 ms the
// same way. The frame clock of scripted runs keeps its time in thirds of a
// millisecond, so that a thirtieth of a second is a whole number of them.
#include "platform/timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tarvex {

namespace {

std::atomic<TimeSource> gTimeSource{nullptr};

constexpr u64 TicksPerMs = 3;
constexpr u64 TicksPerRead = 100;  // 1/30 s

struct FrameClock {
  std::atomic<bool> running{false};
  std::atomic<u64> now{0};  // ticks since the start
  u64 readAt = 0;           // ticks at the last message read
  u32 readings = 0;         // readings since the last message read
  std::thread::id owner;
};

FrameClock gFrameClock;

bool OnFrameClockThread() { return std::this_thread::get_id() == gFrameClock.owner; }

DWORD FrameClockMs(u64 ticks) { return static_cast<DWORD>(FrameClockStartMs + ticks / TicksPerMs); }

DWORD ReadFrameClock() {
  FrameClock& c = gFrameClock;
  if (!OnFrameClockThread()) return FrameClockMs(c.now.load(std::memory_order_relaxed));
  u64 ticks = c.now.load(std::memory_order_relaxed);
  if (c.readings >= FrameClockIdleReadings) {
    ticks += TicksPerMs;
    c.now.store(ticks, std::memory_order_relaxed);
  } else {
    ++c.readings;
  }
  return FrameClockMs(ticks);
}

}  // namespace

DWORD timeGetTime() {
  if (TimeSource source = gTimeSource.load(std::memory_order_acquire)) return source();
  if (gFrameClock.running.load(std::memory_order_acquire)) return ReadFrameClock();
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return static_cast<DWORD>(static_cast<u64>(ms));
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0 || gTimeSource.load(std::memory_order_acquire) != nullptr) return;
  if (gFrameClock.running.load(std::memory_order_acquire) && OnFrameClockThread()) {
    gFrameClock.now.fetch_add(TicksPerMs * milliseconds, std::memory_order_relaxed);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTimeSource(TimeSource source) { gTimeSource.store(source, std::memory_order_release); }

void StartFrameClock() {
  FrameClock& c = gFrameClock;
  c.owner = std::this_thread::get_id();
  c.now.store(0, std::memory_order_relaxed);
  c.readAt = 0;
  c.readings = 0;
  c.running.store(true, std::memory_order_release);
}

void StopFrameClock() { gFrameClock.running.store(false, std::memory_order_release); }

bool FrameClockRunning() { return gFrameClock.running.load(std::memory_order_acquire); }

void AdvanceFrameClock() {
  FrameClock& c = gFrameClock;
  if (!c.running.load(std::memory_order_acquire) || !OnFrameClockThread()) return;
  const u64 ticks = c.now.load(std::memory_order_relaxed);
  c.readAt = std::max(c.readAt + TicksPerRead, ticks);
  c.now.store(c.readAt, std::memory_order_relaxed);
  c.readings = 0;
}

}  // namespace tarvex
