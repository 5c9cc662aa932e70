#include "devices/printing/pdf_glyphs.h"

#include "text/cp437.h"

namespace {

// The characters of code page 437 outside Latin-1 that WinAnsi still has, or that have a
// close Latin look-alike.
struct StandIn {
  char32_t codePoint;
  std::uint8_t glyph;
};

constexpr StandIn kStandIns[] = {
    {0x0192, 0x83}, {0x2022, 0x95}, {0x2219, 0xB7}, {0x2310, 0xAC}, {0x03B1, 'a'}, {0x0393, 'G'},
    {0x03C0, 'p'},  {0x03A3, 'S'},  {0x03C3, 's'},  {0x03C4, 't'},  {0x03A6, 'F'}, {0x0398, 'O'},
    {0x03A9, 'O'},  {0x03B4, 'd'},  {0x221E, '8'},  {0x03C6, 'f'},  {0x03B5, 'e'}, {0x2229, 'n'},
    {0x2261, '='},  {0x2265, '>'},  {0x2264, '<'},  {0x2320, '|'},  {0x2321, '|'}, {0x2248, '~'},
    {0x221A, 'v'},  {0x207F, 'n'},  {0x20A7, 'P'},  {0x2302, '^'},
};

}  // namespace

std::optional<std::uint8_t> PdfGlyph(std::uint8_t code) {
  if (code < 32) return std::nullopt;
  const char32_t unicode = kCp437Unicode[code];
  // WinAnsi codes equal the Unicode value below 0x7F and from 0xA0 to 0xFF, so such a character is
  // its own byte.
  if (unicode < 0x7F || (unicode >= 0xA0 && unicode <= 0xFF))
    return static_cast<std::uint8_t>(unicode);
  for (const StandIn& standIn : kStandIns)
    if (standIn.codePoint == unicode) return standIn.glyph;
  if (unicode == 0x2500 || unicode == 0x2550) return '-';
  if (unicode == 0x2502 || unicode == 0x2551) return '|';
  // Checked after the plain lines above, so only the remaining box-drawing characters up to 0x257F
  // become "+".
  if (unicode > 0x2500 && unicode < 0x2580) return '+';
  if ((unicode >= 0x2580 && unicode < 0x25A0) || unicode == 0x25A0) return '#';
  return '?';
}
