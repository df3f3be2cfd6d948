// The generated images and sounds: the same bytes on every run, well-formed files, and pictures
// and sounds the game's own loaders take.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "media/formats/bmp_file.h"
#include "media/interface.h"
#include "tests/support/test_runtime.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kAllFiles[] = {"banner.bmp", "blau.bmp",     "braun.bmp", "gelb.bmp",
                                 "rot.bmp",    "vorlage1.bmp", "rad.wav",   "farbe.wav"};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
bool TagAt(const Bytes& b, size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + std::ptrdiff_t(at));
}

// "blau.bmp" -> "blau", for test names.
std::string BaseName(const char* file) {
  const std::string s = file;
  return s.substr(0, s.find('.'));
}

int RunGenerator(const std::string& dir) {
  std::string command = "\"";
  command += test_support::BinaryDir() + "/kolorundell-assets\" \"" + dir + "\"";
  return std::system(command.c_str());
}

// One folder of generated files, shared by the whole suite.
class AssetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = test_support::TempDir();
    generated_ = RunGenerator(dir_) == 0;
  }
  void SetUp() override { ASSERT_TRUE(generated_) << "kolorundell-assets failed for " << dir_; }
  static Bytes File(const std::string& name) { return ReadAll(dir_ + name); }

  static std::string dir_;
  static bool generated_;
};
std::string AssetsTest::dir_;
bool AssetsTest::generated_ = false;

// A test per row of a table of generated files, each row named by its file (Case has `name`).
template <class Case>
class GeneratedFileTest : public AssetsTest, public ::testing::WithParamInterface<Case> {
 protected:
  const Case& Row() const { return this->GetParam(); }
  Bytes RowFile() const { return File(Row().name); }
};
template <class Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

TEST_F(AssetsTest, EveryRunWritesTheSameBytes) {
  const std::string other = test_support::TempDir();
  ASSERT_EQ(RunGenerator(other), 0);
  for (const char* name : kAllFiles) {
    const Bytes a = File(name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == ReadAll(other + name)) << name << " differs between two runs";
  }
}

TEST(AssetsGeneratorTest, FailsWhenTheFolderCannotBeWritten) {
  const std::string blocker = test_support::TempDir() + "not-a-folder";
  std::ofstream(blocker) << "x";
  EXPECT_NE(RunGenerator(blocker), 0);
}

// ---- Pictures ----

