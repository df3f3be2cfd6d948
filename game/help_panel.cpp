// The help panel over the playing screen: the goal, every key and click, the moves, the best level, the save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/help_panel.h"

#include "game/game.h"
#include "game/save_format.h"
#include "media/interface.h"

namespace {

// The panel fills most of the 800 x 600 frame and leaves the banner's lower edge and the level line
// around it in view, so the game beneath still shows.
constexpr int32_t kLeft = 90, kTop = 76, kWidth = 620, kHeight = 456;
constexpr int32_t kTextX = kLeft + 24, kValueX = kLeft + 200;
struct Colour {
  int32_t r, g, b;
};
constexpr Colour kPanel = {16, 20, 44};     // a dark night blue, quieter than the black around it
constexpr Colour kBorder = {255, 255, 0};   // the yellow of the game's texts
constexpr Colour kHeading = {255, 255, 0};
constexpr Colour kBody = {232, 232, 232};

struct Line {
  const char* key;    // yellow, at the left; null for none
  const char* value;  // light, beside it
};

constexpr size_t kKeyCount = 10;

struct HelpTexts {
  const char* title;
  const char* goal[2];
  const char* keysHeading;
  Line keys[kKeyCount];
  // The key column of `keys` while a game controller is plugged in, naming its buttons too; null where
  // no button does the key's work.
  const char* withGamepad[kKeyCount];
  const char* mouseHeading;
  Line mouse[2];
  const char* moves;
  const char* best;
  const char* savedAt;
  const char* nowhere;
  const char* closing;
  const char* otherLanguage;  // F2's line, named in the language it switches to
};

// In Windows-1252, as every text the game draws.
constexpr HelpTexts kGermanHelp = {
    "Kolorundell \x96 Hilfe",
    {"Ziel: Drehe die Farbkreise, bis jedes Feld eines \xE4u\xDF" "eren Kreises die Farbe",
     "seiner Mitte tr\xE4gt. Nach jedem gel\xF6sten Level wird einmal mehr gemischt."},
    "Tasten",
    {{"Pfeiltasten", "Farbkreis ausw\xE4hlen"},
     {"Leertaste", "gew\xE4hlten Farbkreis im Uhrzeigersinn drehen"},
     {"H", "k\xFCrzesten Weg zeigen; nochmals H: seinen Zug machen"},
     {"U, R\xFC" "cktaste", "letzten Zug zur\xFC" "cknehmen"},
     {"R", "zur\xFC" "ckgenommenen Zug wiederholen"},
     {"S / L", "Spielstand speichern / laden"},
     {"F1", "diese Hilfe zeigen oder schlie\xDF" "en"},
     {"F11, Alt+Eingabe", "zwischen Vollbild und Fenster wechseln"},
     {"M", "Ton aus- und wieder einschalten"},
     {"Esc", "Hilfe schlie\xDF" "en, sonst Spiel ohne Speichern beenden"}},
    {"Pfeiltasten, Steuerkreuz", "Leertaste, A", "H, X", "U, R\xFC" "cktaste, B", nullptr, nullptr, "F1, Y, Start", nullptr,
     nullptr, "Esc, Back"},
    "Maus",
    {{"Linksklick", "w\xE4hlt einen Farbkreis, auf dem gew\xE4hlten dreht er ihn"},
     {"Rechtsklick", "nimmt den letzten Zug zur\xFC" "ck"}},
    "Z\xFCge in diesem Level: ",
    "Bester Level: ",
    "Spielstand:",
    "nirgends (kein Ordner f\xFCr Spielst\xE4nde)",
    "F1 oder Esc schlie\xDF" "t die Hilfe.",
    "F2: English",
};

constexpr HelpTexts kEnglishHelp = {
    "Kolorundell \x96 Help",
    {"Goal: turn the wheels until every tile of each outer wheel has the colour",
     "of its hub. Each solved level is followed by a scramble one turn longer."},
    "Keys",
    {{"Arrow keys", "choose a wheel"},
     {"Space", "turn the chosen wheel clockwise"},
     {"H", "show the shortest way; H again makes its next turn"},
     {"U, Backspace", "take back your last turn"},
     {"R", "redo the turn you took back"},
     {"S / L", "save the game / load the saved game"},
     {"F1", "show or hide this help"},
     {"F11, Alt+Enter", "switch between full screen and a window"},
     {"M", "switch the sound off and on again"},
     {"Esc", "close this help, otherwise quit without saving"}},
    {"Arrow keys, D-pad", "Space, A", "H, X", "U, Backspace, B", nullptr, nullptr, "F1, Y, Start", nullptr, nullptr,
     "Esc, Back"},
    "Mouse",
    {{"Left click", "on a wheel chooses it, on the chosen wheel turns it"},
     {"Right click", "takes back your last turn"}},
    "Moves this level: ",
    "Best level: ",
    "Saved game:",
    "nowhere (no folder for saved games)",
    "Press F1 or Esc to close the help.",
    "F2: Deutsch",
};

// The first slot after the game's images.
constexpr int32_t kPanelSprite = kGameImageCount;

// Whether the panel's ground sprite is there, made now if it is not.
bool PanelGroundReady() {
  if (SpriteWidth(kPanelSprite) == kWidth && SpriteHeight(kPanelSprite) == kHeight) return true;
  if (!SpriteCreate(kPanelSprite, kWidth, kHeight)) return false;
  TargetSelect(kPanelSprite);
  ScreenClear(kPanel.r, kPanel.g, kPanel.b);
  TargetSelect(-1);
  SpriteSetColorKey(kPanelSprite, 255, 0, 255);
  return true;
}

void Text(int32_t x, int32_t y, const Colour& c, const std::string& text) {
  DrawFrontColor(c.r, c.g, c.b);
  DrawMoveTo(x, y);
  DrawString(text);
}

// 18 pixels apart, as the control lines of the playing screen, so that every key finds room.
void Lines(const Line* lines, size_t count, int32_t* y) {
  for (size_t i = 0; i < count; ++i, *y += 18) {
    Text(kTextX + 12, *y, kHeading, lines[i].key);
    Text(kValueX, *y, kBody, lines[i].value);
  }
}

}  // namespace

