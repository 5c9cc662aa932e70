// SPDX-License-Identifier: MIT
#pragma once

// The page's LPT1.PDF is the typeset copy of the latest printout, laid out by the same code as
// the terminal program's and drawn by the page. The page calls this export of the module with
// the print file's bytes (as the terminal program writes them under a UTF-8 locale) and the
// numbers its font file gives: the font's units to the size, its bounding box's bottom and top
// and the advance width of its glyphs. It lays out the latest printout, all its pages, as the
// terminal program's copy does: the bytes from `begin` to `end`, where the workbench began and
// ended it; without such bounds (negative, or past the file's end), the print file's last
// complete page. It returns the layout as JSON text allocated with malloc (the page frees it):
//   {"width": 612, "height": 792, "fontSize": 12, "scaling": PERCENT,
//    "sheets": [[{"x": POINTS, "baseline": POINTS, "text": "CHARACTERS"}, ...], ...]}
// in points from the paper's bottom left corner, each line's characters as the screen shows
// them. No sheets when nothing has been printed. Null when the memory runs out.
extern "C" char* LatestPrintoutLayout(const char* printFile, int length, int begin, int end,
                                      int unitsPerEm, int yMin, int yMax, int advance);
