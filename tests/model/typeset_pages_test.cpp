// SPDX-License-Identifier: MIT
#include "model/output/typeset_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// DejaVu Sans Mono's numbers: 2048 units to the size, its box from -767 to 2106, each glyph
// 1233 wide.
constexpr FontMetrics kFont{1028, -374, 602};
constexpr float kMargin = 18;

// The lines of a sheet as (line number from the top, text), the line number read back from
// the baseline.
std::vector<std::pair<int, std::string>> Lines(const TypesetSheet& sheet) {
  const float first = sheet.empty() ? 0 : TypesetPages::kPaperHeight - kMargin - 12.336F;
  const float pitch = (TypesetPages::kPaperHeight - 2 * kMargin - 12.336F - 4.488F) / 65;
  std::vector<std::pair<int, std::string>> lines;
  for (const TypesetLine& line : sheet) {
    EXPECT_EQ(line.x, kMargin);
    const float row = (first - line.baseline) / pitch;
    EXPECT_NEAR(row, std::round(row), 1e-3) << line.text;
    lines.emplace_back(static_cast<int>(std::round(row)), line.text);
  }
  return lines;
}

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A sheet with the text on each of its 66 lines.
std::vector<std::pair<int, std::string>> EveryLine(const std::string& text) {
  std::vector<std::pair<int, std::string>> lines;
  for (int row = 0; row < 66; ++row) lines.emplace_back(row, text);
  return lines;
}

TEST(FontMetrics, ThousandthsOfTheSizeRoundedTowardZero) {
  const FontMetrics dejaVu = MetricsFromFontUnits(2048, -767, 2106, 1233);
  EXPECT_EQ(dejaVu.top, kFont.top);
  EXPECT_EQ(dejaVu.bottom, kFont.bottom);  // -374.5
  EXPECT_EQ(dejaVu.advance, kFont.advance);
  for (const int unitsPerEm : {0, -2048}) {
    const FontMetrics none = MetricsFromFontUnits(unitsPerEm, -767, 2106, 1233);
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.advance, 0);
  }
}

TEST(TypesetPages, FormFitsBetweenTheMarginsTenCharactersToTheInch) {
  const TypesetPages typeset = TypesetPrintedPages(Repeat("W\r\n", 66) + "\f\r\n", kFont);
  ASSERT_EQ(typeset.sheets.size(), 1u);
  const TypesetSheet& sheet = typeset.sheets[0];
  ASSERT_EQ(sheet.size(), 66u);
  // The first line's glyphs reach the top margin, the last line's the bottom margin.
  EXPECT_FLOAT_EQ(sheet.front().baseline + 1.028F * 12, TypesetPages::kPaperHeight - kMargin);
  EXPECT_NEAR(sheet.back().baseline - 0.374F * 12, kMargin, 1e-3);
  // The advance of 7.224 points narrowed to 7.2, rounded down to thousandths of a percent.
  EXPECT_FLOAT_EQ(typeset.scaling, 99.667F);
  EXPECT_LE(kMargin + 80 * 7.224F * typeset.scaling / 100, TypesetPages::kPaperWidth - kMargin);
  // A font without an advance is drawn as it is.
  EXPECT_EQ(TypesetPrintedPages("x\f\r\n", {1028, -374, 0}).scaling, 100);
}

TEST(TypesetPages, CharactersStandAtTheirPrinterLineAndColumn) {
  using Sheet = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* what;
    std::string printed;
    std::vector<Sheet> sheets;
  } kCases[] = {
      {"blank lines are left out, trailing blanks dropped",
       "  one  \r\n\r\n   \r\nfour\r\n\f\r\n",
       {{{0, "  one"}, {3, "four"}}}},
      {"a line longer than 80 columns goes on at the next line",
       std::string(81, 'a') + "b\r\nc\r\n\f\r\n",
       {{{0, std::string(80, 'a')}, {1, "ab"}, {2, "c"}}}},
      {"carriage return and backspace step back; other control codes show nothing",
       "abc\rX\b\bY\x01\x1b\r\n\f\r\n",
       {{{0, "Ybc"}}}},
      // The line end after a form feed moves the paper on a line, as on the printer.
      {"each page on its own sheet; what follows the last form feed waits",
       "one\f\r\ntwo\f\r\nunfinished",
       {{{0, "one"}}, {{1, "two"}}}},
      {"a page with nothing on it still takes its sheet", "\r\n\r\n\f\r\n", {{}}},
      {"nothing printed, nothing typeset", "unfinished", {}},
      {"a page longer than the form goes on at the top of the next sheet",
       Repeat("x\r\n", 66) + "next\r\n" + Repeat("\r\n", 80) + "\f\r\n",
       {EveryLine("x"), {{0, "next"}}}},
  };
  for (const auto& c : kCases) {
    const TypesetPages typeset = TypesetPrintedPages(c.printed, kFont);
    std::vector<Sheet> sheets;
    for (const TypesetSheet& sheet : typeset.sheets) sheets.push_back(Lines(sheet));
    EXPECT_EQ(sheets, c.sheets) << c.what;
  }
}

}  // namespace
