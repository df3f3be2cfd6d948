// The sound table: loading WAVE files into slots, what the platform is given, and what SoundPlay starts.
#include "media/sound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "media/storage/game_files.h"
#include "media/interface.h"
#include "tests/support/child_and_files.h"
#include "tests/support/test_runtime.h"
#include "tests/support/wav_images.h"

namespace {

using test_support::MakeWav;
using test_support::WriteBytes;
using test_support::WavLayout;

// The headless platform, remembering what the sound module hands to it.
class RecordingPlatform : public platform::HeadlessPlatform {
 public:
  // One AudioCreate call as it arrived. The samples are a copy, because the caller's buffer is
  // gone by the time a test looks at them; the sound pointer is the identity that later plays and
  // frees are compared with.
  struct Created {
    platform::AudioFormat format;
    std::vector<uint8_t> samples;
    platform::PlatformSound* sound;
  };
  struct Played {
    int slot;
    platform::PlatformSound* sound;
    bool loop;
  };

  platform::PlatformSound* AudioCreate(const platform::AudioFormat& format, const uint8_t* data,
                                       size_t size) override {
    // The base class makes the sound first, so that the record can hold the pointer which the
    // sound module also receives.
    platform::PlatformSound* sound = HeadlessPlatform::AudioCreate(format, data, size);
    created.push_back({format, std::vector<uint8_t>(data, data + size), sound});
    return sound;
  }
  void AudioPlay(int slot, platform::PlatformSound* sound, bool loop) override {
    // The call is recorded before it is passed on, and a null sound is recorded like any other,
    // which is how plays of empty slots become visible.
    played.push_back({slot, sound, loop});
    HeadlessPlatform::AudioPlay(slot, sound, loop);
  }
  void AudioFree(platform::PlatformSound* sound) override {
    // The pointer is kept for comparison and counting only; once the base class has freed the
    // sound it must not be dereferenced.
    freed.push_back(sound);
    HeadlessPlatform::AudioFree(sound);
  }
  // Only the requested count is kept and the base class is not called. The last entry is the
  // number of channels in force.
  void AudioChannels(int count) override { channels.push_back(count); }

  std::vector<Created> created;
  std::vector<Played> played;
  std::vector<platform::PlatformSound*> freed;
  std::vector<int> channels;
};

// Each test starts with an initialised, empty sound table whose platform calls all pass through
// the recorder.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::FreshPlatform();
    // The order matters: FreshPlatform would replace the recorder if it ran later, and SoundInit
    // must find the recorder in place for its channel request to be seen.
    platform::Install(&recorder);
    ASSERT_EQ(SoundInit(), 1);
  }
  void TearDown() override {
    // The table is released while the recorder is still installed, so the last frees reach a live
    // object. A test may have called SoundEnd already; a second call has to be harmless.
    SoundEnd();
    test_support::FreshPlatform();  // the recorder goes away with the fixture
  }

  // The image lives only until this returns, so a loaded sound cannot depend on the caller's bytes
  // afterwards.
  LoadResult Load(int32_t n, const WavLayout& layout) {
    const auto bytes = MakeWav(layout);
    return SoundLoadImage(n, bytes.data(), bytes.size());
  }
  // The platform sound last created, which the slot now holds.
  platform::PlatformSound* LastCreated() const {
    // After a failed load this is still the sound of the last successful one, so tests check the
    // load result first.
    return recorder.created.empty() ? nullptr : recorder.created.back().sound;
  }

  RecordingPlatform recorder;
};

WavLayout Broken() {
  WavLayout layout;
  layout.dataSizeField = 1000;  // runs past the end
  return layout;
}

TEST_F(SoundTest, InitCreatesFiftyEmptySlotsWithAChannelEach) {
  EXPECT_EQ(sound::TableSize(), 50);
  ASSERT_FALSE(recorder.channels.empty());
  // Channel numbers start at 0, so 50 channels cover slots 0 to 49.
  EXPECT_EQ(recorder.channels.back(), 50);
  for (int32_t n = 0; n < 50; ++n) EXPECT_EQ(sound::Slot(n), nullptr);
}

TEST(SoundInitTest, FailsWhenTheDeviceCannotBeOpened) {
  // A plain TEST is used here because the fixture's SetUp requires SoundInit to succeed. The step
  // has to be made to fail before SoundInit runs.
  test_support::FreshPlatform().FailStep("audio");
  EXPECT_EQ(SoundInit(), 0);
}

