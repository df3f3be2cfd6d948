// The real game in a real (virtual) X server: picture, keys, sound file, save file and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/test_runtime.h"
#include "tests/support/x11_game.h"

// Last: Xlib's macros (None, Bool, ...) must not meet the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace fs = std::filesystem;
using test_support::Image;
using test_support::Rgb;

namespace {

using test_support::BoardView;
using test_support::SpriteMatch;

class X11GameTest : public test_support::RealGameTest {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
    const std::string build = test_support::BinaryDir();
    ASSERT_TRUE(fs::exists(build + "/kolorundell"));
    // A fresh copy of the build folder's game and assets, so no earlier save file is found.
    dir_ = test_support::TempDir();
    fs::copy_file(build + "/kolorundell", dir_ + "kolorundell");
    fs::create_directories(dir_ + "IMG");
    for (const char* f : {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp", "rad.wav",
                          "farbe.wav"})
      fs::copy_file(build + "/IMG/" + f, dir_ + "IMG/" + f);
    LoadSprites(dir_);
    // Started from the root folder by a relative path, as from a shell there: its files are found all the same.
    program_ = dir_.substr(1) + "kolorundell";
    workDir_ = "/";
  }

  std::vector<std::string> SaveLines() const {
    std::ifstream in(dir_ + "IMG/Kolorundell.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < s.size()) {
      const size_t crlf = s.find("\r\n", start);
      if (crlf == std::string::npos) {
        lines.push_back("<no CR LF>" + s.substr(start));
        break;
      }
      lines.push_back(s.substr(start, crlf - start));
      start = crlf + 2;
    }
    return lines;
  }

  // The disk audio driver appends each mixed buffer as it is played, and the mixer sleeps while
  // nothing sounds, so the file's length is no clock, but when it grew is. Watches it in real time
  // until `done` holds (asked every 100 ms) or `ms` have passed: (seconds since `from`, bytes)
  // whenever the length changed.
  using Growth = std::vector<std::pair<double, uintmax_t>>;
  Growth WatchAudioFile(std::chrono::steady_clock::time_point from, int ms,
                        const std::function<bool(const Growth&)>& done) const {
    Growth growth;
    const auto end = from + std::chrono::milliseconds(ms);
    auto nextAsk = from;
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      const uintmax_t bytes = fs::file_size(audioPath_, ec);
      const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
      if (!ec && (growth.empty() || bytes != growth.back().second)) growth.emplace_back(at, bytes);
      if (std::chrono::steady_clock::now() >= nextAsk) {
        if (done(growth)) break;
        nextAsk = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      }
      test_support::RealSleepMs(2);
    }
    return growth;
  }

  // Waits until the farewell box is on the screen.
  bool WaitForTheFarewellBox() const {
    return test_support::WaitUntil(
        [&] {
          for (const auto& name : x_.MappedWindowNames())
            if (name.rfind("Kolorundell V1.5", 0) == 0) return true;
          return false;
        },
        5000);
  }

  // Waits until the selection marker has left the centre wheel: the screen at rest differs from
  // `before` outside the centre marker's place.
  bool WaitForTheSelectionToMove(const Image& before);
};

// Onsets (seconds from the start of the file) of sounds in the disk driver's output: 16-bit stereo, 44100 Hz.
std::vector<double> SoundOnsets(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = raw.size() / 4;
  std::vector<double> onsets;
  bool loud = false;
  size_t quietFrames = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t l;
    std::memcpy(&l, &raw[i * 4], 2);
    const bool now = std::abs(int(l)) > 800;
    if (now && !loud) onsets.push_back(double(i) / 44100.0);
    if (now) {
      loud = true;
      quietFrames = 0;
    } else if (loud && ++quietFrames > 441) {
      loud = false;
    }
  }
  return onsets;
}

int DifferencesAtRest(const Image& a, const Image& b, const test_support::Mapping& m);

// The seconds after the watch began at which the sounds of the disk driver's file reached it: a
// sound's onset in the file reached the file when the file first grew past it. Sounds written before
// the watch began, or not yet, are left out.
std::vector<double> OnsetsReached(const std::string& path, const std::vector<std::pair<double, uintmax_t>>& growth) {
  std::vector<double> reached;
  for (double t : SoundOnsets(path)) {
    const auto offset = uintmax_t(t * 44100) * 4;
    const auto past = std::find_if(growth.begin(), growth.end(), [&](const auto& g) { return g.second > offset; });
    if (past != growth.end() && past != growth.begin()) reached.push_back(past->first);
  }
  return reached;
}

