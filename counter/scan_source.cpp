// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "counter/block_counter.h"
#include "counter/helper_process.h"
#include "counter/mapped_window.h"
#include "counter/scan_join.h"
#include "counter/scanner.h"

// A pipe, a FIFO or a device is read block by block. A regular file is mapped in windows of
// bounded size, unmapped as soon as they are counted, so memory stays small whatever the file's
// size and no byte is copied; what the file gains after the scan began is read at the end. A large
// file is scanned in parts by several processes, and the parts are joined exactly (scan_join.h).

namespace {

enum class Outcome { kGoesOn, kEnded, kFailed, kUnmapped };

// Reads to the end of the file (or its end-of-file byte) and counts into the state.
bool ReadAndCount(int fd, std::size_t blockSize, BlockCounter count, ScanState& state) {
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
  for (;;) {
    const ssize_t got = read(fd, buffer.get(), blockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0 || !count(state, buffer.get(), static_cast<std::size_t>(got))) return true;
  }
}

// The bytes of a regular file from `begin` to `end`, mapped `window` bytes at a time.
struct MappedFile {
  int fd;
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t window;
  BlockCounter count;

  // Windows lie at multiples of their size in the file, so that where the system keeps a file's
  // pages in blocks of 2 MiB, a window of that size maps as one block, for a fraction of the
  // cost of mapping its pages one by one. The first and last windows may be shorter.
  std::uint64_t WindowSizeAt(std::uint64_t at, std::uint64_t to) const {
    return std::min(to, (at / window + 1) * window) - at;
  }
};

// Where a part scanned from a guess records its state for the join: at the start of each of its
// first pieces (a window's pieces start at the window's start). Real source settles within a line
// or two, so a small piece keeps the rescan that joins the parts short; a part that never settles
// is rescanned to its end, and a bound on the points keeps memory small whatever the file's size.
constexpr std::uint64_t kJoinPiece = 4 * 1024;
constexpr std::size_t kJoinPoints = 64;

// A scan of part of a mapped file. Plain data, so that another process can fill it in.
struct PartScan {
  Outcome outcome = Outcome::kGoesOn;
  ScanState state;
  std::array<ScanState, kJoinPoints> joinPoints;
  std::array<std::uint64_t, kJoinPoints> joinOffsets;  // from the part's start
  std::size_t joinPointCount = 0;
};

// When a part's scan is no longer needed: once an earlier part has met the end-of-file byte, or
// once another process has finished the same part. Looked at between windows.
struct LeaveOff {
  const std::atomic<std::size_t>* firstEndedPart = nullptr;
  std::size_t part = 0;
  const std::atomic<bool>* doneElsewhere = nullptr;

  bool Now() const {
    return (firstEndedPart != nullptr && firstEndedPart->load(std::memory_order_relaxed) < part) ||
           (doneElsewhere != nullptr && doneElsewhere->load(std::memory_order_relaxed));
  }
};

// Counts the bytes from `begin` to `end` from the given state, window by window, and, when it
// keeps join points, the first pieces one by one. A scan that `leaveOff` finds no longer needed
// ends where it is, its outcome still kGoesOn.
PartScan ScanPart(const MappedFile& file, std::uint64_t begin, std::uint64_t end,
                  const ScanState& from, bool keepJoinPoints, const LeaveOff& leaveOff = {}) {
  const std::uint64_t piece = keepJoinPoints ? std::min(file.window, kJoinPiece) : file.window;
  PartScan scan;
  scan.state = from;
  for (std::uint64_t at = begin; at < end; at += file.WindowSizeAt(at, end)) {
    if (leaveOff.Now()) return scan;
    const std::uint64_t size = file.WindowSizeAt(at, end);
    // Read-ahead of the next window while this one is counted, for a file not yet in memory. The
    // short scans of a join read bytes the first scan brought in: asking would only cost the
    // time to find the window's pages all there.
    if (size == file.window) {
      posix_fadvise(file.fd, static_cast<off_t>(at + size), static_cast<off_t>(file.window),
                    POSIX_FADV_WILLNEED);
    }
    const MappedWindow window(file.fd, at, size);
    if (window.Bytes() == nullptr) {
      scan.outcome = at == file.begin ? Outcome::kUnmapped : Outcome::kFailed;
      return scan;
    }
    for (std::uint64_t done = 0; done < size;) {
      const bool joinable = keepJoinPoints && scan.joinPointCount < kJoinPoints;
      if (joinable) {
        scan.joinPoints[scan.joinPointCount] = scan.state;
        scan.joinOffsets[scan.joinPointCount] = at + done - begin;
        ++scan.joinPointCount;
      }
      const std::uint64_t step = joinable ? std::min(piece, size - done) : size - done;
      bool more = true;
      if (!CountMappedBytes(file.count, scan.state, window.Bytes() + done,
                            static_cast<std::size_t>(step), more)) {
        scan.outcome = Outcome::kFailed;
        return scan;
      }
      if (!more) {
        scan.outcome = Outcome::kEnded;
        return scan;
      }
      done += step;
    }
  }
  return scan;
}

// How a large file is cut into parts: at least a few windows each, and not too many parts.
constexpr std::uint64_t kPartWindows = 4;
constexpr std::uint64_t kMostParts = 64;

// Parts, like windows, lie at multiples of their size in the file.
struct Parts {
  std::uint64_t size;
  std::uint64_t first;  // the index in the file of the first part's place
  std::size_t count;

