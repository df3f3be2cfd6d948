// Test support: a private weston compositor, its X11 back end inside a private Xvfb, for the real game
// as a Wayland client with no X11 display of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/x11_session.h"

namespace test_support {

class WestonSession : OwnsAProcess {
 public:
  ~WestonSession();

  // Why the real game under weston is not checked in this build or on this machine; empty when it is.
  static std::string SkipReason();
  // weston's renderers: its default (OpenGL, in software here) and pixman.
  enum class Renderer { kDefault, kPixman };
  // Starts Xvfb of width x height (or of room, where that is larger, for the output to grow into) and
  // weston in it, with one output of width x height at the screen's top left; true once weston's shell
  // has drawn there.
  bool Start(int width, int height, Renderer renderer = Renderer::kDefault, int roomWidth = 0, int roomHeight = 0);
  // The output's scale from the next Start on (1 at first), as a desktop scaled to 200 % has 2: the
  // output's pixels stay width x height, its clients see it `scale` times smaller, in units of that
  // many pixels.
  void SetOutputScale(int scale) { scale_ = scale; }
  // Gives weston's output a new size, as a user resizing its window does; a full-screen client follows.
  bool ResizeOutput(int width, int height) const;
  void Stop();
  // Ends the compositor at once (SIGKILL), as a crash does.
  void Kill();
  bool Running();

  // The X server weston draws into: its screenshots are the compositor's output.
  const XServer& X() const { return x_; }
  // The environment of a client of this compositor, without DISPLAY (entries for ChildProcess::Start).
  std::vector<std::string> ClientEnv() const;
  // Holds a key in weston's window, which hands it to the client with the keyboard focus.
  void Press(const std::string& key, int holdMs = 100) const;
  // Clicks the left button at (x, y) of the X screen, as a person clicks: down and up for 100 ms each.
  void Click(int x, int y) const;

 private:
  XServer x_;
  pid_t pid_ = -1;
  int scale_ = 1;
  std::string runtimeDir_, socket_, windowId_;
};

}  // namespace test_support
