// A small RGB drawing surface for the generated pictures: filled shapes,
// lines, arrows and text in a built-in 5 x 7 font, so that every texture and
// picture of the sample tree shows readable marks (grid lines, arrows,
// numbers, names).
#pragma once

#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "platform/types.h"

namespace tarvex::mkdata {

struct Rgb {
  u8 r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour key of the pictures: pure green marks transparent texels.
inline constexpr Rgb KeyColour{0, 255, 0};
// The inks the pictures write their marks and words in.
inline constexpr Rgb White{250, 250, 250};
inline constexpr Rgb Black{16, 16, 20};
inline constexpr Rgb Yellow{250, 220, 40};

// c scaled by f / 256 per channel (f may exceed 256; results clamp at 255).
Rgb Shade(Rgb c, int f);
// c moved toward d by t / 256.
Rgb Mix(Rgb c, Rgb d, int t);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb Get(int x, int y) const;
  void Set(int x, int y, Rgb c);  // ignored outside the picture and the clip

  // Drawing stays inside this rectangle until the clip is cleared.
  void Clip(int x, int y, int w, int h);
  void ClearClip();

  void FillRect(int x, int y, int w, int h, Rgb c);
  void FrameRect(int x, int y, int w, int h, int thickness, Rgb c);
  void Line(int x0, int y0, int x1, int y1, int thickness, Rgb c);
  void Disc(int cx, int cy, int radius, Rgb c);
  void Ring(int cx, int cy, int inner, int outer, Rgb c);
  void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c);
  // A filled arrow inside the box, pointing up (toward row y).
  void ArrowUp(int x, int y, int w, int h, Rgb c);
  // Vertical gradient from top to bottom colour over the rows y .. y+h-1.
  void VerticalGradient(int x, int y, int w, int h, Rgb top, Rgb bottom);

  // Text in the 5 x 7 font, each font pixel scale x scale; letters are
  // upper case (lower case is drawn as upper case), 6 x scale apart.
  void Text(int x, int y, const std::string& text, int scale, Rgb c);
  void TextCentred(int cx, int cy, const std::string& text, int scale, Rgb c);
  // Text with a one-font-pixel dark outline, readable on any background.
  void TextOutlined(int cx, int cy, const std::string& text, int scale, Rgb c, Rgb outline);
  static int TextWidth(const std::string& text, int scale);

  // Copies src with its top-left corner at (x, y).
  void Blit(const Canvas& src, int x, int y);
  // Every pixel that is not the colour key moved toward white (snow cover).
  Canvas Snowed() const;

  RawPicture ToRaw() const;

 private:
  int width_, height_;
  int clipX0_ = 0, clipY0_ = 0, clipX1_, clipY1_;
  std::vector<Rgb> pixels_;
};

// The picture as a .256 page: an exact palette when it has at most 256
// colours (as the generated pages do), else the nearest of a fixed colour
// cube; the colour key keeps an exact entry. The canvas must be 256 x 256.
Page256File ToPage256(const Canvas& page);

// A digit string of n.
std::string Number(int n);

}  // namespace tarvex::mkdata
