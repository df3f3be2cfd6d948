// Option matching by unambiguous prefix, the language rule, and the texts of --help and --version.
#include "app/command_line.h"

#include <cstdlib>

#include "kolorundell_version.h"

namespace command_line {
namespace {

// Turns the program's arguments and the locale's environment variables into plain values, and
// builds the texts the caller prints. Parse walks the arguments once, looks each option up through
// Named, and leaves at the first argument that decides the outcome, using Wrong for a failure. The
// language is settled separately: ChosenLanguage prefers an explicit choice, then a kept one, and
// falls back to LocaleLanguage, which reads only the variables it is handed. Nothing here prints,
// exits or keeps state between calls, so the caller acts on the results.
enum class Option { kWindow, kLang, kHelp, kVersion };
constexpr struct {
  std::string_view name;
  Option option;
} kOptions[] = {{"--window", Option::kWindow},
                {"--lang", Option::kLang},
                {"--help", Option::kHelp},
                {"--version", Option::kVersion}};

// Starts from fresh Options, so a language or --window read before the faulty argument is not
// carried into the result.
Options Wrong(std::string error) {
  Options wrong;
  wrong.action = Action::kUsageError;
  wrong.error = std::move(error);
  return wrong;
}

// The option `arg` names in full or by a prefix longer than "--"; the names differ in their first
// letter, so no prefix is ambiguous.
const Option* Named(std::string_view arg) {
  // The argument must be the prefix of the name, not the reverse: "--w" finds --window,
  // "--windows" finds nothing. The pointer returned points into the constant table and so stays
  // valid.
  for (const auto& o : kOptions)
    if (arg.size() > 2 && o.name.starts_with(arg)) return &o.option;
  return nullptr;
}

// Compares the whole value and its case, so "DE" and "de_DE" are refused here, although
// LocaleLanguage accepts "de_DE" from the environment.
std::optional<texts::Language> LanguageNamed(std::string_view value) {
  if (value == "en") return texts::Language::kEnglish;
  if (value == "de") return texts::Language::kGerman;
  return std::nullopt;
}

}  // namespace

// Since the first deciding argument returns at once, what follows it is not examined: "--help
// --bogus" gives the help, "--bogus --help" an error. Likewise "--lang de --help" carries German
// into the help, while "--help --lang de" does not.
Options Parse(const std::vector<std::string_view>& args) {
  Options result;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Only the first "--" is a separator; a second one falls through to the check for unexpected
    // arguments.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The one short option, as most programs take it.
    if (!optionsEnded && arg == "-h") {
      result.action = Action::kHelp;
      return result;
    }
    // Refuses the empty argument, a lone "-" and plain words, as well as everything after "--",
    // even "--window". The size test comes before arg[0] is read, which an empty view does not
    // allow.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') return Wrong("unexpected argument '" + std::string(arg) + "'");
    // For "--lang=de" the '=' is at 6, so Named sees "--lang". Without '=' the position is npos
    // and substr yields the whole argument.
    const size_t equals = arg.find('=');
    const Option* option = Named(arg.substr(0, equals));
    if (!option) return Wrong("unknown option '" + std::string(arg) + "'");
    if (*option == Option::kLang) {
      std::string_view value;
      // An '=' settles where the value is, even when nothing follows it: "--lang=" gives an empty
      // value, refused below. Otherwise the next argument is consumed whatever it looks like, so
      // "--lang --help" reports the unknown language '--help'.
      if (equals != std::string_view::npos) value = arg.substr(equals + 1);
      else if (i + 1 < args.size()) value = args[++i];
      else return Wrong("option '" + std::string(arg) + "' needs a language: en or de");
      // A repeated --lang overwrites the earlier one, so the last value read counts.
      result.language = LanguageNamed(value);
      if (!result.language) return Wrong("unknown language '" + std::string(value) + "': en or de");
      continue;
    }
    // --lang has already left this pass through continue, so this covers the options without a
    // value. It stands before the help and version branch so that "--help=x" is an error and does
    // not show the help.
    if (equals != std::string_view::npos) return Wrong("option '" + std::string(arg) + "' takes no value");
    if (*option == Option::kHelp || *option == Option::kVersion) {
      result.action = *option == Option::kHelp ? Action::kHelp : Action::kVersion;
      return result;
    }
    // Reached only by --window, by elimination: a new Option without its own branch above would
    // switch to the window too.
    result.windowed = true;
  }
  return result;
}

