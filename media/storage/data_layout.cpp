// The data folder's candidates in order, the XDG rule for the save, and making the save folder.
#include "media/storage/data_layout.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace data_layout {
namespace {

constexpr const char* kName = "kolorundell";

// `path` with "." and ".." taken out and a '/' at the end. The program folder is a real path, so
// taking out ".." by name leads where the file system would.
std::string Folder(const std::filesystem::path& path) {
  std::string s = path.lexically_normal().string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// Our folder below the XDG base folder `xdgHome`, else below $HOME/`homeDefault`, else none.
std::string XdgFolderOfInstalled(const std::string& xdgHome, const Environment& env, const char* homeDefault) {
  // The XDG Base Directory rules ignore a relative XDG_DATA_HOME or XDG_CONFIG_HOME. A relative HOME
  // is no home either: taken as it stands, the files would land below whatever folder the game was
  // started in.
  if (!xdgHome.empty() && xdgHome.front() == '/') return Folder(std::filesystem::path(xdgHome) / kName);
  if (!env.home.empty() && env.home.front() == '/')
    return Folder(std::filesystem::path(env.home) / homeDefault / kName);
  return "";
}

}  // namespace

bool FolderExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Environment Environment::OfThisProcess() {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
  return {home ? home : "", xdg ? xdg : "", xdgConfig ? xdgConfig : ""};
}

std::string Lookup::FailureMessage() const {
  std::string m = "cannot find the game's data; looked for";
  for (size_t i = 0; i < lookedAt.size(); ++i) m += (i == 0 ? " " : ", ") + lookedAt[i];
  return m;
}

Lookup FindLayout(const std::string& programFolder, const FolderProbe& exists, const Environment& env) {
  const std::filesystem::path program(Folder(programFolder));
  std::vector<std::string> candidates = {Folder(program), Folder(program / ".." / "share" / kName)};
  if (program.lexically_normal().parent_path().filename() == "games")
    candidates.push_back(Folder(program / ".." / "share" / "games" / kName));
  Lookup lookup;
  for (size_t i = 0; i < candidates.size(); ++i) {
    lookup.lookedAt.push_back(candidates[i] + "IMG/");
    if (!exists(lookup.lookedAt.back())) continue;
    const bool installed = i > 0;
    const std::string& beside = lookup.lookedAt.back();
    lookup.layout = Layout{installed, candidates[i],
                           installed ? XdgFolderOfInstalled(env.xdgDataHome, env, ".local/share") : beside,
                           installed ? XdgFolderOfInstalled(env.xdgConfigHome, env, ".config") : beside};
    break;
  }
  return lookup;
}

bool MakeSaveFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::string path;
  for (const auto& part : std::filesystem::path(folder).lexically_normal()) {
    path = (std::filesystem::path(path) / part).string();
    if (part == "/" || part.empty()) continue;
    if (mkdir(path.c_str(), 0700) == 0) {
      // The mode asked of mkdir passes through the umask; the save's folder is private regardless.
      if (chmod(path.c_str(), 0700) != 0) return false;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return FolderExists(folder);
}

}  // namespace data_layout