TEST_F(SoundTest, PlatformGetsTheFormatAndExactlyTheSampleBytes) {
  // Both format chunk lengths, 16 and 18 bytes, are crossed with mono, stereo and three sample
  // widths. With the longer chunk the data starts two bytes later, so a fixed offset would deliver
  // the wrong samples.
  const struct {
    uint32_t formatBytes;
    uint16_t channels, bits;
    uint32_t rate;
  } kCases[] = {{16, 1, 16, 22050}, {18, 2, 16, 44100}, {16, 1, 8, 11025}, {18, 2, 32, 48000}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("format chunk " + std::to_string(c.formatBytes) + ", " + std::to_string(c.bits) + " bits");
    WavLayout layout;
    layout.formatBytes = c.formatBytes;
    layout.channels = c.channels;
    layout.bitsPerSample = c.bits;
    layout.samplesPerSec = c.rate;
    // Eight bytes are a whole number of frames in every case: eight at 8-bit mono, four at 16-bit
    // mono, two at 16-bit stereo, one at 32-bit stereo.
    layout.samples = {9, 8, 7, 6, 5, 4, 3, 2};
    layout.trailer = {0xEE, 0xEE};  // must not reach the platform
    ASSERT_EQ(Load(1, layout).error, LoadError::kNone);
    const auto& made = recorder.created.back();
    // Comparing whole vectors catches a wrong start, a wrong length and trailer bytes at once.
    EXPECT_EQ(made.samples, layout.samples);
    EXPECT_EQ(made.format.channels, c.channels);
    EXPECT_EQ(made.format.bitsPerSample, c.bits);
    EXPECT_EQ(made.format.samplesPerSec, c.rate);
    // Format tag 1 is plain PCM.
    EXPECT_EQ(made.format.formatTag, 1);
  }
}

// Any slot number can be filled, each sound plays on a mixer channel of its own slot's number, and the
// slots filled before keep their sounds.
TEST_F(SoundTest, AnySlotNumberCanBeFilledAndPlaysOnItsOwnChannel) {
  std::vector<std::pair<int32_t, platform::PlatformSound*>> filled;
  // 49 is the last slot of the initial table and 60 the first one here that needs a larger table.
  // Going back to 0 in between shows that the order of filling does not matter.
  for (int32_t slot : {49, 0, 60, 109, 110, 1000}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    ASSERT_EQ(Load(slot, WavLayout{}).error, LoadError::kNone);
    filled.emplace_back(slot, LastCreated());
    // Slot 49 needs at least 50 channels and slot 1000 at least 1001, so the channel count has to
    // grow along with the table.
    EXPECT_GT(recorder.channels.back(), slot) << "no mixer channel for the slot";
    // All earlier slots are checked again after each load, because growing the table could lose or
    // move what it held.
    for (const auto& [n, made] : filled) {
      EXPECT_EQ(sound::Slot(n), made) << "slot " << n;
      SoundPlay(n, 0);
      EXPECT_EQ(recorder.played.back().slot, n);
      EXPECT_EQ(recorder.played.back().sound, made);
    }
  }
}

TEST_F(SoundTest, FailedLoadKeepsTheOldSoundAndTheTable) {
  ASSERT_EQ(Load(1, WavLayout{}).error, LoadError::kNone);
  platform::PlatformSound* first = LastCreated();
  // The image must be checked before the old sound is released; otherwise slot 1 would be silent
  // after a bad file.
  EXPECT_EQ(Load(1, Broken()).error, LoadError::kTruncated);
  // Slot 60 lies outside the 50 entries, and the failed load must not enlarge the table for it.
  EXPECT_EQ(Load(60, Broken()).error, LoadError::kTruncated);
  SoundPlay(1, 0);
  EXPECT_EQ(recorder.played.back().sound, first);
  EXPECT_EQ(sound::TableSize(), 50);
  EXPECT_TRUE(recorder.freed.empty());
}

TEST_F(SoundTest, LoadsSayWhyTheyFailed) {
  // Sixty bytes of 'x' are long enough for a header but carry no signature. The four letters RIFF
  // alone are reported as no wave rather than as truncated.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    LoadError error;
  } kCases[] = {
      {"no bytes", {}, LoadError::kEmpty},
      {"no RIFF", std::vector<uint8_t>(60, 'x'), LoadError::kNotWave},
      {"RIFF only", {'R', 'I', 'F', 'F'}, LoadError::kNotWave},
      {"data past the end", test_support::MakeWav(Broken()), LoadError::kTruncated},
      {"24-bit samples", [] {
         // The layout is changed and encoded in a lambda called on the spot, since the table entry
         // needs a finished byte vector.
         WavLayout l;
         l.bitsPerSample = 24;
         return test_support::MakeWav(l);
       }(), LoadError::kUnsupportedFormat},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SoundLoadImage(1, c.bytes.data(), c.bytes.size()).error, c.error) << c.what;
  }
}

