#include "devices/printing/print_pdf.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "devices/files/replace_file.h"
#include "model/failure/failure.h"
#include "text/cp437.h"

namespace {

constexpr float kPageHeight = 792;  // US Letter, in points
constexpr float kMargin = 18;       // a quarter inch on every side
constexpr float kFontSize = 12;
constexpr float kColumnWidth = 7.2F;  // 10 characters to the inch
constexpr std::size_t kColumns = 80;
constexpr std::size_t kFormLines = 66;
constexpr float kUnitsPerPoint = 1000 / kFontSize;  // font metrics are in 1000ths of the size

using Lines = std::vector<std::string>;  // code page 437 codes, blanks as spaces

// Splits printed text into complete printer pages, each character at its printer line and
// column; a line longer than the printer's 80 columns goes on at the next line. Control codes
// other than the line and page ends and the backspace show nothing.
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

LinePlacement PlaceLines(HPDF_Font font) {
  const HPDF_Box box = HPDF_Font_GetBBox(font);
  const float above = box.top / kUnitsPerPoint;
  const float below = -box.bottom / kUnitsPerPoint;
  const float height = kPageHeight - 2 * kMargin - above - below;
  return {kPageHeight - kMargin - above, height / static_cast<float>(kFormLines - 1)};
}

using Pdf = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)>;

// What the library's error on the document means for the copy: it ran out of memory, or it
// failed on its own.
[[noreturn]] void FailWithLibraryError(HPDF_Doc pdf) {
  FailPrintCopy(HPDF_GetError(pdf) == HPDF_FAILD_TO_ALLOC_MEM ? error::kOutOfMemory
                                                              : error::kDeviceIoError);
}

// The text layer: each code of the font is the character's own UTF-16 value, and this map
// says so for every character of code page 437, so that text can be searched and copied. (The
// map libharu 2.3 writes for its UTF-8 fonts is a map of the wrong kind, which readers reject.)
void MapCodesToUnicode(HPDF_Doc pdf, HPDF_Font font) {
  const HPDF_Dict map = HPDF_DictStream_New(pdf->mmgr, pdf->xref);
  if (map == nullptr) FailWithLibraryError(pdf);
  map->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  std::string text =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  constexpr std::size_t kPerBlock = 100;  // the most entries one block may hold
  for (std::size_t first = 0; first < kCp437Unicode.size(); first += kPerBlock) {
    const std::size_t count = std::min(kPerBlock, kCp437Unicode.size() - first);
    text += std::to_string(count) + " beginbfchar\n";
    for (std::size_t code = first; code < first + count; ++code) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n",
                    static_cast<unsigned>(kCp437Unicode[code]),
                    static_cast<unsigned>(kCp437Unicode[code]));
      text += entry;
    }
    text += "endbfchar\n";
  }
  text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  if (HPDF_Stream_WriteStr(map->stream, text.c_str()) != HPDF_OK ||
      HPDF_Dict_Add(font, "ToUnicode", map) != HPDF_OK)
    FailWithLibraryError(pdf);
}

// The embedded font, with codes in UTF-8. A font that cannot be read is named in the failure.
HPDF_Font LoadFont(HPDF_Doc pdf, const std::string& fontPath) {
  HPDF_UseUTFEncodings(pdf);
  const char* name = HPDF_LoadTTFontFromFile(pdf, fontPath.c_str(), HPDF_TRUE);
  if (name == nullptr) {
    if (HPDF_GetError(pdf) == HPDF_FAILD_TO_ALLOC_MEM) FailPrintCopy(error::kOutOfMemory);
    FailPrintCopy(error::kFileNotFound, std::filesystem::path(fontPath).filename().string());
  }
  const HPDF_Font font = HPDF_GetFont(pdf, name, "UTF-8");
  if (font == nullptr) FailWithLibraryError(pdf);
  MapCodesToUnicode(pdf, font);
  return font;
}

// A line's characters as the font's UTF-8 text.
std::string Utf8Line(std::string_view cp437Line) {
  std::string utf8;
  for (const char code : cp437Line) AppendGlyph(utf8, static_cast<std::uint8_t>(code));
  return utf8;
}

void TypesetSheet(HPDF_Doc pdf, HPDF_Font font, const Lines& sheet) {
  const LinePlacement placement = PlaceLines(font);
  const HPDF_Page pdfPage = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_BeginText(pdfPage);
  HPDF_Page_SetFontAndSize(pdfPage, font, kFontSize);
  // Each character takes a tenth of an inch, as on the printer: the font's own advance is
  // narrowed to it, the glyphs with it, so that none reaches into the margin.
  // (Rounded down, as the file writes it, so that 80 columns never pass the margin.)
  const float scaling = 100 * kColumnWidth / HPDF_Page_TextWidth(pdfPage, "M");
  HPDF_Page_SetHorizontalScalling(pdfPage, std::floor(scaling * 1000) / 1000);
  for (std::size_t line = 0; line < sheet.size(); ++line) {
    std::string_view text = sheet[line];
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    if (text.empty()) continue;
    const float baseline = placement.firstBaseline - placement.pitch * static_cast<float>(line);
    HPDF_Page_TextOut(pdfPage, kMargin, baseline, Utf8Line(text).c_str());
  }
  HPDF_Page_EndText(pdfPage);
}

}  // namespace

std::string PdfFontPath() {
  return KIT_PDF_FONT;
}

PrintFilePort::PageCopy PdfCopy(std::string pdfPath, TextEncoding encoding, std::string fontPath) {
  return [pdfPath = std::move(pdfPath), encoding,
          fontPath = std::move(fontPath)](std::string_view page) {
    WritePrintPdf(DecodeText(page, encoding), pdfPath, fontPath);
  };
}

void WritePrintPdf(std::string_view cp437Pages, const std::string& pdfPath,
                   const std::string& fontPath) {
  const Pdf pdf(HPDF_New(nullptr, nullptr), &HPDF_Free);
  if (!pdf) FailPrintCopy(error::kOutOfMemory);
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  const HPDF_Font font = LoadFont(pdf.get(), fontPath);
  for (const Lines& page : LayOutPages(cp437Pages))
    for (const Lines& sheet : Sheets(page)) TypesetSheet(pdf.get(), font, sheet);
  if (HPDF_GetError(pdf.get()) != HPDF_OK || HPDF_SaveToStream(pdf.get()) != HPDF_OK)
    FailWithLibraryError(pdf.get());

  std::string contents(HPDF_GetStreamSize(pdf.get()), '\0');
  auto size = static_cast<HPDF_UINT32>(contents.size());
  HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(contents.data()), &size);
  if (size != contents.size()) FailWithLibraryError(pdf.get());
  // The copy is a file on the disk, so its failures are the disk's.
  if (const int systemError = ReplaceFile(pdfPath, contents))
    FailPrintCopy(DiskFailureCode(systemError));
}
