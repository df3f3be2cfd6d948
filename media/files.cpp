// Line-oriented text files addressed by file numbers, resolved against the program folder.
#include "media/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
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
}

}  // namespace files

const std::string& ProgramFolder() {
  if (!table.folderKnown) files::SetProgramFolder(ExecutableFolder());
  return table.programFolder;
}

void FileInit() {
  files::Reset();
  table.fds.assign(kTableStep, -1);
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
    if (n <= 0) return;  // write errors are not reported by this operation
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
