// A private virtual X server (Xvfb) on a display number it picks itself, for the tests and the benchmark.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace test_support {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  // The lowest display number a server of the tests is started on: far above those people and other
  // programs use.
  static constexpr int kFirstDisplay = 1000;

  // Starts Xvfb on a free display with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"). True once the
  // server says it accepts clients; false, with the server stopped, if it says nothing for
  // `timeoutMs` or if it ends on every display number tried.
  bool Start(const std::string& screen, int timeoutMs = 15000);
  void Stop();
  // Ends the server at once (SIGKILL), as a crashed session does.
  void Kill();
  pid_t Pid() const { return pid_; }
  // ":N" once started.
  const std::string& Display() const { return display_; }

 private:
  enum class Outcome { kAnswered, kEnded, kSilent };
  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
  };
  Outcome StartOn(int number, const std::string& screen, int timeoutMs);
  void RemoveLeftovers() const;

  pid_t pid_ = -1;
  int number_ = -1;
  FileId socket_;
  std::string display_;
};

// In a child of the tests, between fork and exec: closes every descriptor above stderr but `keep`, and
// has the child sent `signal` once `parent` ends. A server or game that outlived a test process that
// died would otherwise keep running, holding whatever that process had open (a lock of the program
// that ran the tests, say).
void LeaveParentBehind(pid_t parent, int signal, int keep = -1);

}  // namespace test_support
