// One fetch of the desktop's events per pass: window events, close requests and the key state all come
// from the same pump, done again once the program has waited since or the fetch is 2 ms old.
#pragma once

namespace platform::sdl_events {

// Fetches what the desktop has sent, unless that was done less than 2 ms ago and the program has not
// waited or slept since.
void PumpIfStale();
// The program is about to wait or has waited (a frame's slot, a delay): events may arrive meanwhile.
void MarkStale();

}  // namespace platform::sdl_events