struct Rgb {
  int r, g, b;
  bool IsKey() const { return r == 255 && g == 0 && b == 255; }
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // top row first
  const Rgb& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Checks the header of an uncompressed bottom-up 24-bit BMP with a 40-byte info header and
// pixels at 54, and decodes it with the project's reader.
void ParseBmp(const Bytes& b, Picture* out) {
  ASSERT_GE(b.size(), 54u);
  ASSERT_TRUE(b[0] == 'B' && b[1] == 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  const int32_t width = int32_t(Le32(b, 18)), height = int32_t(Le32(b, 22));
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);  // bottom-up
  EXPECT_EQ(Le16(b, 26), 1);
  ASSERT_EQ(Le16(b, 28), 24);
  ASSERT_EQ(Le32(b, 30), 0u);
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  EXPECT_EQ(Le32(b, 34), stride * size_t(height));
  ASSERT_EQ(b.size(), 54 + stride * size_t(height));
  bmp_file::Picture decoded;
  ASSERT_EQ(bmp_file::Decode(b, &decoded), bmp_file::ReadResult::kOk);
  out->width = width;
  out->height = height;
  out->pixels.clear();
  for (uint32_t c : decoded.pixels) out->pixels.push_back({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
  for (int y = 0; y < height; ++y)
    for (size_t pad = size_t(width) * 3; pad < stride; ++pad) EXPECT_EQ(b[54 + stride * size_t(y) + pad], 0);
}

struct PictureCase {
  const char* name;
  int minWidth, maxWidth, minHeight, maxHeight;
  std::vector<std::array<int, 2>> keyedPoints;  // must be transparent; negative counts from the far edge
};

const PictureCase kPictures[] = {
    {"blau.bmp", 50, 50, 50, 50, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    {"braun.bmp", 50, 50, 50, 50, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    {"gelb.bmp", 50, 50, 50, 50, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    {"rot.bmp", 50, 50, 50, 50, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    // Clear of the progress line at y 120 and of the templates at x 10 and 710.
    {"banner.bmp", 300, 490, 40, 75, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
    // Clear of the control texts at y 170; the board's corners and its black centre square are empty.
    {"vorlage1.bmp", 35, 80, 35, 125, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
};

using PictureTest = GeneratedFileTest<PictureCase>;

TEST_P(PictureTest, IsAKeyedPictureOfTheRightSize) {
  const PictureCase& c = Row();
  Picture p;
  ASSERT_NO_FATAL_FAILURE(ParseBmp(RowFile(), &p));
  EXPECT_GE(p.width, c.minWidth);
  EXPECT_LE(p.width, c.maxWidth);
  EXPECT_GE(p.height, c.minHeight);
  EXPECT_LE(p.height, c.maxHeight);
  for (const auto& point : c.keyedPoints) {
    const int x = point[0] < 0 ? p.width + point[0] : point[0];
    const int y = point[1] < 0 ? p.height + point[1] : point[1];
    EXPECT_TRUE(p.At(x, y).IsKey()) << "(" << x << ", " << y << ")";
  }
  size_t opaque = 0, nearKey = 0;
  Rgb example{};
  for (const Rgb& px : p.pixels) {
    if (px.IsKey()) continue;
    ++opaque;
    // Pixels the 16-bit screen would also take for the key, as it keeps only the top bits, and
    // magenta-tinted ones: edges are blended against black, never towards the key colour.
    const bool vanishes = px.r >= 248 && px.g <= 3 && px.b >= 248;
    const bool tinted = px.r >= 128 && px.b >= 128 && 2 * px.g < std::min(px.r, px.b);
    if ((vanishes || tinted) && nearKey++ == 0) example = px;
  }
  EXPECT_EQ(nearKey, 0u) << "pixels near the key colour, such as " << example.r << "," << example.g << ","
                         << example.b;
  EXPECT_GT(opaque, p.pixels.size() / 10);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return BaseName(info.param.name); });

TEST_F(AssetsTest, TemplateLeavesTheCentreSquareEmpty) {
  Picture p;
  ASSERT_NO_FATAL_FAILURE(ParseBmp(File("vorlage1.bmp"), &p));
  // The board is a 7 x 7 grid; its middle square is the centre wheel's hub, black on the board.
  EXPECT_TRUE(p.At(p.width / 2, p.height / 2).IsKey());
  // Its four neighbours are tiles: the centre wheel's cells.
  const int step = p.width / 7;
  EXPECT_FALSE(p.At(p.width / 2, p.height / 2 - step).IsKey());
  EXPECT_FALSE(p.At(p.width / 2 + step, p.height / 2).IsKey());
}

// ---- Colours of the tiles, for everyone ----

double Linear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

using Vec3 = std::array<double, 3>;

// CIE L*a*b* of a linear-light sRGB colour.
Vec3 Lab(const Vec3& rgb) {
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.9505;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.089;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Full-strength red-green colour blindness as linear-light matrices (Machado, Oliveira, Fernandes 2009).
using Matrix = std::array<Vec3, 3>;
const Matrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                               {0.280085, 0.672501, 0.047413},
                               {-0.011820, 0.042940, 0.968881}}};
const Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                             {0.114503, 0.786281, 0.099216},
                             {-0.003882, -0.048116, 1.051998}}};

Vec3 Seen(const Matrix& m, const Vec3& rgb) {
  Vec3 out{};
  for (int i = 0; i < 3; ++i)
    out[size_t(i)] = std::clamp(m[size_t(i)][0] * rgb[0] + m[size_t(i)][1] * rgb[1] + m[size_t(i)][2] * rgb[2], 0.0, 1.0);
  return out;
}

TEST_F(AssetsTest, TileColoursStayApartWithRedGreenColourBlindness) {
  const char* tiles[] = {"blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp"};
  Vec3 mean[4];
  for (int t = 0; t < 4; ++t) {
    Picture p;
    ASSERT_NO_FATAL_FAILURE(ParseBmp(File(tiles[t]), &p));
    Vec3 sum{};
    size_t n = 0;
    for (const Rgb& px : p.pixels) {
      if (px.IsKey()) continue;
      sum[0] += Linear(px.r);
      sum[1] += Linear(px.g);
      sum[2] += Linear(px.b);
      ++n;
    }
    ASSERT_GT(n, 0u);
    mean[t] = {sum[0] / double(n), sum[1] / double(n), sum[2] / double(n)};
  }
  // Each tile shows its own colour.
  EXPECT_GT(mean[0][2], 2 * mean[0][0]) << "blue";
  EXPECT_GT(mean[1][0], mean[1][1]) << "brown";
  EXPECT_GT(mean[1][1], mean[1][2]) << "brown";
  EXPECT_GT(mean[2][1], 4 * mean[2][2]) << "yellow";
  EXPECT_GT(mean[3][0], 4 * mean[3][1]) << "red";
  EXPECT_LT(Lab(mean[1])[0], Lab(mean[3])[0]) << "brown is the darker of brown and red";

  const struct {
    const char* vision;
    const Matrix* m;
  } visions[] = {{"normal", &kNormal}, {"deuteranopia", &kDeuteranopia}, {"protanopia", &kProtanopia}};
  for (const auto& v : visions)
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        const Vec3 la = Lab(Seen(*v.m, mean[a])), lb = Lab(Seen(*v.m, mean[b]));
        const double d = std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
        EXPECT_GT(d, 20.0) << v.vision << ": " << tiles[a] << " and " << tiles[b] << " look alike";
      }
}

// ---- Sounds ----

struct Sound {
  int rate = 0;
  std::vector<int16_t> samples;
};

// Checks a 16-bit mono PCM RIFF WAVE file with the 16-byte format chunk first and the data chunk
// right after it at 36, and decodes it.
void ParseWav(const Bytes& b, Sound* out) {
  ASSERT_GE(b.size(), 44u);
  ASSERT_TRUE(TagAt(b, 0, "RIFF"));
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_TRUE(TagAt(b, 8, "WAVE"));
  ASSERT_TRUE(TagAt(b, 12, "fmt "));
  ASSERT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1) << "PCM";
  EXPECT_EQ(Le16(b, 22), 1) << "mono";
  const uint32_t rate = Le32(b, 24);
  EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
  EXPECT_EQ(Le32(b, 28), rate * 2);
  EXPECT_EQ(Le16(b, 32), 2);
  ASSERT_EQ(Le16(b, 34), 16);
  ASSERT_TRUE(TagAt(b, 36, "data"));
  ASSERT_EQ(Le32(b, 40), b.size() - 44);
  ASSERT_EQ(b.size() % 2, 0u);
  out->rate = int(rate);
  for (size_t i = 44; i < b.size(); i += 2) out->samples.push_back(int16_t(Le16(b, i)));
}

int PeakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

struct SoundCase {
  const char* name;
  int minMs, maxMs;
  // After this many milliseconds the sound is below 5 % of its peak, and it peaks before peakByMs.
  int quietAfterMs, peakByMs;
};

const SoundCase kSounds[] = {
    // Restarted every 40 ms while saving: cut off that early, it must already be nearly silent.
    {"rad.wav", 80, 150, 38, 3},
    {"farbe.wav", 800, 1300, 1000, 600},
};

using SoundTest = GeneratedFileTest<SoundCase>;

TEST_P(SoundTest, IsA16BitMonoPcmFileThatStartsAndEndsInSilence) {
  const SoundCase& c = Row();
  Sound s;
  ASSERT_NO_FATAL_FAILURE(ParseWav(RowFile(), &s));
  const auto& v = s.samples;
  const double ms = 1000.0 * double(v.size()) / s.rate;
  EXPECT_GE(ms, c.minMs);
  EXPECT_LE(ms, c.maxMs);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front(), 0);
  EXPECT_EQ(v.back(), 0);

  const int peak = PeakOf(v, 0, v.size());
  EXPECT_GT(peak, 32767 * 3 / 10) << "too quiet";
  EXPECT_LT(peak, 32767) << "clipped";
  const size_t msToSamples = size_t(s.rate) / 1000;
  EXPECT_EQ(PeakOf(v, 0, size_t(c.peakByMs) * msToSamples), peak) << "attack too slow";
  EXPECT_LT(PeakOf(v, size_t(c.quietAfterMs) * msToSamples, v.size()), peak / 20);

  double sum = 0;
  for (int16_t x : v) sum += x;
  EXPECT_LT(std::fabs(sum / double(v.size())), 0.002 * 32767) << "constant offset";
}

INSTANTIATE_TEST_SUITE_P(Files, SoundTest, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return BaseName(info.param.name); });

// ---- Through the game's own loaders ----

struct LoaderFixture : AssetsTest {
  void SetUp() override {
    AssetsTest::SetUp();
    platform_ = &test_support::FreshPlatform();
  }
  platform::HeadlessPlatform* platform_ = nullptr;
};

// The screen's 16-bit colour of a 24-bit pixel, as the sprite loader converts it.
uint16_t To565(const Rgb& p) { return uint16_t((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3)); }

TEST_F(LoaderFixture, SpritesLoadAndOnlyTheKeyIsTransparent) {
  ASSERT_NE(ScreenInit(), 0);
  ASSERT_NE(ScreenOpen(800, 600, 16, "t"), 0);
  const char* images[] = {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp"};
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(images[n]);
    const Bytes bytes = File(images[n]);
    Picture p;
    ASSERT_NO_FATAL_FAILURE(ParseBmp(bytes, &p));
    ASSERT_EQ(SpriteLoadBitmap(n, bytes.data(), bytes.size(), SPRITE_MODE_DEFAULT).error, LoadError::kNone);
    EXPECT_EQ(SpriteWidth(n), p.width);
    EXPECT_EQ(SpriteHeight(n), p.height);
    SpriteSetColorKey(n, 255, 0, 255);

    // Drawn over a white screen, key pixels show white and every other pixel shows itself.
    ScreenClear(255, 255, 255);
    SpriteDrawKeyed(n, 0, 0);
    ScreenFlip();
    const auto& frame = platform_->VisibleFrame();
    ASSERT_EQ(frame.size(), 800u * 600u);
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const Rgb& px = p.At(x, y);
        const uint16_t expected = px.IsKey() ? 0xFFFF : To565(px);
        if (frame[size_t(y) * 800 + size_t(x)] != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(LoaderFixture, SoundsLoad) {
  ASSERT_NE(SoundInit(), 0);
  for (const char* name : {"rad.wav", "farbe.wav"}) {
    const Bytes bytes = File(name);
    EXPECT_EQ(SoundLoadImage(1, bytes.data(), bytes.size()).error, LoadError::kNone) << name;
  }
  SoundEnd();
}

}  // namespace
