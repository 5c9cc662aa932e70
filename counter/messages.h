// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "counter/scanner.h"
#include "text/text_encoding.h"

// The counter's screens and messages, each placed with MoveCursor in the attributes in force.

// Clears the screen and draws the title, the subtitle, the box and the identification line.
void ShowBanner();

// The help screen inside the banner's box; leaves the cursor at row 24, column 1.
void ShowUsage();

// The file name as the messages show it: its bytes read as the locale's text, each control
// character as "?" (as ls shows names on a terminal), so that no name can steer the terminal.
std::string ShownFileName(std::string_view fileName, TextEncoding locale);

void ShowOpening(std::string_view fileName);
void ShowCantOpen(std::string_view fileName);
void ShowOpen(std::string_view fileName);

// The source line count and the statement count (lines plus colons), then yellow.
void ShowCounts(const SourceCounts& counts);
