// The start-up's display error: which display did not answer, or that none was named.
#include "media/platform/sdl/display_error.h"

namespace platform {

std::string NoDisplayReason(const char* display, const char* waylandDisplay) {
  const bool x11 = display && *display, wayland = waylandDisplay && *waylandDisplay;
  const std::string x11Name = x11 ? std::string("the display ") + display : "";
  const std::string waylandName = wayland ? std::string("the Wayland display ") + waylandDisplay : "";
  std::string reason;
  if (x11 && wayland) reason = "neither " + x11Name + " nor " + waylandName + " answers";
  else if (x11) reason = x11Name + " does not answer";
  else if (wayland) reason = waylandName + " does not answer";
  else reason = "no display found (is DISPLAY set?)";
  return reason + "; SDL offered only an invisible one";
}

}  // namespace platform
