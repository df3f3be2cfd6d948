// The sound table: one platform sound per slot, each slot played on its own mixer channel.
#pragma once

#include <cstdint>
#include <vector>

#include "media/platform/platform.h"

namespace sound {

struct SoundTable {
  // Slot n plays on channel n, so starting a slot again cuts off only that slot's sound.
  std::vector<platform::PlatformSound*> slots;
  bool exists = false;  // made by SoundInit or the first load
  // SoundInit found no device: the game plays on without sound, so no sound reaches the platform.
  bool silent = false;
  // The player switched the sound off: nothing is played until it is switched on again.
  bool muted = false;
};

// Number of slots in the sound table; 0 before the table exists.
int32_t TableSize();
// The platform's sound in slot n, or null for an empty slot or a number outside the table.
platform::PlatformSound* Slot(int32_t n);
// Gives every sound back to the installed platform and empties the table.
void FreeAll();

}  // namespace sound
