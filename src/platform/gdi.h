// The palette entry of 8-bit display modes.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct PALETTEENTRY {
  u8 peRed;
  u8 peGreen;
  u8 peBlue;
  u8 peFlags;
};

}  // namespace tarvex
