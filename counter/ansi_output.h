// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "text/text_encoding.h"

// Screen control by ANSI escape sequences. Every call writes its bytes to standard output at
// once, unbuffered, so escape sequences and texts leave in program order. Texts are code page
// 437 and leave in the output's encoding.

// The encoding of standard output, code page 437 until set.
void SetOutputEncoding(TextEncoding encoding);

// The system error of the first write that failed, or 0. Nothing is written after it.
int OutputError();

// While set, the output's bytes are appended to `into` instead of written to standard output
// (the page takes its screen from there); nullptr writes to standard output again.
void CaptureOutput(std::string* into);

void WriteText(std::string_view text);

// ESC [ 2 J
void ClearScreen();

// ESC [ n m
void SetAttribute(int attribute);

// ESC [ row ; column H (1-based)
void MoveCursor(int row, int column);

// A single-line box in code page 437 with its top-left corner at (row, column), `width` columns
// wide, its bottom edge `height` rows below the top. The inside is left as it is.
void DrawFrame(int width, int height, int row, int column);
