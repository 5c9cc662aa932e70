#pragma once
#include <cstdint>
#include <optional>

// The byte of the PDF's WinAnsi-encoded Courier that shows a printed code page 437 character:
// the character itself where the encoding has it, otherwise a plain stand-in ("-", "|" and "+"
// for box drawing, "#" for blocks, "?" for the rest). Control codes below 32 show nothing.
std::optional<std::uint8_t> PdfGlyph(std::uint8_t code);
