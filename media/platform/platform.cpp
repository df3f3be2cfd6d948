// The installed platform, and the file steps both platforms share.
#include "media/platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {
Platform* installed = nullptr;
}

Platform& Get() {
  assert(installed && "a platform must be installed before the runtime is used");
  return *installed;
}

void Install(Platform* p) { installed = p; }

bool Platform::FileSync(int fd) { return fsync(fd) == 0; }

bool Platform::FileClose(int fd) { return close(fd) == 0; }

bool Platform::FileRename(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool Platform::FolderSync(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder we may write but not read cannot be opened to be flushed: it is left to the file system,
  // as one that cannot flush folders is. What is no folder at all is no flush.
  if (fd < 0) return errno == EACCES || errno == EPERM;
  // A file system that cannot flush a folder says EINVAL; its renames are as lasting as it makes them.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

}  // namespace platform
