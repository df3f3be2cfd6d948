// cmake --install into a temporary prefix: its files, its desktop files validated, its game played.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_and_files.h"
#include "tests/support/installed_game.h"
#include "tests/support/test_runtime.h"

namespace {

using test_support::Quote;
using test_support::RunCommand;

// The suite installs once, into one temporary prefix that its tests share, so a test that changed
// files there would change what the others see.
class InstallTest : public test_support::InstalledGameTest {
 protected:
  static void SetUpTestSuite() {
    prefix_ = test_support::TempDir() + "prefix/";
    // Only the status and the output are kept here; SetUp judges them. The 2>&1 puts the
    // installer's error messages into the log as well.
    installStatus_ = RunCommand(Quote(KOLORUNDELL_CMAKE) + " --install " + Quote(test_support::BinaryDir()) +
                                    " --prefix " + Quote(prefix_) + " 2>&1",
                                &installLog_);
  }
  // A fatal failure in SetUp keeps the test's body from running, so a failed install shows its log
  // instead of a string of missing files.
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installLog_; }

  static std::string prefix_, installLog_;
  static int installStatus_;
};
std::string InstallTest::prefix_, InstallTest::installLog_;
// Not 0, so an install that never ran cannot pass for a successful one.
int InstallTest::installStatus_ = -1;

TEST_F(InstallTest, InstallsTheGameItsDataAndItsDesktopFiles) {
  // Equality works both ways: an extra file below the prefix fails the test just as a missing one
  // does.
  EXPECT_EQ(test_support::FilesBelow(prefix_), test_support::InstalledFiles("bin", "share/kolorundell", false));
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidate) {
  std::string out;
  EXPECT_EQ(RunCommand("desktop-file-validate " +
                           Quote(prefix_ + "share/applications/example.kolorundell.kolorundell.desktop") + " 2>&1",
                       &out),
            0)
      << out;
  EXPECT_EQ(RunCommand("appstreamcli validate --pedantic --no-net " +
                           Quote(prefix_ + "share/metainfo/example.kolorundell.kolorundell.metainfo.xml") + " 2>&1",
                       &out),
            0)
      << out;
}

// Characters, not bytes: a UTF-8 text's code points.
size_t Characters(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: ü is C3 BC, of which only
  // C3 adds 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// What a software centre shows of the listing: summaries it need not cut, the ways to play, and one
// release with its notes for every entry of NEWS.
TEST_F(InstallTest, TheListingHasShortSummariesTheControlsAndEveryReleaseOfNews) {
  const std::string metainfo =
      test_support::ReadBytes(prefix_ + "share/metainfo/example.kolorundell.kolorundell.metainfo.xml");
  ASSERT_FALSE(metainfo.empty());
  // The tag may carry attributes, such as a language; the text stops at the next tag, so each
  // match holds one summary.
  const std::regex summary("<summary[^>]*>([^<]*)</summary>");
  int summaries = 0;
  for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), summary), end; it != end; ++it, ++summaries)
    EXPECT_LE(Characters((*it)[1]), 35u) << (*it)[1];
  EXPECT_EQ(summaries, 2);  // English and German
  for (const char* control : {"keyboard", "pointing", "gamepad"})
    EXPECT_NE(metainfo.find(std::string("<control>") + control + "</control>"), std::string::npos) << control;

  // NEWS as its own introduction says it is read: an entry's line, its notes and their continuations.
  std::istringstream news(test_support::ReadBytes(test_support::SourceDir() + "/NEWS"));
  const std::regex entry(R"(([0-9]+\.[0-9]+\.[0-9]+) \(([0-9-]+)\))");
  std::vector<std::string> notes;
  int entries = 0;
  // Checks the notes gathered for one entry, then empties the list for the next.
  const auto expectNotes = [&] {
    for (const std::string& note : notes) {
      std::string xml;
      // Escaping goes character by character, so the ampersand of an inserted entity is not
      // escaped again.
      for (char c : note) xml += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
      EXPECT_NE(metainfo.find("<li>" + xml + "</li>"), std::string::npos) << note;
    }
    notes.clear();
  };
  for (std::string line; std::getline(news, line);) {
    std::smatch m;
    // The whole line must match, as "1.2.0 (2024-05-01)" would; lines before the first such entry
    // are ignored.
    if (std::regex_match(line, m, entry)) {
      expectNotes();
      ++entries;
      EXPECT_NE(metainfo.find("<release version=\"" + m[1].str() + "\" date=\"" + m[2].str() + "\">"),
                std::string::npos)
          << line;
    } else if (entries > 0 && line.starts_with("  - ")) {
      notes.push_back(line.substr(4));
    } else if (entries > 0 && line.starts_with("    ") && !notes.empty()) {
      // Appends the line from its fifth character on: "  - Adds a" followed by "    hint" becomes
      // "Adds a hint".
      notes.back().append(" ").append(line, 4);
    }
  }
  // No entry line follows the last entry, so its notes are checked here.
  expectNotes();
  // Without this, a NEWS in which no entry is recognised would pass with nothing checked.
  EXPECT_GE(entries, 1);
}

TEST_F(InstallTest, InstalledGamePlaysFromAnotherFolder) {
  std::string why;
  if (SkipReason(&why)) GTEST_SKIP() << why;
  ExpectItPlaysFromAnotherFolder(prefix_ + "bin/kolorundell", prefix_ + "share/kolorundell/");
}

}  // namespace
