#include "raster/debug_text.h"

#include "shell/unbuilt.h"

namespace tarvex {

// Nothing is drawn, so the pen stays where the text would have started.
s32 DrawDebugString(s32 x, s32 /*y*/, u16 /*colour*/, const char* /*text*/) {
  Unbuilt("DrawDebugString");
  return x;
}

s32 DrawDebugString8(s32 x, s32 /*y*/, u8 /*colour*/, const char* /*text*/) {
  Unbuilt("DrawDebugString8");
  return x;
}

}  // namespace tarvex
