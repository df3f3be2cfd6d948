// The player's settings: F11's last screen mode, F2's language and M's sound, as their file keeps them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/texts.h"

namespace settings {

struct Settings {
  // Each stays unset until the player chooses it, so that the command line and the locale decide.
  std::optional<bool> windowed;              // screen=window or screen=full
  std::optional<texts::Language> language;   // language=de or language=en
  bool soundOn = true;                       // sound=on or sound=off
  bool operator==(const Settings&) const = default;
};

// A few short lines; a longer file is no settings file of ours.
inline constexpr size_t kMaxFileBytes = 4096;

// The settings of a file's bytes: lines `key=value` (spaces around either are ignored; so are empty
// lines, lines starting with '#', keys of other versions, and a CR before the line break); a later
// line wins over an earlier one of the same key. A line without '=', an empty key or a value the key
// does not take makes the file damaged: nothing.
std::optional<Settings> Parse(std::string_view bytes);
// The lines of `settings` as Parse reads them: sound always, screen and language once chosen.
std::string Format(const Settings& settings);

enum class Found { kRead, kMissing, kDamaged, kUnreadable };
struct Kept {
  Settings settings;  // the defaults unless the file was read
  Found found = Found::kMissing;
};
// The settings as the file keeps them. A damaged or unreadable file gives the defaults and one line on
// stderr naming it; a missing one (or no place for one) gives the defaults silently.
Kept Read();

}  // namespace settings
