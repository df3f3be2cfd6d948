// From a point of the screen to the pixel of the frame shown there.
#include "media/platform/sdl/pointer_mapping.h"

#include <cstdint>

namespace present {
namespace {

// The frame pixel along one axis under the middle of screen pixel `s` of a picture that starts at
// `start` and is `size` screen pixels long for `frameN` frame pixels: floor((s + 1/2) frameN / size).
// The middle is what a screen pixel shows at every scale, also where it blends two frame pixels.
bool AxisPixel(int start, int size, int frameN, int s, int* out) {
  const int64_t offset = int64_t(s) - start;
  if (size <= 0 || frameN <= 0 || offset < 0 || offset >= size) return false;
  *out = int((2 * offset + 1) * frameN / (2 * int64_t(size)));
  return true;
}

}  // namespace

bool FramePixelAt(const Area& picture, int frameW, int frameH, int screenX, int screenY, int* frameX, int* frameY) {
  int x = 0, y = 0;
  if (!AxisPixel(picture.x, picture.w, frameW, screenX, &x) || !AxisPixel(picture.y, picture.h, frameH, screenY, &y))
    return false;
  *frameX = x;
  *frameY = y;
  return true;
}

int ToMemory(int windowCoordinate, int windowSize, int memorySize) {
  if (windowSize <= 0 || windowSize == memorySize) return windowCoordinate;
  return int(int64_t(windowCoordinate) * memorySize / windowSize);
}

}  // namespace present
