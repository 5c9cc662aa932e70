// SPDX-License-Identifier: MIT
// Every kernel's block counter against the plain reading of the rules, all in memory: the
// differential test that also runs where the scanner has no files or processes to read through
// (WebAssembly under node, whose vector kernel the web page counts with).
#include "counter/block_counter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "counter/scanner.h"
#include "reference_scan.h"

namespace {

std::string Describe(const SourceCounts& counts) {
  return "{lines " + std::to_string(counts.lines) + ", colons " + std::to_string(counts.colons) +
         "}";
}

// The counts of every kernel, in blocks of each size, that differ from the reference's.
std::vector<std::string> Disagreements(std::string_view file,
                                       const std::vector<std::size_t>& blockSizes) {
  const SourceCounts expected = ReferenceScan(file);
  std::vector<std::string> found;
  for (const ClassifyKernel kernel : SupportedKernels()) {
    for (const std::size_t blockSize : blockSizes) {
      const SourceCounts counted = CountInBlocks(BlockCounterFor(kernel), file, blockSize);
      if (counted != expected) {
        found.push_back(std::string(KernelName(kernel)) + " in blocks of " +
                        std::to_string(blockSize) + ": " + Describe(counted) + ", not " +
                        Describe(expected));
      }
    }
  }
  return found;
}

// Random sources, mostly of the bytes and pieces the rules look at.
std::string RandomSource(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kPieces = {
      "10 ",  "PRINT ", "REM ", "rem",  "\"A:B\"", "MID$", "'",   ":",      "_",
      "\r\n", "\n",     "\r",   "R",    "e",       "M",    "X",   "\xba",   "\xa7",
      "\xdf", "\x8a",   "\xd2", "\xc5", "\xcd",    " ",    "A=1", "GOTO 10"};
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string file;
  while (file.size() < size) {
    if (percent(random) < 5) {
      file += static_cast<char>(anyByte(random));
    } else {
      file += kPieces[pick(random)];
    }
  }
  file.resize(size);
  return file;
}

TEST(BlockCounters, CountEveryByteValueAtEveryPlaceOfAChunkAsTheReference) {
  for (int value = 0; value < 256; ++value) {
    const char b = static_cast<char>(value);
    const std::string file = std::string("A") + b + "B:" + b + "\n" + "RE" + b + "M\n" + b + "\n" +
                             "'" + b + "_\nX\nC:" + b + "\r" + b;
    for (std::size_t shift = 0; shift < 64; ++shift) {
      const std::string shifted = std::string(shift, ' ') + file;
      EXPECT_EQ(Disagreements(shifted, {shifted.size() + 1, 64}), std::vector<std::string>{})
          << "byte " << value << ", shift " << shift;
    }
  }
}

TEST(BlockCounters, CountRandomSourcesInAnyBlocksAsTheReference) {
  std::mt19937 random(2025);
  std::uniform_int_distribution<std::size_t> fileSize(0, 1500);
  std::uniform_int_distribution<std::size_t> blockSize(1, 200);
  for (int round = 0; round < 2000; ++round) {
    const std::string file = RandomSource(random, fileSize(random));
    ASSERT_EQ(Disagreements(file, {kScanBlockSize, blockSize(random)}), std::vector<std::string>{})
        << "round " << round;
  }
  // Large pieces, as a reader of a large file hands them over.
  const std::string large = RandomSource(random, 3 << 20);
  EXPECT_EQ(Disagreements(large, {1 << 20, (64 << 10) + 3}), std::vector<std::string>{});
}

}  // namespace
