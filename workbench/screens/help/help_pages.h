#pragma once
#include <array>
#include <span>
#include <string_view>

#include "model/screen/screen_text.h"

// A help page: its label in the help menu, its title and the column where the title starts,
// and its texts from row 6 down. A text's blanks before its words are written in its colour.
struct HelpPage {
  std::string_view menuLabel;
  int titleColumn;
  std::string_view title;
  std::span<const ScreenText> texts;
};

constexpr int kHelpPageCount = 6;

// The six pages in the order of the help menu: page n is kHelpPages[n - 1].
extern const std::array<HelpPage, kHelpPageCount> kHelpPages;
