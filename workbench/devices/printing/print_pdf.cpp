// SPDX-License-Identifier: MIT
#include "devices/printing/print_pdf.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "devices/files/replace_file.h"
#include "model/failure/failure.h"
#include "model/output/typeset_pages.h"
#include "text/cp437.h"

namespace {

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

// Draws one sheet of the layout on a page of its own.
void DrawSheet(HPDF_Doc pdf, HPDF_Font font, float scaling, const TypesetSheet& sheet) {
  const HPDF_Page pdfPage = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(pdfPage, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_BeginText(pdfPage);
  HPDF_Page_SetFontAndSize(pdfPage, font, TypesetPages::kFontSize);
  HPDF_Page_SetHorizontalScalling(pdfPage, scaling);
  for (const TypesetLine& line : sheet)
    HPDF_Page_TextOut(pdfPage, line.x, line.baseline, Utf8Line(line.text).c_str());
  HPDF_Page_EndText(pdfPage);
}

// What the layout needs of the font, as the library reads it from the font file.
FontMetrics Metrics(HPDF_Font font) {
  const HPDF_Box box = HPDF_Font_GetBBox(font);
  const HPDF_TextWidth width =
      HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>("M"), 1);
  return {static_cast<int>(box.top), static_cast<int>(box.bottom), static_cast<int>(width.width)};
}

}  // namespace

std::string PdfFontPath() {
  return KIT_PDF_FONT;
}

PrintFilePort::PageCopy PdfCopy(std::string pdfPath, TextEncoding encoding, std::string fontPath) {
  return [pdfPath = std::move(pdfPath), encoding,
          fontPath = std::move(fontPath)](std::string_view pages) {
    WritePrintPdf(DecodeText(pages, encoding), pdfPath, fontPath);
  };
}

void WritePrintPdf(std::string_view cp437Pages, const std::string& pdfPath,
                   const std::string& fontPath) {
  const Pdf pdf(HPDF_New(nullptr, nullptr), &HPDF_Free);
  if (!pdf) FailPrintCopy(error::kOutOfMemory);
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  const HPDF_Font font = LoadFont(pdf.get(), fontPath);
  const TypesetPages typeset = TypesetPrintedPages(cp437Pages, Metrics(font));
  for (const TypesetSheet& sheet : typeset.sheets)
    DrawSheet(pdf.get(), font, typeset.scaling, sheet);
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