bool X11GameTest::WaitForTheSelectionToMove(const Image& before) {
  return test_support::WaitUntil([&] { return DifferencesAtRest(before, Shot(), mapping_) > 30; }, 5000);
}

TEST_F(X11GameTest, PlaysAsAPlayerMeetsIt) {
  StartGame(800, 600);
  const Image start = Shot();
  ExpectStartPicture(start);
  const BoardView before = Board(start);

  // Right then Space turns wheel 2 one cell clockwise.
  x_.Press("Right");
  ASSERT_TRUE(WaitForTheSelectionToMove(start)) << "Right did not move the selection";
  BoardView expected = before;
  expected[2][2] = before[2][1];
  expected[2][3] = before[2][2];
  expected[2][4] = before[2][3];
  expected[2][1] = before[2][4];
  const auto spaceAt = std::chrono::steady_clock::now();
  x_.Press("space");
  // Until the turned wheel shows and a sound has reached the file since the press.
  const auto growth = WatchAudioFile(spaceAt, 5000, [&](const Growth& g) {
    return !OnsetsReached(audioPath_, g).empty() && Board(Shot()) == expected;
  });
  EXPECT_EQ(Board(Shot()), expected);

  // The turn sound starts at the end of the animation: 24 frames of at least 20 ms after the press.
  std::string heardAt;
  bool heard = false;
  for (double at : OnsetsReached(audioPath_, growth)) {
    heard = heard || (at > 0.4 && at < 2.0);
    heardAt += ' ';
    heardAt += std::to_string(at);
  }
  std::printf("sound onsets after the Space press (s):%s\n", heardAt.c_str());
  EXPECT_TRUE(heard) << "no turn sound between 0.4 and 2.0 s after the press; sounds began at (s)" << heardAt;

  // After S the picture and the file agree.
  x_.Press("s");
  ASSERT_TRUE(test_support::WaitUntil([&] { return SaveLines().size() == 28u; }, 5000)) << "no save file";
  const BoardView saved = Board(Shot());
  const auto lines = SaveLines();
  ASSERT_EQ(lines.size(), 28u);
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(lines[size_t(4 * (w - 1) + c - 1)], std::to_string(saved[w][c]));

  // L after a hand-edited file shows the edited position.
  std::vector<std::string> edited = lines;
  for (int i = 0; i < 16; ++i) edited[size_t(i)] = std::to_string(1 + (i * 7 + 3) % 4);
  {
    std::ofstream out(dir_ + "IMG/Kolorundell.txt", std::ios::binary | std::ios::trunc);
    for (const auto& l : edited) out << l << "\r\n";
  }
  BoardView edit{};
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) edit[w][c] = 1 + ((4 * (w - 1) + c - 1) * 7 + 3) % 4;
  x_.Press("l");
  EXPECT_TRUE(test_support::WaitUntil([&] { return Board(Shot()) == edit; }, 5000)) << "the load did not show";
  const BoardView loaded = Board(Shot());
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(loaded[w][c], 1 + ((4 * (w - 1) + c - 1) * 7 + 3) % 4) << w << "," << c;

  // L on a damaged file shows the notice, and the game goes on.
  std::ofstream(dir_ + "IMG/Kolorundell.txt", std::ios::binary | std::ios::trunc) << "kaputt\r\n";
  const int yellowBefore = YellowPixels(Shot(), 150, 118, 500, 22);
  x_.Press("l");
  EXPECT_TRUE(test_support::WaitUntil([&] { return YellowPixels(Shot(), 150, 118, 500, 22) > yellowBefore + 100; },
                                      5000))
      << "no notice";
  EXPECT_EQ(Board(Shot()), loaded);
  EXPECT_TRUE(game_.Running());

  // Esc: the full-screen window goes, the farewell box appears, confirming it ends the game with 0.
  x_.Press("Escape");
  ASSERT_TRUE(WaitForTheFarewellBox()) << "no farewell box";
  const Image farewell = Shot();
  EXPECT_LT(SpriteMatch(farewell, mapping_, sprites_[0], 155, 40), 0.5) << "the game's picture is still shown";
  EXPECT_TRUE(game_.Running()) << "ended before the box was confirmed";
  EXPECT_TRUE(x_.PressInWindow("Kolorundell V1.5", "Return"));
  EXPECT_EQ(game_.Wait(5000), 0) << Stderr();
}