namespace help_panel {

std::string DrawablePath(const std::string& utf8) {
  // Latin-1 letters (a home folder with umlauts) keep their byte; anything else beyond ASCII shows as '?'.
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += char(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      const unsigned code = (unsigned(b & 0x1F) << 6) | (next & 0x3F);
      out += code >= 0xA0 ? char(code) : '?';
    } else if ((b & 0xC0) != 0x80) {
      out += '?';  // the lead byte of a longer sequence, or a stray byte; continuation bytes are left out
    }
  }
  // The panel's text width holds about 75 characters; a longer path keeps its end, where the file is.
  if (out.size() > kMaxPathChars) out = "..." + out.substr(out.size() - (kMaxPathChars - 3));
  return out;
}

}  // namespace help_panel

void Game::DrawHelpPanel() {
  const HelpTexts& help = language == texts::Language::kEnglish ? kEnglishHelp : kGermanHelp;
  // The ground is a sprite of the panel's colour, made at the first opening (and again should the
  // screen have let it go), so each frame copies its rows instead of plotting them.
  if (PanelGroundReady()) SpriteDrawKeyed(kPanelSprite, kLeft, kTop);
  DrawBegin(ScreenDrawContext());
  DrawFrontColor(kBorder.r, kBorder.g, kBorder.b);
  for (int32_t inset : {0, 1}) {
    const int32_t l = kLeft + inset, t = kTop + inset, r = kLeft + kWidth - 1 - inset, b = kTop + kHeight - 1 - inset;
    // A line leaves out its end point, so each reaches one past the corner it closes.
    DrawLine(l, t, r - l + 1, 0);
    DrawLine(l, b, r - l + 1, 0);
    DrawLine(l, t, 0, b - t + 1);
    DrawLine(r, t, 0, b - t + 1);
  }
  DrawBackColor(kPanel.r, kPanel.g, kPanel.b);

  int32_t y = kTop + 14;
  Text(kTextX, y, kHeading, help.title);
  // A thin rule under the title, in a dimmed yellow.
  DrawFrontColor(128, 128, 40);
  DrawLine(kTextX, y + 22, kWidth - 48, 0);
  y += 30;
  for (const char* line : help.goal) {
    Text(kTextX, y, kBody, line);
    y += 18;
  }
  // The gaps are as narrow as keep the parts apart: ten keys, the mouse and the save fill the panel.
  y += 8;
  Text(kTextX, y, kHeading, help.keysHeading);
  y += 20;
  Line keys[kKeyCount];
  const bool gamepad = GamepadConnected() != 0;
  for (size_t i = 0; i < kKeyCount; ++i) {
    keys[i] = help.keys[i];
    if (gamepad && help.withGamepad[i]) keys[i].key = help.withGamepad[i];
  }
  Lines(keys, kKeyCount, &y);
  y += 6;
  Text(kTextX, y, kHeading, help.mouseHeading);
  y += 20;
  Lines(help.mouse, std::size(help.mouse), &y);
  y += 10;
  Text(kTextX, y, kBody, help.moves + IntToText(MoveCount()));
  Text(kValueX + 180, y, kBody, help.best + IntToText(bestLevel));
  y += 22;
  const std::string saveAt = FilePlayerPath(save_format::kFileName);
  Text(kTextX, y, kHeading, help.savedAt);
  y += 18;
  Text(kTextX + 12, y, kBody, saveAt.empty() ? help.nowhere : help_panel::DrawablePath(saveAt));
  Text(kTextX, kTop + kHeight - 30, kHeading, help.closing);
  Text(kLeft + kWidth - 130, kTop + kHeight - 30, kHeading, help.otherLanguage);
  DrawEnd();
}
