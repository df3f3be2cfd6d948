// Runtime-internal access to the sound table (tests and drivers).
#pragma once

#include <cstdint>

#include "media/interface.h"

namespace sound {

// Number of slots in the sound table; 0 before the table exists.
int32_t TableSize();
// The sound in slot n, or null for an empty slot or a number outside the table.
SoundBuffer* Slot(int32_t n);
// Releases every sound and forgets the table (a fresh start for tests).
void Reset();

}  // namespace sound
