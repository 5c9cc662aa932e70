#include "console/print_pdf.h"

#include <fcntl.h>
#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "console/pdf_glyphs.h"
#include "console/print_file.h"
#include "console/text_encoding.h"
#include "failure.h"

namespace {

constexpr float kPageHeight = 792;  // US Letter, in points
constexpr float kFontSize = 12;     // Courier 12 is 10 characters to the inch
constexpr float kCharWidth = 7.2f;
constexpr float kLineHeight = 12;              // 6 lines to the inch: 66 lines fill the page
constexpr float kLeftMargin = 3 * kCharWidth;  // 0.3 inch, a whole number of columns

using Page = std::vector<std::string>;  // lines of WinAnsi glyph bytes, blanks as spaces

// Splits print bytes into complete pages, each character at its printer line and column.
std::vector<Page> LayOutPages(std::string_view bytes) {
  std::vector<Page> pages;
  Page page(1);
  std::size_t line = 0;
  std::size_t column = 0;
  for (const char byte : bytes) {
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
    } else if (const auto glyph = PdfGlyph(code)) {
      std::string& text = page[line];
      if (text.size() <= column) text.resize(column + 1, ' ');
      text[column++] = static_cast<char>(*glyph);
    }
  }
  return pages;  // bytes after the last form feed belong to a page not yet complete
}

// The print file's bytes as code page 437 text, each page (up to and with its form feed) read in
// the encoding it was written in: printouts made under different locales share the file.
std::string PrintedText(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const std::size_t pageEnd = std::min(bytes.find('\f'), bytes.size() - 1) + 1;
    text += ReadText(bytes.substr(0, pageEnd), TextEncoding::kUtf8);
    bytes.remove_prefix(pageEnd);
  }
  return text;
}

[[noreturn]] void FailWithSystemError(int systemError) {
  Fail(systemError == 0 ? error::kDeviceIoError : PrinterFailureCode(systemError));
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file) FailWithSystemError(errno);
  return contents.str();
}

void SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    const int systemError = errno;
    if (fd >= 0) close(fd);
    FailWithSystemError(systemError);
  }
  close(fd);
}

}  // namespace

void PdfCopyPort::Send(std::string_view bytes) {
  printFile_.Send(bytes);
  const std::size_t formFeed = bytes.rfind('\f');
  if (formFeed != std::string_view::npos) pageCompleted_ = true;
  // The page is typeset once the line of its form feed has ended too, so that a failure of the
  // PDF leaves the print file's page whole.
  const std::size_t lineEnd = bytes.find('\n', formFeed == std::string_view::npos ? 0 : formFeed);
  if (pageCompleted_ && lineEnd != std::string_view::npos) {
    pageCompleted_ = false;
    WritePrintPdf(ReadWholeFile(printFilePath_), pdfPath_);
  }
}

void WritePrintPdf(std::string_view printBytes, const std::string& pdfPath) {
  const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> pdf(
      HPDF_New(nullptr, nullptr), &HPDF_Free);
  if (!pdf) Fail(error::kDeviceIoError);
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  const HPDF_Font font = HPDF_GetFont(pdf.get(), "Courier", "WinAnsiEncoding");
  for (const Page& page : LayOutPages(PrintedText(printBytes))) {
    const HPDF_Page pdfPage = HPDF_AddPage(pdf.get());
    HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    // A page longer than 66 lines is set closer so that it still fits.
    const float lineHeight = std::min(kLineHeight, kPageHeight / static_cast<float>(page.size()));
    HPDF_Page_BeginText(pdfPage);
    HPDF_Page_SetFontAndSize(pdfPage, font, kFontSize);
    for (std::size_t line = 0; line < page.size(); ++line) {
      std::string text = page[line];
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) continue;
      const float baseline =
          kPageHeight - lineHeight * static_cast<float>(line) - 0.75f * lineHeight;
      HPDF_Page_TextOut(pdfPage, kLeftMargin, baseline, text.c_str());
    }
    HPDF_Page_EndText(pdfPage);
  }
  const std::string newPath = pdfPath + ".new";
  errno = 0;
  if (HPDF_SaveToFile(pdf.get(), newPath.c_str()) != HPDF_OK) {
    const int systemError = errno;
    std::remove(newPath.c_str());
    FailWithSystemError(systemError);
  }
  SyncFile(newPath);
  if (std::rename(newPath.c_str(), pdfPath.c_str()) != 0) {
    const int systemError = errno;
    std::remove(newPath.c_str());
    FailWithSystemError(systemError);
  }
}