TEST_F(SoundTest, LoadIntoAnOccupiedSlotReleasesTheOldSound) {
  ASSERT_EQ(Load(2, WavLayout{}).error, LoadError::kNone);
  platform::PlatformSound* old = LastCreated();
  ASSERT_EQ(Load(2, WavLayout{}).error, LoadError::kNone);
  EXPECT_EQ(sound::Slot(2), LastCreated());
  EXPECT_NE(LastCreated(), old);
  // Exactly one release is expected, that of the first sound; the size is asserted before the
  // element is read.
  ASSERT_EQ(recorder.freed.size(), 1u);
  EXPECT_EQ(recorder.freed[0], old);
}

TEST_F(SoundTest, PlayStartsTheSlotsSoundOnItsOwnChannel) {
  ASSERT_EQ(Load(1, WavLayout{}).error, LoadError::kNone);
  platform::PlatformSound* one = LastCreated();
  ASSERT_EQ(Load(2, WavLayout{}).error, LoadError::kNone);
  platform::PlatformSound* two = LastCreated();
  SoundPlay(1, 0);
  // A nonzero second argument asks for looping, zero for a single pass. SoundPlayOnce gives the
  // same result as zero.
  SoundPlay(2, 1);
  SoundPlayOnce(1);
  ASSERT_EQ(recorder.played.size(), 3u);
  EXPECT_EQ(recorder.played[0].slot, 1);
  EXPECT_EQ(recorder.played[0].sound, one);
  EXPECT_FALSE(recorder.played[0].loop);
  EXPECT_EQ(recorder.played[1].slot, 2);
  EXPECT_EQ(recorder.played[1].sound, two);
  EXPECT_TRUE(recorder.played[1].loop);
  EXPECT_EQ(recorder.played[2].sound, one);
  EXPECT_FALSE(recorder.played[2].loop);
}

TEST_F(SoundTest, EveryPlayIsLoggedAlsoOfEmptySlots) {
  ASSERT_EQ(Load(1, WavLayout{}).error, LoadError::kNone);
  // Slot 1 is filled; 0, 7 and 49 are empty, 50 is the first number past the table, 1000 is far
  // past it and -1 is negative. All of them must reach the platform with their number unchanged.
  const int32_t kSlots[] = {1, 0, 7, 49, 50, 1000, -1};
  for (int32_t n : kSlots) SoundPlay(n, 0);
  ASSERT_EQ(recorder.played.size(), std::size(kSlots));
  // Index 0 is the filled slot, whose sound is not null, so the check starts at 1.
  for (size_t i = 1; i < std::size(kSlots); ++i) {
    SCOPED_TRACE("slot " + std::to_string(kSlots[i]));
    EXPECT_EQ(recorder.played[i].slot, kSlots[i]);
    EXPECT_EQ(recorder.played[i].sound, nullptr);
  }
  std::vector<platform::HeadlessEvent> expected;
  for (int32_t n : kSlots) expected.push_back({0, platform::HeadlessEvent::Kind::kSound, std::to_string(n)});
  // The whole log is compared, so it also shows that loading a sound adds no event.
  EXPECT_EQ(recorder.Events(), expected);
}

TEST_F(SoundTest, FreeEmptiesTheSlotAndEndReleasesEverySound) {
  ASSERT_EQ(Load(1, WavLayout{}).error, LoadError::kNone);
  ASSERT_EQ(Load(2, WavLayout{}).error, LoadError::kNone);
  ASSERT_EQ(Load(75, WavLayout{}).error, LoadError::kNone);
  SoundFree(1);
  // Freeing slot 1 again, or slot 3 which was never filled, must not reach the platform: the count
  // of frees stays at 1.
  SoundFree(1);
  SoundFree(3);
  EXPECT_EQ(sound::Slot(1), nullptr);
  EXPECT_EQ(recorder.freed.size(), 1u);
  SoundPlay(1, 0);
  EXPECT_EQ(recorder.played.back().sound, nullptr);
  SoundEnd();
  // One sound was freed by hand and SoundEnd releases the two left in slots 2 and 75, which makes
  // 3.
  EXPECT_EQ(recorder.freed.size(), 3u);
  EXPECT_EQ(sound::Slot(2), nullptr);
  EXPECT_EQ(sound::Slot(75), nullptr);
}

