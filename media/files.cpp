// Files by number, resolved against the program folder: line files read and written, and a file
// replaced whole through a temporary one beside it (the save, the best level).
#include "media/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/runtime.h"

namespace files {
namespace {

constexpr int kTableStep = 10;

FileTable& Table() { return runtime::Get().files; }

// `error` 0: no write on `fd` has failed (yet); the first failure's errno is kept.
void SetWriteError(int fd, int error) {
  std::vector<int>& writeErrorByFd = Table().writeErrorByFd;
  if (fd < 0) return;
  if (size_t(fd) >= writeErrorByFd.size()) writeErrorByFd.resize(size_t(fd) + 1, 0);
  if (error == 0 || writeErrorByFd[size_t(fd)] == 0) writeErrorByFd[size_t(fd)] = error;
}

int WriteErrorOn(int fd) {
  const std::vector<int>& writeErrorByFd = Table().writeErrorByFd;
  return fd >= 0 && size_t(fd) < writeErrorByFd.size() ? writeErrorByFd[size_t(fd)] : 0;
}

bool WriteFailedOn(int fd) { return WriteErrorOn(fd) != 0; }

// Notes why a file operation failed and gives its failed result, 0. `step`, when given, names the part of
// the work that failed; the system's word for `error` follows, or just that it failed where it gave none.
int32_t Failed(const char* step, int error) {
  std::string& reason = Table().failureReason;
  reason = step ? step : "";
  if (error != 0) reason += (reason.empty() ? "" : ": ") + std::string(std::strerror(error));
  else if (reason.empty()) reason = "failed";
  else reason += " failed";
  return 0;
}

// Runs one step of the platform's and keeps its errno, which a test platform that fails a step on
// purpose leaves as it was: it is cleared first, so such a failure has no stale reason.
template <typename Step>
bool Try(Step&& step, int* error) {
  errno = 0;
  const bool ok = step();
  *error = ok ? 0 : errno;
  return ok;
}

void Grow(int32_t f) {
  FileTable& table = Table();
  if (f >= int32_t(table.fds.size())) table.fds.resize(size_t(f) + kTableStep, -1);
}

intptr_t Store(int32_t f, int fd) {
  if (f < 0) {
    if (fd >= 0) close(fd);
    return 0;
  }
  Grow(f);
  FileTable& table = Table();
  if (table.fds[size_t(f)] >= 0) close(table.fds[size_t(f)]);
  table.fds[size_t(f)] = fd;
  SetWriteError(fd, 0);  // a new file under a reused descriptor starts clean
  table.current = fd;
  return fd >= 0 ? intptr_t(fd) + 1 : 0;
}

}  // namespace

int TableSize() { return int(Table().fds.size()); }

void CloseAll() {
  FileTable& table = Table();
  for (int fd : table.fds)
    if (fd >= 0) close(fd);
  table.fds.clear();
  table.current = -1;
}

}  // namespace files

using files::Table;

