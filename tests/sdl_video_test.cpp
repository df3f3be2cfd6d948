// The SDL window in a private virtual X server: start-up without a display, the full-screen frame,
// scaling, the pointer, focus, and closing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "media/platform/sdl/display_error.h"
#include "media/platform/sdl/sdl_platform.h"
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
  void Open(int screenWidth, int screenHeight, bool windowed = false, const std::string& icon = "") {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    if (!test_support::X11ToolsAvailable()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    ASSERT_TRUE(server_.Start(screenWidth, screenHeight, 24));
    display_.emplace("DISPLAY", server_.Display().c_str());
    sdl_.SetWindowed(windowed);
    sdl_.SetIconFile(icon);
    ASSERT_TRUE(sdl_.VideoInit());
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ASSERT_TRUE(sdl_.ScreenOpen(800, 600, "Standard \xC3\xA4"));
  }

  void TearDown() override {
    if (other_) SDL_DestroyWindow(other_);
    sdl_.VideoRelease();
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

}  // namespace
