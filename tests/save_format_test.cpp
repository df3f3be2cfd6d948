// The save file's format: which line holds which value, the text we write, and which files a load accepts.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "game/board_rules.h"
#include "game/save_format.h"

namespace {

using save_format::Fault;
using save_format::Values;

// The solved position at level 1 with the default hubs and the centre selected.
const char kExample[] =
    "1\r\n1\r\n1\r\n1\r\n2\r\n2\r\n2\r\n2\r\n3\r\n3\r\n3\r\n3\r\n4\r\n4\r\n4\r\n4\r\n"
    "425\r\n225\r\n525\r\n325\r\n425\r\n425\r\n325\r\n325\r\n425\r\n325\r\n5\r\n1\r\n";

GameState ExampleState() {
  GameState s = board_rules::InitialState();
  s.level = 1;
  return s;
}

// The example's 28 line texts, with line `index` replaced by `text` if index >= 0.
std::vector<std::string> ExampleLines(int index = -1, const std::string& text = "") {
  std::vector<std::string> lines;
  for (int32_t v : save_format::ValuesOf(ExampleState())) lines.push_back(std::to_string(v));
  if (index >= 0) lines[size_t(index)] = text;
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

TEST(SaveFormatTest, TheSolvedPositionIsThe104ByteExample) {
  const std::string text = save_format::FileText(save_format::ValuesOf(ExampleState()));
  EXPECT_EQ(text.size(), 104u);
  EXPECT_EQ(text, std::string(kExample));
}

TEST(SaveFormatTest, EachLineHoldsItsValue) {
  // Every stored variable gets a value of its own, so a swapped pair of lines shows.
  GameState s{};
  Values v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(100 + i);
  for (size_t i = 0; i < v.size(); ++i) save_format::StoreValue(s, i, v[i]);
  EXPECT_EQ(s.board[1][1], 100);
  EXPECT_EQ(s.board[1][4], 103);
  EXPECT_EQ(s.board[2][1], 104);
  EXPECT_EQ(s.board[4][4], 115);
  EXPECT_EQ(s.hubTable.hubX[1], 116);
  EXPECT_EQ(s.hubTable.hubY[1], 117);
  EXPECT_EQ(s.hubTable.hubX[5], 124);
  EXPECT_EQ(s.hubTable.hubY[5], 125);
  EXPECT_EQ(s.selectedWheel, 126);
  EXPECT_EQ(s.level, 127);
  EXPECT_EQ(save_format::ValuesOf(s), v);

  // Nothing else is touched: row 5, column 5, row 0, column 0 and the other variables stay 0.
  for (int w = 0; w <= 5; ++w) {
    EXPECT_EQ(s.board[size_t(w)][0], 0);
    EXPECT_EQ(s.board[size_t(w)][5], 0);
    EXPECT_EQ(s.board[0][size_t(w)], 0);
    EXPECT_EQ(s.board[5][size_t(w)], 0);
  }
  EXPECT_EQ(s.hubTable.hubX[0], 0);
  EXPECT_EQ(s.hubTable.hubY[0], 0);
  EXPECT_EQ(s.solvedCount, 0);
  EXPECT_EQ(s.turnStep, 0);
  EXPECT_EQ(s.centreX, 0);
}

TEST(SaveFormatTest, PacedAfterEachCellAndEachHubPair) {
  std::vector<size_t> paced;
  for (size_t i = 0; i < save_format::kLineCount; ++i)
    if (save_format::PacedAfter(i)) paced.push_back(i);
  const std::vector<size_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                        11, 12, 13, 14, 15, 17, 19, 21, 23, 25};
  EXPECT_EQ(paced, expected);
}

TEST(SaveFormatTest, WhatWeWriteComesBack) {
  Values extremes = save_format::ValuesOf(ExampleState());
  extremes[16] = INT32_MIN;
  extremes[17] = INT32_MAX;
  extremes[18] = -1;
  extremes[19] = 0;
  extremes[26] = 1;
  extremes[27] = save_format::kMaxLevel;
  Values mixed = extremes;
  for (size_t i = 0; i < 16; ++i) mixed[i] = int32_t(1 + (i * 7) % 4);
  mixed[26] = 3;
  mixed[27] = 0;
  for (const Values& v : {save_format::ValuesOf(ExampleState()), extremes, mixed}) {
    Fault fault = Fault::kTooFewLines;
    const auto parsed = save_format::Parse(save_format::FileText(v), &fault);
    ASSERT_TRUE(parsed) << save_format::FaultName(fault);
    EXPECT_EQ(*parsed, v);
    EXPECT_EQ(fault, Fault::kNone);
  }
}

TEST(SaveFormatTest, AcceptedSpellings) {
  const Values example = save_format::ValuesOf(ExampleState());
  Values leadingZeros = example;
  leadingZeros[16] = 425;
  Values negativeZero = example;
  negativeZero[18] = 0;
  std::string mixedEnds;
  for (size_t i = 0; i < save_format::kLineCount; ++i)
    mixedEnds += std::to_string(example[i]) + (i % 2 ? "\n" : "\r\n");
  const struct {
    const char* name;
    std::string bytes;
    Values values;
  } kCases[] = {
      {"LF line ends", Join(ExampleLines(), "\n"), example},
      {"LF and CR LF mixed", mixedEnds, example},
      {"leading zeros up to 11 characters", Join(ExampleLines(16, "00000000425")), leadingZeros},
      {"leading zeros on a cell", Join(ExampleLines(0, "01")), example},
      {"minus zero", Join(ExampleLines(18, "-0")), negativeZero},
      // Only the first 28 lines are read: whatever follows them is not looked at.
      {"a 29th line", Join(ExampleLines()) + "7\r\n", example},
      {"an empty 29th line", Join(ExampleLines()) + "\r\n", example},
      {"a byte after the last line", Join(ExampleLines()) + "x", example},
      {"a NUL after the last line", Join(ExampleLines()) + std::string(1, '\0'), example},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto parsed = save_format::Parse(c.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.values);
  }
}

TEST(SaveFormatTest, RefusedFiles) {
  auto expectRefused = [](const std::string& bytes, Fault expected) {
    Fault fault = Fault::kNone;
    EXPECT_FALSE(save_format::Parse(bytes, &fault));
    EXPECT_EQ(fault, expected) << save_format::FaultName(fault);
  };
  std::vector<std::string> short27 = ExampleLines();
  short27.pop_back();
  std::string noFinalEnd = Join(ExampleLines());
  noFinalEnd.resize(noFinalEnd.size() - 2);
  const struct {
    const char* name;
    std::string bytes;
    Fault fault;
  } kFiles[] = {
      {"empty file", "", Fault::kTooFewLines},
      {"27 lines", Join(short27), Fault::kTooFewLines},
      {"last line without its end", noFinalEnd, Fault::kTooFewLines},
      {"bare CR line ends", Join(ExampleLines(), "\r"), Fault::kTooFewLines},
      {"CR CR LF", Join(ExampleLines(), "\r\r\n"), Fault::kNotANumber},
  };
  for (const auto& c : kFiles) {
    SCOPED_TRACE(c.name);
    expectRefused(c.bytes, c.fault);
  }

  // The example with one line's text replaced (lines 0 to 15 hold the cells, 16 to 25 the hubs, 26 the
  // selected wheel, 27 the level).
  const struct {
    Fault fault;
    std::vector<std::pair<int, std::string>> lines;  // (line, text)
  } kOneLine[] = {
      // A CR inside, empty, a minus alone, spaces before and after, a plus sign, letters, a digit then a
      // letter, two minus signs, a NUL in a line and a NUL as the line.
      {Fault::kNotANumber,
       {{3, "1\r1"}, {20, ""}, {20, "-"}, {16, " 425"}, {16, "425 "}, {2, "+1"}, {5, "zwei"}, {27, "1a"},
        {17, "--5"}, {7, std::string("2\0", 2)}, {7, std::string(1, '\0')}}},
      // 12 characters; a long line.
      {Fault::kLineTooLong, {{16, "000000000425"}, {16, std::string(5000, '4')}}},
      // Above and below 32 bits, and far above.
      {Fault::kOverflow, {{16, "2147483648"}, {16, "-2147483649"}, {17, "99999999999"}}},
      // Cells 0, 5 and -1; wheels 0 and 6; levels -1, one above the highest, and far above.
      {Fault::kOutOfRange,
       {{0, "0"}, {15, "5"}, {9, "-1"}, {26, "0"}, {26, "6"}, {27, "-1"}, {27, "10000"}, {27, "010000"},
        {27, "2147483646"}, {27, "2147483647"}}},
  };
  for (const auto& group : kOneLine) {
    for (const auto& [line, text] : group.lines) {
      SCOPED_TRACE("line " + std::to_string(line) + ": \"" + text.substr(0, 20) + "\"");
      expectRefused(Join(ExampleLines(line, text)), group.fault);
    }
  }
}

TEST(SaveFormatTest, TheRangesEndWhereTheGameEnds) {
  const struct {
    int line;
    const char* text;
  } kEdges[] = {{0, "1"},  {0, "4"},    {26, "1"},    {26, "5"},           {27, "0"},
                {27, "1"}, {27, "9999"}, {27, "09999"}, {16, "-2147483648"}, {25, "2147483647"}};
  for (const auto& e : kEdges) {
    SCOPED_TRACE(std::to_string(e.line) + ": " + e.text);
    EXPECT_TRUE(save_format::Parse(Join(ExampleLines(e.line, e.text))));
  }
}

}  // namespace
