// The headless platform's key scripts: one event per line, keys by name or by scan code.
#include "media/platform/headless/key_script.h"

#include <cstdlib>
#include <sstream>

#include "media/key_codes.h"

namespace platform {

namespace {

int KeyCodeByName(const std::string& name) {
  static const struct {
    const char* name;
    int code;
  } kKeys[] = {{"Space", DIK_SPACE}, {"Left", DIK_LEFT}, {"Right", DIK_RIGHT}, {"Up", DIK_UP},
               {"Down", DIK_DOWN},   {"S", DIK_S},       {"L", DIK_L},         {"Esc", DIK_ESCAPE}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.code;
  if (name.empty() || name.size() > 3) return -1;
  for (char c : name)
    if (c < '0' || c > '9') return -1;
  const int code = std::atoi(name.c_str());
  return code <= 255 ? code : -1;
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptedInput>* events, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string ms, what, key, extra;
    if (!(words >> ms)) continue;
    words >> what >> key >> extra;
    ScriptedInput e;
    char* end = nullptr;
    const unsigned long t = std::strtoul(ms.c_str(), &end, 10);
    bool ok = end && *end == '\0' && !ms.empty() && ms[0] != '-' && extra.empty();
    e.ms = uint32_t(t);
    if (ok && what == "down") e.kind = ScriptedInput::kDown;
    else if (ok && what == "up") e.kind = ScriptedInput::kUp;
    else if (ok && what == "blur" && key.empty()) e.kind = ScriptedInput::kBlur;
    else if (ok && what == "focus" && key.empty()) e.kind = ScriptedInput::kFocus;
    else if (ok && what == "close" && key.empty()) e.kind = ScriptedInput::kClose;
    else ok = false;
    if (ok && (e.kind == ScriptedInput::kDown || e.kind == ScriptedInput::kUp)) {
      e.code = KeyCodeByName(key);
      ok = e.code >= 0;
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(lineNo) + ": cannot read '" + line + "'";
      return false;
    }
    events->push_back(e);
  }
  return true;
}

}  // namespace platform
