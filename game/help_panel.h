// The help panel's one rule that is not drawing: how the save's path is shown on it.
#pragma once

#include <cstddef>
#include <string>

namespace help_panel {

// The longest path the panel shows; a longer one is shown as "..." and its end.
inline constexpr size_t kMaxPathChars = 72;
// A file name (UTF-8) as the game's texts are drawn, in Windows-1252: Latin-1 letters stay, other
// characters beyond ASCII become '?'; shortened to kMaxPathChars, keeping the end.
std::string DrawablePath(const std::string& utf8);

}  // namespace help_panel
