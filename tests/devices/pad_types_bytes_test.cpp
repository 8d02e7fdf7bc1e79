// joystick.inf laid out by hand: four pad-type records of 282 bytes (the
// 260-byte product name, ten little-endian button masks, the button count),
// every field a value of its own, read into the pad types and written back.
#include <gtest/gtest.h>

#include <vector>

#include "devices/input.h"

namespace tarvex {
namespace {

// Name bytes of record r: "Pad r", its terminator, then bytes of the
// record's own up to the last of the 260.
u8 NameByte(int r, int i) {
  const char text[] = {'P', 'a', 'd', ' ', static_cast<char>('0' + r), 0};
  if (i < 6) return static_cast<u8>(text[i]);
  return static_cast<u8>(0x40 + r * 0x30 + i % 0x2F);
}
u16 Mask(int r, int k) { return static_cast<u16>((0xA0 + r * 10 + k) << 8 | (0x10 + r * 10 + k)); }
u16 Count(int r) { return static_cast<u16>(0x0203 + r * 0x0101); }

TEST(PadTypesBytes, JoystickInfFieldByField) {
  std::vector<u8> bytes;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 260; ++i) bytes.push_back(NameByte(r, i));
    for (int k = 0; k < 10; ++k) {
      bytes.push_back(static_cast<u8>(Mask(r, k)));
      bytes.push_back(static_cast<u8>(Mask(r, k) >> 8));
    }
    bytes.push_back(static_cast<u8>(Count(r)));
    bytes.push_back(static_cast<u8>(Count(r) >> 8));
  }
  ASSERT_EQ(bytes.size(), PadTypesFileSize);

  PadType types[4]{};
  PadTypesFromBytes(types, bytes.data(), bytes.size());
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    for (int i = 0; i < 260; ++i) EXPECT_EQ(static_cast<u8>(types[r].productName[i]), NameByte(r, i)) << i;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(types[r].buttonMask[k], Mask(r, k)) << "button " << k + 1;
    EXPECT_EQ(types[r].buttonCount, Count(r));
  }

  u8 image[PadTypesFileSize];
  PadTypesToBytes(types, image);
  EXPECT_EQ(std::vector<u8>(image, image + PadTypesFileSize), bytes);
}

}  // namespace
}  // namespace tarvex
