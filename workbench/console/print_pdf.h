#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "console/ports.h"

// The printer as a print file with its typeset copy: bytes go to the print file unchanged, and
// after each completed page (a form feed and its line end) the PDF is written anew from the
// whole print file,
// one PDF page per page. The PDF is written beside itself and renamed over the old one only
// when complete; a failure raises the printer's error codes and leaves the old PDF in place.
class PdfCopyPort : public PrinterPort {
 public:
  PdfCopyPort(PrinterPort& printFile, std::string printFilePath, std::string pdfPath)
      : printFile_(printFile),
        printFilePath_(std::move(printFilePath)),
        pdfPath_(std::move(pdfPath)) {}

  void Send(std::string_view bytes) override;
  void Close() override { printFile_.Close(); }

 private:
  PrinterPort& printFile_;
  std::string printFilePath_;
  std::string pdfPath_;
  bool pageCompleted_ = false;
};

// Typesets the complete pages of print-file bytes (each ended by a form feed) into a PDF file:
// Courier, 80 columns at 10 to the inch and 6 lines to the inch on US Letter. A page that is
// valid UTF-8 is read as UTF-8, any other as code page 437.
void WritePrintPdf(std::string_view printBytes, const std::string& pdfPath);
