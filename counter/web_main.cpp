// SPDX-License-Identifier: MIT
// VENTRIK in a web page: the counter compiled to WebAssembly, driven by the page. The page reads
// the picked file in pieces, puts each into the buffer here and counts it into one scan state;
// each step's screen bytes are the ones the terminal program writes under a UTF-8 locale, written
// by the same code, and the page hands them to its terminal. The page's workers load the same
// module to count many files at once, and take only the counts.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "counter/ansi_output.h"
#include "counter/block_counter.h"
#include "counter/messages.h"
#include "counter/scanner.h"
#include "text/text_encoding.h"

namespace {

std::vector<unsigned char> piece;
std::string shownName;
ScanState scan;
const BlockCounter kCountBlock = BlockCounterFor(FastestKernel());
std::string screenBytes;

// Starts a screen step: its bytes collect in `screenBytes` until the page takes them.
void BeginStep() {
  screenBytes.clear();
  CaptureOutput(&screenBytes);
  SetOutputEncoding(TextEncoding::kUtf8);
}

}  // namespace

extern "C" {

// The bytes of the last step's screen output, and how many there are.
EMSCRIPTEN_KEEPALIVE const char* VentrikScreenBytes() {
  return screenBytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t VentrikScreenSize() {
  return screenBytes.size();
}

// The screen without a file: the banner and the help.
EMSCRIPTEN_KEEPALIVE void VentrikHelp() {
  BeginStep();
  ShowBanner();
  ShowUsage();
}

// The banner and the opening line for the file whose name (UTF-8) is in the buffer; a new scan.
EMSCRIPTEN_KEEPALIVE void VentrikOpening(std::size_t nameSize) {
  BeginStep();
  shownName = ShownFileName(std::string_view(reinterpret_cast<const char*>(piece.data()), nameSize),
                            TextEncoding::kUtf8);
  scan = {};
  ShowBanner();
  ShowOpening(shownName);
}

// The file could be read from: it is open.
EMSCRIPTEN_KEEPALIVE void VentrikOpen() {
  BeginStep();
  ShowOpen(shownName);
}

// The file could not be read (at its start, or part-way as in the terminal program).
EMSCRIPTEN_KEEPALIVE void VentrikCantOpen() {
  BeginStep();
  ShowCantOpen(shownName);
}

// The counts, once every piece is counted.
EMSCRIPTEN_KEEPALIVE void VentrikCounts() {
  BeginStep();
  ShowCounts(scan.counts);
}

// The counts of a file counted elsewhere (one of several, in a worker), as VentrikCounts shows
// them.
EMSCRIPTEN_KEEPALIVE void VentrikCountsOf(double lines, double statements) {
  BeginStep();
  const auto lineCount = static_cast<std::uint64_t>(lines);
  ShowCounts({lineCount, static_cast<std::uint64_t>(statements) - lineCount});
}

// A buffer of at least `size` bytes for the next piece (or the name), valid until the next call.
EMSCRIPTEN_KEEPALIVE unsigned char* VentrikBuffer(std::size_t size) {
  if (piece.size() < size) piece.resize(size);
  return piece.data();
}

// Counts the next `size` bytes of the file from the buffer. 0 once the end-of-file byte has been
// met: nothing after it counts.
EMSCRIPTEN_KEEPALIVE int VentrikCount(std::size_t size) {
  return kCountBlock(scan, piece.data(), size) ? 1 : 0;
}

// The counts so far, as numbers JavaScript holds exactly (below 2^53).
EMSCRIPTEN_KEEPALIVE double VentrikLines() {
  return static_cast<double>(scan.counts.lines);
}

EMSCRIPTEN_KEEPALIVE double VentrikStatements() {
  return static_cast<double>(scan.counts.Statements());
}

}  // extern "C"
