// SPDX-License-Identifier: MIT
#include "golden_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string_view>

#include "text/cp437.h"

namespace {

// Digits for colour values 0 to 31; the modulo in GridPicture wraps any larger value instead of
// reading past the end, so foreground 14 shows as 'e' and 33 shows as '1'.
constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";

}  // namespace

// Fills the glyph, foreground and background blocks side by side in one pass over the cells,
// ending each row with a newline in all three, then joins them under their headings with the
// cursor and border line last.
std::string GridPicture(const Screen& screen) {
  std::string text, foreground, background;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      AppendGlyph(text, cell.code);
      foreground += kDigits[cell.foreground % kDigits.size()];
      background += kDigits[cell.background % kDigits.size()];
    }
    text += '\n';
    foreground += '\n';
    background += '\n';
  }
  const ShownCursor cursor = screen.Cursor();
  return "text\n" + text + "foreground\n" + foreground + "background\n" + background + "cursor " +
         std::to_string(cursor.row) + " " + std::to_string(cursor.column) +
         (cursor.visible ? " shown" : " hidden") + ", border " + std::to_string(screen.Border()) +
         "\n";
}

void ExpectGrid(const Screen& screen, const std::filesystem::path& file) {
  const std::string picture = GridPicture(screen);
  // Only the exact value "1" rewrites the file and skips the comparison; any other value, or none,
  // compares.
  const char* update = getenv("KIT_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::ofstream(file, std::ios::binary) << picture;
    return;
  }
  std::ifstream in(file, std::ios::binary);
  // ASSERT returns from this function at once, so a missing file is never compared as an empty
  // picture.
  ASSERT_TRUE(in) << "no picture at " << file;
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(picture, kept) << file;
}
