#pragma once
#include <span>
#include <string_view>

#include "model/screen/screen.h"

// A text of a screen at its place, in its colour (the foreground; the background stays).
struct ScreenText {
  int row;
  int column;
  int color;
  std::string_view text;
};

// Writes each text at its place in its colour, in order, with no new line after it.
void ShowTexts(Screen& screen, std::span<const ScreenText> texts);
