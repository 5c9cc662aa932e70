// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The typeset copy of printed pages, as the PDF copy of a printout shows them: each printer
// page on sheets of US Letter, 66 lines to a sheet, 10 characters to the inch, in a monospaced
// font at 12 points, every glyph at least a quarter inch inside the paper's edges. It is laid
// out here, once, for every device that draws it; a device gives the font's few metrics and
// draws the lines.

// What the layout needs to know of the font, in thousandths of the font size (the PDF's glyph
// space).
struct FontMetrics {
  int top;      // the top of the font's bounding box, above the baseline
  int bottom;   // its bottom, negative below the baseline
  int advance;  // the advance width of each glyph (the font is monospaced)
};

// The metrics from the numbers in a font file (in its own units, unitsPerEm to the size): whole
// thousandths rounded toward zero, as the PDF copy's library reads them. A font file that
// says its size is not a positive number of units gives all zeros.
FontMetrics MetricsFromFontUnits(int unitsPerEm, int yMin, int yMax, int advance);

// One line of a sheet: its characters from the first column on, drawn from x along the
// baseline (both in points from the paper's bottom left corner).
struct TypesetLine {
  float x;
  float baseline;
  std::string text;  // code page 437 codes; trailing blanks dropped, never empty
};

using TypesetSheet = std::vector<TypesetLine>;  // top to bottom; blank lines left out

struct TypesetPages {
  static constexpr float kPaperWidth = 612;  // US Letter, in points
  static constexpr float kPaperHeight = 792;
  static constexpr float kFontSize = 12;

  float scaling;  // the glyphs' horizontal scaling, in percent, so that a column is 0.1 inch
  std::vector<TypesetSheet> sheets;
};

// Lays out printed pages (code page 437 text; each page ends with a form feed, and what
// follows the last one is not laid out). Each character stands at its printer line and column:
// a line longer than the printer's 80 columns goes on at the next line, a backspace steps
// back, and other control codes than the line and page ends show nothing. A page longer than
// the 66-line form goes on at the top of the next sheet, as on continuous paper, with the same
// pitch; every page takes at least one sheet. On a sheet, the first line's glyphs reach up to
// the top margin and the 66th line's down to the bottom margin, by the font's bounding box.
TypesetPages TypesetPrintedPages(std::string_view cp437Pages, const FontMetrics& font);
