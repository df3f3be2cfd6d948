// The title banner: "Kolorundell" in bevelled letters of the four tile colours, drawn from a
// stroke alphabet of our own.
#pragma once

#include "tools/asset_canvas.h"

namespace assets {

constexpr int kBannerWidth = 490;
constexpr int kBannerHeight = 75;

Canvas PaintBanner();

}  // namespace assets
