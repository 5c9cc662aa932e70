// SPDX-License-Identifier: MIT
#include "devices/browser/printout_layout.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "model/output/page_gatherer.h"
#include "model/output/typeset_pages.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace {

// The latest printout: the bytes between its bounds, or without them the last complete page of
// the print file.
std::string LatestPrintout(std::string_view printFile, int begin, int end) {
  // The bounds are used only when begin is nonnegative, end lies past begin and within the file:
  // begin 10, end 40 on a 100-byte file gives bytes 10 to 39.
  if (begin >= 0 && begin < end && static_cast<std::size_t>(end) <= printFile.size())
    return std::string(
        printFile.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
  PageGatherer pages;
  std::string latest;
  // Each completed page replaces the one before, so only the last complete page is kept; an empty
  // print file gives an empty string.
  pages.Add(printFile, [&latest](std::string page) { latest = std::move(page); });
  return latest;
}

void AppendNumber(std::string& json, float number) {
  char text[32];
  // Nine significant digits are enough to print any float so it reads back to the same value.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));  // the float exactly
  json += text;
}

// A line's characters as a JSON string of their glyphs.
void AppendText(std::string& json, std::string_view cp437Text) {
  std::string utf8;
  // Each code page 437 code is turned into its glyph's UTF-8 before the JSON escaping.
  for (const char code : cp437Text) AppendGlyph(utf8, static_cast<std::uint8_t>(code));
  json += JsonString(utf8);
}

std::string LayoutJson(const TypesetPages& typeset) {
  std::string json = "{\"width\":";
  AppendNumber(json, TypesetPages::kPaperWidth);
  json += ",\"height\":";
  AppendNumber(json, TypesetPages::kPaperHeight);
  json += ",\"fontSize\":";
  AppendNumber(json, TypesetPages::kFontSize);
  json += ",\"scaling\":";
  AppendNumber(json, typeset.scaling);
  json += ",\"sheets\":[";
  for (std::size_t sheet = 0; sheet < typeset.sheets.size(); ++sheet) {
    // A comma goes before every sheet but the first, as it does below for lines.
    json += sheet == 0 ? "[" : ",[";
    for (std::size_t line = 0; line < typeset.sheets[sheet].size(); ++line) {
      const TypesetLine& placed = typeset.sheets[sheet][line];
      json += line == 0 ? "{\"x\":" : ",{\"x\":";
      AppendNumber(json, placed.x);
      json += ",\"baseline\":";
      AppendNumber(json, placed.baseline);
      json += ",\"text\":";
      AppendText(json, placed.text);
      json += '}';
    }
    json += ']';
  }
  return json + "]}";
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* LatestPrintoutLayout(const char* printFile, int length,
                                                           int begin, int end, int unitsPerEm,
                                                           int yMin, int yMax, int advance) {
  try {
    // A negative length is read as an empty print file.
    const std::string_view bytes(printFile, length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string pages = DecodeText(LatestPrintout(bytes, begin, end), TextEncoding::kUtf8);
    const std::string json = LayoutJson(
        TypesetPrintedPages(pages, MetricsFromFontUnits(unitsPerEm, yMin, yMax, advance)));
    // The copy takes the terminating NUL as well; when malloc fails, the page gets null, as it
    // does on bad_alloc.
    auto* text = static_cast<char*>(std::malloc(json.size() + 1));
    if (text != nullptr) std::memcpy(text, json.c_str(), json.size() + 1);
    return text;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
