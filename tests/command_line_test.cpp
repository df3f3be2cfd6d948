// The command line: a table of argument lists and what each asks for, and the texts printed.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using command_line::Action;
using texts::Language;
constexpr auto kEn = Language::kEnglish;
constexpr auto kDe = Language::kGerman;

TEST(CommandLineTest, EachArgumentListAsksForOneThing) {
  const struct {
    std::vector<std::string_view> args;
    Action action;
    bool windowed;
    std::string error;
    std::optional<Language> language = std::nullopt;
  } cases[] = {
      {{}, Action::kPlay, false, ""},
      {{"--window"}, Action::kPlay, true, ""},
      {{"--window", "--window"}, Action::kPlay, true, ""},
      {{"--win"}, Action::kPlay, true, ""},
      {{"--w"}, Action::kPlay, true, ""},
      {{"--help"}, Action::kHelp, false, ""},
      {{"--h"}, Action::kHelp, false, ""},
      {{"--version"}, Action::kVersion, false, ""},
      {{"--vers"}, Action::kVersion, false, ""},
      {{"--window", "--help"}, Action::kHelp, true, ""},
      // The first of help, version or a wrong argument decides.
      {{"--help", "--version"}, Action::kHelp, false, ""},
      {{"--version", "--bogus"}, Action::kVersion, false, ""},
      {{"--bogus", "--help"}, Action::kUsageError, false, "unknown option '--bogus'"},
      {{"--windows"}, Action::kUsageError, false, "unknown option '--windows'"},
      {{"-w"}, Action::kUsageError, false, "unknown option '-w'"},
      // -h is --help, the one short option; nothing else short is.
      {{"-h"}, Action::kHelp, false, ""},
      {{"--window", "-h", "--bogus"}, Action::kHelp, true, ""},
      {{"-hx"}, Action::kUsageError, false, "unknown option '-hx'"},
      {{"-h=1"}, Action::kUsageError, false, "unknown option '-h=1'"},
      {{"--", "-h"}, Action::kUsageError, false, "unexpected argument '-h'"},
      {{"-"}, Action::kUsageError, false, "unexpected argument '-'"},
      {{"level5"}, Action::kUsageError, false, "unexpected argument 'level5'"},
      {{"--window=yes"}, Action::kUsageError, false, "option '--window=yes' takes no value"},
      {{"--=x"}, Action::kUsageError, false, "unknown option '--=x'"},
      {{""}, Action::kUsageError, false, "unexpected argument ''"},
      {{"--"}, Action::kPlay, false, ""},
      {{"--window", "--"}, Action::kPlay, true, ""},
      {{"--", "--help"}, Action::kUsageError, false, "unexpected argument '--help'"},
      // Only the first "--" ends the options; a second one is an argument like any other.
      {{"--", "--"}, Action::kUsageError, false, "unexpected argument '--'"},
      {{"--window", "--", "--", "--help"}, Action::kUsageError, false, "unexpected argument '--'"},
      // The language: its value follows as the next argument or after '='; the last one given counts.
      {{"--lang", "en"}, Action::kPlay, false, "", kEn},
      {{"--lang=de"}, Action::kPlay, false, "", kDe},
      {{"--l", "de", "--window"}, Action::kPlay, true, "", kDe},
      {{"--lang", "de", "--lang=en"}, Action::kPlay, false, "", kEn},
      {{"--lang", "en", "--help"}, Action::kHelp, false, "", kEn},
      {{"--lang"}, Action::kUsageError, false, "option '--lang' needs a language: en or de"},
      {{"--lang", "fr"}, Action::kUsageError, false, "unknown language 'fr': en or de"},
      {{"--lang="}, Action::kUsageError, false, "unknown language '': en or de"},
      {{"--lang", "EN"}, Action::kUsageError, false, "unknown language 'EN': en or de"},
      {{"--lang", "--help"}, Action::kUsageError, false, "unknown language '--help': en or de"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const auto o = command_line::Parse(c.args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.windowed, c.windowed);
    EXPECT_EQ(o.error, c.error);
    if (c.action != Action::kUsageError) {
      EXPECT_EQ(o.language, c.language);
    }
  }
}

TEST(CommandLineTest, TheLocaleNamesTheLanguageInGettextsOrder) {
  const struct {
    const char* language;  // LANGUAGE
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  } cases[] = {
      // Nothing set: the C locale, whose texts are the game's own.
      {nullptr, nullptr, nullptr, nullptr, kDe},
      // Each locale variable alone.
      {nullptr, nullptr, nullptr, "C", kDe},
      {nullptr, nullptr, nullptr, "POSIX", kDe},
      {nullptr, nullptr, nullptr, "C.UTF-8", kDe},
      {nullptr, nullptr, nullptr, "de_AT.UTF-8", kDe},
      {nullptr, nullptr, nullptr, "de", kDe},
      {nullptr, nullptr, nullptr, "en_GB.UTF-8", kEn},
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", kEn},
      {nullptr, nullptr, nullptr, "da_DK.UTF-8", kEn},  // another language that begins with d
      {nullptr, nullptr, nullptr, "POSIX.UTF-8", kDe},
      {nullptr, nullptr, nullptr, "C@euro", kDe},
      {nullptr, nullptr, "de_AT.UTF-8", nullptr, kDe},
      {nullptr, nullptr, "fr_FR.UTF-8", nullptr, kEn},
      {nullptr, "en_GB.UTF-8", nullptr, nullptr, kEn},
      {nullptr, "C.UTF-8", nullptr, nullptr, kDe},
      // The first one set decides: LC_ALL above LC_MESSAGES above LANG; set but empty counts as unset.
      {nullptr, nullptr, "de_AT.UTF-8", "en_US.UTF-8", kDe},
      {nullptr, nullptr, "fr_FR.UTF-8", "de_AT.UTF-8", kEn},
      {nullptr, "C", nullptr, "en_GB.UTF-8", kDe},
      {nullptr, "en_GB.UTF-8", "de_AT.UTF-8", "de_AT.UTF-8", kEn},
      {nullptr, "de_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", kDe},
      {nullptr, "", "", "en_GB.UTF-8", kEn},
      {"", "", "", "de_DE.UTF-8", kDe},
      // LANGUAGE alone: the locale is C, where gettext does not ask LANGUAGE.
      {"en", nullptr, nullptr, nullptr, kDe},
      {"fr", nullptr, nullptr, nullptr, kDe},
      // Below the C locale itself LANGUAGE is not asked, whichever variable makes it C.
      {"en_GB", nullptr, nullptr, "C", kDe},
      {"en_GB", "POSIX", nullptr, "de_AT.UTF-8", kDe},
      {"en_GB", "C", nullptr, "en_GB.UTF-8", kDe},
      {"en_GB", nullptr, "C", "fr_FR.UTF-8", kDe},
      // Below any other locale it stands above the locale, C.UTF-8 included.
      {"en_GB", nullptr, nullptr, "C.UTF-8", kEn},
      {"de_AT", nullptr, nullptr, "C.UTF-8", kDe},
      {"en_GB", nullptr, nullptr, "de_AT.UTF-8", kEn},
      {"de_AT:en", "en_GB.UTF-8", nullptr, nullptr, kDe},
      {"en", nullptr, "de_AT.UTF-8", nullptr, kEn},
      {"fr_FR", nullptr, nullptr, "de_AT.UTF-8", kEn},  // no language of ours: English, as for fr_FR itself
      // Its first entry that names a language of the game decides; others are passed over.
      {"fr:de:en", nullptr, nullptr, "en_GB.UTF-8", kDe},
      {"fr:en:de", nullptr, nullptr, "de_AT.UTF-8", kEn},
      {"fr:C:en", nullptr, nullptr, "en_GB.UTF-8", kDe},  // gettext stops at C: the game's own texts
      {"fr:POSIX:en", nullptr, nullptr, "en_GB.UTF-8", kDe},
      {"en_GB:de", nullptr, nullptr, "de_AT.UTF-8", kEn},
      {":en", nullptr, nullptr, "de_AT.UTF-8", kEn},
      // Set but empty, or entries all empty: as unset.
      {"", nullptr, nullptr, "en_GB.UTF-8", kEn},
      {":", nullptr, nullptr, "de_AT.UTF-8", kDe},
  };
  for (const auto& c : cases) {
    const auto shown = [](const char* v) { return v ? std::string(v) : std::string("(unset)"); };
    SCOPED_TRACE("LANGUAGE=" + shown(c.language) + " LC_ALL=" + shown(c.lcAll) + " LC_MESSAGES=" +
                 shown(c.lcMessages) + " LANG=" + shown(c.lang));
    EXPECT_EQ(command_line::LocaleLanguage({c.language, c.lcAll, c.lcMessages, c.lang}), c.expected);
  }
}

TEST(CommandLineTest, TheLanguageIsLangElseTheKeptOneElseTheLocales) {
  const command_line::LocaleVariables english{nullptr, nullptr, nullptr, "en_GB.UTF-8"};
  const command_line::LocaleVariables c{nullptr, nullptr, nullptr, "C"};
  const struct {
    std::optional<Language> asked, kept;
    const command_line::LocaleVariables& locale;
    Language expected;
  } cases[] = {
      {std::nullopt, std::nullopt, english, kEn}, {std::nullopt, std::nullopt, c, kDe},
      {std::nullopt, kDe, english, kDe},          {std::nullopt, kEn, c, kEn},
      {kDe, kEn, english, kDe},                   {kEn, kDe, c, kEn},
      {kEn, std::nullopt, c, kEn},                {kDe, std::nullopt, english, kDe},
  };
  for (const auto& k : cases) EXPECT_EQ(command_line::ChosenLanguage(k.asked, k.kept, k.locale), k.expected);
  // The command line's --lang is what the rule takes as asked for.
  EXPECT_EQ(command_line::ChosenLanguage(command_line::Parse({"--lang", "en"}).language, kDe, c), kEn);
  EXPECT_EQ(command_line::ChosenLanguage(command_line::Parse({}).language, kEn, c), kEn);
}

TEST(CommandLineTest, TextsSayHowToPlayAndWhereTheSaveIs) {
  EXPECT_EQ(command_line::Usage(), "Usage: kolorundell [--window] [--lang en|de] [--help] [--version]\n");
  // regex_match has to cover the whole text, including the final newline. The last number may be
  // anything, so raising it does not break the test, while a change to 1.5 does.
  EXPECT_TRUE(std::regex_match(command_line::Version(), std::regex("kolorundell 1\\.5\\.[0-9]+\n")))
      << command_line::Version();
  const std::string help = command_line::Help("/home/p/.local/share/kolorundell/Kolorundell.txt");
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix without scanning the rest of the help.
  EXPECT_EQ(help.rfind(command_line::Usage(), 0), 0u) << "help starts with the usage";
  for (const char* part : {"--window", "--help", "--version", "Space", "Esc", "~/.local/share/kolorundell/",
                           "$XDG_DATA_HOME/kolorundell/", "Kolorundell.txt",
                           "This copy saves to: /home/p/.local/share/kolorundell/Kolorundell.txt\n"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(help.back(), '\n');
}

TEST(CommandLineTest, TheHelpNamesTheNewKeysAndTheOptionInEitherLanguage) {
  const std::string savedAt = "/home/p/.local/share/kolorundell/Kolorundell.txt";
  const struct {
    Language language;
    std::vector<const char*> parts;
  } cases[] = {
      {kEn, {"--lang", "en", "de", "-h, --help", "F1", "U, Backspace", "F11, Alt+Enter", "right click",
             "\n  M ", "\n  F2 ", "Kolorundell-best.txt", "$XDG_CONFIG_HOME/kolorundell/settings", "This copy saves to: ",
             "\n  R  ", "\n  H  "}},
      {kDe, {"--lang", "-h, --help", "Tasten:", "F1", "U, R\xC3\xBC" "cktaste", "F11, Alt+Eingabe", "Rechtsklick",
             "Leertaste", "\n  M ", "\n  F2 ", "Kolorundell-best.txt", "$XDG_DATA_HOME/kolorundell/",
             "$XDG_CONFIG_HOME/kolorundell/settings", "Diese Kopie speichert in: ", "\n  R  ", "\n  H  "}},
  };
  for (const auto& c : cases) {
    const std::string help = command_line::Help(savedAt, c.language);
    EXPECT_EQ(help.rfind(command_line::Usage(), 0), 0u);
    for (const char* part : c.parts) EXPECT_NE(help.find(part), std::string::npos) << part;
    EXPECT_NE(help.find(savedAt + "\n"), std::string::npos);
  }
  EXPECT_NE(command_line::Help(savedAt, kDe), command_line::Help(savedAt, kEn));
}

}  // namespace
