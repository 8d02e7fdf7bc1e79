// What other machines put into the log: their texts (chat lines, player and
// session names) escaped, so that none can write a line or a terminal code
// of its own, and the lines their records cause held to a rate no machine
// can raise, so that none can fill the disc while it stays within its
// budget of messages.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace tarvex {

// A peer's text for the log: printable ASCII as it is, every other byte
// (line breaks, escapes, bytes of 128 and above) and the backslash as
// \xNN. out takes EscapedLogSize(n) bytes for a text of n characters; a
// longer text is cut.
void EscapeForLog(const char* text, char* out, std::size_t size);
constexpr std::size_t EscapedLogSize(std::size_t n) { return 4 * n + 1; }

// One kind of log line that other machines' records cause. A burst of
// lines is written as they come; after that, as many a second as the rate
// allows (more than honest play causes). The lines left out are counted,
// and the next line written is preceded by "NET->%u lines like the next
// were not logged\n".
class NetLogThinning {
 public:
  constexpr NetLogThinning(u32 burst, u32 perSecond) : burst_(burst), perSecond_(perSecond) {}
  // Whether this line is to be written (the count of those left out is
  // written first when there are any).
  bool Admit();
  // A full burst again, and no count.
  void Reset();
  u32 LeftOut() const { return leftOut_; }

 private:
  u32 burst_;
  u32 perSecond_;
  bool started_ = false;
  double lines_ = 0;
  s64 at_ = 0;
  u32 leftOut_ = 0;
};

// The clock of the thinning, in ms; null (the default) is the steady
// clock. Tests give a clock of their own. Either way every thinning of the
// network code starts again with a full burst.
using NetLogClock = s64 (*)();
void SetNetLogClock(NetLogClock clock);
// Every thinning of the network code starts again with a full burst (each
// lobby visit's message thread starts so).
void ResetNetLogThinnings();

// The lines of the message thread and the race poll (used while NetLock is
// held): chat lines, player data changes, and for each slot its go
// messages and its pad words.
struct NetLogThinnings {
  NetLogThinning chat{64, 4};
  NetLogThinning playerData{64, 4};
  NetLogThinning go[4] = {{64, 4}, {64, 4}, {64, 4}, {64, 4}};
  NetLogThinning pad[4] = {{64, 32}, {64, 32}, {64, 32}, {64, 32}};
};
NetLogThinnings& NetLogLines();

}  // namespace tarvex
