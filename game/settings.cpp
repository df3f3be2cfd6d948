// The settings file's lines, its reading at start-up, and the keys that change a setting: M and F2.
#include "game/settings.h"

#include <cstdio>

#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"

namespace settings {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Sets the value of one known key; false for a value the key does not take. Keys of other versions of
// the game are left alone, so that a newer game's file does not count as damaged here.
bool Take(std::string_view key, std::string_view value, Settings* s) {
  if (key == "screen") {
    if (value != "window" && value != "full") return false;
    s->windowed = value == "window";
  } else if (key == "language") {
    if (value != "de" && value != "en") return false;
    s->language = value == "en" ? texts::Language::kEnglish : texts::Language::kGerman;
  } else if (key == "sound") {
    if (value != "on" && value != "off") return false;
    s->soundOn = value == "on";
  }
  return true;
}

}  // namespace

std::optional<Settings> Parse(std::string_view bytes) {
  Settings s;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = Trimmed(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty() || !Take(key, Trimmed(line.substr(equals + 1)), &s)) return std::nullopt;
  }
  return s;
}

std::string Format(const Settings& s) {
  std::string out;
  if (s.windowed) out += *s.windowed ? "screen=window\n" : "screen=full\n";
  if (s.language) out += *s.language == texts::Language::kEnglish ? "language=en\n" : "language=de\n";
  out += s.soundOn ? "sound=on\n" : "sound=off\n";
  return out;
}

Kept Read() {
  std::string bytes;
  const LoadResult read = SettingsReadAll(kMaxFileBytes, &bytes);
  Kept kept;
  if (read.error == LoadError::kNotFound) return kept;
  const std::optional<Settings> parsed = read ? Parse(bytes) : std::nullopt;
  if (parsed) {
    kept.settings = *parsed;
    kept.found = Found::kRead;
    return kept;
  }
  // A file far too long to be ours is as damaged as one with a wrong line; a folder or a FIFO in its
  // place, or one we may not read, is unreadable.
  kept.found = read || read.error == LoadError::kTooLarge ? Found::kDamaged : Found::kUnreadable;
  const std::string path = SettingsPath();
  if (kept.found == Found::kDamaged)
    std::fprintf(stderr, "kolorundell: the settings in %s are damaged; the game starts with its default settings\n",
                 path.c_str());
  else
    std::fprintf(stderr, "kolorundell: the settings in %s cannot be read (%s); the game starts with its default settings\n",
                 path.c_str(), LoadErrorText(read.error));
  return kept;
}

}  // namespace settings

void Game::TakeSettings(const settings::Kept& kept, bool greetIfNew) {
  settings = kept.settings;
  // Where there is no place for the file, nothing could remember that the greeting was shown.
  greetNewPlayer = greetIfNew && kept.found == settings::Found::kMissing && !SettingsPath().empty();
}

void Game::UseLanguage(texts::Language chosen) {
  language = chosen;
  text = &texts::For(chosen);
}

void Game::UseSettings() {
  SoundSetMuted(!settings.soundOn);
  greetingDue = greetNewPlayer;
  // Made now, so that the greeting shows on the first start only.
  if (greetNewPlayer) WriteSettings();
  greetNewPlayer = false;
}

void Game::KeepSettings(const settings::Settings& changed) {
  if (changed == settings) return;
  settings = changed;
  WriteSettings();
}

void Game::WriteSettings() {
  if (SettingsWrite(settings::Format(settings))) return;
  const std::string path = SettingsPath();
  if (!path.empty())
    std::fprintf(stderr, "kolorundell: cannot write the settings to %s; they last until the game ends\n", path.c_str());
}

void Game::HandleSettingsKeys(bool live) {
  // The first pass that reads keys comes after the first level's scramble: the greeting's three
  // seconds are all on the playing screen.
  if (greetingDue) {
    greetingDue = false;
    ShowNotice(text->helpHint);
  }
  settings::Settings changed = settings;
  // The help panel stands in front of the game: its keys, M among them, wait until it is closed.
  if (live && KeyWentDown(DIK_M)) {
    changed.soundOn = !settings.soundOn;
    SoundSetMuted(!changed.soundOn);
    ShowNotice(changed.soundOn ? text->soundOn : text->soundOff);
  }
  // F2 is the help's own key: it switches every text of the game at once. Whether the panel is in
  // front was decided for the whole poll, so the F1 that opens the panel and F2 do not act together.
  if (!live && helpOpen && KeyWentDown(DIK_F2)) {
    UseLanguage(language == texts::Language::kEnglish ? texts::Language::kGerman : texts::Language::kEnglish);
    changed.language = language;
  }
  KeepSettings(changed);
}
