// The SDL window in a private virtual X server: start-up without a display, the full-screen frame,
// scaling, the pointer, focus, and closing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "media/platform/sdl/display_error.h"
#include "media/platform/sdl/sdl_platform.h"
#include "tests/support/child_and_files.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

// SDL's D-Bus connection keeps a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using test_support::Image;
using test_support::Rgb;
using test_support::XServer;

// Every frame here is presented as new all over.
constexpr platform::FrameArea kWholeFrame[] = {{0, 0, 800, 600}};

// Sets or removes an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The 24-bit colour a 16-bit screen value shows as: each field's top bits repeated into its low bits.
Rgb Expand565(uint16_t c) {
  const int r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// ---- Start-up without a display ----

struct DriverCase {
  const char* videoDriver;  // SDL_VIDEODRIVER, or null for unset
  bool expectInit;
};

void PrintTo(const DriverCase& c, std::ostream* out) {
  *out << "SDL_VIDEODRIVER=" << (c.videoDriver ? c.videoDriver : "(unset)");
}

class VideoInitWithoutDisplay : public testing::TestWithParam<DriverCase> {};

TEST_P(VideoInitWithoutDisplay, RunsInvisiblyOnlyWhenAskedTo) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", GetParam().videoDriver);
  platform::SdlPlatform sdl;
  testing::internal::CaptureStderr();
  EXPECT_EQ(sdl.VideoInit(), GetParam().expectInit);
  const std::string said = testing::internal::GetCapturedStderr();
  // A refusal names the device and SDL's reason in one line of ours (libraries that SDL tries may say
  // something of their own first); a start says nothing of ours.
  const std::string prefix = "kolorundell: cannot open the display: ";
  const size_t ours = said.find("kolorundell:");
  if (GetParam().expectInit) {
    EXPECT_EQ(ours, std::string::npos) << said;
  } else {
    ASSERT_NE(ours, std::string::npos) << said;
    const std::string line = said.substr(ours);
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << said;
    EXPECT_GT(line.size(), prefix.size() + 1) << "no reason given";
    EXPECT_EQ(line.find('\n'), line.size() - 1) << said;
  }
  // A refused start leaves nothing of SDL's video running.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, GetParam().expectInit);
  sdl.VideoRelease();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, VideoInitWithoutDisplay,
                         testing::Values(DriverCase{nullptr, false}, DriverCase{"", false},
                                         DriverCase{"x11", false}, DriverCase{"dummy", true},
                                         DriverCase{"x11,offscreen", true}));

