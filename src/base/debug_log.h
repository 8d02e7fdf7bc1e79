// The always-on debug log tarvex.log: the first message of a run deletes the
// file; every message is formatted into a 1024-byte buffer and appended, and
// is in the file when the call returns (the file stays open between
// messages while it is still the working folder's tarvex.log).
#pragma once

#include "platform/types.h"

namespace tarvex {

extern s32 FirstLogMessage;

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarvex
