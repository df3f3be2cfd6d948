// A private virtual X server (Xvfb) on a display number it picks itself, for the tests and the benchmark.
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

namespace {

std::string LockPath(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
std::string SocketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

void LeaveParentBehind(pid_t parent, int signal, int keep) {
  if (keep > 3) close_range(3, unsigned(keep - 1), 0);
  close_range(unsigned(keep >= 3 ? keep + 1 : 3), ~0U, 0);
  prctl(PR_SET_PDEATHSIG, signal);
  // The parent may have ended before the request above.
  if (getppid() != parent) _exit(1);
}

bool XvfbServer::Start(const std::string& screen, int timeoutMs) {
  Stop();
  // Xvfb's own search with -displayfd begins at :0, among the displays of people and of other suites,
  // and a number whose socket file was left by a crash is free to it. So the numbers offered begin far
  // above those (and at a different one in each process), and Xvfb is the judge of each: one a live
  // server listens on, it refuses. A lock file means a server claims the number, even before it listens.
  // Processes started one after another (a test runner's) have neighbouring ids, so the id is spread
  // over the range rather than taken as it is: their first numbers lie far apart.
  int tries = 0;
  for (int n = kFirstDisplay + int((long(getpid()) * 367) % 1000); n < kFirstDisplay + 2000 && tries < 40; ++n) {
    if (Exists(LockPath(n))) continue;
    ++tries;
    switch (StartOn(n, screen, timeoutMs)) {
      case Outcome::kAnswered: return true;
      case Outcome::kEnded: continue;  // another server holds the number, or Xvfb cannot run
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
  const pid_t parent = getpid();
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
    // Ended as a desktop's server is (SIGTERM), so it takes its socket away itself.
    LeaveParentBehind(parent, SIGTERM, writeEnd);
    const std::string fd = std::to_string(writeEnd);
    // -noreset: by default the server resets when its last client leaves, and drops a client that
    // connects meanwhile in its handshake. The launcher's own check is such a last client, and the
    // game, started just after it, would find the display not answering.
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-ac", "-noreset", static_cast<char*>(nullptr));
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
    number_ = number;
    // The socket file as this server made it: only that one is ever taken away after it.
    struct stat st;
    socket_ = lstat(SocketPath(number).c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? FileId{st.st_dev, st.st_ino} : FileId{};
    return Outcome::kAnswered;
  }
  Stop();
  return ended && got == 0 ? Outcome::kEnded : Outcome::kSilent;
}

void XvfbServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // A server that did not end when asked is ended outright.
  Kill();
}

void XvfbServer::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    RemoveLeftovers();
  }
  pid_ = -1;
  number_ = -1;
  socket_ = {};
  display_.clear();
}

void XvfbServer::RemoveLeftovers() const {
  // A server killed outright cannot take its socket file (or a lock file, had it made one) away. Only
  // this server's own are removed: the socket file it made, not one another server has made under the
  // same name since, and a lock file only if it names this server's process.
  if (number_ < 0) return;
  struct stat st;
  const std::string socket = SocketPath(number_);
  if (socket_.inode != 0 && lstat(socket.c_str(), &st) == 0 && st.st_dev == socket_.device &&
      st.st_ino == socket_.inode) {
    unlink(socket.c_str());
  }
  const std::string lock = LockPath(number_);
  std::ifstream in(lock);
  long owner = 0;
  if (in >> owner && owner == long(pid_)) unlink(lock.c_str());
}

}  // namespace test_support
