// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/screen/palette.h"
#include "model/screen/screen.h"

// A text of a screen at its place, in its colour (the foreground; the background stays). Every
// screen is drawn from these; the records below say what a screen means and expand into them.
struct ScreenText {
  int row;
  int column;
  int color;
  std::string_view text;
};

// Writes each text at its place in its colour, in order, with no new line after it.
void ShowTexts(Screen& screen, std::span<const ScreenText> texts);

// A row of a single-key menu: the key, the rest of its word and what it does.
struct MenuRow {
  int row;
  std::string_view key;
  std::string_view rest;
  std::string_view description;
};

// Where a menu's keys, the rest of their words and their descriptions start.
struct MenuColumns {
  int key;
  int rest;
  int description;
};

// A menu's rows as texts: keys, rests and descriptions, each part in its colour at its column.
template <std::size_t kRows>
constexpr std::array<ScreenText, 3 * kRows> MenuTexts(MenuColumns columns,
                                                      const MenuRow (&rows)[kRows]) {
  std::array<ScreenText, 3 * kRows> texts{};
  for (std::size_t i = 0; i < kRows; ++i) {
    texts[3 * i] = {rows[i].row, columns.key, palette::kKey, rows[i].key};
    texts[3 * i + 1] = {rows[i].row, columns.rest, palette::kItem, rows[i].rest};
    texts[3 * i + 2] = {rows[i].row, columns.description, palette::kDescription,
                        rows[i].description};
  }
  return texts;
}

// A key item: the key, then what it does right after it.
struct KeyItem {
  int row;
  int column;
  char key;
  std::string_view text;
};

// Key items as texts: each key in the key colour, its text in the item colour.
template <std::size_t kItems>
constexpr std::array<ScreenText, 2 * kItems> KeyItemTexts(const KeyItem (&items)[kItems]) {
  std::array<ScreenText, 2 * kItems> texts{};
  for (std::size_t i = 0; i < kItems; ++i) {
    texts[2 * i] = {items[i].row, items[i].column, palette::kKey, {&items[i].key, 1}};
    texts[2 * i + 1] = {items[i].row, items[i].column + 1, palette::kItem, items[i].text};
  }
  return texts;
}

// A prompt: its text at its place in the prompt colour, then the cursor where the answer is
// typed, shown or shaped as given (unchanged where not given).
struct Prompt {
  int row;
  int column;
  std::string_view text;
  int cursorColumn;
  std::optional<int> cursorVisible = std::nullopt;
  std::optional<int> cursorShapeStart = std::nullopt;
  std::optional<int> cursorShapeStop = std::nullopt;
};

void ShowPrompt(Screen& screen, const Prompt& prompt);

// A line of flowing text: its colour, the blanks before its words (written in its colour) and
// its words. Lines take one row each, in order; a line indented by kSameRow goes on along the
// row of the line before it.
struct FlowLine {
  int color;
  int indent;
  std::string_view text;
};
inline constexpr int kSameRow = -1;

// Flowing lines as texts, the first on the given row, each starting at column 1.
std::vector<ScreenText> FlowTexts(int firstRow, std::span<const FlowLine> lines);
