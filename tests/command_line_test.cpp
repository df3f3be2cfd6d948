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
      {{"-h"}, Action::kUsageError, false, "unknown option '-h'"},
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

TEST(CommandLineTest, TheHelpFollowsLangElseTheLocale) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, kEn},
      {nullptr, nullptr, "de_DE.UTF-8", kDe},
      {nullptr, nullptr, "de", kDe},
      {nullptr, nullptr, "en_GB.UTF-8", kEn},
      {nullptr, "de_AT.UTF-8", "en_US.UTF-8", kDe},
      {"C", nullptr, "de_DE.UTF-8", kEn},  // LC_ALL, when set, stands above the others
      {"de_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", kDe},
      {"", "", "de_DE.UTF-8", kDe},  // set but empty counts as unset
      {nullptr, nullptr, "fr_FR.UTF-8", kEn},
      {nullptr, nullptr, "C.UTF-8", kEn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(command_line::LocaleLanguage(c.lcAll, c.lcMessages, c.lang), c.expected);
  }
  EXPECT_EQ(command_line::HelpLanguage(command_line::Parse({"--lang", "en"}), kDe), kEn);
  EXPECT_EQ(command_line::HelpLanguage(command_line::Parse({}), kDe), kDe);
}

TEST(CommandLineTest, TextsSayHowToPlayAndWhereTheSaveIs) {
  EXPECT_EQ(command_line::Usage(), "Usage: kolorundell [--window] [--lang en|de] [--help] [--version]\n");
  EXPECT_TRUE(std::regex_match(command_line::Version(), std::regex("kolorundell 1\\.5\\.[0-9]+\n")))
      << command_line::Version();
  const std::string help = command_line::Help("/home/p/.local/share/kolorundell/Kolorundell.txt");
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
      {kEn, {"--lang", "en", "de", "F1", "U, Backspace", "F11, Alt+Enter", "right click", "Kolorundell-best.txt",
             "This copy saves to: ", "\n  R  ", "\n  H  "}},
      {kDe, {"--lang", "Tasten:", "F1", "U, R\xC3\xBC" "cktaste", "F11, Alt+Eingabe", "Rechtsklick", "Leertaste",
             "Kolorundell-best.txt", "$XDG_DATA_HOME/kolorundell/", "Diese Kopie speichert in: ", "\n  R  ",
             "\n  H  "}},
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
