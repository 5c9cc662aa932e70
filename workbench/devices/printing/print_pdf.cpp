#include "devices/printing/print_pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "devices/files/replace_file.h"
#include "devices/printing/pdf_glyphs.h"
#include "model/failure/failure.h"
#include "text/text_encoding.h"

namespace {

constexpr float kPageHeight = 792;  // US Letter, in points
constexpr float kMargin = 18;       // a quarter inch on every side
constexpr float kFontSize = 12;     // Courier 12 is 10 characters to the inch
constexpr std::size_t kColumns = 80;
constexpr std::size_t kFormLines = 66;
constexpr float kUnitsPerPoint = 1000 / kFontSize;  // font metrics are in 1000ths of the size

using Lines = std::vector<std::string>;  // WinAnsi glyph bytes, blanks as spaces

// Splits print bytes into complete printer pages, each character at its printer line and
// column; a line longer than the printer's 80 columns goes on at the next line.
std::vector<Lines> LayOutPages(std::string_view bytes) {
  std::vector<Lines> pages;
  Lines page(1);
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
      if (column == kColumns) {
        column = 0;
        if (++line == page.size()) page.emplace_back();
      }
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

LinePlacement PlaceLines(HPDF_Font font) {
  const HPDF_Box box = HPDF_Font_GetBBox(font);
  const float above = box.top / kUnitsPerPoint;
  const float below = -box.bottom / kUnitsPerPoint;
  const float height = kPageHeight - 2 * kMargin - above - below;
  return {kPageHeight - kMargin - above, height / static_cast<float>(kFormLines - 1)};
}

// The copy is a file on the disk, so its failures are the disk's.
[[noreturn]] void FailCopyWithSystemError(int systemError) {
  FailPrintCopy(systemError == 0 ? error::kDeviceIoError : DiskFailureCode(systemError));
}

void TypesetSheet(HPDF_Doc pdf, HPDF_Font font, const Lines& sheet) {
  const LinePlacement placement = PlaceLines(font);
  const HPDF_Page pdfPage = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_BeginText(pdfPage);
  HPDF_Page_SetFontAndSize(pdfPage, font, kFontSize);
  for (std::size_t line = 0; line < sheet.size(); ++line) {
    std::string text = sheet[line];
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) continue;
    const float baseline = placement.firstBaseline - placement.pitch * static_cast<float>(line);
    HPDF_Page_TextOut(pdfPage, kMargin, baseline, text.c_str());
  }
  HPDF_Page_EndText(pdfPage);
}

}  // namespace

PrintFilePort::PageCopy PdfCopy(std::string pdfPath) {
  return
      [pdfPath = std::move(pdfPath)](std::string_view printed) { WritePrintPdf(printed, pdfPath); };
}

void WritePrintPdf(std::string_view printBytes, const std::string& pdfPath) {
  const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> pdf(
      HPDF_New(nullptr, nullptr), &HPDF_Free);
  if (!pdf) FailPrintCopy(error::kDeviceIoError);
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  const HPDF_Font font = HPDF_GetFont(pdf.get(), "Courier", "WinAnsiEncoding");
  for (const Lines& page : LayOutPages(PrintedText(printBytes)))
    for (const Lines& sheet : Sheets(page)) TypesetSheet(pdf.get(), font, sheet);

  if (HPDF_SaveToStream(pdf.get()) != HPDF_OK) FailPrintCopy(error::kDeviceIoError);
  std::string contents(HPDF_GetStreamSize(pdf.get()), '\0');
  auto size = static_cast<HPDF_UINT32>(contents.size());
  HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(contents.data()), &size);
  if (size != contents.size()) FailPrintCopy(error::kDeviceIoError);
  if (const int systemError = ReplaceFile(pdfPath, contents)) FailCopyWithSystemError(systemError);
}