// Without a window manager the farewell box takes the keyboard itself: after Esc it shows, scaled with
// the display, and a key press alone (no click, no focus given from outside) answers it; the game then
// ends with 0. Each screen's box is kept as a picture in the build folder.
TEST_F(X11GameTest, TheFarewellBoxIsAnsweredFromTheKeyboardWithoutAWindowManager) {
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(screen);
    StartGame(w, h);
    if (HasFatalFailure()) return;
    x_.Press("Escape");
    ASSERT_TRUE(WaitForTheFarewellBox()) << "no farewell box";
    x_.Run("import -window root " + test_support::BinaryDir() + "/farewell_box_" + screen + ".png");
    // Its text is white on the box's dark ground, in the middle of the screen and far larger than
    // SDL's box of 562 x 100 pixels.
    const Image shot = Shot();
    int white = 0, top = h, bottom = 0;
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) {
        const Rgb p = shot.At(x, y);
        if (p.r < 200 || p.g < 200 || p.b < 200) continue;
        ++white;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    EXPECT_GT(white, 100);
    EXPECT_GT(bottom - top, h / 10) << "text lines from y = " << top << " to " << bottom;
    EXPECT_TRUE(game_.Running()) << "ended before the box was answered";
    x_.Press("Return");
    EXPECT_EQ(game_.Wait(5000), 0) << Stderr();
    x_.Stop();
  }
}

TEST_F(X11GameTest, LargerScreenShowsThePictureScaledWithItsAspect) {
  StartGame(1280, 1024);
  const Image shot = Shot();
  ASSERT_EQ(shot.width, 1280);
  ExpectStartPicture(shot);
  // Black bars above and below the 1280 x 960 picture.
  for (int x = 0; x < 1280; x += 40) {
    const Rgb top = shot.At(x, 5), bottom = shot.At(x, 1018);
    EXPECT_EQ(top.r + top.g + top.b, 0) << x;
    EXPECT_EQ(bottom.r + bottom.g + bottom.b, 0) << x;
  }
  EXPECT_EQ(Leave(), 0) << Stderr();
}

// Screen pixels where two screenshots differ, outside what changes colour in every frame at rest:
// the selection marker around the centre wheel and the level line.
int DifferencesAtRest(const Image& a, const Image& b, const test_support::Mapping& m) {
  auto changing = [&](int x, int y) {
    auto inFrame = [&](int fx0, int fy0, int fw, int fh) {
      return x >= m.offsetX + (fx0 - 1) * m.scale && x <= m.offsetX + (fx0 + fw + 1) * m.scale &&
             y >= m.offsetY + (fy0 - 1) * m.scale && y <= m.offsetY + (fy0 + fh + 1) * m.scale;
    };
    return inFrame(347, 247, 106, 106) || inFrame(330, 558, 240, 24);
  };
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      n += (p.r != q.r || p.g != q.g || p.b != q.b) && !changing(x, y);
    }
  return n;
}

// On a Dvorak layout the letters go by their labels: the key labelled S saves, the key at QWERTY's S
// (labelled O there) does not.
TEST_F(X11GameTest, UnderADvorakLayoutTheKeyLabelledSSaves) {
  StartGame(800, 600);
  if (x_.Run("command -v setxkbmap >/dev/null") != 0) GTEST_SKIP() << "needs setxkbmap";
  ASSERT_EQ(x_.Run("setxkbmap -display " + x_.Display() + " dvorak"), 0);
  const Image start = Shot();
  // Right after O: once the selection has moved, O has been read (a save would have come first).
  x_.Press("o");
  x_.Press("Right");
  ASSERT_TRUE(WaitForTheSelectionToMove(start)) << "Right did not move the selection";
  EXPECT_FALSE(fs::exists(dir_ + "IMG/Kolorundell.txt")) << "the key at QWERTY's S saved";
  x_.Press("s");
  EXPECT_TRUE(test_support::WaitUntil([&] { return SaveLines().size() == 28u; }, 5000))
      << "the key labelled S did not save";
  EXPECT_EQ(Leave(), 0) << Stderr();
}

TEST_F(X11GameTest, AfterAnExposeOrAFocusChangeTheScreenShowsTheFrame) {
  StartGame(1280, 1024);
  const Image before = Shot();
  ExpectStartPicture(before);
  const std::string id = GameWindow().first;
  // Unmapped and mapped again, the window holds nothing until the game draws it again.
  ASSERT_EQ(x_.Run("xdotool windowunmap --sync " + id + " windowmap --sync " + id + " windowfocus --sync " + id), 0);
  auto showsTheFrame = [&] { return DifferencesAtRest(before, Shot(), mapping_) == 0; };
  EXPECT_TRUE(test_support::WaitUntil(showsTheFrame, 5000)) << "after an expose";
  // The focus goes to the root window and comes back.
  const std::string root = x_.Output("xwininfo -root | awk '/Window id/ {print $4}'");
  ASSERT_EQ(x_.Run("xdotool windowfocus --sync " + root), 0);
  ASSERT_EQ(x_.Run("xdotool windowfocus --sync " + id), 0);
  EXPECT_TRUE(test_support::WaitUntil(showsTheFrame, 5000)) << "after the focus came back";
  EXPECT_TRUE(game_.Running()) << Stderr();
}

