// Which wheel a point of the playing screen lies on, for a click: its four tiles or its hub.
#pragma once

#include <cstdint>

#include "game/game_state.h"

namespace click_targets {

// The wheel whose tiles or hub square hold frame pixel (x, y), placed from the layout centre as the
// scene draws them; 0 if none. A tile of the centre wheel is also a tile of an outer wheel: it goes
// to `selected` when that is one of the two (so that a click there turns the selected wheel), and
// to the outer wheel otherwise.
int32_t WheelAt(const GameState& state, int32_t x, int32_t y, int32_t selected);

}  // namespace click_targets
