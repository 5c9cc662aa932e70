// SPDX-License-Identifier: MIT
#include "counter/ansi_output.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/cp437.h"

namespace {

using namespace cp437_box;

// The encoding that every text is converted to on its way out; code page 437 until
// SetOutputEncoding changes it.
TextEncoding outputEncoding = TextEncoding::kCp437;
// The errno of the first failed write; once it is set, every later WriteText drops its text, even
// while output is captured.
int outputError = 0;
std::string* capturedOutput = nullptr;

}  // namespace

void SetOutputEncoding(TextEncoding encoding) {
  outputEncoding = encoding;
}

int OutputError() {
  return outputError;
}

void CaptureOutput(std::string* into) {
  capturedOutput = into;
}

// The text is encoded once, then either appended to the capture or written in a loop, because
// write may take fewer bytes than it was given.
void WriteText(std::string_view text) {
  if (outputError != 0) return;
  const std::string bytes = EncodeText(text, outputEncoding);
  if (capturedOutput != nullptr) {
    *capturedOutput += bytes;
    return;
  }
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0) {
      // An interrupted write has taken nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      outputError = errno;
      return;
    }
    if (written == 0) {  // a write that takes nothing would never finish
      outputError = EIO;
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ClearScreen() {
  WriteText("\x1b[2J");
}

void SetAttribute(int attribute) {
  WriteText("\x1b[" + std::to_string(attribute) + "m");
}

void MoveCursor(int row, int column) {
  WriteText("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

// For example, width 10 and height 3 at (2,5) give a top edge on row 2, sides on rows 3 and 4 at
// columns 5 and 14, and a bottom edge on row 5.
void DrawFrame(int width, int height, int row, int column) {
  const std::string bar(static_cast<std::size_t>(width - 2), kHorizontal);
  MoveCursor(row, column);
  WriteText(kTopLeft + bar + kTopRight);
  for (int i = 1; i <= height - 1; ++i) {
    MoveCursor(row + i, column);
    WriteText({&kVertical, 1});
    MoveCursor(row + i, column + width - 1);
    WriteText({&kVertical, 1});
  }
  MoveCursor(row + height, column);
  WriteText(kBottomLeft + bar + kBottomRight);
}