  std::uint64_t Begin(const MappedFile& file, std::size_t part) const {
    return std::max(file.begin, (first + part) * size);
  }
  std::uint64_t End(const MappedFile& file, std::size_t part) const {
    return std::min(file.end, (first + part + 1) * size);
  }
};

Parts CutIntoParts(const MappedFile& file) {
  // One place fewer than the most parts: a file that does not begin at a part's place takes one
  // more.
  const std::uint64_t places = (kMostParts - 1) * file.window;
  const std::uint64_t total = file.end - file.begin;
  const std::uint64_t size = std::max(kPartWindows, (total + places - 1) / places) * file.window;
  const std::uint64_t first = file.begin / size;
  return {size, first, static_cast<std::size_t>((file.end + size - 1) / size - first)};
}

// A part scanned from a guess, as the join sees it.
struct GuessedPart {
  const PartScan& scan;
  std::uint64_t length;

  std::size_t Checkpoints() const { return scan.joinPointCount; }
  std::uint64_t OffsetOf(std::size_t point) const { return scan.joinOffsets[point]; }
  ScanState StateAt(std::size_t point) const { return scan.joinPoints[point]; }
  ScanState End() const { return scan.state; }
  std::uint64_t Length() const { return length; }
};

// Every part but the first was scanned from a guess of the state at its start: part by part, the
// join finds the state at its end from the true state at its start.
PartScan JoinParts(const MappedFile& file, const Parts& parts, std::span<const PartScan> scans) {
  PartScan joined = scans[0];
  for (std::size_t part = 1; part < parts.count && joined.outcome == Outcome::kGoesOn; ++part) {
    const std::uint64_t begin = parts.Begin(file, part);
    Outcome stoppedBy = Outcome::kGoesOn;
    const auto scanOn = [&](ScanState& state, std::uint64_t from, std::uint64_t to) {
      const PartScan rescan = ScanPart(file, begin + from, begin + to, state, false);
      state = rescan.state;
      stoppedBy = rescan.outcome;
      return rescan.outcome == Outcome::kGoesOn;
    };
    const PartScan& guessed = scans[part];
    const Joined join =
        JoinGuessedScan(joined.state, GuessedPart{guessed, parts.End(file, part) - begin}, scanOn);
    joined.state = join.state;
    joined.outcome = join.followedGuess ? guessed.outcome : stoppedBy;
  }
  return joined;
}

// The processors this process may run on (they may still be busy).
std::size_t AllowedProcessors() {
  cpu_set_t cpus;
  return sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? static_cast<std::size_t>(CPU_COUNT(&cpus))
                                                       : 1;
}

// How many processes share the file's parts: as many as asked for, or else as many as the
// processors this process may run on, each only when it pays: a second process saves enough from
// `splitFrom` bytes on, so each process is given at least half that. Never more than the parts.
std::size_t ProcessesFor(const MappedFile& file, const Parts& parts, const ScanOptions& options) {
  std::size_t processes = options.processes;
  if (processes == 0) {
    const std::uint64_t total = file.end - file.begin;
    const std::uint64_t leastEach = options.splitFrom / 2;
    processes = total < options.splitFrom ? 1 : AllowedProcessors();
    if (leastEach > 0) {
      processes = static_cast<std::size_t>(std::min<std::uint64_t>(processes, total / leastEach));
    }
  }
  return std::min(processes, parts.count);
}

// What the processes of a shared scan share: which part is next, and each part's scan.
struct SharedScans {
  std::atomic<std::size_t> nextPart{0};
  // The first part known to meet the end-of-file byte: the parts after it are not needed.
  std::atomic<std::size_t> endedPart{kMostParts};
  std::array<std::atomic<bool>, kMostParts> done{};
  std::array<PartScan, kMostParts> scans;
};

// A large file is cut into parts that several processes take in turn, so that one slowed by other
// work on the machine takes fewer. Processes rather than threads: each maps and unmaps its windows
// in its own address space, so unmapping never has to interrupt the other processors to flush
// their view of the window, which made two threads spend three times the system time of one. Each
// part but the first starts from a guessed state; the parts are joined afterwards.
//
// The first process owns the parts: once none is left to take, it scans again every needed part
// that a helper took but has not finished (the helper may have been killed, or stalled), leaving
// off if the helper finishes first, and then ends the helpers. `beforeTaking` (tests) runs in each
// process before it takes its first part, with the process's number, 0 for the first.
PartScan ScanMappedFile(const MappedFile& file, const ScanOptions& options,
                        PartTakerHook beforeTaking) {
  const Parts parts = CutIntoParts(file);
  const std::size_t processes = ProcessesFor(file, parts, options);
  if (processes < 2) return ScanPart(file, file.begin, file.end, {}, false);
  SharedMemory<SharedScans> shared;
  if (shared.Get() == nullptr) return ScanPart(file, file.begin, file.end, {}, false);
  SharedScans& scans = *shared.Get();
  const auto noteEnded = [&](std::size_t part, const PartScan& scan) {
    if (scan.outcome != Outcome::kEnded) return;
    std::size_t first = scans.endedPart.load();
    while (part < first && !scans.endedPart.compare_exchange_weak(first, part)) {
    }
  };
  const auto scanPart = [&](std::size_t part, const LeaveOff& leaveOff) {
    PartScan scan =
        ScanPart(file, parts.Begin(file, part), parts.End(file, part), {}, part != 0, leaveOff);
    noteEnded(part, scan);
    return scan;
  };
  // A part after one that ended is not taken; one taken before that was known stops at its next
  // window, and is never looked at by the join.
  const auto needed = [&](std::size_t part) {
    return part < parts.count && part <= scans.endedPart.load();
  };
  const auto takeParts = [&](std::size_t process) {
    if (beforeTaking != nullptr) beforeTaking(process);
    for (std::size_t part = scans.nextPart++; needed(part); part = scans.nextPart++) {
      scans.scans[part] = scanPart(part, {&scans.endedPart, part});
      scans.done[part].store(true, std::memory_order_release);
    }
  };
  std::vector<PartScan> joined(parts.count);
  {
    std::vector<std::unique_ptr<HelperProcess>> helpers;
    for (std::size_t process = 1; process < processes; ++process) {
      helpers.push_back(std::make_unique<HelperProcess>([&] { takeParts(process); }));
    }
    takeParts(0);
    for (std::size_t part = 0; needed(part); ++part) {
      if (scans.done[part].load(std::memory_order_acquire)) continue;
      joined[part] = scanPart(part, {&scans.endedPart, part, &scans.done[part]});
    }
  }  // every helper has ended here: nothing writes the shared scans any more
  for (std::size_t part = 0; part < parts.count; ++part) {
    if (scans.done[part].load(std::memory_order_acquire)) joined[part] = scans.scans[part];
  }
  return JoinParts(file, parts, joined);
}

}  // namespace

