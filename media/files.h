// The file table: line files addressed by file numbers, and the save's temporary files.
#pragma once

#include <cstdint>
#include <string>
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

// Number of entries in the file table.
int TableSize();
// Closes every file of the table.
void CloseAll();

}  // namespace files
