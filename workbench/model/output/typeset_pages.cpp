// SPDX-License-Identifier: MIT
#include "model/output/typeset_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr float kMargin = 18;         // a quarter inch on every side
constexpr float kColumnWidth = 7.2F;  // 10 characters to the inch
constexpr std::size_t kColumns = 80;
constexpr std::size_t kFormLines = 66;
constexpr float kUnitsPerPoint = 1000 / TypesetPages::kFontSize;

using Lines = std::vector<std::string>;  // code page 437 codes, blanks as spaces

// Splits printed text into complete printer pages, each character at its printer line and
// column.
std::vector<Lines> LayOutPages(std::string_view printed) {
  std::vector<Lines> pages;
  Lines page(1);
  std::size_t line = 0;
  std::size_t column = 0;
  for (const char byte : printed) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == 12) {
      pages.push_back(std::move(page));
      page.assign(1, std::string());
      line = column = 0;
    } else if (code == 13) {
      column = 0;
    } else if (code == 10) {
      if (++line == page.size()) page.emplace_back();
    } else if (code == 8) {
      if (column > 0) --column;
    } else if (code >= 32) {
      if (column == kColumns) {
        column = 0;
        if (++line == page.size()) page.emplace_back();
      }
      std::string& text = page[line];
      if (text.size() <= column) text.resize(column + 1, ' ');
      text[column++] = byte;
    }
  }
  return pages;  // text after the last form feed belongs to a page not yet complete
}

// The sheets of paper a printer page takes: 66 lines each, at least one.
std::vector<Lines> Sheets(Lines page) {
  while (!page.empty() && page.back().find_first_not_of(' ') == std::string::npos) page.pop_back();
  std::vector<Lines> sheets;
  for (std::size_t first = 0; first < page.size() || sheets.empty(); first += kFormLines) {
    const std::size_t last = std::min(page.size(), first + kFormLines);
    sheets.emplace_back(page.begin() + static_cast<std::ptrdiff_t>(first),
                        page.begin() + static_cast<std::ptrdiff_t>(last));
  }
  return sheets;
}

// Where the lines of a sheet stand: the first glyph's top at the top margin and the 66th
// line's lowest glyph at the bottom margin, by the font's bounding box.
struct LinePlacement {
  float firstBaseline;
  float pitch;
};

LinePlacement PlaceLines(const FontMetrics& font) {
  const float above = static_cast<float>(font.top) / kUnitsPerPoint;
  const float below = -static_cast<float>(font.bottom) / kUnitsPerPoint;
  const float height = TypesetPages::kPaperHeight - 2 * kMargin - above - below;
  return {TypesetPages::kPaperHeight - kMargin - above,
          height / static_cast<float>(kFormLines - 1)};
}

// Each character takes a tenth of an inch, as on the printer: the font's own advance is
// narrowed to it, the glyphs with it, so that none reaches into the margin. (Rounded down to
// thousandths, as a PDF file writes it, so that 80 columns never pass the margin.)
float Scaling(const FontMetrics& font) {
  const float advance = static_cast<float>(font.advance) * TypesetPages::kFontSize / 1000;
  if (advance <= 0) return 100;
  const float scaling = 100 * kColumnWidth / advance;
  return std::floor(scaling * 1000) / 1000;
}

TypesetSheet PlaceSheet(const Lines& sheet, const LinePlacement& placement) {
  TypesetSheet placed;
  for (std::size_t line = 0; line < sheet.size(); ++line) {
    std::string_view text = sheet[line];
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    if (text.empty()) continue;
    const float baseline = placement.firstBaseline - placement.pitch * static_cast<float>(line);
    placed.push_back({kMargin, baseline, std::string(text)});
  }
  return placed;
}

}  // namespace

FontMetrics MetricsFromFontUnits(int unitsPerEm, int yMin, int yMax, int advance) {
  if (unitsPerEm <= 0) return {0, 0, 0};
  // In 64 bits, so that no number a font file can hold overflows.
  const auto thousandths = [unitsPerEm](int units) {
    return static_cast<int>(std::int64_t{units} * 1000 / unitsPerEm);
  };
  return {thousandths(yMax), thousandths(yMin), thousandths(advance)};
}

TypesetPages TypesetPrintedPages(std::string_view cp437Pages, const FontMetrics& font) {
  TypesetPages typeset{Scaling(font), {}};
  const LinePlacement placement = PlaceLines(font);
  for (Lines& page : LayOutPages(cp437Pages))
    for (const Lines& sheet : Sheets(std::move(page)))
      typeset.sheets.push_back(PlaceSheet(sheet, placement));
  return typeset;
}