std::optional<SourceCounts> ScanSource(int fd, const ScanOptions& options) {
  return ScanSourceWith(fd, options, BlockCounterFor(options.kernel));
}

std::optional<SourceCounts> ScanSourceWith(int fd, const ScanOptions& options, BlockCounter count,
                                           PartTakerHook beforeTaking) {
  const std::size_t blockSize = std::max<std::size_t>(options.blockSize, 1);
  ScanState state;
  struct stat status {};
  const off_t begin = lseek(fd, 0, SEEK_CUR);
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && begin >= 0 &&
      status.st_size - begin > static_cast<off_t>(blockSize)) {
    const MappedFile file{fd, static_cast<std::uint64_t>(begin),
                          static_cast<std::uint64_t>(status.st_size),
                          std::max<std::uint64_t>(options.windowSize, 1), count};
    const PartScan mapped = ScanMappedFile(file, options, beforeTaking);
    switch (mapped.outcome) {
      case Outcome::kEnded:
        return mapped.state.counts;
      case Outcome::kFailed:
        return std::nullopt;
      case Outcome::kUnmapped:
        break;  // read it instead
      case Outcome::kGoesOn:
        // Whatever was appended meanwhile is read on.
        if (lseek(fd, static_cast<off_t>(file.end), SEEK_SET) < 0) return std::nullopt;
        state = mapped.state;
        break;
    }
  }
  if (!ReadAndCount(fd, blockSize, count, state)) return std::nullopt;
  return state.counts;
}
