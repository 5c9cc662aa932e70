// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"
#include "screens/entry/entry.h"

namespace {

const std::string kStarMask(70, '*');
const std::string kHashMask = "##########";

bool IsTextCharacter(int code) {
  return code >= 32 && code <= 122;
}

void DrawStarField(Screen& screen, int row, int column, int length) {
  screen.Locate(row, column);
  PrintText(screen, {kStarMask.substr(0, length)}, LineEnd::kNewLine);
  screen.Locate(row, column);
}

// Moves the cursor back on the field's row; the raw column counts a pending cursor as 81.
void StepBack(Screen& screen, int row, int cells) {
  screen.Locate(row, std::max(screen.Column() - cells, 1));
}

}  // namespace

std::string EnterText(Console& console, int row, int column, int length) {
  Location location(location_number::kStartUpState);
  Screen& screen = console.screen;
  DrawStarField(screen, row, column, length);
  std::string text;
  for (;;) {
    const std::string key = WaitForKeystroke(console, PastedText::kType);
    const int code = static_cast<unsigned char>(key[0]);
    const bool erases = code == key::kBackspace && !text.empty();
    if (code != key::kEnter && !IsTextCharacter(code) && !erases) {
      // Keys the field does not take leave the text and the field as they were.
      screen.Put(7);
      continue;
    }
    PrintText(screen, {key.substr(0, 1)});  // the echo
    if (code == key::kEnter) return text;
    if (erases) {
      StepBack(screen, row, 2);
      PrintText(screen, {"**"});
      StepBack(screen, row, 2);
      text.pop_back();
      if (text.empty()) DrawStarField(screen, row, column, length);
    } else if (static_cast<int>(text.size()) < length) {
      text += key[0];
    } else {
      // The field is full: the echo past its end is wiped and the cursor rests there.
      StepBack(screen, row, 1);
      PrintText(screen, {" "});
      StepBack(screen, row, 1);
    }
  }
}

float EnterNumber(Console& console, int row, int column, int width) {
  Location location(location_number::kWaitsAndFigures);
  Screen& screen = console.screen;
  screen.Locate(row, column);
  PrintText(screen, {kHashMask.substr(0, std::clamp(width, 0, 10))}, LineEnd::kNewLine);
  screen.Locate(row, column);
  return InputValue(console, "", true, true);
}
