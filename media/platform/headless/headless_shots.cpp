// The headless platform's shots: each written once the clock has passed its time.
#include "media/platform/headless/headless_shots.h"

#include <cerrno>
#include <cstring>

#include "media/formats/bmp_file.h"

namespace platform {

bool WriteFrameBmp(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height) {
  // A buffer shorter than the frame is refused here, because FromRgb565 gets only a pointer and
  // cannot check. Widening before the multiplication keeps it out of int range limits.
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return false;
  return bmp_file::Write(path, bmp_file::FromRgb565(pixels.data(), width, height));
}

bool PendingShots::WriteBefore(uint32_t ms, const std::vector<uint16_t>& frame, int width, int height,
                               std::string* failure) {
  for (auto it = shots_.begin(); it != shots_.end();) {
    // Strictly before: a shot at 100 stays pending at `ms` 100 and is written at 101.
    if (it->ms < ms) {
      // The size check fails without setting errno, so a stale value would add a wrong reason.
      errno = 0;
      if (!WriteFrameBmp(it->path, frame, width, height)) {
        *failure = "the shot " + it->path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
      }
      it = shots_.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

}  // namespace platform
