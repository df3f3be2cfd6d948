// Runtime-internal access to the file table and the program folder (tests and drivers).
#pragma once

#include <string>

namespace files {

// Sets the folder that file names are resolved against; must end with '/'.
void SetProgramFolder(const std::string& folder);
// Number of entries in the file table.
int TableSize();
// Closes every file and forgets the table (a fresh start for tests).
void Reset();
// Makes a step of FileCommit report failure after doing it: "fsync", "close" or "rename" (the rename is
// then not done). For the faults a test cannot cause for real; Reset forgets them.
void FailStep(const std::string& step);

}  // namespace files
