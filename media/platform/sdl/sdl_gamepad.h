// Game controllers as keys: the buttons, D-pad and left stick of every controller SDL knows (its own
// mapping database and SDL_GAMECONTROLLERCONFIG) read into the key snapshot, plugged in or out at any time.
#pragma once

#include <cstdint>

namespace platform::gamepad {

// Starts SDL's game controller support and opens the controllers there are; harmless when started.
// False if SDL could not start it: the game then plays with the keyboard alone.
bool Start();
// Closes the controllers and gives SDL's game controller support back.
void Stop();

// Adds to a snapshot of 256 keys (bit 7 = down) the keys the controllers hold now; their presses go
// into the platform's latch (SdlPresses) as SDL queues them, so that one let go before this read still
// counts once. SDL's events must have been fetched just before.
void AddKeys(uint8_t keys[256]);
// Whether a controller was open at the last AddKeys.
bool Connected();

}  // namespace platform::gamepad
