// Test support: a fresh runtime whose program folder is a new empty folder, with the file table started.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "tests/support/test_runtime.h"

namespace test_support {

class EmptyProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshPlatform();
    dir_ = TempDir();
    game_files::SetProgramFolder(dir_);
    FileInit();
  }
  void TearDown() override { files::CloseAll(); }

  std::string dir_;  // the program folder, ending with '/'
};

}  // namespace test_support
