// Test support: a private virtual X server, key presses sent to it, screenshots of it, and child programs.
#include "tests/support/x11_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_runtime.h"

// Runs outside programs and reads back what they say. Each query, key press or screenshot of a
// server is a shell command line with DISPLAY set to that server, and pictures and window lists
// are parsed from its output. So a server has to be started before anything is asked of it. Child
// programs are forked and executed directly instead, which gives the process id that waiting,
// killing and the thread listing need.
extern char** environ;

namespace test_support {
namespace {

bool OnPath(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string ReadStream(FILE* f) {
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

// Reads a binary PPM (P6, maxval 255).
bool ParsePpm(const std::string& data, Image* out) {
  std::istringstream in(data);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) return false;
  // Exactly one whitespace byte ends the header; skipping more could eat pixels whose values look
  // like spaces. With "P6\n800 600\n255\n" the pixels begin at offset 15 and take 1440000 bytes.
  in.get();
  const size_t offset = size_t(in.tellg());
  const size_t bytes = size_t(w) * size_t(h) * 3;
  if (data.size() < offset + bytes) return false;
  out->width = w;
  out->height = h;
  out->rgb.assign(data.begin() + long(offset), data.begin() + long(offset + bytes));
  return true;
}

}  // namespace

Rgb Image::At(int x, int y) const {
  // A point outside the picture reads as black, so callers need not clip.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool X11ToolsAvailable() {
  return OnPath("Xvfb") && OnPath("xdotool") && OnPath("import") && OnPath("xwininfo");
}

std::string X11SkipReason() {
#if defined(KOLORUNDELL_SANITIZED) || defined(KOLORUNDELL_NO_X11_TESTS)
  return "the real game in an X server is checked in the plain build";
#else
  return X11ToolsAvailable() ? "" : "Xvfb, xdotool, ImageMagick or xwininfo missing";
#endif
}

bool XServer::Start(int width, int height, int depth) {
  if (!server_.Start(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth))) return false;
  // The server has said it accepts clients; a client's first query shows that it also answers.
  if (Run("xwininfo -root >/dev/null 2>&1") == 0) return true;
  server_.Stop();
  return false;
}

int XServer::Run(const std::string& command) const {
  // The shell gives this assignment only to the first command of a pipeline, so the X program has
  // to come first, as xwininfo does before grep.
  const std::string cmd = "DISPLAY=" + Display() + " " + command;
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XServer::Output(const std::string& command) const {
  const std::string cmd = "DISPLAY=" + Display() + " " + command;
  FILE* p = popen(cmd.c_str(), "r");
  // The command's exit status is dropped: a failure shows only as empty or short output.
  if (!p) return "";
  std::string out = ReadStream(p);
  pclose(p);
  return out;
}

void XServer::Press(const std::string& key, int holdMs) const {
  Run("xdotool keydown " + key);
  RealSleepMs(holdMs);
  Run("xdotool keyup " + key);
}

bool XServer::Screenshot(Image* out) const {
  // If import fails, its empty output lacks the P6 mark, so the result is false and the image
  // stays as it was.
  return ParsePpm(Output("import -window root -depth 8 ppm:- 2>/dev/null"), out);
}

namespace {

struct TopWindow {
  std::string id, name;
};

}  // namespace

static std::vector<TopWindow> MappedTopWindows(const XServer& x);

std::vector<std::string> XServer::MappedWindowNames() const {
  std::vector<std::string> names;
  for (const auto& w : MappedTopWindows(*this)) names.push_back(w.name);
  return names;
}

bool XServer::PressInWindow(const std::string& prefix, const std::string& key) const {
  for (const auto& w : MappedTopWindows(*this)) {
    // Searching backwards from position 0 can match only at the start of the name.
    if (w.name.rfind(prefix, 0) != 0) continue;
    // Without a window manager only an explicit focus sends the key to the window.
    return Run("xdotool windowfocus --sync " + w.id + " key --clearmodifiers " + key) == 0;
  }
  return false;
}

static std::vector<TopWindow> MappedTopWindows(const XServer& x) {
  // Lines of xwininfo -children look like:  0x200001 "Name": ("res" "class")  800x600+0+0  +0+0
  std::vector<TopWindow> windows;
  std::istringstream in(x.Output("xwininfo -root -children 2>/dev/null"));
  std::string line;
  while (std::getline(in, line)) {
    const size_t q1 = line.find('"');
    // Header lines and windows without a name have no quotes and are left out.
    if (q1 == std::string::npos) continue;
    const size_t q2 = line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    const std::string id = line.substr(0, q1);
    const std::string name = line.substr(q1 + 1, q2 - q1 - 1);
    std::istringstream idWords(id);
    std::string hex;
    idWords >> hex;
    // The list of children does not tell which are mapped, so each is asked separately. One that
    // has closed meanwhile gives no state and is left out.
    const std::string state = x.Output("xwininfo -id " + hex + " 2>/dev/null | grep 'Map State'");
    if (state.find("IsViewable") != std::string::npos) windows.push_back({hex, name});
  }
  return windows;
}

ChildProcess::~ChildProcess() { Kill(); }

// True means only that the fork succeeded. Later failures show as the child's exit status: 126 for
// the working folder, 127 for a program that could not be executed.
bool ChildProcess::Start(const std::string& program, const std::string& workDir,
                         const std::vector<std::string>& env, const std::string& stderrPath) {
  std::vector<std::string> all = {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C", "XDG_CONFIG_HOME=" + TempDir()};
  // Applied in order, so a test's own entry overrides a default of the same name.
  all.insert(all.end(), env.begin(), env.end());
  // Taken before the fork, so that the child can tell whether its parent has already ended.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Comes first, so relative program and stderr paths are resolved in the working folder.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    for (const auto& e : all) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    LeaveParentBehind(parent, SIGKILL);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the test
    // process.
    _exit(127);
  }
  pid_ = pid;
  return true;
}

// Also collects an ended child: its status is kept for Wait and EndingSignal, and the id is
// cleared so that it is never waited for or signalled again.
bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    pid_ = -1;
    return false;
  }
  return true;
}

int ChildProcess::Wait(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return -1;
    RealSleepMs(20);
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string ChildProcess::Threads() const {
  std::string out;
  if (pid_ <= 0) return out;
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task/";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::string comm, state, wchan;
    std::ifstream(task.path() / "comm") >> comm;
    std::string line;
    for (std::ifstream status(task.path() / "status"); std::getline(status, line);)
      if (line.rfind("State:", 0) == 0) state = line.substr(6);
    std::ifstream(task.path() / "wchan") >> wchan;
    out += comm + ":" + state + " in " + (wchan.empty() ? "-" : wchan) + "\n";
  }
  return out;
}

void ChildProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Collects the killed child without keeping its status, so EndingSignal does not report this
    // kill.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

void RealSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Checked before the deadline, so the condition is tried at least once, and once more after
    // the last sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    RealSleepMs(20);
  }
}

}  // namespace test_support
