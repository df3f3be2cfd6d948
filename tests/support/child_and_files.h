// Test support: a test body run in a child process, and whole files written and read back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Runs `body` in a child process (for limits and signals that must not reach the other tests). Its exit
// code; 128 + the signal's number when a signal ended it, as a shell tells; -1 when it could not run.
int InChild(const std::function<int()>& body);
// The same, with what the child wrote to stderr in `stderrText` (through a pipe, which neither a file
// size limit nor a full disk stops).
int InChild(const std::function<int()>& body, std::string* stderrText);

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// Writes `bytes` as the whole file at `path`; a file that cannot be written fails the test.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace test_support
