// Test support: picking events out of a run, and the headless driver run in a shell with its log read back.
#include "tests/support/headless_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/child_and_files.h"
#include "tests/support/test_runtime.h"

namespace fs = std::filesystem;

namespace test_support {

// Builds a shell command for the headless driver, runs it to its end and turns the log it wrote
// into events that a test can query. RunKeys fills a HeadlessRun for RunHeadless, which writes the
// key script to a temporary file, quotes the paths and leaves the launch to RunDriver. Unless the
// run names a folder, it plays in a fresh copy of the build's IMG folder, without the saves of
// earlier runs.
std::vector<HeadlessEvent> Select(const std::vector<HeadlessEvent>& events, EventKind kind, std::string_view detail,
                                  size_t from) {
  std::vector<HeadlessEvent> out;
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind && (detail.empty() || events[i].detail == detail)) out.push_back(events[i]);
  return out;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single-quoted shell word cannot hold a quote, so each one closes the word, adds an escaped
    // quote and opens it again: a'b becomes 'a'\''b'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string FreshProgramDir() {
  const std::string dir = TempDir();
  fs::create_directories(dir + "IMG");
  std::error_code ec;
  // With `ec`, a build folder that has no IMG gives an empty range instead of an exception.
  for (const auto& entry : fs::directory_iterator(BinaryDir() + "/IMG", ec)) {
    const std::string name = entry.path().filename().string();
    // The player's files a run in the build folder left there (the save, the best level, the
    // settings) are not data.
    if (name.starts_with("Kolorundell") || name.starts_with("settings") || !entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), dir + "IMG/" + name, fs::copy_options::overwrite_existing, ec);
  }
  return dir;
}

std::string FreshProgramDirWithGame() {
  const std::string dir = FreshProgramDir();
  fs::copy_file(BinaryDir() + "/kolorundell", dir + "kolorundell");
  std::ofstream(dir + "IMG/settings") << "sound=on\n";
  return dir;
}

int RunDriver(const std::string& startIn, const std::string& args, std::string* stderrText,
              const std::string& locale) {
  const std::string errPath = TempDir() + "stderr.txt";
  // `locale` and `args` stay unquoted so that the shell splits them into words. If the cd fails,
  // && keeps the driver from starting and the status is that of cd.
  const std::string cmd = "cd " + Quote(startIn) + " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + locale +
                          " " + Quote(BinaryDir() + "/kolorundell-headless") + " " + args + " 2>" + Quote(errPath);
  const int status = std::system(cmd.c_str());
  if (stderrText) *stderrText = ReadBytes(errPath);
  // std::system returns a wait status, not the exit code; -1 also covers a shell that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HeadlessResult RunHeadless(const HeadlessRun& run) {
  HeadlessResult result;
  result.dir = run.dir.empty() ? FreshProgramDir() : run.dir;
  const std::string work = TempDir();
  const std::string keysPath = work + "keys.txt";
  const std::string logPath = work + "log.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the driver opens it.
  std::ofstream(keysPath) << run.keys;

  std::string args = "--dir " + Quote(result.dir) + " --keys " + Quote(keysPath) + " --log " + Quote(logPath);
  if (run.seeded) args += " --seed " + std::to_string(run.seed);
  // 0 is a real limit and is passed on; only a negative value leaves the option out.
  if (run.untilMs >= 0) args += " --until " + std::to_string(run.untilMs);
  if (!run.language.empty()) args += " --lang " + Quote(run.language);
  for (const auto& [ms, file] : run.shots) args += " --shot " + Quote(std::to_string(ms) + ":" + file);
  result.exitStatus = RunDriver(run.startFolder.empty() ? work : run.startFolder, args, &result.stderrText, run.locale);

  std::istringstream log(ReadBytes(logPath));
  std::string line;
  while (std::getline(log, line)) {
    const auto e = platform::ParseLogLine(line);
    // A line that does not parse fails the test, but reading goes on, so the later events are
    // still there.
    EXPECT_TRUE(e) << "not an event: " << line;
    if (e) result.events.push_back(*e);
  }
  return result;
}

HeadlessResult RunKeys(const std::string& keys, int64_t untilMs) {
  HeadlessRun run;
  run.keys = keys;
  run.untilMs = untilMs;
  return RunHeadless(run);
}

}  // namespace test_support
