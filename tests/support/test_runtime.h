// Test support: a fresh headless runtime per test, and paths of the source and build folders.
#pragma once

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

}  // namespace test_support
