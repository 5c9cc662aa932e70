#pragma once
#include <string>
#include <string_view>

#include "devices/printing/print_file.h"

// The typeset copy of a regular print file: after each page that goes to the print file, the
// PDF is written anew from the whole print file. A failure leaves the old PDF in place and is
// raised as a failure of the copy, with the disk's error codes.
PrintFilePort::PageCopy PdfCopy(std::string pdfPath);

// Typesets the complete pages of print-file bytes (each ended by a form feed) into a PDF file:
// Courier at 10 characters to the inch on US Letter, every glyph at least a quarter inch inside
// the paper's edges. The form is 66 lines; a longer page goes on at the top of the next sheet,
// as on continuous paper, with the same pitch. A page that is valid UTF-8 is read as UTF-8, any
// other as code page 437.
void WritePrintPdf(std::string_view printBytes, const std::string& pdfPath);
