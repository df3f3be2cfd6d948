// Line-oriented text files addressed by file numbers, resolved against the program folder.
#include "media/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "media/interface.h"

namespace {

constexpr int kTableStep = 10;

struct FileTable {
  std::vector<int> fds;  // -1 = empty
  int current = -1;
  std::string programFolder;
  bool folderKnown = false;
};

FileTable table;

// -- Save game: which open files saw a failed write, and the steps a test makes fail --
std::vector<bool> writeFailedByFd;
struct TempFile {
  std::string name;
  int fd = -1;
};
std::vector<TempFile> tempByNumber;  // what FileCreateTemp made under each file number
std::vector<std::string> failingSteps;
unsigned tempCounter = 0;

void SetWriteFailed(int fd, bool failed) {
  if (fd < 0) return;
  if (size_t(fd) >= writeFailedByFd.size()) writeFailedByFd.resize(size_t(fd) + 1, false);
  writeFailedByFd[size_t(fd)] = failed;
}
bool WriteFailedOn(int fd) { return fd >= 0 && size_t(fd) < writeFailedByFd.size() && writeFailedByFd[size_t(fd)]; }
bool StepFails(const char* step) {
  for (const auto& s : failingSteps)
    if (s == step) return true;
  return false;
}

std::string TempName(const std::string& path, pid_t pid, unsigned n) {
  return path + ".new-" + std::to_string(pid) + "-" + std::to_string(n);
}

// A whole number as std::to_string writes it (digits, no leading zero) of at most `max`; false otherwise.
bool ReadNumber(std::string_view digits, uint64_t max, uint64_t* out) {
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  *out = v;
  return v <= max;
}

// The process that made `entry` when it is a name TempName gives for `base`; 0 for any other name.
pid_t TempMaker(std::string_view entry, const std::string& base) {
  const std::string prefix = base + ".new-";
  if (!entry.starts_with(prefix)) return 0;
  entry.remove_prefix(prefix.size());
  const size_t dash = entry.find('-');
  uint64_t pid = 0, n = 0;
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
  if (maker == getpid()) {
    for (const auto& t : tempByNumber)
      if (t.name == path) return true;
    return false;
  }
  if (kill(maker, 0) != 0 && errno == ESRCH) return false;
  std::string theirs, ours;
  const char state = ProcessState(std::to_string(maker), &theirs);
  if (state == 'Z' || state == 'X') return false;
  // Whatever cannot be told apart is kept: a stray file is better than a save made to fail.
  return state == 0 || ProcessState("self", &ours) == 0 || theirs == ours;
}
// -- end of the save game's additions --

std::string ExecutableFolder() {
  char path[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return "./";
  std::string s(path, size_t(n));
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? std::string("./") : s.substr(0, slash + 1);
}

void Grow(int32_t f) {
  if (f >= int32_t(table.fds.size())) table.fds.resize(size_t(f) + kTableStep, -1);
}

std::string Resolve(const char* name) {
  std::string n = name ? name : "";
  if (!n.empty() && n.front() == '/') return n;
  return ProgramFolder() + n;
}

intptr_t Store(int32_t f, int fd) {
  if (f < 0) {
    if (fd >= 0) close(fd);
    return 0;
  }
  Grow(f);
  if (table.fds[size_t(f)] >= 0) close(table.fds[size_t(f)]);
  table.fds[size_t(f)] = fd;
  SetWriteFailed(fd, false);  // a new file under a reused descriptor starts clean
  table.current = fd;
  return fd >= 0 ? intptr_t(fd) + 1 : 0;
}

}  // namespace

namespace files {

void SetProgramFolder(const std::string& folder) {
  table.programFolder = folder;
  if (!table.programFolder.empty() && table.programFolder.back() != '/') table.programFolder += '/';
  table.folderKnown = true;
}

int TableSize() { return int(table.fds.size()); }

void Reset() {
  for (int fd : table.fds)
    if (fd >= 0) close(fd);
  table.fds.clear();
  table.current = -1;
  writeFailedByFd.clear();
  tempByNumber.clear();
  failingSteps.clear();
}

void FailStep(const std::string& step) { failingSteps.push_back(step); }

}  // namespace files

const std::string& ProgramFolder() {
  if (!table.folderKnown) files::SetProgramFolder(ExecutableFolder());
  return table.programFolder;
}

void FileInit() {
  files::Reset();
  table.fds.assign(kTableStep, -1);
  // A write past a file size limit then fails with EFBIG as on a full disk, and the save that made it
  // fails like any other, instead of the signal ending the game with its temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

intptr_t FileCreate(int32_t f, const char* name) {
  const std::string path = Resolve(name);
  return Store(f, open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

intptr_t FileOpenRead(int32_t f, const char* name) {
  const std::string path = Resolve(name);
  return Store(f, open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

void FileWriteLine(std::string_view text) {
  if (table.current < 0) return;
  std::string line(text);
  line += "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(table.current, line.data() + done, line.size() - done);
    if (n <= 0) {  // write errors are not reported by this operation, only remembered
      SetWriteFailed(table.current, true);
      return;
    }
    done += size_t(n);
  }
}

std::string FileReadLine() {
  std::string line;
  if (table.current < 0) return line;
  for (;;) {
    unsigned char b;
    if (read(table.current, &b, 1) != 1) break;
    if (b == 0 || b == 10) break;
    if (b == 13) {
      unsigned char dropped;
      if (read(table.current, &dropped, 1) != 1) {
      }
      break;
    }
    line += char(b);
  }
  return line;
}

void FileClose(int32_t f) {
  if (f < 0 || f >= int32_t(table.fds.size())) return;
  int& fd = table.fds[size_t(f)];
  if (fd < 0) return;
  if (table.current == fd) table.current = -1;
  close(fd);
  fd = -1;
}

// -- Save game: whole files read at once, and files replaced only by complete new ones --

int32_t FileReadAll(int32_t f, const char* name, size_t limit, std::string* bytes) {
  bytes->clear();
  const std::string path = Resolve(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FILE_READ_MISSING : FILE_READ_FAILED;
  if (!Store(f, fd)) return FILE_READ_FAILED;
  int32_t result = FILE_READ_OK;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) result = FILE_READ_FAILED;
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  char buffer[4096];
  while (result == FILE_READ_OK) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = FILE_READ_FAILED;
    if (n <= 0) break;
    bytes->append(buffer, size_t(n));
    if (bytes->size() > limit) result = FILE_READ_TOO_LARGE;
  }
  FileClose(f);
  if (result != FILE_READ_OK) bytes->clear();
  return result;
}

void FileRemoveStaleTemps(const char* name) {
  const std::string path = Resolve(name);
  // Resolve gives a path within a folder: the program folder ends with '/'.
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

intptr_t FileCreateTemp(int32_t f, const char* name) {
  if (f < 0) return 0;
  // What a crash during an earlier save left: so there is never more than the one of the last crash.
  FileRemoveStaleTemps(name);
  const std::string path = Resolve(name);
  // The rename asks only the folder, so a file we may not write would be replaced all the same.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return 0;
  // Our own name beside the file, so the rename stays within one folder; O_EXCL never reuses a name.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempName(path, getpid(), ++tempCounter);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return 0;
  const intptr_t handle = Store(f, fd);
  if (size_t(f) >= tempByNumber.size()) tempByNumber.resize(size_t(f) + 1);
  tempByNumber[size_t(f)] = {temp, fd};
  return handle;
}

bool FileWriteFailed(int32_t f) {
  if (f < 0 || f >= int32_t(table.fds.size())) return false;
  return WriteFailedOn(table.fds[size_t(f)]);
}

int32_t FileCommit(int32_t f, const char* name) {
  if (f < 0 || size_t(f) >= tempByNumber.size() || tempByNumber[size_t(f)].name.empty()) return 0;
  const TempFile made = tempByNumber[size_t(f)];
  const std::string& temp = made.name;
  tempByNumber[size_t(f)] = {};
  // Only the file FileCreateTemp left under f; if another open replaced it, what we wrote is gone.
  const int fd = f < int32_t(table.fds.size()) && table.fds[size_t(f)] == made.fd ? made.fd : -1;
  bool ok = fd >= 0 && !WriteFailedOn(fd);
  if (ok) ok = fsync(fd) == 0 && !StepFails("fsync");
  if (fd >= 0) {
    // The descriptor is gone after close() even when it reports an error; the data may not be.
    if (table.current == fd) table.current = -1;
    table.fds[size_t(f)] = -1;
    const bool closed = close(fd) == 0 && !StepFails("close");
    ok = ok && closed;
  }
  if (ok) ok = !StepFails("rename") && std::rename(temp.c_str(), Resolve(name).c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok ? 1 : 0;
}
