// The command line: a table of argument lists and what each asks for, and the texts printed.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using command_line::Action;

TEST(CommandLineTest, EachArgumentListAsksForOneThing) {
  const struct {
    std::vector<std::string_view> args;
    Action action;
    bool windowed;
    std::string error;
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
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const auto o = command_line::Parse(c.args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.windowed, c.windowed);
    EXPECT_EQ(o.error, c.error);
  }
}

TEST(CommandLineTest, TextsSayHowToPlayAndWhereTheSaveIs) {
  EXPECT_EQ(command_line::Usage(), "Usage: kolorundell [--window] [--help] [--version]\n");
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

}  // namespace
