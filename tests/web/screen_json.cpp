// SPDX-License-Identifier: MIT
#include "screen_json.h"

#include <sstream>

#include "text/text_encoding.h"

namespace {

// ANSI colour numbers to PC ones: red and blue swap places; -1 (the default) stays.
int PcColor(int ansi) {
  // A negative value is the terminal's default colour and stays as it is, so the JSON holds -1.
  if (ansi < 0) return ansi;
  // Bits 1 and 3 (green, bright) stay; bits 0 and 2 swap. ANSI 9 (1001) keeps 1000, moves bit 0 to
  // 100 and gets 0 from bit 2, giving 12.
  return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi >> 2) & 1);
}

}  // namespace

// Writes the line, the row texts as JSON strings, then row-major fg, bg and blink grids through
// one helper, then the cursor.
std::string ScreenJson(const VirtualScreen& screen, int line) {
  std::ostringstream out;
  out << "{\"line\":" << line << ",\"rows\":[";
  for (int row = 1; row <= screen.Rows(); ++row)
    out << (row > 1 ? "," : "") << JsonString(screen.RowText(row));
  out << "]";
  // A generic callable, so the same loop writes numbers for colours and the words true or false
  // for blink.
  const auto grid = [&](const char* name, auto value) {
    out << ",\"" << name << "\":[";
    for (int row = 1; row <= screen.Rows(); ++row) {
      out << (row > 1 ? ",[" : "[");
      for (int column = 1; column <= screen.Columns(); ++column)
        out << (column > 1 ? "," : "") << value(screen.ColorsAt(row, column));
      out << "]";
    }
    out << "]";
  };
  grid("fg", [](const VirtualScreen::Colors& c) { return PcColor(c.foreground); });
  grid("bg", [](const VirtualScreen::Colors& c) { return PcColor(c.background); });
  // Returns the bare words, so blink comes out as JSON booleans rather than strings.
  grid("blink", [](const VirtualScreen::Colors& c) { return c.blink ? "true" : "false"; });
  const VirtualScreen::Cursor cursor = screen.CursorState();
  out << ",\"cursor\":{\"row\":" << cursor.row << ",\"column\":" << cursor.column
      << ",\"visible\":" << (cursor.visible ? "true" : "false") << ",\"shape\":\""
      << (cursor.shape == VirtualScreen::Cursor::kUnderline ? "underline" : "block") << "\"}}";
  return out.str();
}
