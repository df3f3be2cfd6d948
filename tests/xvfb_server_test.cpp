// The tests' X server launcher, against stand-ins for Xvfb: it starts only a server that says it
// accepts clients, in time, and leaves no process behind when it does not.
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/test_runtime.h"

namespace {

// Puts a shell script named Xvfb first on PATH for the life of the object. Xvfb is started as
// `Xvfb :N -displayfd FD -screen 0 ...`, so the script finds its display in $1 and the descriptor to
// answer on in $3.
class StandInXvfb {
 public:
  explicit StandInXvfb(const std::string& body) : folder_(test_support::TempDir()), path_(std::getenv("PATH")) {
    const std::string script = folder_ + "Xvfb";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    chmod(script.c_str(), 0755);
    setenv("PATH", (folder_ + ":" + path_).c_str(), 1);
  }
  ~StandInXvfb() { setenv("PATH", path_.c_str(), 1); }

 private:
  std::string folder_, path_;
};

TEST(XvfbServerTest, StartsOnlyAServerThatSaysItAcceptsClients) {
  const struct {
    const char* what;
    const char* body;
    bool starts;
  } kCases[] = {
      {"answers with its display number", "eval \"echo ${1#:} >&$3\"\nexec sleep 60", true},
      {"never answers", "exec sleep 60", false},
      {"ends at once, on every number", "exit 1", false},
      {"closes its end without a number", "eval \"exec $3>&-\"\nexec sleep 60", false},
      {"answers with another number", "eval \"echo 7${1#:} >&$3\"\nexec sleep 60", false},
      {"answers with something else", "eval \"echo display >&$3\"\nexec sleep 60", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StandInXvfb standIn(c.body);
    test_support::XvfbServer server;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Start("8x8x24", 500), c.starts);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited past its time";
    if (!c.starts) {
      EXPECT_EQ(server.Display(), "");
      EXPECT_EQ(server.Pid(), -1) << "a server that failed is still running";
      continue;
    }
    // A display of its own: no lock or socket of another server's number.
    const std::string display = server.Display();
    ASSERT_EQ(display.rfind(':', 0), 0u) << display;
    EXPECT_GE(std::atoi(display.c_str() + 1), 90) << display;
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    server.Stop();
    EXPECT_NE(kill(pid, 0), 0) << "still running after Stop";
  }
}

}  // namespace
