// Runtime-internal access to the keyboard snapshot (tests and drivers).
#pragma once

namespace keyboard {

// Forgets the snapshot: every key reads as up until the next successful poll.
void Reset();

}  // namespace keyboard