// The values must stand in the order the struct declares its members. The pointers are null for
// unset variables and refer to the environment's own memory, so a later change of the environment
// can invalidate them.
LocaleVariables LocaleVariables::OfThisProcess() {
  return {std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
}

// Works in two steps: pick the locale, then let LANGUAGE overrule it. With LANG=fr_FR.UTF-8,
// LANGUAGE=fr:de passes over "fr" and gives German; without LANGUAGE the same locale gives
// English.
texts::Language LocaleLanguage(const LocaleVariables& v) {
  std::string_view locale = "C";
  // The order of this list is the precedence. An empty value counts as unset, so LC_ALL="" lets
  // LANG=de_DE.UTF-8 through, while LC_ALL=C hides it.
  for (const char* value : {v.lcAll, v.lcMessages, v.lang})
    if (value && *value) {
      locale = value;
      break;
    }
  // gettext takes no translation for the C locale, so LANGUAGE is not asked there; "C.UTF-8" is a
  // locale of another name, below which it is.
  if (locale != "C" && locale != "POSIX" && v.language && *v.language) {
    bool anyEntry = false;
    for (std::string_view list = v.language; !list.empty();) {
      const size_t colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      // Drops the entry and its colon: "fr:de" leaves "de". The last entry has no colon, and the
      // list is then emptied exactly, since remove_prefix must not go past the end. The entry
      // remains valid because only the view shrinks.
      list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
      // Empty entries do not count, so a LANGUAGE of only colons leaves the decision to the
      // locale.
      if (entry.empty()) continue;
      anyEntry = true;
      // gettext stops at C or POSIX with the program's own texts, and passes over a language it has no
      // translation for.
      if (entry == "C" || entry == "POSIX" || entry.starts_with("de")) return texts::Language::kGerman;
      if (entry.starts_with("en")) return texts::Language::kEnglish;
    }
    // LANGUAGE named only languages the game lacks, and it still outranks the locale: LANGUAGE=fr
    // with LANG=de_DE gives English.
    if (anyEntry) return texts::Language::kEnglish;
  }
  // The suffixed forms matter here because "C.UTF-8" passes the test above: LANGUAGE=en makes it
  // English, but without a usable LANGUAGE it ends here as German.
  const bool cLocale = locale == "C" || locale == "POSIX" || locale.starts_with("C.") || locale.starts_with("C@") ||
                       locale.starts_with("POSIX.");
  return cLocale || locale.starts_with("de") ? texts::Language::kGerman : texts::Language::kEnglish;
}

// The locale is consulted only when both other choices are absent.
texts::Language ChosenLanguage(std::optional<texts::Language> asked, std::optional<texts::Language> kept,
                               const LocaleVariables& locale) {
  if (asked) return *asked;
  if (kept) return *kept;
  return LocaleLanguage(locale);
}

std::string Usage() { return "Usage: kolorundell [--window] [--lang en|de] [--help] [--version]\n"; }

// The German text spells its UTF-8 letters as byte escapes. A hex escape swallows every hex digit
// after it, so the literal is split where a letter such as c or e follows; joining those pieces
// would change the byte. Options and keys are listed in both languages, so a change to one text
// needs its counterpart in the other.
std::string Help(const std::string& savedAt, texts::Language language) {
  if (language == texts::Language::kGerman)
    return Usage() +
           "Ein Farbkreis-Puzzle. F\xC3\xBCnf Farbkreise bilden ein Plus: drehe sie, bis\n"
           "jeder \xC3\xA4u\xC3\x9F" "ere Kreis wieder ganz in seiner Farbe steht. Nach jedem gel\xC3\xB6sten Level wird\n"
           "einmal mehr gemischt.\n"
           "\n"
           "Optionen:\n"
           "  --window    in einem Fenster spielen statt im Vollbild\n"
           "  --lang SPR  Sprache aller Texte: en (Englisch) oder de (Deutsch); ohne die Option\n"
           "              die mit F2 gew\xC3\xA4hlte, sonst die des Locale (Deutsch f\xC3\xBCr de und C,\n"
           "              sonst Englisch)\n"
           "  -h, --help  diese Hilfe zeigen und beenden\n"
           "  --version   die Version zeigen und beenden\n"
           "\n"
           "Tasten:\n"
           "  Pfeiltasten        Farbkreis ausw\xC3\xA4hlen\n"
           "  Leertaste          gew\xC3\xA4hlten Farbkreis im Uhrzeigersinn drehen\n"
           "  U, R\xC3\xBC" "cktaste       letzten Zug zur\xC3\xBC" "cknehmen\n"
           "  R                  zur\xC3\xBC" "ckgenommenen Zug wieder machen\n"
           "  H                  Z\xC3\xBC" "ge bis zum Ziel und n\xC3\xA4" "chsten Farbkreis zeigen; nochmals: drehen\n"
           "  S                  Spielstand speichern\n"
           "  L                  gespeicherten Spielstand laden\n"
           "  F1                 Hilfe im Spiel zeigen oder schlie\xC3\x9F" "en (Z\xC3\xBCge, bester Level)\n"
           "  F11, Alt+Eingabe   zwischen Vollbild und Fenster wechseln\n"
           "  M                  Ton aus- und wieder einschalten\n"
           "  F2                 in der Hilfe: Sprache wechseln (Deutsch, Englisch)\n"
           "  Esc                Hilfe schlie\xC3\x9F" "en, sonst Spiel beenden (ohne Speichern)\n"
           "  Maus               Linksklick w\xC3\xA4hlt einen Farbkreis, auf dem gew\xC3\xA4hlten dreht er ihn;\n"
           "                     Rechtsklick nimmt den letzten Zug zur\xC3\xBC" "ck\n"
           "\n"
           "Spielstand: eine Datei, Kolorundell.txt, daneben der beste Level in Kolorundell-best.txt.\n"
           "Ein installiertes Spiel legt sie in $XDG_DATA_HOME/kolorundell/ ab (sonst\n"
           "~/.local/share/kolorundell/), ein Spiel aus seinem Build-Ordner in IMG/ neben dem Programm.\n"
           "Einstellungen (Bildschirm, Sprache, Ton) in $XDG_CONFIG_HOME/kolorundell/settings (sonst\n"
           "~/.config/kolorundell/settings), im Build-Ordner neben dem Spielstand.\n"
           "Diese Kopie speichert in: " +
           savedAt + "\n";
  // Every language other than German gets this text. `savedAt` is appended as it comes, so it may
  // be a path or a sentence saying why there is none.
  return Usage() +
         "A colour-wheel puzzle. Five wheels form a plus sign: turn them until each\n"
         "wheel shows one colour again. Every solved level is followed by a scramble one turn longer.\n"
         "\n"
         "Options:\n"
         "  --window    play in a resizable desktop window instead of full screen\n"
         "  --lang LANG the language of every text: en (English) or de (German); without it the\n"
         "              one chosen with F2, else the locale's (German for de and C, English\n"
         "              otherwise)\n"
         "  -h, --help  show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Keys:\n"
         "  Left, Right, Up, Down   select a wheel\n"
         "  Space                   turn the selected wheel clockwise\n"
         "  U, Backspace            take back the last turn\n"
         "  R                       make the turn taken back again\n"
         "  H                       show the turns left and the wheel to turn next; again: turn it\n"
         "  S                       save the game\n"
         "  L                       load the saved game\n"
         "  F1                      show or hide the help in the game (moves, best level)\n"
         "  F11, Alt+Enter          switch between full screen and a window\n"
         "  M                       switch the sound off and on again\n"
         "  F2                      in the help: switch the language (German, English)\n"
         "  Esc                     close the help, else leave the game (without saving)\n"
         "  Mouse                   a left click selects a wheel, on the selected one turns it;\n"
         "                          a right click takes back the last turn\n"
         "\n"
         "Saved game: one file, Kolorundell.txt, with the best level beside it in Kolorundell-best.txt.\n"
         "An installed game keeps them in $XDG_DATA_HOME/kolorundell/ (by default\n"
         "~/.local/share/kolorundell/); a game run from its build folder keeps them in IMG/ beside the\n"
         "program.\n"
         "Settings (screen mode, language, sound) are kept in $XDG_CONFIG_HOME/kolorundell/settings\n"
         "(by default ~/.config/kolorundell/settings), for a game run from its build folder beside the save.\n"
         "This copy saves to: " +
         savedAt + "\n";
}

// The explicit std::string makes the first + a string concatenation.
std::string Version() { return std::string("kolorundell ") + KOLORUNDELL_VERSION + "\n"; }

}  // namespace command_line
