// Runtime-internal hooks of the drawing module.
#pragma once

#include "media/surface.h"

namespace drawing {

// Ends any drawing and forgets the held back-buffer context: the state at program start.
void Reset();
// A surface is going away: a drawing begun on it stops writing to it.
void ForgetSurface(const Surface* surface);

}  // namespace drawing
