// SPDX-License-Identifier: MIT
// The PDF copy's layout of any printed bytes, in any font's numbers, never crashes; in the
// font the copy is typeset in, every sheet holds at most the form's 66 lines, from the top
// down, each of at most 80 columns with no trailing blanks, every glyph inside the margins.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "model/output/typeset_pages.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr float kMargin = 18;
constexpr float kAbove = 12.336F;  // DejaVu Sans Mono's box at 12 points
constexpr float kBelow = 4.488F;
constexpr float kSlack = 1e-3F;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view printed(reinterpret_cast<const char*>(data), size);
  if (size >= 8) {  // a font's numbers from the first bytes
    std::int16_t numbers[4];
    std::memcpy(numbers, data, sizeof numbers);
    TypesetPrintedPages(printed.substr(8),
                        MetricsFromFontUnits(numbers[0], numbers[1], numbers[2], numbers[3]));
  }
  const TypesetPages typeset =
      TypesetPrintedPages(printed, MetricsFromFontUnits(2048, -767, 2106, 1233));
  for (const TypesetSheet& sheet : typeset.sheets) {
    Check(sheet.size() <= 66);
    float above = TypesetPages::kPaperHeight;
    for (const TypesetLine& line : sheet) {
      Check(!line.text.empty() && line.text.size() <= 80 && line.text.back() != ' ');
      Check(line.x == kMargin && line.baseline < above);
      Check(line.baseline + kAbove <= TypesetPages::kPaperHeight - kMargin + kSlack);
      Check(line.baseline - kBelow >= kMargin - kSlack);
      above = line.baseline;
    }
  }
  return 0;
}
