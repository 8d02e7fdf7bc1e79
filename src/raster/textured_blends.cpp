// The unlit members that are not opaque: additive and subtractive (closed,
// the key texel never drawn), the three translucency levels (half-open, the
// key skipped only with POLY_COLOURKEY), and the checkerboard stipple.
#include "raster/member_ops.h"
#include "raster/polygon_members.h"

namespace tarvex {

using raster::Blend;
using raster::Convention;
using raster::Rgb555;
using raster::Rgb565;
using raster::TexBlendOp;

// The second argument, true here, drops the key texel whatever the polygon's flags say; the
// members further down pass false and leave that to POLY_COLOURKEY. Convention and blend are
// template arguments, so each member is a separate fill fixed at compile time for one pixel
// layout.
void PXL_TexPolyAdd16(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, TexBlendOp<Rgb565, Blend::Add>>(poly, true);
}
void PXL_TexPolyAdd15(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, TexBlendOp<Rgb555, Blend::Add>>(poly, true);
}
// Rgb565 has six green bits and Rgb555 five, so a member run on the other layout would mix bits of
// neighbouring channels.
void PXL_TexPolySubtract16(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, TexBlendOp<Rgb565, Blend::Subtract>>(poly, true);
}
void PXL_TexPolySubtract15(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, TexBlendOp<Rgb555, Blend::Subtract>>(poly, true);
}

// Half-open spans leave out their end, so a pixel on an edge shared by two polygons is not blended
// twice.
void PXL_TexPolyQuarter16(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb565, Blend::Quarter>>(poly, false);
}
void PXL_TexPolyHalf16(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb565, Blend::Half>>(poly, false);
}
void PXL_TexPolyThreeQuarter16(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb565, Blend::ThreeQuarter>>(poly, false);
}
void PXL_TexPolyQuarter15(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb555, Blend::Quarter>>(poly, false);
}
void PXL_TexPolyHalf15(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb555, Blend::Half>>(poly, false);
}
void PXL_TexPolyThreeQuarter15(DrawPoly* poly) {
  raster::DrawTextured<Convention::HalfOpen, TexBlendOp<Rgb555, Blend::ThreeQuarter>>(poly, false);
}

// Blend::Copy stores the texel unmixed; the see-through look comes from Convention::Stipple
// leaving pixels out in a checkerboard.
void PXL_TexPolyStipple16(DrawPoly* poly) {
  raster::DrawTextured<Convention::Stipple, TexBlendOp<Rgb565, Blend::Copy>>(poly, false);
}
void PXL_TexPolyStipple15(DrawPoly* poly) {
  raster::DrawTextured<Convention::Stipple, TexBlendOp<Rgb555, Blend::Copy>>(poly, false);
}

}  // namespace tarvex
