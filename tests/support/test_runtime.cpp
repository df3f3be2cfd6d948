// Test support: a fresh headless runtime per test.
#include "tests/support/test_runtime.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "media/runtime.h"

void PrintTo(LoadError error, std::ostream* out) { *out << '"' << LoadErrorText(error) << '"'; }

namespace test_support {
namespace {

std::unique_ptr<platform::HeadlessPlatform> current;

struct TempDirs {
  std::vector<std::string> dirs;
  ~TempDirs() {
    for (const auto& d : dirs) {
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
  runtime::Reset();
  return *current;
}

std::string SourceDir() { return KOLORUNDELL_SOURCE_DIR; }
std::string BinaryDir() { return KOLORUNDELL_BINARY_DIR; }

std::string TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kolorundell-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  std::string dir = made ? std::string(made) + "/" : std::string("/tmp/");
  if (made) tempDirs.dirs.push_back(dir);
  return dir;
}

void InCurrentFolder(const std::string& dir, const std::function<void()>& body) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  body();
  std::filesystem::current_path(before);
}

}  // namespace test_support
