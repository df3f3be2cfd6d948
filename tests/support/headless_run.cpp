// Test support: runs the headless driver as a child process and reads back its event log.
#include "tests/support/headless_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_runtime.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::vector<LogEvent> HeadlessResult::Of(const std::string& kind, const std::string& rest) const {
  std::vector<LogEvent> out;
  for (const auto& e : events)
    if (e.kind == kind && (rest.empty() || e.rest == rest)) out.push_back(e);
  return out;
}

std::string FreshProgramDir() {
  const std::string dir = TempDir();
  fs::create_directories(dir + "IMG");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(BinaryDir() + "/IMG", ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "Kolorundell.txt" || !entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), dir + "IMG/" + name, fs::copy_options::overwrite_existing, ec);
  }
  return dir;
}

HeadlessResult RunHeadless(const HeadlessRun& run) {
  HeadlessResult result;
  result.dir = run.dir.empty() ? FreshProgramDir() : run.dir;
  const std::string work = TempDir();
  const std::string keysPath = work + "keys.txt";
  const std::string logPath = work + "log.txt";
  const std::string errPath = work + "stderr.txt";
  std::ofstream(keysPath) << run.keys;

  std::string cmd = Quote(BinaryDir() + "/kolorundell-headless") + " --dir " + Quote(result.dir) +
                    " --keys " + Quote(keysPath) + " --log " + Quote(logPath);
  if (run.seeded) cmd += " --seed " + std::to_string(run.seed);
  if (run.untilMs >= 0) cmd += " --until " + std::to_string(run.untilMs);
  for (const auto& [ms, file] : run.shots) cmd += " --shot " + Quote(std::to_string(ms) + ":" + file);
  cmd += " 2>" + Quote(errPath);
  if (!run.startFolder.empty()) cmd = "cd " + Quote(run.startFolder) + " && " + cmd;

  const int status = std::system(cmd.c_str());
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.stderrText = ReadFile(errPath);

  std::istringstream log(ReadFile(logPath));
  std::string line;
  while (std::getline(log, line)) {
    LogEvent e;
    std::istringstream words(line);
    words >> e.ms >> e.kind;
    std::getline(words, e.rest);
    if (!e.rest.empty() && e.rest.front() == ' ') e.rest.erase(0, 1);
    result.events.push_back(e);
  }
  return result;
}

}  // namespace test_support
