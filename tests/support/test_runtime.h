// Test support: a fresh headless runtime per test, and paths of the source and build folders.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "media/interface.h"
#include "media/platform/headless/headless_platform.h"

// Failed expectations name a load's reason in words.
void PrintTo(LoadError error, std::ostream* out);

namespace test_support {

// Installs a new headless platform and makes the runtime fresh; the platform lives until the next call.
platform::HeadlessPlatform& FreshPlatform();

// Ending the program inside a test throws this instead of ending the process.
struct ProgramEnded {
  int code;
};

std::string SourceDir();
std::string BinaryDir();
// A new empty folder below the system's temporary folder, removed when the test process ends.
std::string TempDir();
// Runs `body` with `dir` as the current folder, then goes back to the folder before.
void InCurrentFolder(const std::string& dir, const std::function<void()>& body);

}  // namespace test_support
