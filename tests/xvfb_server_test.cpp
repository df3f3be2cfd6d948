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
// `Xvfb -displayfd FD -screen 0 ...`, so the script finds the descriptor to answer on in $2.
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
    const char* display;
  } kCases[] = {
      {"answers with its display number", "eval \"echo 77 >&$2\"\nexec sleep 60", true, ":77"},
      {"never answers", "exec sleep 60", false, ""},
      {"ends at once", "exit 1", false, ""},
      {"closes its end without a number", "eval \"exec $2>&-\"\nexec sleep 60", false, ""},
      {"answers with something else", "eval \"echo display >&$2\"\nexec sleep 60", false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StandInXvfb standIn(c.body);
    test_support::XvfbServer server;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Start("8x8x24", 500), c.starts);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited past its time";
    EXPECT_EQ(server.Display(), c.display);
    if (!c.starts) {
      EXPECT_EQ(server.Pid(), -1) << "a server that failed is still running";
      continue;
    }
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    server.Stop();
    EXPECT_NE(kill(pid, 0), 0) << "still running after Stop";
  }
}

}  // namespace
