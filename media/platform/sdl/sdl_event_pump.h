// One fetch of the desktop's events per pass: window events, close requests and the key state all come
// from the same pump, done again only once the program has waited since.
#pragma once

namespace platform::sdl_events {

// Fetches what the desktop has sent, unless that was done since the program last waited or slept.
void PumpIfStale();
// The program is about to wait or has waited (a frame's slot, a delay): events may arrive meanwhile.
void MarkStale();

}  // namespace platform::sdl_events
