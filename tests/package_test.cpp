// The Debian package: its name, files, dependencies and lintian, and its unpacked game played.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "kolorundell_version.h"
#include "tests/support/child_and_files.h"
#include "tests/support/installed_game.h"
#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using test_support::Quote;
using test_support::RunCommand;

// Builds the package one time for the suite, then has the tests inspect that single result through
// shared static state: the path, the build log and the exit status. The suite's set-up only
// records what happened; SetUp turns a failed build or a missing file into a failure that prints
// the log, before a test body runs. Tests that need the contents unpack the archive with dpkg's
// tools instead of installing it. A sanitized build makes no package and skips the tests.
class PackageTest : public test_support::InstalledGameTest {
 protected:
  // One package for the suite, built in a tree of its own inside the build folder.
  static void SetUpTestSuite() {
#if !defined(KOLORUNDELL_SANITIZED)
    out_ = test_support::TempDir();
    status_ = RunCommand("KOLORUNDELL_PACKAGE_TREE=" + Quote(test_support::BinaryDir() + "/package-tree") + " " +
                             Quote(test_support::SourceDir() + "/scripts/package") + " " + Quote(out_) + " 2>&1",
                         &log_);
    std::string arch;
    RunCommand("dpkg --print-architecture", &arch);
    // dpkg ends its answer with a newline, which must not get into the file name: "amd64\n" is cut
    // to "amd64".
    deb_ = out_ + "kolorundell_" KOLORUNDELL_VERSION "_" + arch.substr(0, arch.find('\n')) + ".deb";
#endif
  }
  void SetUp() override {
#if defined(KOLORUNDELL_SANITIZED)
    GTEST_SKIP() << "the package is made of the plain build";
#endif
    ASSERT_EQ(status_, 0) << log_;
    ASSERT_TRUE(fs::exists(deb_)) << "no " << deb_ << " after:\n" << log_;
  }

  static std::string out_, log_, deb_;
  static int status_;
};
std::string PackageTest::out_, PackageTest::log_, PackageTest::deb_;
// Starts as a failure, so a build that never ran cannot pass for a successful one.
int PackageTest::status_ = -1;

TEST_F(PackageTest, HoldsTheGameAsDebianLaysOutGames) {
  const std::string root = test_support::TempDir();
  ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(deb_) + " " + Quote(root)), 0);
  auto expected = test_support::InstalledFiles("games", "share/games/kolorundell", true);
  // The expected paths are relative to the install prefix, while the unpacked tree starts at the
  // root: "games/kolorundell" becomes "usr/games/kolorundell".
  for (auto& f : expected) f = "usr/" + f;
  EXPECT_EQ(test_support::FilesBelow(root), expected);
  std::string fields;
  ASSERT_EQ(RunCommand("dpkg-deb -f " + Quote(deb_) + " Package Version Section Depends", &fields), 0);
  // The newline in the pattern pins the end of the value, so a longer name such as
  // "kolorundell-data" would not match.
  EXPECT_NE(fields.find("Package: kolorundell\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Version: " KOLORUNDELL_VERSION "\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Section: games\n"), std::string::npos) << fields;
  // The font by name; the libraries as dpkg-shlibdeps found them in the game.
  for (const char* dependency : {"fonts-dejavu-core", "libc6 (", "libstdc++6 (", "libsdl2-2.0-0 (",
                                 "libsdl2-mixer-2.0-0 (", "libsdl2-ttf-2.0-0 (", "libfontconfig1 ("})
    EXPECT_NE(fields.find(dependency), std::string::npos) << dependency << " missing in\n" << fields;
}

// The package's changelog is NEWS's: an entry for every version, with its notes as NEWS words them.
TEST_F(PackageTest, TheChangelogHasEveryEntryOfNews) {
  const std::string root = test_support::TempDir();
  ASSERT_EQ(RunCommand("dpkg-deb -x " + Quote(deb_) + " " + Quote(root)), 0);
  std::string changelog;
  ASSERT_EQ(RunCommand("zcat " + Quote(root + "usr/share/doc/kolorundell/changelog.gz"), &changelog), 0);
  std::istringstream news(test_support::ReadBytes(test_support::SourceDir() + "/NEWS"));
  const std::regex entry(R"(([0-9]+\.[0-9]+\.[0-9]+) \(([0-9-]+)\))");
  int entries = 0;
  for (std::string line; std::getline(news, line);) {
    std::smatch m;
    // The whole line has to match, so a version mentioned within a note does not count as a
    // heading.
    if (std::regex_match(line, m, entry)) {
      ++entries;
      EXPECT_NE(changelog.find("kolorundell (" + m[1].str() + ") unstable; urgency=medium\n"), std::string::npos)
          << line << " in\n" << changelog;
    } else if (entries > 0 && line.starts_with("  - ")) {
      // Only the bullet differs: "  - Faster start" is looked for as "  * Faster start", on a line
      // of its own.
      EXPECT_NE(changelog.find("\n  * " + line.substr(4) + "\n"), std::string::npos) << line;
    } else if (entries > 0 && line.starts_with("    ")) {
      EXPECT_NE(changelog.find("\n" + line + "\n"), std::string::npos) << line;
    }
  }
  // Without a recognised heading the loop would check nothing and still pass.
  EXPECT_GE(entries, 1);
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(changelog.rfind("kolorundell (" KOLORUNDELL_VERSION ")", 0), 0u) << "the newest entry first";
}

TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
  std::string out;
  EXPECT_EQ(RunCommand("lintian --fail-on error,warning " + Quote(deb_) + " 2>&1", &out), 0) << out;
}

TEST_F(PackageTest, UnpackedGamePlaysFromAnotherFolder) {
  std::string why;
  if (SkipReason(&why)) GTEST_SKIP() << why;
  const std::string root = test_support::TempDir();
  ASSERT_EQ(RunCommand("dpkg -x " + Quote(deb_) + " " + Quote(root)), 0);
  ExpectItPlaysFromAnotherFolder(root + "usr/games/kolorundell", root + "usr/share/games/kolorundell/");
}

}  // namespace