TEST_F(SoundTest, RefusedSlotNumbers) {
  const auto bytes = MakeWav(WavLayout{});
  EXPECT_EQ(SoundLoadImage(-1, bytes.data(), bytes.size()).error, LoadError::kNoSlot);
  // The image is valid, so the slot number is the only reason to refuse. INT32_MAX would also
  // overflow any size computed as slot plus one.
  EXPECT_EQ(SoundLoadImage(INT32_MAX, bytes.data(), bytes.size()).error, LoadError::kNoSlot);
  EXPECT_EQ(SoundLoadImage(1, nullptr, 0).error, LoadError::kEmpty);
  EXPECT_EQ(sound::TableSize(), 50);
  // Equal counts allow a sound to be created before the slot is refused, provided it is released
  // again.
  EXPECT_EQ(recorder.freed.size(), recorder.created.size());
}

using SoundFileTest = SoundTest;

TEST_F(SoundFileTest, LoadsAFileByNameFromTheProgramFolder) {
  const std::string dir = test_support::TempDir(), elsewhere = test_support::TempDir();
  game_files::SetProgramFolder(dir);
  WavLayout layout;
  layout.formatBytes = 18;
  layout.samples = {1, 1, 2, 3, 5, 8};
  WriteBytes(dir + "tone.wav", MakeWav(layout));
  WriteBytes(elsewhere + "other.wav", MakeWav(WavLayout{}));
  LoadResult loaded, notHere;
  // The load runs with the other folder as current one, where other.wav exists. It must still be
  // reported as not found, since names are looked up in the program folder.
  test_support::InCurrentFolder(elsewhere, [&] {
    loaded = SoundLoad(2, "tone.wav");
    notHere = SoundLoad(3, "other.wav");
  });
  ASSERT_EQ(loaded.error, LoadError::kNone);
  EXPECT_EQ(sound::Slot(2), LastCreated());
  EXPECT_EQ(recorder.created.back().samples, layout.samples);
  EXPECT_EQ(notHere.error, LoadError::kNotFound);
  EXPECT_EQ(sound::Slot(3), nullptr);
}

TEST_F(SoundFileTest, FileThatIsNoWaveLeavesTheSlot) {
  const std::string dir = test_support::TempDir();
  ASSERT_EQ(Load(1, WavLayout{}).error, LoadError::kNone);
  platform::PlatformSound* kept = LastCreated();
  const struct {
    std::vector<uint8_t> bytes;
    LoadError error;
  } kFiles[] = {{{}, LoadError::kEmpty},
                {{'R', 'I', 'F', 'F'}, LoadError::kNotWave},
                {std::vector<uint8_t>(60, 'x'), LoadError::kNotWave},
                {MakeWav(Broken()), LoadError::kTruncated}};
  // The same slot is tried with every bad file, so damage done by one of them would show in the
  // next check too.
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const std::string path = dir + "bad" + std::to_string(i) + ".wav";
    WriteBytes(path, kFiles[i].bytes);
    EXPECT_EQ(SoundLoad(1, path.c_str()).error, kFiles[i].error);
    EXPECT_EQ(sound::Slot(1), kept);
  }
  EXPECT_EQ(SoundLoad(1, dir.c_str()).error, LoadError::kNotRegularFile);  // a folder, not a file
  // Opening a FIFO for reading normally blocks until a writer appears, so the loader has to find
  // out the file type without such an open, or this test would hang.
  ASSERT_EQ(mkfifo((dir + "fifo.wav").c_str(), 0644), 0);
  EXPECT_EQ(SoundLoad(1, (dir + "fifo.wav").c_str()).error, LoadError::kNotRegularFile);  // without waiting
  EXPECT_EQ(sound::Slot(1), kept);
}

TEST(SoundResetTest, FreshPlatformStartsWithoutSounds) {
  test_support::FreshPlatform();
  ASSERT_EQ(SoundInit(), 1);
  const auto bytes = MakeWav(WavLayout{});
  ASSERT_EQ(SoundLoadImage(5, bytes.data(), bytes.size()).error, LoadError::kNone);
  // SoundEnd is deliberately not called: the reset alone must empty the table. Its size drops to
  // 0, not to the 50 that SoundInit sets up.
  test_support::FreshPlatform();
  EXPECT_EQ(sound::Slot(5), nullptr);
  EXPECT_EQ(sound::TableSize(), 0);
}

}  // namespace
