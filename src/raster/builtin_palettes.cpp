// The built-in 8-bit palettes of the start-up logos, the emerald tally, the
// credits pages and the ending pictures: each the colour cube with the ramps
// of the colours its pictures show most (raster/ramp_palette.h).
#include "raster/palette.h"
#include "raster/ramp_palette.h"

namespace tarvex {

namespace {

constexpr PaletteRgb Grey{160, 160, 160};
constexpr PaletteRgb Skin{226, 176, 136};
constexpr PaletteRgb Night{40, 56, 120};
constexpr PaletteRgb Gold{236, 190, 60};
constexpr PaletteRgb Emerald{40, 200, 110};

}  // namespace

// The logos: greys, the orange and blue of the two emblems.
const BuiltInPalette LogoPalette = RampPalette(Grey, {240, 128, 32}, {48, 96, 216});
// The gems on their dark panel, and the gold of the labels.
const BuiltInPalette TallyPalette = RampPalette(Emerald, Gold, Night);
// Text and logos on the credits pages beside the characters' pictures.
const BuiltInPalette CreditsPalette = RampPalette(Skin, Night, Gold);
// The gems picture, the characters' ending pictures and the closing one.
const std::array<BuiltInPalette, EndingPaletteCount> EndingPalettes = {
    RampPalette(Emerald, Gold, Night),           RampPalette(Skin, {60, 110, 220}, {96, 160, 236}),
    RampPalette(Skin, {210, 60, 50}, {64, 156, 70}), RampPalette(Skin, {120, 90, 60}, {152, 142, 122}),
    RampPalette(Skin, {200, 80, 160}, {96, 160, 236}), RampPalette(Skin, {90, 150, 60}, {112, 102, 96}),
    RampPalette(Grey, {60, 110, 220}, {255, 152, 22}), RampPalette(Grey, {210, 60, 50}, {92, 92, 104}),
    RampPalette(Grey, {120, 90, 60}, {40, 122, 102}), RampPalette(Grey, {90, 150, 60}, {204, 52, 62}),
    RampPalette(Gold, {60, 110, 220}, Night),        RampPalette(Grey, Gold, Night),
};

}  // namespace tarvex
