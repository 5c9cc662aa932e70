// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "devices/printing/print_file.h"
#include "text/text_encoding.h"

// The font the PDF copy is typeset in and embeds: a monospaced TrueType font that has every
// glyph of code page 437 (DejaVu Sans Mono, from where the build found it).
std::string PdfFontPath();

// The typeset copy of the latest printout: each printout that goes out is typeset on its own,
// all its pages, into the PDF file, which replaces the one before, so its cost never depends on
// what the print file held before. The pages are read in the encoding they were printed in. A
// failure of any kind leaves the old PDF in place and is raised as a failure of the copy: the
// disk's code for the PDF file, 7 "Out of memory", or 53 "File not found" about the font when it
// cannot be read.
PrintFilePort::PageCopy PdfCopy(std::string pdfPath, TextEncoding encoding,
                                std::string fontPath = PdfFontPath());

// Typesets printed pages (code page 437 text; each page ends with a form feed, and what follows
// the last one is not typeset) into a PDF file: the font at 12 points, 10 characters to the
// inch, on US Letter, every glyph at least a quarter inch inside the paper's edges. The form is
// 66 lines; a longer page goes on at the top of the next sheet, as on continuous paper, with
// the same pitch.
void WritePrintPdf(std::string_view cp437Pages, const std::string& pdfPath,
                   const std::string& fontPath);
