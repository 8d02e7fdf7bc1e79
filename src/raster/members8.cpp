// The 8-bit polygon members: the scan conversion and span fills of the 15-
// and 16-bit members with palette indices for pixels, index 0 for the key
// texel, and the colour tables for lighting and blending.
#include "raster/members8.h"

#include <cstring>

#include "raster/member_ops.h"
#include "raster/palette.h"

namespace tarvex {

namespace {

using raster::Convention;
using raster::Indexed8;
using raster::TableMix;
using raster::TexMixOp;

// The translucency level of a polygon, from its flag word.
s32 PolyLevel(const DrawPoly* poly) { return (poly->flags >> 9) & 3; }

// Draws poly unlit under convention C, each texel laid over the screen
// through `table` (entry d x 256 + t); nothing while the table is missing.
template <Convention C>
void DrawThroughTable(const DrawPoly* poly, const u8* table, bool keyAlways) {
  if (table == nullptr) return;
  raster::DrawTextured<C, TexMixOp<Indexed8, TableMix<>>>(poly, keyAlways, TableMix<>{table});
}

// Draws poly lit through the shade table under convention C, laid over the
// screen through `mix` when it is not null; nothing while the shade table is
// missing. Its rows are filled by the AVX2 fill where it is chosen, else by
// Lit8Op.
template <Convention C>
void DrawLit8(const DrawPoly* poly, const u8* mix) {
  const u8* page = raster::PageOf<u8>(poly->tpage);
  const u8* shade = ColourTables8[0];
  if (page == nullptr || shade == nullptr) return;
  s32 ymin = 0, ymax = 0;
  if (!raster::ScanPolygon<5, C, raster::kLightMax8>(*poly, ymin, ymax)) return;
  const bool keyed = (poly->flags & POLY_COLOURKEY) != 0;
  if (raster::LitSpansAVX2Active()) {
    raster::FillLit8RowsAVX2<C>(ymin, ymax, keyed, page, shade, mix);
    return;
  }
  const raster::Lit8Op op{page, shade, mix};
  if (keyed) {
    raster::FillRows<5, C, true>(op, ymin, ymax);
  } else {
    raster::FillRows<5, C, false>(op, ymin, ymax);
  }
}

}  // namespace

void PXL_TexPoly8(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, raster::TexCopyOp<Indexed8>>(poly, false);
}

void PXL_GouraudTexPoly8(DrawPoly* poly) { DrawLit8<Convention::Closed>(poly, nullptr); }

void PXL_TexPolyTranslucent8(DrawPoly* poly) {
  DrawThroughTable<Convention::HalfOpen>(poly, ColourTables8[PolyLevel(poly)], false);
}

void PXL_GouraudTexPolyTranslucent8(DrawPoly* poly) {
  const u8* mix = ColourTables8[PolyLevel(poly)];
  if (mix == nullptr) return;
  DrawLit8<Convention::HalfOpen>(poly, mix);
}

void PXL_TexPolyStipple8(DrawPoly* poly) {
  raster::DrawTextured<Convention::Stipple, TexMixOp<Indexed8, raster::CopyMix>>(poly, false);
}

void PXL_GouraudTexPolyStipple8(DrawPoly* poly) { DrawLit8<Convention::Stipple>(poly, nullptr); }

void PXL_TexPolyAdd8(DrawPoly* poly) { DrawThroughTable<Convention::Closed>(poly, ColourTables8[4], true); }

void PXL_TexPolySubtract8(DrawPoly* poly) { DrawThroughTable<Convention::Closed>(poly, ColourTables8[5], true); }

void PXL_FlatQuad8(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour) {
  const u8 index = static_cast<u8>(colour);
  raster::DrawFlatQuad<u8>(c0, c1, c2, c3, [index](u8* line, s32 first, s32 last) {
    std::memset(line + first, index, static_cast<std::size_t>(last - first + 1));
  });
}

}  // namespace tarvex
