#include "d3d/tex_coords.h"

namespace tarvex {

float TexCoordTable[256];

// An even texel index maps just inside the near edge of its texel, an odd one
// just inside the far edge, so a cell from an even to an odd texel samples
// exactly its own texels with nearest filtering and clamping.
void D3D_InitTexCoordTable() {
  for (int i = 0; i < 256; ++i) {
    TexCoordTable[i] = static_cast<float>(i + (i & 1)) * (1.0f / 256.0f);
    const double inset = (i & 1) == 0 ? 0.0005 : -0.0005;
    TexCoordTable[i] = static_cast<float>(TexCoordTable[i] + inset);
  }
}

}  // namespace tarvex
