// SPDX-License-Identifier: MIT
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "model/output/line_output.h"
#include "model/output/print_text.h"

// One item of a masked print statement: a text for a string field or a single-precision
// number for a number field.
using MaskItem = std::variant<std::string, float>;

// Writes the items formatted by the mask, on the screen or on the printer line (there it is
// the mask form of a printer statement). Mask language:
//   #, ##.## ...  number field: integer positions, optional point and decimal positions;
//                 a point starts a field only when a # follows it
//   \   \         string field as wide as its spaces plus both backslashes
//   _c            writes c unchanged; any other character is written as it stands
// The mask starts again from the top when items remain after its last field. Characters go
// out one by one and wrap at column 80, with no line check. Raises 5 for a mask without a
// field or with a number field of 25 or more positions, 13 for an item of the wrong type.
void PrintUsing(LineOutput& out, std::string_view mask, std::initializer_list<MaskItem> items,
                LineEnd end = LineEnd::kStay);
void PrintUsingItems(LineOutput& out, std::string_view mask, const MaskItem* first,
                     const MaskItem* last, LineEnd end);

// The text a number field of the given integer positions and decimals shows for the value:
// right-aligned in the field, or "%" and the number in full when it needs up to 4 more
// positions, or "%" and E notation when it needs more.
std::string FormatNumberField(float value, int integerPositions, bool hasPoint, int decimals);
