#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "block_counter.h"
#include "mapped_window.h"
#include "scanner.h"

// A pipe, a FIFO or a device is read block by block. A regular file is mapped in windows of
// bounded size, unmapped as soon as they are counted, so memory stays small whatever the file's
// size and no byte is copied; what the file gains after the scan began is read at the end. A large
// file is scanned as two halves at once, and the halves are joined exactly (see JoinHalves).

namespace {

enum class Outcome { kGoesOn, kEnded, kFailed, kUnmapped };

// Reads to the end of the file (or its end-of-file byte) and counts into the state.
bool ReadAndCount(int fd, std::size_t block_size, BlockCounter count, ScanState& state) {
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block_size);
  for (;;) {
    const ssize_t got = read(fd, buffer.get(), block_size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0 || !count(state, buffer.get(), static_cast<std::size_t>(got))) return true;
  }
}

struct WindowedFile {
  int fd;
  std::uint64_t window;  // bytes mapped at once
  BlockCounter count;
};

// A scan of part of a mapped file. `window_starts` holds the state on entering each of its first
// windows, for a later scan to join with.
struct RangeScan {
  Outcome outcome = Outcome::kGoesOn;
  ScanState state;
  std::vector<ScanState> window_starts;
  std::optional<std::size_t> joined_at;  // the window where the scan met `join_with`
};

// Counts the bytes from `begin` to `end`, window by window, from the given state, keeping the state
// at the start of the first `keep_window_starts` windows. Stops early at a window start where the
// state takes the same course as the one in `join_with`.
RangeScan ScanRange(const WindowedFile& file, std::uint64_t begin, std::uint64_t end,
                    const ScanState& from, std::size_t keep_window_starts,
                    const std::vector<ScanState>* join_with = nullptr) {
  RangeScan scan;
  scan.state = from;
  std::size_t window = 0;
  for (std::uint64_t at = begin; at < end; at += file.window, ++window) {
    if (join_with != nullptr && window < join_with->size() &&
        scan.state.SameCourseAs((*join_with)[window])) {
      scan.joined_at = window;
      return scan;
    }
    if (window < keep_window_starts) scan.window_starts.push_back(scan.state);
    // Read-ahead of the next window while this one is counted, for a file not yet in memory.
    const std::uint64_t size = std::min(file.window, end - at);
    posix_fadvise(file.fd, static_cast<off_t>(at + size), static_cast<off_t>(file.window),
                  POSIX_FADV_WILLNEED);
    bool more = true;
    switch (CountMappedWindow(file.fd, at, size, file.count, scan.state, more)) {
      case WindowScan::kCounted:
        break;
      case WindowScan::kUnmapped:
        scan.outcome = at == begin ? Outcome::kUnmapped : Outcome::kFailed;
        return scan;
      case WindowScan::kCutShort:
        scan.outcome = Outcome::kFailed;
        return scan;
    }
    if (!more) {
      scan.outcome = Outcome::kEnded;
      return scan;
    }
  }
  return scan;
}

SourceCounts operator+(SourceCounts a, SourceCounts b) {
  return {a.lines + b.lines, a.colons + b.colons};
}

SourceCounts operator-(SourceCounts a, SourceCounts b) {
  return {a.lines - b.lines, a.colons - b.colons};
}

// Where the halves may join: real source settles within the first window, and a source that never
// settles is rescanned to its end. A bound keeps memory small whatever the file's size.
constexpr std::size_t kJoinPoints = 64;

// The second half was scanned from a guess of the state at the seam. From the true state there,
// rescans it window by window until both scans take the same course at a window start (in real
// source a few lines settle the r, the e, the comment and the letter). From that window on, the
// second half's own counts hold.
RangeScan JoinHalves(const WindowedFile& file, std::uint64_t seam, std::uint64_t end,
                     const RangeScan& first, const RangeScan& second) {
  RangeScan rescan = ScanRange(file, seam, end, first.state, 0, &second.window_starts);
  if (rescan.outcome != Outcome::kGoesOn || !rescan.joined_at) return rescan;
  const SourceCounts before_join = rescan.state.counts;
  rescan.state = second.state;
  rescan.state.counts =
      before_join + (second.state.counts - second.window_starts[*rescan.joined_at].counts);
  rescan.outcome = second.outcome;
  return rescan;
}

bool TwoProcessorsFree() {
  cpu_set_t cpus;
  return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 2;
}

RangeScan ScanMappedFile(const WindowedFile& file, std::uint64_t begin, std::uint64_t end,
                         std::uint64_t split_from) {
  const std::uint64_t windows = (end - begin + file.window - 1) / file.window;
  if (end - begin < split_from || windows < 2 || !TwoProcessorsFree()) {
    return ScanRange(file, begin, end, {}, 0);
  }
  const std::uint64_t seam = begin + windows / 2 * file.window;
  RangeScan second;
  std::thread second_half;
  try {
    second_half = std::thread([&] { second = ScanRange(file, seam, end, {}, kJoinPoints); });
  } catch (const std::system_error&) {
    return ScanRange(file, begin, end, {}, 0);
  }
  RangeScan first = ScanRange(file, begin, seam, {}, 0);
  second_half.join();
  if (first.outcome != Outcome::kGoesOn) return first;
  if (second.outcome == Outcome::kFailed || second.outcome == Outcome::kUnmapped) {
    second.outcome = Outcome::kFailed;
    return second;
  }
  return JoinHalves(file, seam, end, first, second);
}

}  // namespace

std::optional<SourceCounts> ScanSource(int fd, const ScanOptions& options) {
  const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
  const BlockCounter count = BlockCounterFor(options.kernel);
  ScanState state;
  struct stat status {};
  const off_t begin = lseek(fd, 0, SEEK_CUR);
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && begin >= 0 &&
      status.st_size - begin > static_cast<off_t>(block_size)) {
    const std::uint64_t window = std::max<std::size_t>(options.window_size, 1);
    const auto end = static_cast<std::uint64_t>(status.st_size);
    const RangeScan mapped = ScanMappedFile({fd, window, count}, static_cast<std::uint64_t>(begin),
                                            end, options.split_from);
    switch (mapped.outcome) {
      case Outcome::kEnded:
        return mapped.state.counts;
      case Outcome::kFailed:
        return std::nullopt;
      case Outcome::kUnmapped:
        break;  // read it instead
      case Outcome::kGoesOn:
        // Whatever was appended meanwhile is read on.
        if (lseek(fd, static_cast<off_t>(end), SEEK_SET) < 0) return std::nullopt;
        state = mapped.state;
        break;
    }
  }
  if (!ReadAndCount(fd, block_size, count, state)) return std::nullopt;
  return state.counts;
}
