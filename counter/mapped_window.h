#pragma once
#include <cstdint>

#include "block_counter.h"

enum class WindowScan {
  kCounted,   // every byte of the window was counted, or the end-of-file byte was met
  kUnmapped,  // the file cannot be mapped: nothing was counted
  kCutShort,  // the file shrank under the mapping: the state is spoilt
};

// Maps `size` bytes of the regular file from `offset` at once and counts them into the state.
// `more` turns false when the end-of-file byte is met.
WindowScan CountMappedWindow(int fd, std::uint64_t offset, std::uint64_t size, BlockCounter count,
                             ScanState& state, bool& more);
