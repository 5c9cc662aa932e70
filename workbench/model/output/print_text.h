// SPDX-License-Identifier: MIT
#pragma once
#include <initializer_list>
#include <string>
#include <variant>

#include "model/output/line_output.h"

// A TabTo item: move to column n of the current line with spaces (a new line first when the
// output is already past it).
struct TabTo {
  int column;
};

// One item of a print statement: a text, a number written in free form, or a TabTo.
// A float is a single-precision value; an int keeps all its digits.
using PrintItem = std::variant<std::string, float, int, TabTo>;

// Whether a print statement ends with a new line.
enum class LineEnd { kStay, kNewLine };

// Writes the items one after another, each text or number tested against the line first.
void PrintText(LineOutput& out, std::initializer_list<PrintItem> items,
               LineEnd end = LineEnd::kStay);

// Writes a text's characters one by one, without the line check.
void WriteRaw(LineOutput& out, std::string_view text);

// Moves to the column as the TabTo item does.
void ApplyTab(LineOutput& out, int column);

// Free-form number text: sign position, up to 7 significant digits, a trailing space.
std::string FreeFormNumber(float value);
std::string FreeFormNumber(int value);
