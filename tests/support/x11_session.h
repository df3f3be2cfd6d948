// Test support: a private virtual X server, key presses sent to it, screenshots of it, and child programs.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"

namespace test_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
  Rgb At(int x, int y) const;
};

// Whether the programs an X session needs (Xvfb, xdotool, ImageMagick's import, xwininfo) are installed.
bool X11ToolsAvailable();
// Why the real game is not checked in an X server in this build or on this machine; empty when it is.
std::string X11SkipReason();

// A process of ours that a copy would stop twice.
struct OwnsAProcess {
  OwnsAProcess() = default;
  OwnsAProcess(const OwnsAProcess&) = delete;
  OwnsAProcess& operator=(const OwnsAProcess&) = delete;
};

class XServer : OwnsAProcess {
 public:
  // Starts Xvfb on a free display with one screen of that size; false if it ends or never answers.
  bool Start(int width, int height, int depth);
  void Stop() { server_.Stop(); }
  // Ends the server at once (SIGKILL), as a crashed session does.
  void Kill() { server_.Kill(); }
  const std::string& Display() const { return server_.Display(); }
  pid_t Pid() const { return server_.Pid(); }

  // Runs a shell command with DISPLAY set to this server; returns its exit status.
  int Run(const std::string& command) const;
  // Runs a shell command with DISPLAY set and returns its standard output.
  std::string Output(const std::string& command) const;
  // Holds a key (an xdotool key name) for `holdMs`, as a person presses it.
  void Press(const std::string& key, int holdMs = 100) const;
  bool Screenshot(Image* out) const;
  // Names of the top-level windows (from xwininfo -root -children) that are mapped.
  std::vector<std::string> MappedWindowNames() const;
  // Gives the keyboard focus to the first mapped top-level window whose name starts with `prefix` and
  // presses `key` in it; false if there is no such window.
  bool PressInWindow(const std::string& prefix, const std::string& key) const;

 private:
  XvfbServer server_;
};

// A child program with its own environment and working folder.
class ChildProcess : OwnsAProcess {
 public:
  ~ChildProcess();

  // `env` entries are NAME=VALUE added to (or, with an empty value after '=', removed from) the environment.
  // Before them the child gets the C locale (LANG=C, no LANGUAGE, LC_ALL or LC_MESSAGES), whose texts
  // are the game's own, and an empty XDG_CONFIG_HOME of its own, so that no test sees or changes the
  // settings of the person running it.
  bool Start(const std::string& program, const std::string& workDir, const std::vector<std::string>& env,
             const std::string& stderrPath);
  bool Running();
  // Waits up to timeoutMs; returns the exit status, or -1 if it did not end (or ended by a signal).
  int Wait(int timeoutMs);
  // The signal that ended it; 0 while it runs or if it exited.
  int EndingSignal() const { return pid_ < 0 && status_ != -1 && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  // Each of its threads' name, state and kernel wait channel, one a line: what a program that does not
  // end is doing.
  std::string Threads() const;
  void Kill();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Sleeps in real time: only for tests of the real game in a real X server.
void RealSleepMs(int ms);
// Checks `done` again and again in real time until it holds (true) or `timeoutMs` have passed (false):
// how a test of the real game waits for a picture, a file or a window.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace test_support
