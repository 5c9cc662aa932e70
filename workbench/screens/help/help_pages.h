// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "model/screen/screen_text.h"

// A help page: its label in the help menu, its title and the column where the title starts,
// and its lines of text from its first row down.
struct HelpPage {
  std::string_view menuLabel;
  int titleColumn;
  std::string_view title;
  int firstRow;
  std::span<const FlowLine> lines;
};

constexpr int kHelpPageCount = 6;

// The six pages in the order of the help menu: page n is kHelpPages[n - 1].
extern const std::array<HelpPage, kHelpPageCount> kHelpPages;
