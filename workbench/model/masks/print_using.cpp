// SPDX-License-Identifier: MIT
#include "model/masks/print_using.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/failure/failure.h"
#include "model/output/decimal_digits.h"

namespace {

constexpr char kEscape = '_';
constexpr char kDigit = '#';
constexpr char kPoint = '.';
constexpr char kStringEdge = '\\';
// The positions count the point too: 20 #, a point and 4 more # make 25, which raises 5.
constexpr int kMaxNumberPositions = 24;
constexpr int kMaxExtraPositions = 4;  // beyond this, the overflowing number goes to E notation

// start and end mark the field's span in the mask. Only number fields use integers, hasPoint and
// decimals, and only string fields use width.
struct Field {
  std::size_t start;  // first mask character of the field
  std::size_t end;    // one past its last
  bool isNumber;
  int integers = 0;  // number fields
  bool hasPoint = false;
  int decimals = 0;
  int width = 0;  // string fields
};

std::size_t CountDigitSigns(std::string_view mask, std::size_t from) {
  std::size_t end = from;
  while (end < mask.size() && mask[end] == kDigit) ++end;
  return end - from;
}

// For "##.##" at 0 this gives integers 2, a point, decimals 2 and end 5; for ".##" it gives
// integers 0.
Field NumberField(std::string_view mask, std::size_t start) {
  Field field{start, start, true};
  field.integers = static_cast<int>(CountDigitSigns(mask, start));
  std::size_t p = start + field.integers;
  if (p < mask.size() && mask[p] == kPoint) {
    field.hasPoint = true;
    field.decimals = static_cast<int>(CountDigitSigns(mask, p + 1));
    p += 1 + field.decimals;
  }
  field.end = p;
  if (field.integers + (field.hasPoint ? 1 : 0) + field.decimals > kMaxNumberPositions)
    Fail(error::kIllegalFunctionCall);
  return field;
}

// Every field of the mask in order; underscore pairs are literals and never start one.
std::vector<Field> ParseMask(std::string_view mask) {
  std::vector<Field> fields;
  std::size_t p = 0;
  while (p < mask.size()) {
    const char c = mask[p];
    if (c == kEscape) {
      // An underscore and the character after it never start a field, so "_#" writes a plain '#'.
      p += 2;
    } else if (c == kDigit || (c == kPoint && p + 1 < mask.size() && mask[p + 1] == kDigit)) {
      fields.push_back(NumberField(mask, p));
      p = fields.back().end;
    } else if (c == kStringEdge) {
      std::size_t q = p + 1;
      while (q < mask.size() && mask[q] == ' ') ++q;
      if (q < mask.size() && mask[q] == kStringEdge) {
        fields.push_back(Field{p, q + 1, false});
        fields.back().width = static_cast<int>(q + 1 - p);
        p = q + 1;
      } else {
        ++p;  // no closing backslash: a literal
      }
    } else {
      ++p;
    }
  }
  if (fields.empty()) Fail(error::kIllegalFunctionCall);
  return fields;
}

void WriteLiterals(LineOutput& out, std::string_view mask, std::size_t from, std::size_t to) {
  for (std::size_t p = from; p < to; ++p) {
    // An underscore shows the next character only when that character is inside the range; an
    // underscore at the very end of the range is written as itself.
    if (mask[p] == kEscape && p + 1 < to) ++p;
    out.Put(static_cast<std::uint8_t>(mask[p]));
  }
}

// The text is cut or padded to exactly the width: in 4 positions, "ABCDEF" shows as "ABCD" and
// "AB" as "AB" and two spaces.
std::string FormatStringField(const std::string& text, int width) {
  std::string shown = text.substr(0, static_cast<std::size_t>(width));
  shown.resize(static_cast<std::size_t>(width), ' ');
  return shown;
}

// The item's type must match the field's kind: a text in a number field, or a number in a string
// field, raises 13.
void WriteItem(LineOutput& out, const Field& field, const MaskItem& item) {
  std::string text;
  if (field.isNumber) {
    const float* value = std::get_if<float>(&item);
    if (value == nullptr) Fail(error::kTypeMismatch);
    text = FormatNumberField(*value, field.integers, field.hasPoint, field.decimals);
  } else {
    const std::string* value = std::get_if<std::string>(&item);
    if (value == nullptr) Fail(error::kTypeMismatch);
    text = FormatStringField(*value, field.width);
  }
  for (char c : text) out.Put(static_cast<std::uint8_t>(c));
}

}  // namespace

void PrintUsing(LineOutput& out, std::string_view mask, std::initializer_list<MaskItem> items,
                LineEnd end) {
  PrintUsingItems(out, mask, items.begin(), items.end(), end);
}

void PrintUsingItems(LineOutput& out, std::string_view mask, const MaskItem* first,
                     const MaskItem* last, LineEnd end) {
  // The mask is parsed before any item goes out, so a bad mask fails even when there are no items.
  const std::vector<Field> fields = ParseMask(mask);
  std::size_t position = 0;
  std::size_t next = 0;
  for (const MaskItem* item = first; item != last; ++item) {
    if (next == fields.size()) {
      // The end of the mask was reached with items left: start again from its top.
      next = 0;
      position = 0;
    }
    const Field& field = fields[next++];
    WriteLiterals(out, mask, position, field.start);
    WriteItem(out, field, *item);
    // The literals after a field run up to the next field's start, or to the end of the mask after
    // the last field. With mask "A# B" and items 1 and 2, the output is "A1 BA2 B".
    position = next < fields.size() ? fields[next].start : mask.size();
    WriteLiterals(out, mask, field.end, position);
  }
  if (end == LineEnd::kNewLine) out.NewLine();
}

std::string FormatNumberField(float value, int integerPositions, bool hasPoint, int decimals) {
  // The digits come from the absolute value, and the minus sign takes one integer position. So
  // -1.5 in "##.#" fills both positions and shows "-1.5".
  const std::string sign = value < 0 ? "-" : "";
  if (!std::isfinite(value)) return "%" + sign + (std::isnan(value) ? "NaN" : "Inf");
  const FixedDigits fixed = RoundDecimals(value, decimals);
  const std::string fraction = hasPoint ? "." + fixed.fraction : "";
  const int needed = static_cast<int>(fixed.integer.size() + sign.size());
  if (needed <= integerPositions) {
    const int free = integerPositions - needed;
    // The zero is added only when a position is free. 0.34 in ".##" has integer positions 0 and no
    // free position, so it shows ".34".
    const bool leadingZero = fixed.integer.empty() && free > 0;  // 0.34 shows as 0.34
    return std::string(free - (leadingZero ? 1 : 0), ' ') + sign + (leadingZero ? "0" : "") +
           fixed.integer + fraction;
  }
  // 123.4 in "#.#" needs 3 positions for its 1, which is 2 over, so it shows "%123.4".
  if (needed - integerPositions <= kMaxExtraPositions)
    return "%" + sign + (fixed.integer.empty() ? "0" : fixed.integer) + fraction;
  // Far too wide: E notation with as many significant digits as the field has positions.
  const SignificantDigits digits =
      RoundSignificant(value, std::max(1, integerPositions + decimals));
  // 1e10 in "##" needs 11 positions, 9 over the field, so it is rounded to 2 significant digits
  // and shows "%1.0E+10".
  return "%" + sign + ENotation(digits.digits, digits.exponent);
}
