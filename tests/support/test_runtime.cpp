// Test support: a fresh headless runtime per test.
#include "tests/support/test_runtime.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "media/files.h"
#include "media/interface.h"
#include "media/keyboard.h"
#include "media/sound.h"
#include "media/screen_state.h"

namespace test_support {
namespace {

// Gives a test a new headless platform with the runtime's state reset around it, and hands out
// temporary folders. `current` owns the platform, so a reference from one FreshPlatform call
// dangles after the next.
std::unique_ptr<platform::HeadlessPlatform> current;

struct TempDirs {
  std::vector<std::string> dirs;
  ~TempDirs() {
    for (const auto& d : dirs) {
      // The error code keeps a failed removal from throwing out of the destructor, which would
      // terminate the process.
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};
TempDirs tempDirs;

}  // namespace

platform::HeadlessPlatform& FreshPlatform() {
  current = std::make_unique<platform::HeadlessPlatform>();
  current->SetExitHandler([](int code) { throw ProgramEnded{code}; });
  platform::Install(current.get());
  files::Reset();
  screen::Reset();
  keyboard::Reset();
  sound::Reset();
  OnCloseRequest(nullptr);
  return *current;
}

std::string SourceDir() { return KOLORUNDELL_SOURCE_DIR; }
std::string BinaryDir() { return KOLORUNDELL_BINARY_DIR; }

std::string TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kolorundell-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  std::string dir = made ? std::string(made) + "/" : std::string("/tmp/");
  if (made) tempDirs.dirs.push_back(dir);
  return dir;
}

}  // namespace test_support
