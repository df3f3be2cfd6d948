// The program folder, the one path rule for the game's files, and the reader that takes a file in whole.
#include "media/storage/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "media/storage/data_layout.h"
#include "media/runtime.h"

namespace game_files {

std::string ExecutableFolder() {
  // readlink writes no terminating zero, so the string is built from the returned length. Cutting
  // after the last slash keeps it: "/usr/games/kolorundell" gives "/usr/games/".
  char path[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return "./";
  const std::string s(path, size_t(n));
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? std::string("./") : s.substr(0, slash + 1);
}

void SetProgramFolder(const std::string& folder) {
  std::string& f = runtime::Get().folder.programFolder;
  // Replacing an empty folder first keeps back() valid below, and keeps ProgramFolder from taking
  // the stored value for one not yet set.
  f = folder.empty() ? "./" : folder;
  if (f.back() != '/') f += '/';
}

// Storing an empty playerFolder still sets the optional, and ResolveGamePath then answers with no
// path instead of falling back to the data folder.
void UseLayout(const std::string& dataFolder, const std::string& playerFolder) {
  FolderState& state = runtime::Get().folder;
  state.dataFolder = dataFolder;
  state.playerFolder = playerFolder;
}

std::string ResolveGamePath(std::string_view name, FileUse use) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  const FolderState& state = runtime::Get().folder;
  if (use == FileUse::kPlayer && state.playerFolder) {
    if (state.playerFolder->empty()) return {};
    // Only the part after the last slash is kept: "IMG/Kolorundell.txt" with the player folder
    // "/p/" becomes "/p/Kolorundell.txt". With no player folder set, the name keeps its "IMG/"
    // below the data folder.
    const size_t slash = name.rfind('/');
    return *state.playerFolder + std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  }
  // value_or evaluates its argument even when dataFolder is set, so this call can also fill in
  // programFolder.
  return state.dataFolder.value_or(ProgramFolder()) + std::string(name);
}

namespace {

// Makes a missing folder of the player's (mode 0700); none set, or empty, is no folder to make. A folder
// that cannot be made shows when the file cannot be created in it.
void MakeFolderIfAny(const std::optional<std::string>& folder) {
  if (folder && !folder->empty()) (void)data_layout::MakeSaveFolder(*folder);
}

}  // namespace

void MakePlayerFolder() { MakeFolderIfAny(runtime::Get().folder.playerFolder); }

void UseSettingsFolder(const std::string& folder) { runtime::Get().folder.settingsFolder = folder; }

std::string SettingsPath() {
  const FolderState& state = runtime::Get().folder;
  // The "IMG/" counts only while no player folder is set; otherwise ResolveGamePath drops it.
  if (!state.settingsFolder) return ResolveGamePath(std::string("IMG/") + data_layout::kSettingsFileName, FileUse::kPlayer);
  return state.settingsFolder->empty() ? std::string() : *state.settingsFolder + data_layout::kSettingsFileName;
}

void MakeSettingsFolder() { MakeFolderIfAny(runtime::Get().folder.settingsFolder); }

namespace {

// What a file that is not a regular one is, in words.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "something";
  return std::string(kind) + ", not a regular file";
}

void Explain(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

// On success the caller owns the descriptor and must close it; on failure nothing stays open.
int OpenForReading(std::string_view name, FileUse use, LoadError* error, std::string* why) {
  const std::string path = ResolveGamePath(name, use);
  if (path.empty()) {
    *error = LoadError::kNotFound;
    Explain(why, "there is no folder for the player's files");
    return -1;
  }
  // O_NONBLOCK makes opening a FIFO without a writer return at once, so the type check below can
  // turn it down.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT || errno == ENOTDIR ? LoadError::kNotFound : LoadError::kUnreadable;
    Explain(why, std::strerror(errno));
    return -1;
  }
  // Asking the open descriptor, not the path, ties the check to the very file that will be read,
  // even if the name is replaced meanwhile.
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    *error = LoadError::kNotRegularFile;
    // This comes before close, which could overwrite the errno left by fstat.
    Explain(why, known ? NotRegular(info.st_mode) : std::string(std::strerror(errno)));
    close(fd);
    return -1;
  }
  *error = LoadError::kNone;
  Explain(why, "");
  return fd;
}

// An empty file counts as loaded: the result is kNone with no bytes.
LoadError ReadWhole(std::string_view name, FileUse use, size_t limit, std::string* bytes, std::string* why) {
  bytes->clear();
  LoadError error = LoadError::kNone;
  const int fd = OpenForReading(name, use, &error, why);
  if (fd < 0) return error;
  // Read to the end rather than trusting the size asked for beforehand. One byte past the limit tells a
  // file of exactly `limit` bytes from a longer one.
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = LoadError::kUnreadable;
      Explain(why, std::strerror(errno));
    }
    if (n <= 0) break;
    // The size never exceeds the limit here, so the subtraction cannot wrap. With a limit of 10
    // and 10 bytes held, one more byte is too many, while a read of 0 has already ended the loop.
    if (size_t(n) > limit - bytes->size()) {
      error = LoadError::kTooLarge;
      Explain(why, "longer than " + std::to_string(limit) + " bytes");
      break;
    }
    try {
      bytes->append(buffer, size_t(n));
    } catch (const std::bad_alloc&) {
      error = LoadError::kNoMemory;
      Explain(why, std::strerror(ENOMEM));
      break;
    }
  }
  close(fd);
  // A failure midway may leave earlier chunks behind; callers get either the whole file or
  // nothing.
  if (error != LoadError::kNone) bytes->clear();
  return error;
}

}  // namespace game_files

const std::string& ProgramFolder() {
  std::string& folder = runtime::Get().folder.programFolder;
  // SetProgramFolder fills the very string that `folder` refers to and never leaves it empty, so
  // the executable is looked up at most once per runtime state unless that string is emptied.
  if (folder.empty()) game_files::SetProgramFolder(game_files::ExecutableFolder());
  return folder;
}

LoadResult FileReadAll(const char* name, size_t limit, std::string* bytes) {
  // A null name becomes "", which resolves to a folder and fails as kNotRegularFile if that folder
  // opens, or to no path and kNotFound when the player folder is empty.
  return {game_files::ReadWhole(name ? name : "", game_files::FileUse::kPlayer, limit, bytes,
                                &runtime::Get().files.failureReason)};
}

std::string FilePlayerPath(const char* name) {
  return game_files::ResolveGamePath(name ? name : "", game_files::FileUse::kPlayer);
}

const char* LoadErrorText(LoadError error) {
  switch (error) {
    case LoadError::kNone: return "loaded";
    case LoadError::kNotFound: return "file not found";
    case LoadError::kNotRegularFile: return "not a regular file";
    case LoadError::kUnreadable: return "unreadable";
    case LoadError::kEmpty: return "empty";
    case LoadError::kTooLarge: return "too large";
    case LoadError::kTruncated: return "truncated";
    case LoadError::kNotBmp: return "not a BMP file";
    case LoadError::kNotWave: return "not a WAVE file";
    case LoadError::kUnsupportedFormat: return "unsupported format";
    case LoadError::kNoScreen: return "no 16-bit screen to convert it to";
    case LoadError::kNoSlot: return "no such slot";
    case LoadError::kNoMemory: return "out of memory";
  }
  // Reached only by a value outside the listed cases; having no default label lets compilers warn
  // about an enumerator left out.
  return "unknown error";
}