void FileInit() {
  files::CloseAll();
  // Temporary names stay unique for the whole process, so the counter carries on.
  const unsigned tempCounter = Table().tempCounter;
  runtime::Get().files = files::FileTable{};
  Table().tempCounter = tempCounter;
  Table().fds.assign(files::kTableStep, -1);
  // A write past a file size limit then fails with EFBIG as on a full disk, and the save that made it
  // fails like any other, instead of the signal ending the game with its temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

// Line files are the player's: an installed game keeps them in the player's own folder.
constexpr game_files::FileUse kLineFile = game_files::FileUse::kPlayer;

intptr_t FileCreate(int32_t f, const char* name) {
  const std::string path = game_files::ResolveGamePath(name ? name : "", kLineFile);
  game_files::MakePlayerFolder();
  return files::Store(f, open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

intptr_t FileOpenRead(int32_t f, const char* name) {
  LoadError error;
  return files::Store(f, game_files::OpenForReading(name ? name : "", kLineFile, &error));
}

void FileWriteLine(std::string_view text) {
  files::FileTable& table = Table();
  if (table.current < 0) return;
  std::string line(text);
  line += "\r\n";
  // Write errors are not reported by this operation, only remembered.
  if (const int error = files::WriteAll(table.current, line); error != 0) files::SetWriteError(table.current, error);
}

std::string FileReadLine() {
  const files::FileTable& table = Table();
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
  files::FileTable& table = Table();
  if (f < 0 || f >= int32_t(table.fds.size())) return;
  int& fd = table.fds[size_t(f)];
  if (fd < 0) return;
  if (table.current == fd) table.current = -1;
  close(fd);
  fd = -1;
}

intptr_t FileCreateTemp(int32_t f, const char* name) {
  files::FileTable& table = Table();
  if (f < 0) return files::Failed("no such file number", 0);
  const std::string path = game_files::ResolveGamePath(name ? name : "", kLineFile);
  if (path.empty()) return files::Failed("there is no folder for the player's files", 0);
  game_files::MakePlayerFolder();
  std::string temp;
  const int fd = files::CreateTempBeside(path, &temp);
  if (fd < 0) return 0;
  const intptr_t handle = files::Store(f, fd);
  if (size_t(f) >= table.tempByNumber.size()) table.tempByNumber.resize(size_t(f) + 1);
  table.tempByNumber[size_t(f)] = {temp, fd};
  table.failureReason.clear();
  return handle;
}

bool FileWriteFailed(int32_t f) {
  const files::FileTable& table = Table();
  if (f < 0 || f >= int32_t(table.fds.size())) return false;
  return files::WriteFailedOn(table.fds[size_t(f)]);
}

int32_t FileCommit(int32_t f, const char* name) {
  files::FileTable& table = Table();
  if (f < 0 || size_t(f) >= table.tempByNumber.size() || table.tempByNumber[size_t(f)].name.empty())
    return files::Failed("no new file was begun under this number", 0);
  const files::TempFile made = table.tempByNumber[size_t(f)];
  const std::string& temp = made.name;
  table.tempByNumber[size_t(f)] = {};
  // Only the file FileCreateTemp left under f; if another open replaced it, what we wrote is gone.
  const int fd = f < int32_t(table.fds.size()) && table.fds[size_t(f)] == made.fd ? made.fd : -1;
  const int writeError = fd >= 0 ? files::WriteErrorOn(fd) : 0;
  if (fd >= 0) {
    // The descriptor is gone after close() even when it reports an error; the data may not be.
    if (table.current == fd) table.current = -1;
    table.fds[size_t(f)] = -1;
  }
  return files::CommitTemp(fd, writeError, temp, game_files::ResolveGamePath(name ? name : "", kLineFile));
}

const std::string& FileFailureReason() { return Table().failureReason; }

namespace files {

std::string TempName(const std::string& path, int pid, unsigned n) {
  return path + ".new-" + std::to_string(pid) + "-" + std::to_string(n);
}

bool IsOpenTemp(const std::string& path) {
  for (const auto& t : Table().tempByNumber)
    if (t.name == path) return true;
  return false;
}

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return n < 0 ? errno : EIO;
    }
    done += size_t(n);
  }
  return 0;
}

int CreateTempBeside(const std::string& path, std::string* temp) {
  const auto fail = [](const char* step, int error) {
    Failed(step, error);
    return -1;
  };
  // The rename asks only the folder, so a file we may not write would be replaced all the same.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return fail(nullptr, errno);
  // What a crash during an earlier write left: so there is never more than the one of the last crash.
  FileRemoveStaleTemps(path.c_str());
  // Our own name beside the file, so the rename stays within one folder; O_EXCL never reuses a name.
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    *temp = TempName(path, getpid(), ++Table().tempCounter);
    fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(nullptr, errno);
  // The new file takes the place of the old one with the old one's permissions: a save the player made
  // private stays private. Set before the first byte is written.
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 0777) != 0) {
    const int error = errno;
    close(fd);
    unlink(temp->c_str());
    return fail("giving it the old file's permissions", error);
  }
  return fd;
}

int32_t CommitTemp(int fd, int writeError, const std::string& temp, const std::string& target) {
  platform::Platform& p = platform::Get();
  const char* failedStep = nullptr;
  int error = writeError;
  if (fd < 0) failedStep = "the new file was closed before it was complete";
  else if (error != 0) failedStep = "writing it";
  else if (!Try([&] { return p.FileSync(fd); }, &error)) failedStep = "flushing it to disk";
  if (fd >= 0) {
    int closeError = 0;
    if (!Try([&] { return p.FileClose(fd); }, &closeError) && !failedStep) {
      failedStep = "closing it";
      error = closeError;
    }
  }
  if (!failedStep && !Try([&] { return p.FileRename(temp.c_str(), target.c_str()); }, &error))
    failedStep = "replacing the old file";
  if (failedStep) {
    unlink(temp.c_str());
    return Failed(failedStep, error);
  }
  // The rename is an entry in the folder: until the folder is flushed, a power cut may bring the old
  // file back. The new file is in place either way; a failed flush is still a file not known to last.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  if (!Try([&] { return p.FolderSync(folder); }, &error)) return Failed("flushing its folder", error);
  Table().failureReason.clear();
  return 1;
}

}  // namespace files
