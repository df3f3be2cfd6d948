// Why no display could be opened, in words that name the displays the environment points to.
#pragma once

#include <string>

namespace platform {

// The reason for a start-up without a display, given DISPLAY and WAYLAND_DISPLAY (null or empty: not
// set): the displays that were named and did not answer, or, with none named, the question whether
// DISPLAY is set.
std::string NoDisplayReason(const char* display, const char* waylandDisplay);

}  // namespace platform
