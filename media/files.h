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
  std::vector<int> writeErrorByFd;  // the errno of the first write that failed on a descriptor, or 0
  std::vector<TempFile> tempByNumber;  // what FileCreateTemp made under each file number
  unsigned tempCounter = 0;
  std::string failureReason;  // FileFailureReason
};

// The name FileCreateTemp gives the n-th temporary file that process `pid` makes beside `path`.
std::string TempName(const std::string& path, int pid, unsigned n);
// Whether `path` is a temporary file this process has open under a file number.
bool IsOpenTemp(const std::string& path);

// Writes all of `bytes` to `fd`: 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);
// Opens a new file with a name of its own beside `path` for writing, with the permissions of the file
// at `path` if there is one; its descriptor with the name in `temp`, or -1 (also when `path` exists and
// may not be written) with the reason for FileFailureReason. What crashed writes of `path` left beside
// it is taken away first.
int CreateTempBeside(const std::string& path, std::string* temp);
// Makes the temporary file `temp`, written through `fd` (-1: it is not open any more), the file
// `target`, as FileCommit describes: 1 when no write failed (`writeError` 0) and it was flushed, closed,
// renamed over `target` and the folder flushed; else 0 with the reason for FileFailureReason, and `temp`
// removed unless only the folder's flush failed. `fd` is closed either way.
int32_t CommitTemp(int fd, int writeError, const std::string& temp, const std::string& target);

// Number of entries in the file table.
int TableSize();
// Closes every file of the table.
void CloseAll();

}  // namespace files
