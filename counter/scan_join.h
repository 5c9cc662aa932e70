// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "counter/block_counter.h"

// The one join of the scanner (rule 3 of `ScanState`): a block's slices and a large file's parts
// are all scanned from a guess and joined here.

// What a join found: the state at the end of the piece, and whether the guessed scan was followed
// there (its own end then tells whether the file ended in the piece) or the true scan stopped
// first, at the end-of-file byte or a failed read.
struct Joined {
  ScanState state;
  bool followedGuess = false;
  bool stopped = false;
};

// The state at the end of a piece that was scanned from a guess, given the true state at its
// start. `guessed` tells where that scan recorded its state:
//   Checkpoints()  how many points; the first lies at the piece's start and holds the guess;
//   OffsetOf(i)    bytes from the piece's start to point i, rising;
//   StateAt(i)     the guessed scan's state there, counts included;
//   End()          its state at the end of the piece, and Length() the piece's length.
// `scanOn(state, from, to)` counts the piece's bytes from `from` to `to` into the state, and is
// false when the scan stops there.
template <typename Guessed, typename ScanOn>
Joined JoinGuessedScan(ScanState truth, const Guessed& guessed, ScanOn scanOn) {
  const auto follow = [&](const ScanState& guessThere) {
    Joined joined{guessed.End(), true, false};
    joined.state.counts.lines =
        truth.counts.lines + (joined.state.counts.lines - guessThere.counts.lines);
    joined.state.counts.colons =
        truth.counts.colons + (joined.state.counts.colons - guessThere.counts.colons);
    return joined;
  };
  std::uint64_t done = 0;
  for (std::size_t point = 0; point < guessed.Checkpoints(); ++point) {
    const std::uint64_t upTo = guessed.OffsetOf(point);
    if (upTo > done && !scanOn(truth, done, upTo)) return {truth, false, true};
    done = upTo;
    const ScanState guessThere = guessed.StateAt(point);
    if (truth.course == guessThere.course) return follow(guessThere);
  }
  if (guessed.Length() > done && !scanOn(truth, done, guessed.Length())) {
    return {truth, false, true};
  }
  return {truth, false, false};
}

// Where a slice's scan records its state: after each of its first chunks, and then after chunks
// 16, 32, 64 and so on. Most joins settle within a line or two, and a later one rescans at most
// twice as far as it had to.
inline constexpr std::size_t kSliceChunk = 64;
inline constexpr std::size_t kEveryChunkUpTo = 8;
constexpr bool IsCheckpoint(std::size_t step) {
  return step < kEveryChunkUpTo || ((step + 1) & step) == 0;
}
constexpr int CountCheckpoints(std::size_t steps) {
  int count = 0;
  for (std::size_t step = 0; step < steps; ++step) count += IsCheckpoint(step) ? 1 : 0;
  return count;
}

inline constexpr int kSliceCheckpoints = CountCheckpoints(kSliceSizes.most / kSliceChunk);

// One slice of a record of slices scanned side by side, seen as a guessed scan. The record holds
// `checkpointCount`, `chunksBefore[i]` and `StateAt(slice, i)` for its checkpoints, and
// `EndOf(slice)`.
template <typename Record>
struct GuessedSlice {
  const Record& record;
  int slice;
  std::size_t length;

  std::size_t Checkpoints() const { return static_cast<std::size_t>(record.checkpointCount) + 1; }
  std::uint64_t OffsetOf(std::size_t point) const {
    return point == 0 ? 0 : record.chunksBefore[point - 1] * kSliceChunk;
  }
  ScanState StateAt(std::size_t point) const {
    return point == 0 ? ScanState{} : record.StateAt(slice, static_cast<int>(point) - 1);
  }
  ScanState End() const { return record.EndOf(slice); }
  std::uint64_t Length() const { return length; }
};

// Counts a block cut into `kSlices` slices that `scanSlices(first, bytes, slice, record)` scans
// side by side, the first from the true state's course, the others from a guess (outside
// comments, nothing armed, no letter); false from it means an end-of-file byte lies in the
// slices. `single` counts what is too short to share out, the slices that hold the end-of-file
// byte, and the rescans of the joins.
template <int kSlices, typename Record, typename ScanSlices>
bool CountBlockInSlices(ScanState& state, const unsigned char* bytes, std::size_t size,
                        BlockCounter single, ScanSlices scanSlices, SliceSizes sizes) {
  std::size_t done = 0;
  while (size - done >= kSlices * sizes.least) {
    const std::size_t slice =
        std::min(sizes.most, (size - done) / kSlices / kSliceChunk * kSliceChunk);
    const unsigned char* block = bytes + done;
    Record record;
    if (!scanSlices(state.course, block, slice, record)) {
      return single(state, block, size - done);  // the end-of-file byte is rare
    }
    ScanState truth = record.EndOf(0);
    truth.counts.lines += state.counts.lines;
    truth.counts.colons += state.counts.colons;
    for (int at = 1; at < kSlices; ++at) {
      const unsigned char* sliceBytes = block + static_cast<std::size_t>(at) * slice;
      const auto scanOn = [&](ScanState& scan, std::uint64_t from, std::uint64_t to) {
        single(scan, sliceBytes + from, to - from);
        return true;
      };
      truth = JoinGuessedScan(truth, GuessedSlice<Record>{record, at, slice}, scanOn).state;
    }
    state = truth;
    done += static_cast<std::size_t>(kSlices) * slice;
  }
  return done == size || single(state, bytes + done, size - done);
}
