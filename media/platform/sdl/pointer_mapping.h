// From a point of the screen to the pixel of the frame shown there, through the picture's scaling and bars.
#pragma once

#include "media/platform/sdl/screen_area.h"

namespace present {

// The frame pixel (of a frameW x frameH frame shown as `picture` on the screen) under the middle of
// screen pixel (screenX, screenY): the one a click there points at. False over the bars or off the
// picture, and then nothing is written.
bool FramePixelAt(const Area& picture, int frameW, int frameH, int screenX, int screenY, int* frameX, int* frameY);

// A point of a window of windowW x windowH in the window's memory of memoryW x memoryH pixels; the two
// differ where the desktop scales windows.
int ToMemory(int windowCoordinate, int windowSize, int memorySize);

}  // namespace present
