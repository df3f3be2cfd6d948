// The headless platform's key scripts: one event per line, keys by name or by scan code.
#include "media/platform/headless/key_script.h"

#include <sstream>

#include "media/interface.h"
#include "media/key_codes.h"

namespace platform {

namespace {

// Turns script text into timed input events, one line at a time. Each line is stripped of its
// comment, split into words, matched to an event kind, and its key, button or coordinates are then
// resolved by the small helpers, which report an unreadable word by -1 or false. The first bad
// line ends the reading. Key names match exactly, case included, and are tried before numbers.
int KeyCodeByName(const std::string& name) {
  static const struct {
    const char* name;
    int code;
  } kKeys[] = {{"Space", DIK_SPACE}, {"Left", DIK_LEFT}, {"Right", DIK_RIGHT}, {"Up", DIK_UP},
               {"Down", DIK_DOWN},   {"S", DIK_S},       {"L", DIK_L},         {"Esc", DIK_ESCAPE},
               {"F11", DIK_F11},     {"Alt", DIK_LMENU}, {"Enter", DIK_RETURN}, {"H", DIK_H},
               {"R", DIK_R},         {"U", DIK_U}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.code;
  // The range matches the 256-entry key tables, so "57" gives 57 while "256" gives -1.
  int64_t code = -1;
  return ReadDecimal(name, 0, 255, &code) == DecimalFault::kNone ? int(code) : -1;
}

int ButtonByName(const std::string& name) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  return -1;
}

// A frame coordinate: a whole number, negative or past the frame's edge for a pointer off the picture.
bool ParseCoordinate(const std::string& word, int* out) {
  int64_t v = 0;
  if (ReadDecimal(word, -99999, 99999, &v) != DecimalFault::kNone) return false;
  *out = int(v);
  return true;
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptedInput>* events, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Cut before splitting, so words in a comment never count as surplus ones.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string ms, what, key, second, extra;
    // A blank or comment-only line holds no word and is skipped, though it still counts in lineNo.
    if (!(words >> ms)) continue;
    words >> what >> key >> second >> extra;
    ScriptedInput e;
    int64_t t = 0;
    // A fifth word spoils any line: "30 move 5 6 7" leaves "7" in `extra`.
    bool ok = ReadDecimal(ms, 0, UINT32_MAX, &t) == DecimalFault::kNone && extra.empty();
    e.ms = uint32_t(t);
    // Only `move` takes two words after its kind.
    if (what != "move" && !second.empty()) ok = false;
    if (ok && what == "move") e.kind = ScriptedInput::kMove;
    else if (ok && what == "down") e.kind = ScriptedInput::kDown;
    else if (ok && what == "up") e.kind = ScriptedInput::kUp;
    else if (ok && what == "blur" && key.empty()) e.kind = ScriptedInput::kBlur;
    else if (ok && what == "focus" && key.empty()) e.kind = ScriptedInput::kFocus;
    else if (ok && what == "close" && key.empty()) e.kind = ScriptedInput::kClose;
    else if (ok && what == "leave" && key.empty()) e.kind = ScriptedInput::kLeave;
    else if (ok && what == "press") e.kind = ScriptedInput::kPress;
    else if (ok && what == "release") e.kind = ScriptedInput::kRelease;
    else ok = false;
    // The kind must be settled first, since it decides whether `key` names a key, a button or a
    // coordinate.
    if (ok && (e.kind == ScriptedInput::kDown || e.kind == ScriptedInput::kUp)) {
      e.code = KeyCodeByName(key);
      ok = e.code >= 0;
    }
    if (ok && e.kind == ScriptedInput::kMove) ok = ParseCoordinate(key, &e.x) && ParseCoordinate(second, &e.y);
    if (ok && (e.kind == ScriptedInput::kPress || e.kind == ScriptedInput::kRelease)) {
      e.code = ButtonByName(key);
      ok = e.code >= 0;
    }
    if (!ok) {
      // The quoted line has already lost its comment.
      if (error) *error = "line " + std::to_string(lineNo) + ": cannot read '" + line + "'";
      return false;
    }
    // Events keep the script's order; nothing here sorts them by time, and those added before a
    // bad line stay.
    events->push_back(e);
  }
  return true;
}

}  // namespace platform
