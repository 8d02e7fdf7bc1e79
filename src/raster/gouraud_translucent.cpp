// The gouraud-lit members of translucency levels 1-3: one translucent member
// per level (half-open, the level's ramp set carrying the texel's share), and
// the checkerboard stipple that serves all three levels while translucency
// is off.
#include "raster/member_ops.h"
#include "raster/polygon_members.h"

namespace tarvex {

using raster::Blend;
using raster::Convention;
using raster::Rgb555;
using raster::Rgb565;

void PXL_GouraudTexPolyQuarter16(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb565, Blend::Quarter>(poly);
}
void PXL_GouraudTexPolyHalf16(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb565, Blend::Half>(poly);
}
void PXL_GouraudTexPolyThreeQuarter16(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb565, Blend::ThreeQuarter>(poly);
}
void PXL_GouraudTexPolyQuarter15(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb555, Blend::Quarter>(poly);
}
void PXL_GouraudTexPolyHalf15(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb555, Blend::Half>(poly);
}
void PXL_GouraudTexPolyThreeQuarter15(DrawPoly* poly) {
  raster::DrawLit<Convention::HalfOpen, Rgb555, Blend::ThreeQuarter>(poly);
}

void PXL_GouraudTexPolyStipple16(DrawPoly* poly) {
  raster::DrawLit<Convention::Stipple, Rgb565, Blend::Copy>(poly);
}
void PXL_GouraudTexPolyStipple15(DrawPoly* poly) {
  raster::DrawLit<Convention::Stipple, Rgb555, Blend::Copy>(poly);
}

}  // namespace tarvex
