// How the tests fork a body off, and write and read files whole.
#include "tests/support/child_and_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

namespace {

// Runs `body` in a child; its stderr goes to `errWrite` unless that is -1, and is read back from
// `errRead` until the child has ended.
int RunChild(const std::function<int()>& body, int errRead, int errWrite, std::string* stderrText) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (errWrite >= 0) {
      dup2(errWrite, 2);
      close(errWrite);
      close(errRead);
    }
    int code = 90;
    try {
      code = body();
    } catch (...) {
      code = 91;
    }
    _exit(code);
  }
  if (errWrite >= 0) {
    close(errWrite);
    // Read while the child runs, so that it never waits for room in the pipe.
    char buffer[4096];
    ssize_t n;
    while (pid > 0 && (n = read(errRead, buffer, sizeof buffer)) != 0) {
      if (n > 0) stderrText->append(buffer, size_t(n));
      else if (errno != EINTR) break;
    }
    close(errRead);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int InChild(const std::function<int()>& body) { return RunChild(body, -1, -1, nullptr); }

int InChild(const std::function<int()>& body, std::string* stderrText) {
  stderrText->clear();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  return RunChild(body, fds[0], fds[1], stderrText);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  if (!bytes.empty()) {
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size()) << path;
  }
  std::fclose(out);
}

}  // namespace test_support
