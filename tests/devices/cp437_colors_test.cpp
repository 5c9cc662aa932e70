#include <gtest/gtest.h>

#include "encoding/cp437.h"
#include "terminal/pc_colors.h"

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
  for (int code = 128; code < 256; ++code) EXPECT_EQ(Cp437FromUnicode(kCp437[code]), code) << code;
  EXPECT_EQ(Cp437FromUnicode(U'a'), 'a');
  EXPECT_EQ(Cp437FromUnicode(U'ã'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'☺'), std::nullopt);  // pictures of control codes are not typed
}

TEST(PcColors, MapsEachPcColourToTheAnsiColourOfTheSameMeaning) {
  // black, blue, green, cyan, red, magenta, brown (ANSI yellow), white, then the bright forms
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ForegroundSgr(pc), foreground[pc]) << pc;
    EXPECT_EQ(ForegroundSgr(pc + 16), foreground[pc]) << pc + 16;  // blinking
    EXPECT_EQ(BackgroundSgr(pc), foreground[pc] + 10) << pc;
    EXPECT_EQ(Blinks(pc), false);
    EXPECT_EQ(Blinks(pc + 16), true);
  }
}

}  // namespace
