// How the tests fork a body off, and write and read files whole.
#include "tests/support/child_and_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

// Runs a test body in a forked child and turns its wait status into one number, and moves whole
// files between disk and memory in binary mode.
int InChild(const std::function<int()>& body) {
  // Text still buffered at the fork would exist in both processes and could come out twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 90;
    try {
      code = body();
    } catch (...) {
      code = 91;
    }
    // _exit leaves without static destructors or atexit handlers, which belong to the parent's
    // test run.
    _exit(code);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
