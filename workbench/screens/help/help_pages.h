#pragma once
#include <array>
#include <span>
#include <string_view>

// One text of a help page, written in its colour after `indent` leading spaces. A text ends its
// row unless `endsRow` is false: then the next text follows on the same row.
struct HelpText {
  int color;
  int indent;
  std::string_view text;
  bool endsRow = true;
};

// A help page: its label in the help menu, its title and the column where the title starts,
// and its texts from row 6 down.
struct HelpPage {
  std::string_view menuLabel;
  int titleColumn;
  std::string_view title;
  std::span<const HelpText> texts;
};

constexpr int kHelpPageCount = 6;

// The six pages in the order of the help menu: page n is kHelpPages[n - 1].
extern const std::array<HelpPage, kHelpPageCount> kHelpPages;
