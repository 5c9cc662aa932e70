// SPDX-License-Identifier: MIT
#include "text/cp437.h"

#include <gtest/gtest.h>

namespace {

std::string Glyph(std::uint8_t code) {
  std::string text;
  AppendGlyph(text, code);
  return text;
}

TEST(Cp437, ShowsTheBoxCodesAndSpecialGlyphs) {
  const struct {
    int code;
    const char* utf8;
  } cases[] = {
      {218, "┌"}, {196, "─"}, {191, "┐"}, {179, "│"}, {192, "└"}, {217, "┘"}, {0, " "},
      {1, "☺"},   {7, "•"},   {13, "♪"},  {27, "←"},  {32, " "},  {65, "A"},  {127, "⌂"},
      {130, "é"}, {156, "£"}, {219, "█"}, {225, "ß"}, {227, "π"}, {254, "■"}, {255, "\u00a0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Glyph(static_cast<std::uint8_t>(c.code)), c.utf8) << c.code;
}

TEST(Cp437, EveryUpperCodeIsFoundAgainFromItsCharacter) {
  // Typed characters are mapped back through the same table: no two codes may share a glyph.
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(Cp437FromUnicode(kCp437Unicode[code]), code) << code;
  EXPECT_EQ(Cp437FromUnicode(U'a'), 'a');
  EXPECT_EQ(Cp437FromUnicode(U'ã'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'☺'), std::nullopt);  // pictures of control codes are not typed
}

}  // namespace
