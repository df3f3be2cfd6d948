// The installed platform, and the file steps both platforms share.
#include "media/platform/platform.h"

#include <unistd.h>

#include <cassert>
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

}  // namespace platform
