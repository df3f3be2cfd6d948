// The stderr line of a player's file that could not be saved, loaded or kept up to date.
#include "game/file_reports.h"

#include <cstdio>
#include <string>

#include "media/interface.h"

namespace file_reports {
namespace {

std::string Line(std::string_view doing, const char* name, std::string_view reason) {
  std::string path = FilePlayerPath(name);
  if (path.empty()) path = name;
  std::string line = "kolorundell: cannot ";
  line.append(doing).append(" ").append(path).append(": ").append(reason.empty() ? "failed" : reason);
  // One line, whatever a file name holds.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line + "\n";
}

}  // namespace

void Report(std::string_view doing, const char* name, std::string_view reason) {
  std::fputs(Line(doing, name, reason).c_str(), stderr);
}

}  // namespace file_reports