TEST_F(X11GameTest, AWindowMappedOverTheInactiveGameLeavesNoTraceWhenItGoes) {
  StartGame(1280, 1024);
  const Image before = Shot();
  ExpectStartPicture(before);
  // The focus goes to the root window: the game is inactive and presents no frames from now on.
  const std::string root = x_.Output("xwininfo -root | awk '/Window id/ {print $4}'");
  ASSERT_EQ(x_.Run("xdotool windowfocus --sync " + root), 0);
  // Another program's window over the middle of the picture, then gone again: without a compositor the
  // X server keeps nothing of what it covered.
  std::istringstream pid(x_.Output("xev -geometry 500x400+300+250 -name cover >/dev/null 2>&1 & echo $!"));
  int coverPid = 0;
  pid >> coverPid;
  ASSERT_GT(coverPid, 0);
  const auto waitFor = [&](auto condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < end) test_support::RealSleepMs(50);
    return condition();
  };
  ASSERT_TRUE(waitFor([&] { return DifferencesAtRest(before, Shot(), mapping_) > 100000; })) << "no cover window";
  ASSERT_EQ(x_.Run("kill " + std::to_string(coverPid)), 0);
  EXPECT_TRUE(waitFor([&] { return DifferencesAtRest(before, Shot(), mapping_) == 0; }))
      << DifferencesAtRest(before, Shot(), mapping_) << " pixels differ after the cover went";
  EXPECT_TRUE(game_.Running()) << Stderr();
}

TEST_F(X11GameTest, PlaysInAWindowThatKeepsThePicturesAspect) {
  // Without a window manager the usable area is the whole 1700 x 1300 screen: room for x2.
  StartGame(1700, 1300, "--window");
  auto [id, g] = GameWindow();
  EXPECT_EQ(g[2], 1600);
  EXPECT_EQ(g[3], 1200);
  mapping_ = test_support::Mapping::For(g[2], g[3], g[0], g[1]);
  ExpectStartPicture(Shot());

  ASSERT_EQ(x_.Run("xdotool windowsize --sync " + id + " 1000 600"), 0);
  g = GameWindow().second;
  ASSERT_EQ(g[2], 1000);
  mapping_ = test_support::Mapping::For(g[2], g[3], g[0], g[1]);
  // The game draws the picture anew at the new size.
  EXPECT_TRUE(test_support::WaitUntil([&] { return Board(Shot()) == FirstLevelBoard(); }, 5000));
  const Image resized = Shot();
  ExpectStartPicture(resized);
  // The picture at x1 in the middle of the window, black bars of 100 columns at its sides.
  for (int y = g[1]; y < g[1] + g[3]; y += 25)
    for (int x : {g[0] + 2, g[0] + 97, g[0] + 903, g[0] + 997}) {
      const Rgb c = resized.At(x, y);
      EXPECT_EQ(c.r + c.g + c.b, 0) << x << "," << y;
    }

  // The scripted turn: Right then Space turns wheel 2 one cell clockwise.
  const BoardView before = Board(resized);
  x_.Press("Right");
  ASSERT_TRUE(WaitForTheSelectionToMove(resized)) << "Right did not move the selection";
  x_.Press("space");
  BoardView expected = before;
  expected[2][2] = before[2][1];
  expected[2][3] = before[2][2];
  expected[2][4] = before[2][3];
  expected[2][1] = before[2][4];
  EXPECT_TRUE(test_support::WaitUntil([&] { return Board(Shot()) == expected; }, 5000));
  EXPECT_EQ(Board(Shot()), expected);
  EXPECT_TRUE(game_.Running()) << Stderr();
}

// Waits until `condition` holds, looking every 20 ms, for at most `timeoutMs`; whether it came to hold.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    test_support::RealSleepMs(20);
  }
}

