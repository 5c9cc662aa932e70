// SPDX-License-Identifier: MIT
// FILE.DAT contents of any bytes read as at most five items without a crash; and any five
// lines without a double quote (or the codes 0 and 26, which no typed line holds) come back
// unchanged from the written form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/letterhead/letterhead_form.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  Check(ReadFileItems(contents, 5).size() <= 5);

  // The same bytes as five lines, split at code 1, for the write-then-read agreement.
  LetterheadLines lines;
  std::size_t line = 0;
  for (char c : contents) {
    if (c == '\x01') {
      if (++line == lines.size()) break;
    } else if (c != '"' && c != '\0' && c != '\x1A') {
      lines[line] += c;
    }
  }
  const std::vector<std::string> items = ReadFileItems(LetterheadWrittenForm(lines), 5);
  Check(items.size() == 5);
  for (std::size_t i = 0; i < lines.size(); ++i) Check(items[i] == lines[i]);
  return 0;
}