// The display error says which display did not answer, and asks about DISPLAY only when it is unset.
TEST(NoDisplayReasonTest, NamesTheDisplaysThatDidNotAnswer) {
  const struct {
    const char* display;
    const char* wayland;
    const char* reason;
  } kCases[] = {
      {nullptr, nullptr, "no display found (is DISPLAY set?)"},
      {"", "", "no display found (is DISPLAY set?)"},
      {":7", nullptr, "the display :7 does not answer"},
      {"otherhost:0.1", "", "the display otherhost:0.1 does not answer"},
      {nullptr, "wayland-3", "the Wayland display wayland-3 does not answer"},
      {":7", "wayland-3", "neither the display :7 nor the Wayland display wayland-3 answers"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(platform::NoDisplayReason(c.display, c.wayland),
              std::string(c.reason) + "; SDL offered only an invisible one");
  }
}

TEST(VideoInitWithoutDisplayTest, ADisplayThatDoesNotAnswerIsNamed) {
  // A display number no server here has, above those the tests' own servers are started on (a socket
  // cannot be opened as a file, so its presence is asked of the file system).
  int n = 4999;
  struct stat st;
  while (lstat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0 ||
         lstat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0) {
    ++n;
  }
  const std::string display = ":" + std::to_string(n);
  ScopedEnv x11("DISPLAY", display.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  platform::SdlPlatform sdl;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(sdl.VideoInit());
  const std::string said = testing::internal::GetCapturedStderr();
  const size_t ours = said.find("kolorundell:");
  ASSERT_NE(ours, std::string::npos) << said;
  EXPECT_EQ(said.substr(ours), "kolorundell: cannot open the display: the display " + display +
                                   " does not answer; SDL offered only an invisible one\n");
  sdl.VideoRelease();
}

// ---- The window in a virtual X server ----

class SdlWindowTest : public testing::Test {
 protected:
  // Opens the 800 x 600 screen on a server of that size; `windowed` and `icon` are set before.
  void Open(int screenWidth, int screenHeight, bool windowed = false, const std::string& icon = "", int depth = 24) {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    if (!test_support::X11ToolsAvailable()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    ASSERT_TRUE(server_.Start(screenWidth, screenHeight, depth));
    display_.emplace("DISPLAY", server_.Display().c_str());
    sdl_.SetWindowed(windowed);
    sdl_.SetIconFile(icon);
    ASSERT_TRUE(sdl_.VideoInit());
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ASSERT_TRUE(sdl_.ScreenOpen(800, 600, "Standard \xC3\xA4"));
  }

  void TearDown() override { Close(); }
  // Gives the screen and the server up, so that the test may open another.
  void Close() {
    if (other_) SDL_DestroyWindow(other_);
    other_ = nullptr;
    sdl_.VideoRelease();
    display_.reset();
    server_.Stop();
  }

  // Another client's window at (x, y) takes the focus, as when the player switches away.
  void FocusAnotherWindow(int x, int y, int w, int h) {
    other_ = SDL_CreateWindow("other", x, y, w, h, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(other_, nullptr);
    SDL_RaiseWindow(other_);
    SDL_SetWindowInputFocus(other_);
    ASSERT_TRUE(ActiveBecomes(false));
  }

  // Pumps the window's events for up to 3 s of real time until the pointer is shown as `wanted`.
  bool PointerBecomes(bool wanted) {
    return test_support::WaitUntil([&] {
      sdl_.PumpWindowEvents();
      return platform::PointerShown() == wanted;
    }, 3000);
  }

  // Focus changes travel through the X server; this waits for them in real time, up to 3 s.
  bool ActiveBecomes(bool wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      if (sdl_.PumpWindowEvents() == wanted) return true;
      sdl_.WaitWhileInactive();
    }
    return false;
  }

  // Presents the frame twice (so the shown buffer holds it whichever way the renderer swaps) and
  // takes a screenshot.
  Image PresentAndShoot(const std::vector<uint16_t>& frame) {
    for (int i = 0; i < 2; ++i) {
      sdl_.PumpWindowEvents();
      sdl_.Present(frame.data(), 800, 600, kWholeFrame);
    }
    Image shot;
    EXPECT_TRUE(server_.Screenshot(&shot));
    return shot;
  }

  // The game window's X id and its place on the screen.
  struct Geometry {
    std::string id;
    int x = 0, y = 0, w = 0, h = 0;
  };
  Geometry WindowGeometry() const {
    Geometry g;
    std::istringstream ids(server_.Output("xdotool search --name '^Standard' 2>/dev/null"));
    ids >> g.id;
    const std::string info = server_.Output("xwininfo -id " + g.id + " 2>/dev/null");
    auto field = [&](const std::string& name) {
      const size_t at = info.find(name);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    g.x = field("Absolute upper-left X:");
    g.y = field("Absolute upper-left Y:");
    g.w = field("Width:");
    g.h = field("Height:");
    return g;
  }

  // Screen pixels in `area` of the shot that are not the frame scaled by the whole number k with its
  // top left at (x0, y0); pixels of the area outside the picture must be black.
  static int Mismatches(const Image& shot, const std::vector<uint16_t>& frame, int x0, int y0, int k, int areaX,
                        int areaY, int areaW, int areaH) {
    int wrong = 0;
    for (int y = areaY; y < areaY + areaH; ++y)
      for (int x = areaX; x < areaX + areaW; ++x) {
        const int fx = (x - x0) / k, fy = (y - y0) / k;
        const bool inside = x >= x0 && y >= y0 && fx < 800 && fy < 600;
        const Rgb want = inside ? Expand565(frame[size_t(fy) * 800 + size_t(fx)]) : Rgb{0, 0, 0};
        wrong += !Same(shot.At(x, y), want);
      }
    return wrong;
  }

  // Presents `frame` until the screen shows it at (x0, y0) scaled by k, for up to 3 s of real time
  // (events from the X server arrive when they do). Returns the last count of wrong pixels.
  int PresentUntilShown(const std::vector<uint16_t>& frame, int x0, int y0, int k, int areaX, int areaY, int areaW,
                        int areaH) {
    int wrong = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (wrong != 0 && std::chrono::steady_clock::now() < end) {
      sdl_.PumpWindowEvents();
      sdl_.Present(frame.data(), 800, 600, kWholeFrame);
      Image shot;
      if (server_.Screenshot(&shot)) wrong = Mismatches(shot, frame, x0, y0, k, areaX, areaY, areaW, areaH);
    }
    return wrong;
  }

  ScopedEnv driver_{"SDL_VIDEODRIVER", nullptr};
  XServer server_;
  std::optional<ScopedEnv> display_;
  platform::SdlPlatform sdl_;
  SDL_Window* other_ = nullptr;
};

TEST_F(SdlWindowTest, ShowsTheFramePixelForPixelOnAScreenOfItsSize) {
  Open(800, 600);
  if (IsSkipped()) return;
  EXPECT_TRUE(sdl_.PumpWindowEvents()) << "the window should be active once the screen is open";
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // The title arrives as UTF-8 and reaches the X server unchanged.
  const std::string names =
      server_.Output("sh -c 'for id in $(xdotool search --name ^Standard); do xprop -id $id _NET_WM_NAME; done'");
  EXPECT_NE(names.find("\"Standard \xC3\xA4\""), std::string::npos) << names;

  // Opening shows black before the game's first frame.
  Image first;
  ASSERT_TRUE(server_.Screenshot(&first));
  ASSERT_EQ(first.width, 800);
  EXPECT_TRUE(Same(first.At(0, 0), {0, 0, 0}) && Same(first.At(400, 300), {0, 0, 0}) &&
              Same(first.At(799, 599), {0, 0, 0}));

  // Every pixel differs from its neighbours and the values cover the whole 16-bit range, so a shift,
  // a scale or a wrong conversion shows.
  std::vector<uint16_t> frame(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) frame[size_t(y) * 800 + size_t(x)] = uint16_t(x * 37 + y * 8191 + (x * y) % 251);
  frame[0] = 0xFFFF;
  frame[1] = 0xF81F;
  frame[2] = 0x8410;
  const Image shot = PresentAndShoot(frame);
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);
  int wrong = 0;
  std::string firstWrong;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgb want = Expand565(frame[size_t(y) * 800 + size_t(x)]);
      if (!Same(shot.At(x, y), want) && wrong++ == 0)
        firstWrong = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Show(shot.At(x, y)) +
                     " instead of " + Show(want);
    }
  EXPECT_EQ(wrong, 0) << firstWrong;
  EXPECT_TRUE(Same(shot.At(0, 0), {255, 255, 255}));
  EXPECT_TRUE(Same(shot.At(1, 0), {255, 0, 255}));
  EXPECT_TRUE(Same(shot.At(2, 0), {132, 130, 132}));
}

TEST_F(SdlWindowTest, ScalesWithEvenPixelsAndBlackBarsOnALargerScreen) {
  Open(1280, 1024);
  if (IsSkipped()) return;
  // Columns alternate red and blue. At 1.6 every column gets the same 1.6 screen pixels: shown pure
  // where a screen pixel lies wholly in it, and mixed with its neighbour only in the one screen pixel
  // they share.
  std::vector<uint16_t> frame(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) frame[size_t(y) * 800 + size_t(x)] = (x % 2) ? 0x001F : 0xF800;
  const Image shot = PresentAndShoot(frame);
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 1024);
  // 800 x 600 at 1.6 is 1280 x 960: bars of 32 rows above and below.
  int barNotBlack = 0, notRedAndBlue = 0, mixed = 0;
  for (int y = 0; y < 1024; ++y) {
    double red = 0;
    for (int x = 0; x < 1280; ++x) {
      const Rgb c = shot.At(x, y);
      if (y < 32 || y >= 992) {
        barNotBlack += !Same(c, {0, 0, 0});
        continue;
      }
      notRedAndBlue += c.g != 0 || std::abs(c.r + c.b - 255) > 1;
      mixed += c.r != 0 && c.r != 255;
      red += c.r / 255.0;
    }
    // The 400 red columns cover 640 screen pixels in every row.
    if (y >= 32 && y < 992 && std::abs(red - 640) > 2) ADD_FAILURE() << "row " << y << ": red covers " << red;
  }
  EXPECT_EQ(barNotBlack, 0);
  EXPECT_EQ(notRedAndBlue, 0);
  // Of every 8 screen columns (5 frame columns) 4 are seams shared by two, 4 show one alone.
  EXPECT_EQ(mixed, 960 * 1280 / 2);
}

TEST_F(SdlWindowTest, FollowsTheKeyboardFocus) {
  Open(800, 600);
  if (IsSkipped()) return;
  ASSERT_TRUE(ActiveBecomes(true));
  // Another client's window takes the focus, as when the player switches away.
  other_ = SDL_CreateWindow("other", 100, 100, 200, 200, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(other_, nullptr);
  SDL_RaiseWindow(other_);
  SDL_SetWindowInputFocus(other_);
  EXPECT_TRUE(ActiveBecomes(false));
  // The focus comes back from outside, as a window manager would give it.
  ASSERT_EQ(server_.Run("xdotool search --name '^Standard' windowfocus --sync"), 0);
  EXPECT_TRUE(ActiveBecomes(true));
}

// A frame whose every pixel differs from its neighbours, so that a shift or a stale part shows.
std::vector<uint16_t> Pattern(int seed) {
  std::vector<uint16_t> frame(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) frame[size_t(y) * 800 + size_t(x)] = uint16_t(x * 37 + y * 8191 + seed * 977 + (x * y) % 251);
  return frame;
}

TEST_F(SdlWindowTest, AnUncoveredWindowShowsTheFrameAgain) {
  Open(800, 600);
  if (IsSkipped()) return;
  const std::vector<uint16_t> frame = Pattern(1);
  ASSERT_EQ(PresentUntilShown(frame, 0, 0, 1, 0, 0, 800, 600), 0);
  // Another window takes the focus, paints itself white over part of the picture and goes away: the
  // X server keeps nothing of what it covered.
  other_ = SDL_CreateWindow("other", 100, 100, 300, 200, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(other_, nullptr);
  SDL_RaiseWindow(other_);
  SDL_SetWindowInputFocus(other_);
  SDL_Surface* white = SDL_GetWindowSurface(other_);
  ASSERT_NE(white, nullptr);
  SDL_FillRect(white, nullptr, SDL_MapRGB(white->format, 255, 255, 255));
  SDL_UpdateWindowSurface(other_);
  ASSERT_TRUE(ActiveBecomes(false));
  Image covered;
  ASSERT_TRUE(server_.Screenshot(&covered));
  EXPECT_TRUE(Same(covered.At(200, 200), {255, 255, 255}));
  SDL_DestroyWindow(other_);
  other_ = nullptr;
  ASSERT_EQ(server_.Run("xdotool search --name '^Standard' windowfocus --sync"), 0);
  ASSERT_TRUE(ActiveBecomes(true));
  // The same frame again: nothing in it changed, yet the window shows all of it.
  EXPECT_EQ(PresentUntilShown(frame, 0, 0, 1, 0, 0, 800, 600), 0);
}

TEST_F(SdlWindowTest, TheWindowCarriesTheGamesClassAndIconAndNoGlLibraryIsLoaded) {
  const std::string icon = test_support::TempDir() + "icon.bmp";
  SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(art, nullptr);
  SDL_FillRect(art, nullptr, SDL_MapRGB(art->format, 20, 60, 200));
  ASSERT_EQ(SDL_SaveBMP(art, icon.c_str()), 0);
  SDL_FreeSurface(art);
  Open(800, 600, /*windowed=*/false, icon);
  if (IsSkipped()) return;
  const std::string id = WindowGeometry().id;
  EXPECT_NE(server_.Output("xprop -id " + id + " WM_CLASS").find("\"kolorundell\""), std::string::npos);
  const std::string icons = server_.Output("xprop -id " + id + " _NET_WM_ICON | head -c 200");
  EXPECT_NE(icons.find("Icon (32 x 32)"), std::string::npos) << icons;
  sdl_.Present(Pattern(2).data(), 800, 600, kWholeFrame);
  std::ifstream maps("/proc/self/maps");
  const std::string loaded((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  for (const char* gl : {"libGL", "libEGL", "libGLX", "llvmpipe", "swrast"})
    EXPECT_EQ(loaded.find(gl), std::string::npos) << gl << " is loaded";
}

TEST_F(SdlWindowTest, TheScreensaverMayStartWhileTheGameIsOpen) {
  Open(800, 600);
  if (IsSkipped()) return;
  // SDL keeps a screensaver away from its windows unless told that it may come.
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
}

TEST_F(SdlWindowTest, AMissingIconFileMeansNoIcon) {
  Open(800, 600, /*windowed=*/false, "/nonexistent/icon.bmp");
  if (IsSkipped()) return;
  const std::string icons = server_.Output("xprop -id " + WindowGeometry().id + " _NET_WM_ICON");
  EXPECT_NE(icons.find("not found"), std::string::npos) << icons;
}

TEST_F(SdlWindowTest, WindowedOpensAtAWholeMultipleAndKeepsTheAspectWhenResized) {
  // 1700 x 1300 holds 800 x 600 twice: a 1600 x 1200 window, centred.
  Open(1700, 1300, /*windowed=*/true);
  if (IsSkipped()) return;
  Geometry g = WindowGeometry();
  EXPECT_EQ(g.w, 1600);
  EXPECT_EQ(g.h, 1200);
  EXPECT_EQ(g.x, 50);
  EXPECT_EQ(g.y, 50);
  // A fixed-size window would tell a window manager its largest size; this one does not.
  const std::string hints = server_.Output("xprop -id " + g.id + " WM_NORMAL_HINTS");
  EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;
  const std::vector<uint16_t> frame = Pattern(3);
  EXPECT_EQ(PresentUntilShown(frame, g.x, g.y, 2, g.x, g.y, g.w, g.h), 0) << "the picture fills the window at x2";
  // Made wider than the picture's aspect: the frame at x1 in the middle, black bars at the sides.
  ASSERT_EQ(server_.Run("xdotool windowsize --sync " + g.id + " 1000 600"), 0);
  g = WindowGeometry();
  ASSERT_EQ(g.w, 1000);
  ASSERT_EQ(g.h, 600);
  EXPECT_EQ(PresentUntilShown(frame, g.x + 100, g.y, 1, g.x, g.y, g.w, g.h), 0) << "after the resize";
}

// Another window has the focus, so the game presents nothing; a resize of its window still shows the
// whole picture at once, at the new size, from the frame presented last.
TEST_F(SdlWindowTest, AWindowResizedWhileInactiveShowsTheWholeFrameAtOnce) {
  Open(1700, 1300, /*windowed=*/true);
  if (IsSkipped()) return;
  Geometry g = WindowGeometry();
  const std::vector<uint16_t> frame = Pattern(4);
  ASSERT_EQ(PresentUntilShown(frame, g.x, g.y, 2, g.x, g.y, g.w, g.h), 0);
  other_ = SDL_CreateWindow("other", 1650, 1250, 40, 40, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(other_, nullptr);
  SDL_RaiseWindow(other_);
  SDL_SetWindowInputFocus(other_);
  ASSERT_TRUE(ActiveBecomes(false));
  ASSERT_EQ(server_.Run("xdotool windowsize --sync " + g.id + " 1000 600"), 0);
  g = WindowGeometry();
  ASSERT_EQ(g.w, 1000);
  ASSERT_EQ(g.h, 600);
  // As the game waits while inactive: events are handled, no frame is presented.
  int wrong = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (wrong != 0 && std::chrono::steady_clock::now() < end) {
    EXPECT_FALSE(sdl_.PumpWindowEvents());
    sdl_.WaitWhileInactive();
    Image shot;
    if (server_.Screenshot(&shot)) wrong = Mismatches(shot, frame, g.x + 100, g.y, 1, g.x, g.y, g.w, g.h);
  }
  EXPECT_EQ(wrong, 0) << "screen pixels of the window that are not the frame";
}

TEST_F(SdlWindowTest, ClosingGivesTheDesktopBackAndIsHarmlessTwice) {
  Open(800, 600);
  if (IsSkipped()) return;
  EXPECT_FALSE(server_.MappedWindowNames().empty());
  sdl_.ScreenClose();
  sdl_.ScreenClose();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_TRUE(server_.MappedWindowNames().empty());
  EXPECT_FALSE(sdl_.PumpWindowEvents());
  // A frame after closing is dropped, not shown.
  std::vector<uint16_t> white(800 * 600, 0xFFFF);
  sdl_.Present(white.data(), 800, 600, kWholeFrame);
  Image shot;
  ASSERT_TRUE(server_.Screenshot(&shot));
  EXPECT_FALSE(Same(shot.At(400, 300), {255, 255, 255}));

  // A frame size that cannot be shown fails the opening and leaves the desktop as it was.
  EXPECT_FALSE(sdl_.ScreenOpen(0, 600, "Standard"));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_TRUE(server_.MappedWindowNames().empty());

  // The same window opens again.
  EXPECT_TRUE(sdl_.ScreenOpen(800, 600, "Standard"));
  EXPECT_TRUE(ActiveBecomes(true));
  sdl_.VideoRelease();
  sdl_.VideoRelease();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(server_.MappedWindowNames().empty());
}

// On a 16-bit display the window's surface is not XRGB8888: the picture is drawn beside it and each
// area handed over is converted into it, from its own place. A frame that changed in one area away from
// the origin shows whole and right.
TEST_F(SdlWindowTest, ShowsTheFrameOnASixteenBitDisplayAreaByArea) {
  Open(800, 600, /*windowed=*/false, "", /*depth=*/16);
  if (IsSkipped()) return;
  std::vector<uint16_t> frame = Pattern(1);
  for (int i = 0; i < 2; ++i) {
    sdl_.PumpWindowEvents();
    sdl_.Present(frame.data(), 800, 600, kWholeFrame);
  }
  const std::vector<uint16_t> other = Pattern(2);
  const platform::FrameArea changed[] = {{310, 205, 170, 120}, {601, 17, 3, 400}};
  for (const auto& a : changed)
    for (int y = a.y; y < a.y + a.h; ++y)
      for (int x = a.x; x < a.x + a.w; ++x) frame[size_t(y) * 800 + size_t(x)] = other[size_t(y) * 800 + size_t(x)];
  sdl_.PumpWindowEvents();
  sdl_.Present(frame.data(), 800, 600, changed);
  Image shot;
  ASSERT_TRUE(server_.Screenshot(&shot));
  ASSERT_EQ(shot.width, 800);
  // The screenshot spreads 5 and 6 bits over 8 by its own rounding: within one step of the expansion.
  int wrong = 0;
  std::string firstWrong;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgb want = Expand565(frame[size_t(y) * 800 + size_t(x)]), got = shot.At(x, y);
      if ((std::abs(want.r - got.r) > 4 || std::abs(want.g - got.g) > 2 || std::abs(want.b - got.b) > 4) &&
          wrong++ == 0)
        firstWrong = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Show(got) + " instead of " + Show(want);
    }
  EXPECT_EQ(wrong, 0) << firstWrong;
}

// The pointer shows as soon as the mouse moves, along one axis as well as both; a pointer that stays
// where it is stays hidden.
TEST_F(SdlWindowTest, ThePointerShowsWhenTheMouseMovesEvenStraight) {
  Open(800, 600);
  if (IsSkipped()) return;
  const struct {
    const char* how;
    int x, y;
  } kMoves[] = {{"to the right", 460, 280}, {"down", 460, 380}, {"to the left and up", 200, 100}};
  ASSERT_EQ(server_.Run("xdotool mousemove --sync 380 280"), 0);
  for (const auto& m : kMoves) {
    SCOPED_TRACE(m.how);
    // Opening the screen hides the pointer until it moves. (SDL's X11 driver keeps the pointer's
    // place on the desktop from its last motion over one of its windows, so that place is fresh only
    // in a fresh start of the video.)
    sdl_.VideoRelease();
    ASSERT_TRUE(sdl_.VideoInit());
    ASSERT_TRUE(sdl_.ScreenOpen(800, 600, "Standard"));
    test_support::RealSleepMs(100);
    sdl_.PumpWindowEvents();
    EXPECT_FALSE(platform::PointerShown()) << "shown before the mouse moved";
    ASSERT_EQ(server_.Run("xdotool mousemove --sync " + std::to_string(m.x) + " " + std::to_string(m.y)), 0);
    EXPECT_TRUE(PointerBecomes(true));
  }
}

// A window gets the largest whole multiple of the frame that fits the desktop in both directions, at
// least the frame itself, centred.
TEST_F(SdlWindowTest, TheWindowIsTheLargestMultipleThatFitsBothWays) {
  const struct {
    int screenW, screenH, w, h, x, y;
  } kScreens[] = {{2500, 1300, 1600, 1200, 450, 50},   // room for three across, two down
                  {1700, 2000, 1600, 1200, 50, 400},   // two across, three down
                  {2500, 1900, 2400, 1800, 50, 50},    // three both ways
                  {1000, 640, 800, 600, 100, 20}};     // once
  for (const auto& c : kScreens) {
    SCOPED_TRACE(testing::Message() << c.screenW << " x " << c.screenH);
    Open(c.screenW, c.screenH, /*windowed=*/true);
    if (IsSkipped() || HasFatalFailure()) return;
    const Geometry g = WindowGeometry();
    EXPECT_EQ(g.w, c.w);
    EXPECT_EQ(g.h, c.h);
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    Close();
  }
}

// Runs `body` in a child process whose stderr goes to `err` and whose SDL takes the display of `server`;
// the child's id. A child that comes back from `body` ends with exit code 3.
pid_t ChildOnDisplay(const XServer& server, const std::string& err, const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    body();
    _exit(3);
  }
  return child;
}

// Waits up to five seconds for the child to end: its wait status, or none (the child killed then).
std::optional<int> EndOf(pid_t child) {
  int status = 0;
  if (test_support::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 5000)) return status;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return std::nullopt;
}

constexpr const char* kLostLine = "kolorundell: the connection to the display was lost; the game ends\n";

// The watch for a lost display starts again each time the video does: released and started anew (as
// a mode switch or a second start of the platform does), the game still ends at once when the server
// goes away.
TEST(DisplayWatchTest, WatchesAgainAfterTheVideoWasReleased) {
  if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
  XServer server;
  ASSERT_TRUE(server.Start(800, 600, 24));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string err = test_support::TempDir() + "stderr";
  const pid_t child = ChildOnDisplay(server, err, [&] {
    platform::SdlPlatform sdl;
    bool up = sdl.VideoInit() && sdl.ScreenOpen(800, 600, "Standard");
    sdl.VideoRelease();
    up = up && sdl.VideoInit() && sdl.ScreenOpen(800, 600, "Standard");
    const char c = up ? 'y' : 'n';
    ssize_t ignored = write(ready[1], &c, 1);
    (void)ignored;
    // Waits without touching the display, as the game does in a delay, for the end the watch makes.
    SDL_Delay(10000);
  });
  ASSERT_GE(child, 0);
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y') << "the video did not start again";
  server.Kill();
  const std::optional<int> status = EndOf(child);
  ASSERT_TRUE(status) << "the process did not end when its display went away";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
  EXPECT_EQ(test_support::ReadBytes(err), kLostLine);
}

// Shuts the sending side of each of this process's connections to an X server: its next request meets a
// broken connection, while the server, and the watch, have not seen it go.
int ShutXConnectionsForSending() {
  int shut = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX ||
        size <= offsetof(sockaddr_un, sun_path))
      continue;
    // An abstract name begins with a zero byte.
    const std::string name(peer.sun_path + 1, size - offsetof(sockaddr_un, sun_path) - 1);
    if (name.find(".X11-unix/X") != std::string::npos && shutdown(fd, SHUT_WR) == 0) ++shut;
  }
  return shut;
}

// A frame presented into a connection that has broken before the watch saw it go (the server ended
// between the library's check of the connection and its write) ends the game as the watch does: exit
// code 1 and the one line, not a silent end by SIGPIPE. The server is stopped meanwhile, so it cannot
// close its end and the watch sees no hang-up.
TEST(DisplayWatchTest, AFrameSentIntoABrokenConnectionEndsTheGameWithTheLine) {
  if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
  XServer server;
  ASSERT_TRUE(server.Start(800, 600, 24));
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const std::string err = test_support::TempDir() + "stderr";
  const pid_t child = ChildOnDisplay(server, err, [&] {
    platform::SdlPlatform sdl;
    char c = sdl.VideoInit() && sdl.ScreenOpen(800, 600, "Standard") ? 'y' : 'n';
    ssize_t ignored = write(ready[1], &c, 1);
    ignored = read(go[0], &c, 1);
    (void)ignored;
    if (ShutXConnectionsForSending() == 0) _exit(4);
    const std::vector<uint16_t> white(800 * 600, 0xFFFF);
    sdl.Present(white.data(), 800, 600, kWholeFrame);
  });
  ASSERT_GE(child, 0);
  close(ready[1]);
  close(go[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y') << "the screen did not open";
  ASSERT_EQ(kill(server.Pid(), SIGSTOP), 0);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  const std::optional<int> status = EndOf(child);
  kill(server.Pid(), SIGCONT);
  ASSERT_TRUE(status) << "the process did not end when its frame met the broken connection";
  EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
  EXPECT_EQ(test_support::ReadBytes(err), kLostLine);
}

// The pointer reads as the frame pixel under it in a window of any shape, the picture in its middle
// with bars beside or above it (over a bar it is over no pixel); the right button reads as the right
// one; and nothing reads while another window has the focus.
TEST_F(SdlWindowTest, ThePointerReadsTheFramePixelUnderItInWindowsOfEveryShape) {
  Open(1700, 1300, /*windowed=*/true);
  if (IsSkipped()) return;
  const struct {
    int w, h;          // the window
    int wx, wy;        // the pointer in it
    bool over;
    int fx, fy;        // the frame pixel there
  } kCases[] = {{1600, 1200, 801, 601, true, 400, 300},   // twice the frame
                {1000, 600, 100, 0, true, 0, 0},          // bars at the sides, each 100 wide
                {1000, 600, 99, 300, false, 0, 0},
                {1000, 600, 899, 599, true, 799, 599},
                {1000, 600, 900, 300, false, 0, 0},
                {800, 800, 400, 99, false, 0, 0},         // bars above and below, each 100 high
                {800, 800, 400, 100, true, 400, 0},
                {800, 800, 799, 699, true, 799, 599},
                {400, 900, 200, 450, true, 401, 301}};    // half the frame (the middle of two), bars above and below
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at (" << c.wx << ", " << c.wy << ")");
    Geometry g = WindowGeometry();
    if (g.w != c.w || g.h != c.h) {
      ASSERT_EQ(server_.Run("xdotool windowsize --sync " + g.id + " " + std::to_string(c.w) + " " + std::to_string(c.h)), 0);
      // The window takes its new size with the next frame.
      PresentUntilShown(Pattern(4), 0, 0, 1, 0, 0, 0, 0);
      g = WindowGeometry();
    }
    ASSERT_EQ(server_.Run("xdotool mousemove --sync " + std::to_string(g.x + c.wx) + " " + std::to_string(g.y + c.wy)), 0);
    platform::Platform::PointerState state;
    const bool read = test_support::WaitUntil([&] {
      sdl_.PumpWindowEvents();
      sdl_.Present(Pattern(4).data(), 800, 600, kWholeFrame);
      return sdl_.PointerRead(&state) && state.over == c.over && (!c.over || (state.x == c.fx && state.y == c.fy));
    }, 3000);
    EXPECT_TRUE(read) << "read over " << state.over << " at (" << state.x << ", " << state.y << ")";
  }
  // The buttons, one at a time.
  for (const auto& [button, bit] : {std::pair{1, 1}, {3, 2}}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(server_.Run("xdotool mousedown " + std::to_string(button)), 0);
    platform::Platform::PointerState state;
    EXPECT_TRUE(test_support::WaitUntil([&] {
      sdl_.PumpWindowEvents();
      return sdl_.PointerRead(&state) && state.buttons == bit;
    }, 3000)) << "buttons " << int(state.buttons);
    ASSERT_EQ(server_.Run("xdotool mouseup " + std::to_string(button)), 0);
  }
  // Another window has the focus: no reading at all.
  ASSERT_NO_FATAL_FAILURE(FocusAnotherWindow(10, 10, 50, 50));
  platform::Platform::PointerState state;
  EXPECT_FALSE(sdl_.PointerRead(&state)) << "the pointer read while another window had the focus";
}

// A quick click is read at the place its button went down, through the same mapping as the pointer,
// although the pointer has moved on by the read.
TEST_F(SdlWindowTest, AQuickClickIsReadWhereItsButtonWentDown) {
  Open(1700, 1300, /*windowed=*/true);
  if (IsSkipped()) return;
  Geometry g = WindowGeometry();
  if (g.w != 1000 || g.h != 600) {
    ASSERT_EQ(server_.Run("xdotool windowsize --sync " + g.id + " 1000 600"), 0);
    PresentUntilShown(Pattern(4), 0, 0, 1, 0, 0, 0, 0);
    g = WindowGeometry();
  }
  const auto at = [&](int x, int y) { return std::to_string(g.x + x) + " " + std::to_string(g.y + y); };
  platform::Platform::PointerState state;
  ASSERT_EQ(server_.Run("xdotool mousemove --sync " + at(500, 300)), 0);
  ASSERT_TRUE(test_support::WaitUntil([&] {
    sdl_.PumpWindowEvents();
    sdl_.Present(Pattern(4).data(), 800, 600, kWholeFrame);
    return sdl_.PointerRead(&state) && state.over;
  }, 3000)) << "the pointer never came over the picture";
  // A left click at the window's (x, y), the pointer moved on to (toX, toY) at once; the read of it.
  const auto click = [&](int x, int y, int toX, int toY) {
    EXPECT_EQ(server_.Run("xdotool mousemove " + at(x, y) + " click 1 mousemove " + at(toX, toY)), 0);
    platform::Platform::PointerState read;
    EXPECT_TRUE(test_support::WaitUntil([&] {
      sdl_.PumpWindowEvents();
      return sdl_.PointerRead(&read) && (read.pressed & 1);
    }, 3000)) << "no click read";
    return read.pressedAt[0];
  };
  // Bars of 100 pixels at the sides: the window's (899, 599) is the frame's last pixel.
  const platform::Platform::PointerSpot corner = click(899, 599, 150, 20);
  EXPECT_TRUE(corner.over);
  EXPECT_EQ(corner.x, 799);
  EXPECT_EQ(corner.y, 599);
  // Over a bar the click is on no pixel.
  EXPECT_FALSE(click(50, 300, 500, 300).over);
}

// After the focus comes back, each frame shows whole and right although only what changed is handed
// over: what the window showed while it was in the background is where the next frame starts from.
TEST_F(SdlWindowTest, AfterTheFocusReturnsEachFrameShowsWhole) {
  Open(800, 600);
  if (IsSkipped()) return;
  std::vector<uint16_t> frame = Pattern(5);
  ASSERT_EQ(PresentUntilShown(frame, 0, 0, 1, 0, 0, 800, 600), 0);
  // Another window takes the focus without covering the game, and gives it back.
  ASSERT_NO_FATAL_FAILURE(FocusAnotherWindow(900, 700, 20, 20));
  ASSERT_EQ(server_.Run("xdotool search --name '^Standard' windowfocus --sync"), 0);
  ASSERT_TRUE(ActiveBecomes(true));
  const std::vector<uint16_t> other = Pattern(6);
  const platform::FrameArea changed[] = {{200, 150, 300, 200}};
  for (int y = 150; y < 350; ++y)
    for (int x = 200; x < 500; ++x) frame[size_t(y) * 800 + size_t(x)] = other[size_t(y) * 800 + size_t(x)];
  sdl_.PumpWindowEvents();
  sdl_.Present(frame.data(), 800, 600, changed);
  Image shot;
  ASSERT_TRUE(server_.Screenshot(&shot));
  EXPECT_EQ(Mismatches(shot, frame, 0, 0, 1, 0, 0, 800, 600), 0);
}

// Without a window manager the display-sized window is full screen as it is: desktop full screen is
// not asked for (SDL would mark the window for a manager that is not there and wait for its answer).
TEST_F(SdlWindowTest, WithoutAWindowManagerNoDesktopFullScreenIsAskedFor) {
  Open(800, 600);
  if (IsSkipped()) return;
  ASSERT_TRUE(ActiveBecomes(true));
  SDL_Window* game = SDL_GetKeyboardFocus();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(SDL_GetWindowFlags(game) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  const Geometry g = WindowGeometry();
  EXPECT_EQ(g.w, 800);
  EXPECT_EQ(g.h, 600);
}

}  // namespace
