#pragma once
#include <cstddef>
#include <cstdint>

#include "scanner.h"

// Where the scan stands between blocks: everything the rest of the file's counts depend on, and
// the counts so far.
struct ScanState {
  bool rArmed = false;
  bool eArmed = false;
  bool hasLetter = false;          // a letter outside comments since the last line end
  std::uint64_t commentDepth = 0;  // line ends still to pass before the comment ends
  SourceCounts counts;

  // Two scans that stand in the same place at the same byte count alike from there on.
  bool SameCourseAs(const ScanState& other) const {
    return rArmed == other.rArmed && eArmed == other.eArmed && hasLetter == other.hasLetter &&
           commentDepth == other.commentDepth;
  }
};

// Counts `size` bytes into the state. False once the end-of-file byte has been met.
using BlockCounter = bool (*)(ScanState&, const unsigned char*, std::size_t);

BlockCounter BlockCounterFor(ClassifyKernel kernel);

// Counts a block as eight slices scanned side by side (AVX-512 with VL, VBMI, VPOPCNTDQ, GFNI);
// blocks too short to share out are counted by the single AVX-512 scan.
bool CountBlockInLanes(ScanState& state, const unsigned char* bytes, std::size_t size);
