// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/ports/ports.h"
#include "text/text_encoding.h"

// The letterhead file FILE.DAT: five text items, written as one line of quoted items.

// Splits file contents into at most `count` items by the read form: quoted or unquoted items
// separated by commas or line ends; code 0 is ignored and code 26 ends the contents. Contents
// with no carriage return anywhere end their lines with a line feed alone. Fewer items come
// back when the contents end before an item has begun.
std::vector<std::string> ReadFileItems(std::string_view contents, std::size_t count);

// Reads five items from FILE.DAT in the directory into the lines, in order, as code page 437
// text read by the locale's rule. A missing file fails with 53; a file that ends before the
// fifth item fails with 62, after replacing the lines whose items were read. Of a file that the
// directory read only in part, the items that the cut ends are not read.
void ReadLetterheadFile(DirectoryPort& directory, LetterheadLines& lines,
                        TextEncoding locale = TextEncoding::kCp437);

// The bytes the workbench writes: "line1","line2","line3","line4","line5" CR LF. A double
// quote cannot stand inside a quoted item, so one in a line is written as an apostrophe.
std::string LetterheadWrittenForm(const LetterheadLines& lines);

// Replaces FILE.DAT in the directory with the written form of the lines, in the locale's
// encoding; a failed write raises its code and leaves the old file as it was.
void WriteLetterheadFile(DirectoryPort& directory, const LetterheadLines& lines,
                         TextEncoding locale = TextEncoding::kCp437);
