// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the scanner found in a BASIC source file. Counted in 64 bits: never wraps to negative.
struct SourceCounts {
  std::uint64_t lines = 0;   // line ends reached with a letter met outside comments
  std::uint64_t colons = 0;  // colons outside comments

  // Every counted line holds a statement, and every colon starts one more.
  std::uint64_t Statements() const { return lines + colons; }

  friend bool operator==(const SourceCounts&, const SourceCounts&) = default;
};

// The scan kernels: ways of sorting 64 bytes into character classes, each compiled for its
// instruction set, each giving the same counts. The portable one runs on any processor and also
// counts the short tail of every block; SSE2 needs POPCNT too, AVX2 and AVX-512 BMI2; the lanes
// kernel scans eight slices of a block in the lanes of AVX-512 registers; NEON is arm64's, SIMD128
// WebAssembly's (when built for vectors, as for the browser).
enum class ClassifyKernel { kPortable, kSse2, kAvx2, kAvx512, kAvx512Lanes, kNeon, kSimd128 };

// The kernels this processor can run, the portable one first and the fastest last.
std::vector<ClassifyKernel> SupportedKernels();
// The last of them, found once.
ClassifyKernel FastestKernel();

// A kernel's name, for reports.
const char* KernelName(ClassifyKernel kernel);

inline constexpr std::size_t kScanBlockSize = 256 * 1024;
inline constexpr std::size_t kScanWindowSize = 2 * 1024 * 1024;
inline constexpr std::size_t kSplitScanFrom = 16 * 1024 * 1024;

struct ScanOptions {
  std::size_t blockSize = kScanBlockSize;  // bytes asked for by each read()
  ClassifyKernel kernel = FastestKernel();
  // A regular file larger than one block is mapped instead, this many bytes at a time, so that
  // its pages never all stay in memory.
  std::size_t windowSize = kScanWindowSize;
  // A mapped file at least this large is cut into parts that this process and others scan at
  // once, one process for each processor it may run on and each given at least half this much.
  std::size_t splitFrom = kSplitScanFrom;
  // How many processes share a mapped file's parts, whatever its size and the processors (never
  // more than the parts); 0 leaves it to the rule above.
  std::size_t processes = 0;
};

// Reads the open file once from its current position, to its end or to its first byte 26, and
// counts its source lines and colons. Empty when a read fails (a directory, an I/O error, a file
// cut short while it is read). May start short-lived copies of this process to share the work,
// which have all ended before it returns.
std::optional<SourceCounts> ScanSource(int fd, const ScanOptions& options = {});
