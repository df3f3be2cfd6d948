// Leftovers of saves that a crash cut short: temporary files of ended runs, found by their names.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/interface.h"

namespace {

// A whole number as std::to_string writes it (digits, no leading zero) of at most `max`; false otherwise.
bool ReadNumber(std::string_view digits, int64_t max, int64_t* out) {
  return !digits.starts_with('0') && ReadDecimal(digits, 0, max, out) == DecimalFault::kNone;
}

// The process that made `entry` when it is a name TempName gives for `base`; 0 for any other name.
pid_t TempMaker(std::string_view entry, const std::string& base) {
  const std::string prefix = base + ".new-";
  if (!entry.starts_with(prefix)) return 0;
  entry.remove_prefix(prefix.size());
  const size_t dash = entry.find('-');
  int64_t pid = 0, n = 0;
  if (dash == std::string_view::npos || !ReadNumber(entry.substr(0, dash), INT32_MAX, &pid) ||
      !ReadNumber(entry.substr(dash + 1), UINT_MAX, &n))
    return 0;
  return pid_t(pid);
}

// The state letter of a process from /proc/PID/stat ('R', 'S', 'Z' for one that ended unreaped ...)
// and its command name; 0 when it cannot be read.
char ProcessState(const std::string& pid, std::string* command) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  std::getline(in, stat);
  // "PID (COMMAND) STATE ...": the command may itself hold parentheses.
  const size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size())
    return 0;
  *command = stat.substr(open + 1, close - open - 1);
  return stat[close + 2];
}

// Whether the temporary file `path` of process `maker` may still be written: by us, while it is open
// under a file number, or by another live process running this program, which may be saving right now.
// A live process of another program has only taken over the number of one that ended; one that ended
// and is not yet reaped by its parent writes nothing more.
bool MayStillBeWritten(const std::string& path, pid_t maker) {
  if (maker == getpid()) return files::IsOpenTemp(path);
  if (kill(maker, 0) != 0 && errno == ESRCH) return false;
  std::string theirs, ours;
  const char state = ProcessState(std::to_string(maker), &theirs);
  if (state == 'Z' || state == 'X') return false;
  // Whatever cannot be told apart is kept: a stray file is better than a save made to fail.
  return state == 0 || ProcessState("self", &ours) == 0 || theirs == ours;
}

}  // namespace

void FileRemoveStaleTemps(const char* name) {
  const std::string path = game_files::ResolveGamePath(name ? name : "", game_files::FileUse::kPlayer);
  // The path rule gives a path within a folder: the program folder ends with a slash.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return;
  const std::string folder = path.substr(0, slash + 1), base = path.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t maker = TempMaker(entry->d_name, base);
    if (maker == 0) continue;
    const std::string temp = folder + entry->d_name;
    // Only plain files of our own, as FileCreateTemp makes them: never a link, a folder or another's file.
    struct stat info;
    if (lstat(temp.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (!MayStillBeWritten(temp, maker)) unlink(temp.c_str());
  }
  closedir(dir);
}
