// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "counter/scanner.h"

// The classes of a byte's low 7 bits, one bit each: line end, colon, apostrophe, underscore, r,
// e, m and a letter that is neither r nor e, the order in which every kernel's masks come out.
constexpr std::uint8_t ClassesOf(int byte) {
  const int low = byte & 0x7F;
  const int folded = (low >= 'A' && low <= 'Z') ? low + ('a' - 'A') : low;
  const bool letter = folded >= 'a' && folded <= 'z';
  return static_cast<std::uint8_t>(
      (low == '\n' ? 1 : 0) | (low == ':' ? 2 : 0) | (low == '\'' ? 4 : 0) | (low == '_' ? 8 : 0) |
      (folded == 'r' ? 16 : 0) | (folded == 'e' ? 32 : 0) | (folded == 'm' ? 64 : 0) |
      (letter && folded != 'r' && folded != 'e' ? 128 : 0));
}

// Where the scan stands between two bytes of the file.
//
// The counting rules read the file one character at a time, and what a character does depends on
// the characters before it only through the four things in `ScanCourse`: whether an r waits for
// an e, whether an e waits for an m, whether a letter outside comments came since the last line
// end, and how many line ends the comment still runs over (0 outside comments). The rules never
// look at the counts. From this follows everything that makes a scan in pieces exact:
//
// 1. Two scans that stand at the same byte with equal courses read every later byte alike: they
//    start and end the same comments and count the same lines and colons from there on.
// 2. So when a scan that began from a guessed course has, at some byte, the course that the true
//    scan has there, the two agree from that byte to the end, and the true counts at the end are
//    the true counts at that byte plus what the guessed scan counted after it.
// 3. A join (`JoinGuessedScan`) therefore scans on from the true state at the start of a piece
//    that was scanned from a guess, and compares courses at the points where the guessed scan
//    recorded its state. At the first point where they agree, rule 2 gives the state at the
//    piece's end; where they never agree, the true scan has covered the whole piece itself.
//
// Either way the result is the state that one scan from the start of the file would reach. Real
// BASIC settles within a line or two: the next line end clears the letter and, mostly, the comment.
struct ScanCourse {
  bool rArmed = false;
  bool eArmed = false;
  bool hasLetter = false;          // a letter outside comments since the last line end
  std::uint64_t commentDepth = 0;  // line ends still to pass before the comment ends

  friend bool operator==(const ScanCourse&, const ScanCourse&) = default;
};

// Code that keeps the course in another shape (the lanes kernel's registers) takes it apart and
// puts it together with structured bindings, so that a field added here does not compile there.

struct ScanState {
  ScanCourse course;
  SourceCounts counts;
};

// Counts `size` bytes into the state. False once the end-of-file byte has been met.
using BlockCounter = bool (*)(ScanState&, const unsigned char*, std::size_t);

BlockCounter BlockCounterFor(ClassifyKernel kernel);

// Counts bytes in memory from the start, handed to the counter `blockSize` at a time as a
// reader would hand them over (tests, the fuzz targets and the kernel benchmark).
inline SourceCounts CountInBlocks(BlockCounter count, std::string_view bytes,
                                  std::size_t blockSize) {
  ScanState state;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t done = 0; done < bytes.size(); done += blockSize) {
    if (!count(state, data + done, std::min(blockSize, bytes.size() - done))) break;
  }
  return state.counts;
}

// How long the slices of a block are: at most `most` bytes, and a block too short for slices of
// `least` bytes is counted in one scan. Both multiples of 64.
struct SliceSizes {
  std::size_t least;
  std::size_t most;
};

// Long enough that the rescans at the joins cost little, short enough that a block's slices stay
// within the second-level cache.
inline constexpr SliceSizes kSliceSizes{512, 16 * 1024};

// Counts a block as eight slices scanned side by side (AVX-512 with VL, VBMI, VPOPCNTDQ, GFNI);
// blocks too short to share out are counted by the single AVX-512 scan. Slices shorter than the
// ones the scan uses, down to 64 bytes, let tests join slices in small inputs.
bool CountBlockInLanes(ScanState& state, const unsigned char* bytes, std::size_t size,
                       SliceSizes sizes = kSliceSizes);

// Called in each process that shares a large file before it takes its first part, with the
// process's number: 0 for the one that owns the parts, then 1 on for its helpers.
using PartTakerHook = void (*)(std::size_t process);

// ScanSource with the given block counter in place of the kernel's, and a hook into the sharing of
// a large file's parts, for tests that watch the scan.
std::optional<SourceCounts> ScanSourceWith(int fd, const ScanOptions& options, BlockCounter count,
                                           PartTakerHook beforeTaking = nullptr);
