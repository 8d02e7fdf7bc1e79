// timeGetTime on the monotonic clock. Its epoch (the machine's start on
// Linux) is as arbitrary as Windows' own, and the count wraps at 2^32 ms the
// same way.
#include "platform/timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tarvex {

namespace {

std::atomic<TimeSource> gTimeSource{nullptr};

}  // namespace

DWORD timeGetTime() {
  if (TimeSource source = gTimeSource.load(std::memory_order_acquire)) return source();
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return static_cast<DWORD>(static_cast<u64>(ms));
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0 || gTimeSource.load(std::memory_order_acquire) != nullptr) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTimeSource(TimeSource source) { gTimeSource.store(source, std::memory_order_release); }

}  // namespace tarvex
