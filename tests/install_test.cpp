// cmake --install into a temporary prefix: its files, its desktop files validated, its game played.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/installed_game.h"
#include "tests/support/test_runtime.h"

namespace {

using test_support::Quote;
using test_support::RunCommand;

// Installs the build once for the whole suite into a temporary prefix, then checks that one tree
// from several sides: its list of files, its desktop files and a run of its game. The tests share
// the prefix and read the install's result from static members, so a test that changed the tree
// would affect those after it.
class InstallTest : public test_support::InstalledGameTest {
 protected:
  static void SetUpTestSuite() {
    prefix_ = test_support::TempDir() + "prefix/";
    installStatus_ = RunCommand(Quote(KOLORUNDELL_CMAKE) + " --install " + Quote(test_support::BinaryDir()) +
                                    " --prefix " + Quote(prefix_) + " 2>&1",
                                &installLog_);
  }
  // A fatal failure here keeps the test body from running, so a failed install shows its log in
  // each test instead of misleading follow-up errors.
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installLog_; }

  static std::string prefix_, installLog_;
  static int installStatus_;
};
std::string InstallTest::prefix_, InstallTest::installLog_;
// Not 0, so SetUp fails unless an install has really reported success.
int InstallTest::installStatus_ = -1;

TEST_F(InstallTest, InstallsTheGameItsDataAndItsDesktopFiles) {
  EXPECT_EQ(test_support::FilesBelow(prefix_), test_support::InstalledFiles("bin", "share/kolorundell", false));
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidate) {
  std::string out;
  EXPECT_EQ(RunCommand("desktop-file-validate " +
                           Quote(prefix_ + "share/applications/example.kolorundell.kolorundell.desktop") + " 2>&1",
                       &out),
            0)
      << out;
  // --no-net keeps the result independent of a network connection.
  EXPECT_EQ(RunCommand("appstreamcli validate --no-net " +
                           Quote(prefix_ + "share/metainfo/example.kolorundell.kolorundell.metainfo.xml") + " 2>&1",
                       &out),
            0)
      << out;
}

TEST_F(InstallTest, InstalledGamePlaysFromAnotherFolder) {
  std::string why;
  if (SkipReason(&why)) GTEST_SKIP() << why;
  ExpectItPlaysFromAnotherFolder(prefix_ + "bin/kolorundell", prefix_ + "share/kolorundell/");
}

}  // namespace
