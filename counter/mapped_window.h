// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>

#include "counter/block_counter.h"

// Bytes of a regular file mapped into memory, with all their pages brought in at once; unmapped
// when it goes.
class MappedWindow {
 public:
  MappedWindow(int fd, std::uint64_t offset, std::uint64_t size);
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Null when the file cannot be mapped.
  const unsigned char* Bytes() const { return bytes_; }

 private:
  void* mapping_ = nullptr;
  std::size_t length_ = 0;
  const unsigned char* bytes_ = nullptr;
};

// Counts mapped bytes into the state, like `count`. False when the file shrank under the mapping
// (the state is then spoilt); `more` turns false when the end-of-file byte is met.
bool CountMappedBytes(BlockCounter count, ScanState& state, const unsigned char* bytes,
                      std::size_t size, bool& more);
