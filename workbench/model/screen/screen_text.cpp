// SPDX-License-Identifier: MIT
#include "model/screen/screen_text.h"

#include <string>

#include "model/output/print_text.h"

void ShowTexts(Screen& screen, std::span<const ScreenText> texts) {
  for (const ScreenText& text : texts) {
    // Locate fails when the row is neither 25 nor inside the current view. Only the foreground
    // changes; the background stays.
    screen.Locate(text.row, text.column);
    screen.SetColor(text.color);
    PrintText(screen, {std::string(text.text)});
  }
}

void ShowPrompt(Screen& screen, const Prompt& prompt) {
  // The cursor then moves along the prompt's row. Visibility and shape not given are left as they
  // were.
  ShowTexts(screen, {{{prompt.row, prompt.column, palette::kPrompt, prompt.text}}});
  screen.Locate(prompt.row, prompt.cursorColumn, prompt.cursorVisible, prompt.cursorShapeStart,
                prompt.cursorShapeStop);
}

std::vector<ScreenText> FlowTexts(int firstRow, std::span<const FlowLine> lines) {
  constexpr std::string_view kBlanks =
      "                                                                                ";
  std::vector<ScreenText> texts;
  // One row above, so that the first line that starts a row lands on firstRow.
  int row = firstRow - 1;
  int column = 1;
  for (const FlowLine& line : lines) {
    if (line.indent == kSameRow) {
      texts.push_back({row, column, line.color, line.text});
    } else {
      ++row;
      // With indent 3 and text "Cost", blanks fill columns 1 to 3 and the text starts at 4. A
      // following kSameRow line then starts at column 8.
      if (line.indent > 0) texts.push_back({row, 1, line.color, kBlanks.substr(0, line.indent)});
      column = 1 + line.indent;
      texts.push_back({row, column, line.color, line.text});
    }
    column += static_cast<int>(line.text.size());
  }
  return texts;
}