TEST_F(X11GameTest, F11AndAltEnterSwitchBetweenFullScreenAndTheWindowWhileClicksPlay) {
  // Without a window manager the usable area is the whole 1700 x 1300 screen: the window is x2, centred.
  StartGame(1700, 1300);
  const std::array<int, 4> full{0, 0, 1700, 1300}, window{50, 50, 1600, 1200};
  ASSERT_EQ(GameWindow().second, full);
  BoardView board = Board(Shot());
  // A click at frame pixel (fx, fy) as the picture shows it now, as a person clicks: the button down
  // and then up for 100 ms each, so that both reach the game's polls.
  auto click = [&](int fx, int fy) {
    const int x = mapping_.offsetX + int((fx + 0.5) * mapping_.scale);
    const int y = mapping_.offsetY + int((fy + 0.5) * mapping_.scale);
    ASSERT_EQ(x_.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1"), 0);
    test_support::RealSleepMs(100);
    ASSERT_EQ(x_.Run("xdotool mouseup 1"), 0);
    test_support::RealSleepMs(100);
  };
  // Turning wheel 2 by clicks: one selects it, the next turns it.
  auto turnRightWheelByClicks = [&] {
    click(525, 325);
    click(525, 325);
    board = [b = board]() mutable {
      const int first = b[2][4];
      b[2][4] = b[2][3];
      b[2][3] = b[2][2];
      b[2][2] = b[2][1];
      b[2][1] = first;
      return b;
    }();
    EXPECT_TRUE(Eventually([&] { return Board(Shot()) == board; })) << "no turn of the right wheel";
  };
  // The keys are held until the window has its new place, then let go.
  const struct {
    const char* keys;
    std::array<int, 4> place;
    int w, h, x, y;
  } kSwitches[] = {{"F11", window, 1600, 1200, 50, 50},
                   {"alt+Return", full, 1700, 1300, 0, 0},
                   {"alt+Return", window, 1600, 1200, 50, 50},
                   {"F11", full, 1700, 1300, 0, 0}};
  for (const auto& s : kSwitches) {
    SCOPED_TRACE(testing::Message() << s.keys << " to " << s.place[2] << " x " << s.place[3]);
    ASSERT_EQ(x_.Run(std::string("xdotool keydown ") + s.keys), 0);
    EXPECT_TRUE(Eventually([&] { return GameWindow().second == s.place; })) << GameWindow().second[2];
    ASSERT_EQ(x_.Run(std::string("xdotool keyup ") + s.keys), 0);
    mapping_ = test_support::Mapping::For(s.w, s.h, s.x, s.y);
    // The game goes on: the same board, drawn at the new place and scale, and clicks reach its wheels.
    EXPECT_TRUE(Eventually([&] { return Board(Shot()) == board; })) << "the board is not shown in its new place";
    const test_support::Image shot = Shot();
    EXPECT_GT(test_support::SpriteMatch(shot, mapping_, sprites_[0], 155, 40), 0.9) << "banner";
    EXPECT_GT(YellowPixels(shot, 10, 170, 290, 110), 200) << "control texts";
    turnRightWheelByClicks();
  }
  EXPECT_TRUE(game_.Running()) << Stderr();
  EXPECT_EQ(Leave(), 0) << Stderr();
}

// Whether the X server shows a pointer with any pixel that is not transparent (a hidden one is blank).
bool PointerVisible(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  bool visible = false;
  if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
    for (size_t i = 0; i < size_t(image->width) * image->height && !visible; ++i) visible = (image->pixels[i] >> 24) != 0;
    XFree(image);
  }
  XCloseDisplay(d);
  return visible;
}

TEST_F(X11GameTest, ThePointerShowsWhileTheMouseMovesAndHidesThreeSecondsAfterItStops) {
  StartGame(1024, 768);
  // As ever, no pointer over the full screen while the mouse rests.
  EXPECT_FALSE(PointerVisible(x_.Display()));
  ASSERT_EQ(x_.Run("xdotool mousemove_relative 40 30"), 0);
  const auto moved = std::chrono::steady_clock::now();
  EXPECT_TRUE(Eventually([&] { return PointerVisible(x_.Display()); }, 2000)) << "no pointer after the mouse moved";
  EXPECT_TRUE(Eventually([&] { return !PointerVisible(x_.Display()); }, 6000)) << "the pointer stays";
  const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count();
  std::printf("pointer hidden again %.2f s after the mouse stopped\n", shown);
  EXPECT_GE(shown, 2.9);
  EXPECT_LE(shown, 4.0);
  EXPECT_TRUE(game_.Running()) << Stderr();
  EXPECT_EQ(Leave(), 0) << Stderr();
}

}  // namespace
