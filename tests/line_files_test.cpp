// Line files: CR LF writing, the line reader's CR, LF, NUL and end-of-file rules, the file table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "tests/support/child_and_files.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_runtime.h"

namespace {

class LineFilesTest : public test_support::EmptyProgramFolderTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const { return test_support::ReadBytes(dir_ + name); }
};

TEST_F(LineFilesTest, ReaderRules) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // followed by empty lines for ever
  } kCases[] = {
      {"crlf and lf", "ab\r\ncd\n", {"ab", "cd"}},
      {"bare cr skips the next byte", "ab\rcd", {"ab", "d"}},
      {"nul ends a line", std::string("a\0b\n", 4), {"a", "b"}},
      {"last line without an end", "12\r\n34", {"12", "34"}},
      {"empty file", "", {}},
      {"empty lines", "\r\n\n", {"", ""}},
      {"cr at the very end", "x\r", {"x"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("f.txt", c.bytes);
    ASSERT_NE(FileOpenRead(0, "f.txt"), 0);
    for (const auto& line : c.lines) EXPECT_EQ(FileReadLine(), line);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FileReadLine(), "");
    FileClose(0);
  }
}

TEST_F(LineFilesTest, WriteLineEndsEveryLineWithCrLf) {
  ASSERT_NE(FileCreate(0, "w.txt"), 0);
  FileWriteLine("");
  FileWriteLine("5");
  FileWriteLine("-2147483648");
  FileClose(0);
  EXPECT_EQ(Get("w.txt"), "\r\n5\r\n-2147483648\r\n");
}

TEST_F(LineFilesTest, LinesComeBackAsWritten) {
  ASSERT_NE(FileCreate(3, "r.txt"), 0);
  const std::vector<std::string> lines = {"425", "", "-1", "Vorg\xE4nge"};
  for (const auto& l : lines) FileWriteLine(l);
  FileClose(3);
  ASSERT_NE(FileOpenRead(3, "r.txt"), 0);
  for (const auto& l : lines) EXPECT_EQ(FileReadLine(), l);
  FileClose(3);
}

TEST_F(LineFilesTest, CreateEmptiesAnExistingFile) {
  Put("e.txt", "old content\r\n");
  ASSERT_NE(FileCreate(0, "e.txt"), 0);
  FileClose(0);
  EXPECT_EQ(Get("e.txt"), "");
}

TEST_F(LineFilesTest, MissingFolderOrFileGivesZero) {
  EXPECT_EQ(FileCreate(0, "nofolder/x.txt"), 0);
  EXPECT_EQ(FileOpenRead(0, "missing.txt"), 0);
  // Only a regular file is read; a FIFO is refused at once instead of waiting for a writer.
  std::filesystem::create_directory(dir_ + "folder");
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0644), 0);
  EXPECT_EQ(FileOpenRead(0, "folder"), 0);
  EXPECT_EQ(FileOpenRead(0, "fifo"), 0);
  // Reading and writing without a file do nothing.
  FileWriteLine("lost");
  EXPECT_EQ(FileReadLine(), "");
}

