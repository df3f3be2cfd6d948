// One line on stderr for each of the player's files the game could not save, load or keep up to date.
#pragma once

#include <string_view>

namespace file_reports {

// Writes `kolorundell: cannot DOING PATH: REASON` to stderr, for a notice on the screen is gone in three
// seconds and names neither the file nor the cause. `doing` says what the game was about ("save the game
// to"), `name` is the file as the game names it (written as the path it stands for), `reason` the
// system's words or what was wrong with the file.
void Report(std::string_view doing, const char* name, std::string_view reason);

}  // namespace file_reports
