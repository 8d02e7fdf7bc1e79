/*
 * Makes peers' text printable for the log and limits how often repeated lines are written. Each
 * NetLogThinning refills from the time since its last Admit, read from a replaceable clock. The
 * network code's thinnings live in one shared object and are reset together, also when the clock
 * changes, so times of two clocks are never compared.
 */
#include "net/net_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "base/debug_log.h"

namespace tarvex {

namespace {

std::atomic<NetLogClock> Clock{nullptr};

s64 NowMs() {
  if (const NetLogClock clock = Clock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

NetLogThinnings Lines;

}  // namespace

void EscapeForLog(const char* text, char* out, std::size_t size) {
  if (size == 0) return;
  std::size_t n = 0;
  // An escape takes four bytes and the terminator one, so five must be free even for a plain
  // character.
  for (const char* p = text; p != nullptr && *p != '\0' && n + 5 <= size; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127 && c != '\\') {
      out[n++] = static_cast<char>(c);
    } else {
      n += static_cast<std::size_t>(std::snprintf(out + n, size - n, "\\x%02X", c));
    }
  }
  out[n] = '\0';
}

bool NetLogThinning::Admit() {
  // A bucket of lines: full at the start, refilled at the rate, never
  // holding more than the burst.
  const s64 now = NowMs();
  if (!started_) {
    started_ = true;
    lines_ = burst_;
  } else if (now > at_) {
    // At 4 lines a second, 250 ms give back one line; fractions are kept between calls.
    lines_ = std::min<double>(burst_, lines_ + static_cast<double>(now - at_) * perSecond_ / 1000.0);
  }
  at_ = now;
  if (lines_ < 1.0) {
    ++leftOut_;
    return false;
  }
  lines_ -= 1.0;
  if (leftOut_ != 0) {
    DebugLog("NET->%u lines like the next were not logged\n", static_cast<unsigned>(leftOut_));
    leftOut_ = 0;
  }
  return true;
}

void NetLogThinning::Reset() {
  started_ = false;
  lines_ = 0;
  at_ = 0;
  leftOut_ = 0;
}

void ResetNetLogThinnings() {
  Lines.chat.Reset();
  Lines.playerData.Reset();
  for (NetLogThinning& t : Lines.go) t.Reset();
  for (NetLogThinning& t : Lines.pad) t.Reset();
}

void SetNetLogClock(NetLogClock clock) {
  Clock = clock;
  ResetNetLogThinnings();
}

NetLogThinnings& NetLogLines() { return Lines; }

}  // namespace tarvex
