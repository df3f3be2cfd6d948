// The file table: line files addressed by file numbers, and the save's temporary files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct TempFile {
  std::string name;
  int fd = -1;
};

struct FileTable {
  std::vector<int> fds;  // by file number; -1 = empty
  int current = -1;      // the descriptor FileWriteLine and FileReadLine use
  std::vector<bool> writeFailedByFd;
  std::vector<TempFile> tempByNumber;  // what FileCreateTemp made under each file number
  unsigned tempCounter = 0;
};

// The name FileCreateTemp gives the n-th temporary file that process `pid` makes beside `path`.
std::string TempName(const std::string& path, int pid, unsigned n);
// Whether `path` is a temporary file this process has open under a file number.
bool IsOpenTemp(const std::string& path);

// Writes all of `bytes` to `fd`; false if a write failed.
bool WriteAll(int fd, std::string_view bytes);
// Opens a new file with a name of its own beside `path` for writing, with the permissions of the file
// at `path` if there is one; its descriptor with the name in `temp`, or -1 (also when `path` exists and
// may not be written). What crashed writes of `path` left beside it is taken away first.
int CreateTempBeside(const std::string& path, std::string* temp);
// Makes the temporary file `temp`, written through `fd` (-1: it is not open any more), the file
// `target`, as FileCommit describes: 1 when it was written whole (`written`), flushed, closed and renamed
// over `target`, and the folder flushed; else 0, with `temp` removed. `fd` is closed either way.
int32_t CommitTemp(int fd, bool written, const std::string& temp, const std::string& target);

// Number of entries in the file table.
int TableSize();
// Closes every file of the table.
void CloseAll();

}  // namespace files
