// The template picture: the solved board in miniature, the plus of five wheels in their colours.
#pragma once

#include "tools/asset_canvas.h"

namespace assets {

constexpr int kTemplateCell = 11;
constexpr int kTemplateSize = 7 * kTemplateCell;

Canvas PaintTemplate();

}  // namespace assets
