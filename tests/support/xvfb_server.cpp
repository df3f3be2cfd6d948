// A private virtual X server (Xvfb) on a display number it picks itself, for the tests and the benchmark.
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace test_support {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A server killed outright cannot take its lock file and socket away; left there, they would keep its
// display number from every later server of this machine, and repeated runs would use the numbers up.
void RemoveLeftoversOf(const std::string& display) {
  if (display.size() < 2) return;
  const std::string number = display.substr(1);
  unlink(("/tmp/.X" + number + "-lock").c_str());
  unlink(("/tmp/.X11-unix/X" + number).c_str());
}

}  // namespace

bool XvfbServer::Start(const std::string& screen, int timeoutMs) {
  Stop();
  // Display numbers well above those people start servers on by hand, different for each process;
  // one whose lock or socket is there is someone's.
  int tries = 0;
  for (int n = 90 + int(getpid() % 50); n < 400 && tries < 20; ++n) {
    if (Exists("/tmp/.X" + std::to_string(n) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
    ++tries;
    switch (StartOn(n, screen, timeoutMs)) {
      case Outcome::kAnswered: return true;
      case Outcome::kEnded: continue;  // another server took the number first, or Xvfb cannot run
      case Outcome::kSilent: return false;
    }
  }
  return false;
}

XvfbServer::Outcome XvfbServer::StartOn(int number, const std::string& screen, int timeoutMs) {
  std::string display(1, ':');
  display += std::to_string(number);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Outcome::kSilent;
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    pid_ = -1;
    return Outcome::kSilent;
  }
  if (pid_ == 0) {
    // The child's own end stays open across the exec: Xvfb writes the display number into it.
    const int writeEnd = dup(fds[1]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(writeEnd);
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-ac", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the number once it accepts clients; an end of file means it ended without one.
  char buf[32] = {};
  size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool line = false, ended = false;
  while (!line && got < sizeof buf - 1) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) {
      ended = true;
      break;
    }
    got += size_t(n);
    line = std::memchr(buf, '\n', got) != nullptr;
  }
  close(fds[0]);
  if (line && std::string(buf, std::strcspn(buf, "\n")) == std::to_string(number)) {
    display_ = display;
    return Outcome::kAnswered;
  }
  Stop();
  return ended && got == 0 ? Outcome::kEnded : Outcome::kSilent;
}

void XvfbServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 40; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // A server that did not end when asked is ended outright.
  Kill();
}

void XvfbServer::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    RemoveLeftoversOf(display_);
  }
  pid_ = -1;
  display_.clear();
}

}  // namespace test_support