TEST_F(LineFilesTest, NamesAreResolvedAgainstTheProgramFolder) {
  std::filesystem::create_directories(dir_ + "IMG");
  const auto before = std::filesystem::current_path();
  ASSERT_NE(FileCreate(0, "IMG/k.txt"), 0);
  FileWriteLine("1");
  FileClose(0);
  EXPECT_EQ(Get("IMG/k.txt"), "1\r\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
  ASSERT_NE(FileOpenRead(1, "IMG/k.txt"), 0);
  EXPECT_EQ(FileReadLine(), "1");
  FileClose(1);
  // The rule itself: a relative name below the program folder, an absolute one as it is.
  EXPECT_EQ(game_files::ResolveGamePath("IMG/k.txt"), dir_ + "IMG/k.txt");
  EXPECT_EQ(game_files::ResolveGamePath("/etc/hostname"), "/etc/hostname");
  EXPECT_EQ(ProgramFolder(), dir_);
}

TEST_F(LineFilesTest, AnInstalledLayoutKeepsLineFilesInThePlayersFolderAndDataWithTheProgram) {
  const std::string data = test_support::TempDir(), home = test_support::TempDir() + "share/kolorundell/";
  game_files::UseLayout(data, home);
  using game_files::FileUse;
  EXPECT_EQ(game_files::ResolveGamePath("IMG/blau.bmp"), data + "IMG/blau.bmp");
  EXPECT_EQ(game_files::ResolveGamePath("IMG/Kolorundell.txt", FileUse::kPlayer), home + "Kolorundell.txt");
  // The first save makes the player's folder, for the player alone; reading it back finds it there.
  ASSERT_NE(FileCreateTemp(0, "IMG/Kolorundell.txt"), 0);
  FileWriteLine("7");
  ASSERT_EQ(FileCommit(0, "IMG/Kolorundell.txt"), 1);
  EXPECT_EQ(std::filesystem::status(home).permissions(), std::filesystem::perms::owner_all);
  std::string bytes;
  ASSERT_TRUE(FileReadAll("IMG/Kolorundell.txt", 100, &bytes));
  EXPECT_EQ(bytes, "7\r\n");
  EXPECT_FALSE(std::filesystem::exists(data + "IMG/Kolorundell.txt"));
  // Without a home there is no player's folder: nothing is written anywhere, reading finds nothing.
  game_files::UseLayout(data, "");
  EXPECT_EQ(game_files::ResolveGamePath("IMG/Kolorundell.txt", FileUse::kPlayer), "");
  EXPECT_EQ(FileCreateTemp(0, "IMG/Kolorundell.txt"), 0);
  EXPECT_EQ(FileCreate(1, "IMG/Kolorundell.txt"), 0);
  EXPECT_FALSE(FileReadAll("IMG/Kolorundell.txt", 100, &bytes));
}

TEST_F(LineFilesTest, FilePlayerPathNamesTheFileThatACommitWrites) {
  const std::string data = test_support::TempDir(), home = test_support::TempDir() + "share/kolorundell/";
  std::filesystem::create_directories(dir_ + "IMG");
  // The program folder of a build, then an installed layout, then one without a home.
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    if (installed) game_files::UseLayout(data, home);
    const std::string path = FilePlayerPath("IMG/Kolorundell-best.txt");
    EXPECT_EQ(path, installed ? home + "Kolorundell-best.txt" : dir_ + "IMG/Kolorundell-best.txt");
    ASSERT_NE(FileCreateTemp(1, "IMG/Kolorundell-best.txt"), 0);
    FileWriteLine(installed ? "2" : "1");
    ASSERT_EQ(FileCommit(1, "IMG/Kolorundell-best.txt"), 1);
    EXPECT_EQ(test_support::ReadBytes(path), installed ? "2\r\n" : "1\r\n");
  }
  game_files::UseLayout(data, "");
  EXPECT_EQ(FilePlayerPath("IMG/Kolorundell.txt"), "");
  EXPECT_EQ(FilePlayerPath("/tmp/absolute.txt"), "/tmp/absolute.txt");
}

TEST(ProgramFolderTest, IsTheExecutablesFolderUntilSet) {
  test_support::FreshPlatform();
  // Test programs are built beside the game, in the build folder.
  EXPECT_EQ(ProgramFolder(), test_support::BinaryDir() + "/");
  EXPECT_EQ(game_files::ExecutableFolder(), test_support::BinaryDir() + "/");
  game_files::SetProgramFolder("/some/where");
  EXPECT_EQ(ProgramFolder(), "/some/where/");
  test_support::FreshPlatform();
  EXPECT_EQ(ProgramFolder(), test_support::BinaryDir() + "/");
}

TEST_F(LineFilesTest, TableGrowsByTenBeyondTheFileNumber) {
  EXPECT_EQ(files::TableSize(), 10);
  ASSERT_NE(FileCreate(25, "g.txt"), 0);
  EXPECT_EQ(files::TableSize(), 35);
  FileClose(25);
  EXPECT_EQ(files::TableSize(), 35);
}

TEST_F(LineFilesTest, ClosedFileReadsEmpty) {
  Put("c.txt", "1\r\n2\r\n");
  ASSERT_NE(FileOpenRead(0, "c.txt"), 0);
  EXPECT_EQ(FileReadLine(), "1");
  FileClose(0);
  EXPECT_EQ(FileReadLine(), "");
  FileClose(0);  // closing twice is harmless
  FileClose(99);
}

}  // namespace
