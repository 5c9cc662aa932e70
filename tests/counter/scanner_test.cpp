// SPDX-License-Identifier: MIT
#include "counter/scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "counter/block_counter.h"
#include "counter/mapped_window.h"
#include "reference_scan.h"

void PrintTo(const SourceCounts& counts, std::ostream* out) {
  *out << "{lines " << counts.lines << ", colons " << counts.colons << "}";
}

namespace {

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Scans the bytes as a file from `from` on: through read() of `block_size` bytes at a time, or,
// when more bytes are left than one block holds, through mapped windows.
SourceCounts ScanFile(std::string_view bytes, const ScanOptions& options, off_t from = 0) {
  const int fd = memfd_create("source", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  lseek(fd, from, SEEK_SET);
  const std::optional<SourceCounts> counts = ScanSource(fd, options);
  close(fd);
  EXPECT_TRUE(counts.has_value());
  return counts.value_or(SourceCounts{});
}

struct FileCase {
  const char* rule;
  std::string bytes;
  std::uint64_t lines;
  std::uint64_t colons;
};

// Whole files and what they count. Every rule of reading and counting has a case.
const std::vector<FileCase>& FileCases() {
  static const std::vector<FileCase> kCases = {
      {"plain statement", "10 PRINT X\r\n", 1, 0},
      {"colon separates statements", "10 A=1: B=2\r\n", 1, 1},
      {"colon inside REM comment", "10 REM hello: world\r\n", 0, 0},
      {"apostrophe comment after code", "10 X=1 ' note: more\r\n", 1, 0},
      {"colon inside quotes counts", "10 PRINT \"A:B\"\r\n", 1, 1},
      {"r and e armed across lines start a comment at M",
       "10 PRINT \"HELLO\"\r\n20 MID$(A$,1,1)=\"X\"\r\n", 1, 0},
      {"underscore swallows next line", "10 REM A_B\r\n20 PRINT\r\n30 END\r\n", 1, 0},
      {"m counts once e was used", "10 rem\r\n20 mem\r\n", 1, 0},
      {"r e m across lines", "10 RE\r\n20 M=1\r\n", 0, 0},
      {"line number alone", "100\r\n", 0, 0},
      {"empty lines", "\r\n\r\n", 0, 0},
      {"no line end after last line", "PRINT", 0, 0},
      {"lone 13 is not a line end", "A\rB\r\n", 1, 0},
      {"byte 26 ends the file",
       "10 CLS\r\n\x1a"
       "20 PRINT\r\n",
       1, 0},
      {"byte 186 is a colon", "10 PRINT \"\xba\"\r\n", 1, 1},
      {"comment with underscore at end of file", "10 REM x_", 0, 0},
      {"underscore reaching past the end", "10 REM x_\r\n", 0, 0},
      {"line feed alone ends a line", "10 PRINT X\n20 GOTO 10\n", 2, 0},
      {"byte 138 ends a line",
       "A\x8a"
       "B\x8a",
       2, 0},
      {"byte 141 is a lone 13", "A\x8d", 0, 0},
      {"byte 141 before a line feed", "A\x8d\n", 1, 0},
      {"13 as the last byte", "A\r", 0, 0},
      {"13 13 10", "A\r\r\n", 1, 0},
      {"byte 154 does not end the file", "A\x9a\nB\n", 2, 0},
      {"byte 26 before a line end", "A\x1a\n", 0, 0},
      {"byte 26 first",
       "\x1a"
       "A\n",
       0, 0},
      {"byte 26 inside a comment", "' x\x1a\nA\n", 0, 0},
      {"byte 167 is an apostrophe", "X \xa7 C:D\n", 1, 0},
      {"byte 223 is an underscore", "' a\xdf\nB\nC\n", 1, 0},
      {"high bytes are letters", "\xc1\n\xe1\n", 2, 0},
      {"high r e m start a comment", "\xd2\xc5\xcd X\n", 0, 0},
      {"r and e are never letters", "RE ER\n", 0, 0},
      {"e armed carries, any later m starts the comment", "PRINT HELLO: MOM\n", 1, 1},
      {"m without armed e is a letter", "M\n", 1, 0},
      {"e without armed r arms nothing", "ER M\n", 1, 0},
      {"e directly without r", "EM\n", 1, 0},
      {"several r then e arm", "RRE M\n", 0, 0},
      {"letters before the m count", "X RE M\n", 1, 0},
      {"apostrophe comment keeps e armed", "PRINT HELLO ' c\nMX\n", 1, 0},
      {"comment m uses up e", "RE M\nM\n", 1, 0},
      {"colon in apostrophe comment", "' a:b\n", 0, 0},
      {"colon on a line without letters", ":\n", 0, 1},
      {"colons without line end", "::", 0, 2},
      {"colon before comment", "A: REM B:C\n", 1, 1},
      {"two underscores swallow two lines", "'__\nA\nB\nC\n", 1, 0},
      {"underscore outside comments changes nothing", "A_B\nC\n", 2, 0},
      {"line holding a comment counts at its comment's end", "X ' c_\nY\n", 1, 0},
      {"r inside a comment arms nothing", "' r\nE M\n", 1, 0},
      {"r armed before a comment stays armed after it", "R' c\nE M\n", 0, 0},
      {"e armed inside a comment stays as before", "RE ' e\nM\n", 0, 0},
      {"control bytes change nothing", std::string("\0A\0\n", 4), 1, 0},
      {"end of file inside a comment", "A ' x", 0, 0},
      {"empty file", "", 0, 0},
      {"more lines than 32767", Repeat("A\n", 40000), 40000, 0},
      {"more colons than 32767", Repeat(":", 70000) + "X\n", 1, 70000},
      {"more letters on a line than 32767", Repeat("B", 40000) + "\n", 1, 0},
      {"more underscores than 32767", "'" + Repeat("_", 40000) + Repeat("X\n", 40001) + "A\n", 1,
       0},
      {"comment deeper than 65535 line ends",
       "'" + Repeat("_", 65536) + Repeat("X\n", 65537) + "A\n", 1, 0},
  };
  return kCases;
}

TEST(ScanSource, CountsEveryRuleAsTheReferenceDoes) {
  for (const FileCase& c : FileCases()) {
    const SourceCounts expected{c.lines, c.colons};
    EXPECT_EQ(ReferenceScan(c.bytes), expected) << "reference: " << c.rule;
    for (ClassifyKernel kernel : SupportedKernels()) {
      for (std::size_t blockSize : {kScanBlockSize, std::size_t{1}, std::size_t{7}}) {
        EXPECT_EQ(ScanFile(c.bytes, {blockSize, kernel}), expected)
            << c.rule << ", " << KernelName(kernel) << ", blocks of " << blockSize;
      }
    }
  }
}

TEST(ScanSource, FailsWhenTheFileCannotBeRead) {
  const int fd = open(".", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(ScanSource(fd).has_value());
  close(fd);
}

TEST(ScanSource, ReadsThroughAPipeInShortPieces) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string text = "10 PRINT \"A:B\"\r\n20 REM x:y\r\n30 GOTO 10\r\n";
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  EXPECT_EQ(ScanSource(ends[0]), (SourceCounts{2, 1}));
  close(ends[0]);
}

// Each byte value in the places where it could matter: before and after letters, between r, e
// and m, inside a comment, and last in the file.
TEST(ScanSource, EveryByteValueCountsAsInTheReference) {
  for (int value = 0; value < 256; ++value) {
    const char b = static_cast<char>(value);
    std::string file = std::string("A") + b + "B:" + b + "\n" + "RE" + b + "M\n" + b + "\n" + "'" +
                       b + "\nC:" + b + "\r" + b;
    const SourceCounts expected = ReferenceScan(file);
    for (ClassifyKernel kernel : SupportedKernels()) {
      // Shifting the file moves each byte over every position of a 64-byte chunk.
      for (int shift = 0; shift < 64; shift += 9) {
        const std::string shifted = std::string(static_cast<std::size_t>(shift), ' ') + file;
        EXPECT_EQ(ScanFile(shifted, {kScanBlockSize, kernel}), expected)
            << "byte " << value << ", shift " << shift << ", " << KernelName(kernel);
      }
    }
  }
}

// Random files, biased towards the bytes the rules look at.
std::string RandomSource(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kPieces = {
      "10 ",  "PRINT ", "REM ", "rem",  "\"HELLO\"", "MID$", "'",    ":",    "_",    "\r\n",
      "\n",   "\r",     "R",    "e",    "M",         "X",    "1",    " ",    "\xba", "\xa7",
      "\xdf", "\x8a",   "\x8d", "\x9a", "\xd2",      "\xc5", "\xcd", "\xc1", "A=1",  "GOTO 10"};
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string file;
  while (file.size() < size) {
    const int roll = percent(random);
    if (roll < 8) {
      file += static_cast<char>(anyByte(random));
    } else if (roll == 8 && percent(random) < 10) {
      file += '\x1a';
    } else {
      file += kPieces[pick(random)];
    }
  }
  file.resize(size);
  return file;
}

// Puts bytes that matter on both sides of each boundary between blocks and between chunks.
void PlantAtBoundaries(std::mt19937& random, std::string& file, std::size_t blockSize) {
  static const std::string kPairs[] = {"\r\n", "_\n", "'M", "RE", "EM", ":\n", "\n\n", "M\n"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPairs) - 1);
  for (std::size_t step : {blockSize, std::size_t{64}}) {
    for (std::size_t at = step; at < file.size(); at += step) {
      const std::string& pair = kPairs[pick(random)];
      file[at - 1] = pair[0];
      file[at] = pair[1];
    }
  }
}

TEST(ScanSource, MatchesTheReferenceOnRandomFiles) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> fileSize(0, 700);
  std::uniform_int_distribution<std::size_t> smallBlock(1, 130);
  const std::vector<ClassifyKernel> kernels = SupportedKernels();
  for (int round = 0; round < 1500; ++round) {
    const std::size_t blockSize = round % 3 == 0 ? kScanBlockSize : smallBlock(random);
    std::string file = RandomSource(random, fileSize(random));
    if (round % 2 == 1) PlantAtBoundaries(random, file, blockSize);
    const SourceCounts expected = ReferenceScan(file);
    for (ClassifyKernel kernel : kernels) {
      ASSERT_EQ(ScanFile(file, {blockSize, kernel}), expected)
          << "round " << round << ", " << KernelName(kernel) << ", blocks of " << blockSize;
    }
  }
}

TEST(ScanSource, MatchesTheReferenceOverManyWholeBlocks) {
  std::mt19937 random(77);
  const std::string file = RandomSource(random, 3 * kScanBlockSize + 12345);
  const SourceCounts expected = ReferenceScan(file);
  for (ClassifyKernel kernel : SupportedKernels()) {
    EXPECT_EQ(ScanFile(file, {kScanBlockSize, kernel}), expected) << KernelName(kernel);
    EXPECT_EQ(ScanFile(file, {4096 + 3, kernel}), expected) << KernelName(kernel);
  }
}

// Windows and parts as small as a few bytes put their boundaries everywhere, and every part but
// the first starts from a guess that is mostly wrong: the join has to find where the scans meet.
TEST(ScanSource, MatchesTheReferenceThroughWindowsAndParts) {
  std::mt19937 random(4711);
  std::uniform_int_distribution<std::size_t> fileSize(0, 5000);
  std::uniform_int_distribution<std::size_t> windowSize(1, 600);
  std::uniform_int_distribution<int> percent(0, 99);
  const std::vector<ClassifyKernel> kernels = SupportedKernels();
  for (int round = 0; round < 300; ++round) {
    std::string file = RandomSource(random, fileSize(random));
    // Most files run to their end, so that the later parts count.
    if (percent(random) < 75) std::replace(file.begin(), file.end(), '\x1a', 'X');
    const std::size_t window = windowSize(random);
    if (round % 2 == 1) PlantAtBoundaries(random, file, window);
    const off_t from = percent(random) < 20 ? static_cast<off_t>(file.size() / 3) : 0;
    const SourceCounts expected = ReferenceScan(std::string_view(file).substr(from));
    const std::size_t splitFrom = round % 3 == 0 ? file.size() + 1 : 0;
    for (ClassifyKernel kernel : kernels) {
      ASSERT_EQ(ScanFile(file, {16, kernel, window, splitFrom}, from), expected)
          << "round " << round << ", " << KernelName(kernel) << ", windows of " << window
          << ", split from " << splitFrom << ", from " << from;
    }
  }
}

// The parts never meet: an r armed in the first part stays armed through the others, which hold
// no r or e, and only the e at the end tells the true state from the guess.
TEST(ScanSource, JoinsPartsThatNeverMeet) {
  const std::string file = "R" + Repeat(" ", 3000) + Repeat("AM\n", 2000) + "E M\n";
  const SourceCounts expected = ReferenceScan(file);
  ASSERT_EQ(expected, (SourceCounts{2000, 0}));
  for (ClassifyKernel kernel : SupportedKernels()) {
    EXPECT_EQ(ScanFile(file, {16, kernel, 128, 0}), expected) << KernelName(kernel);
  }
}

// A comment deeper than a whole part runs over several seams: the later parts, guessing no
// comment, count lines that the first part's comment swallows.
TEST(ScanSource, JoinsPartsAcrossADeepComment) {
  const std::string file = "' " + Repeat("_", 3000) + Repeat("A: B\n", 4000);
  const SourceCounts expected = ReferenceScan(file);
  ASSERT_EQ(expected, (SourceCounts{999, 999}));
  for (ClassifyKernel kernel : SupportedKernels()) {
    EXPECT_EQ(ScanFile(file, {16, kernel, 256, 0}), expected) << KernelName(kernel);
  }
}

// With windows larger than the pieces where scans may join, a rescan maps piece by piece: the
// pieces must stand where the first scan of the part had them, window after window, whatever
// the window's size and where the scan began.
TEST(ScanSource, JoinsPartsThroughWindowsOfManyPieces) {
  std::mt19937 random(1717);
  const std::string neverMeet = "R" + Repeat(" ", 70000) + Repeat("AM\n", 400000) + "E M\n";
  const std::string deepComment = "' " + Repeat("_", 200000) + Repeat("A: B\n", 250000);
  std::string planted = RandomSource(random, 1500000);
  std::replace(planted.begin(), planted.end(), '\x1a', 'X');
  for (const std::string_view file :
       {std::string_view(neverMeet), std::string_view(deepComment), std::string_view(planted)}) {
    for (const std::size_t window : {std::size_t{100000}, std::size_t{2 * 65536 + 1}}) {
      for (const off_t from : {off_t{0}, off_t{4099}}) {
        const SourceCounts expected = ReferenceScan(file.substr(from));
        for (ClassifyKernel kernel : SupportedKernels()) {
          EXPECT_EQ(ScanFile(file, {4096, kernel, window, 0}, from), expected)
              << KernelName(kernel) << ", windows of " << window << ", from " << from;
        }
      }
    }
  }
}

// What the second process of a split scan did, in pages both processes see.
struct HelperRecord {
  std::atomic<bool> counting{false};
  std::atomic<bool> killed{false};
};

HelperRecord* helperRecord = nullptr;
pid_t scanningProcess = 0;  // the test's own: a counter called in any other is the helper's
int killHelperAtCall = 0;   // the helper's call of its counter that kills it, from 1

// Waits until the flag is set, or long enough to be sure it never will be.
void AwaitFlag(const std::atomic<bool>& flag) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!flag && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The second process of a split scan is killed as it starts counting or midway through its part:
// whatever parts it took are scanned again by the first, and the counts stay exact. The first
// waits for the second to begin, so that the second always has a part to die in.
TEST(ScanSource, AHelperKilledMidwayLeavesItsPartsToTheScan) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2) {
    GTEST_SKIP() << "a split scan needs two processors";
  }
  std::mt19937 random(4242);
  std::string file = RandomSource(random, 16 << 20);
  std::replace(file.begin(), file.end(), '\x1a', 'X');
  const SourceCounts expected = ReferenceScan(file);
  void* pages = mmap(nullptr, sizeof(HelperRecord), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  scanningProcess = getpid();
  const BlockCounter killedCount = [](ScanState& state, const unsigned char* bytes,
                                      std::size_t size) {
    static int helperCalls = 0;  // counted in the helper only, so each helper starts from 0
    if (getpid() == scanningProcess) {
      AwaitFlag(helperRecord->counting);
    } else {
      helperRecord->counting = true;
      if (++helperCalls == killHelperAtCall) {
        helperRecord->killed = true;
        raise(SIGKILL);
      }
    }
    return BlockCounterFor(ClassifyKernel::kPortable)(state, bytes, size);
  };
  // A part of this file is 65 windows of 4 KiB, one call each.
  for (const int call : {1, 40}) {
    helperRecord = new (pages) HelperRecord();
    killHelperAtCall = call;
    const int fd = memfd_create("killed", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(ScanSourceWith(fd, {4096, ClassifyKernel::kPortable, 4096, 0}, killedCount), expected)
        << "killed at its call " << call;
    close(fd);
    EXPECT_TRUE(helperRecord->killed) << "the helper never made call " << call;
  }
  munmap(pages, sizeof(HelperRecord));
}

// Files that put the join of many parts to the test, each about a mebibyte: with windows of 4 KiB
// its parts are 16 KiB long.
constexpr std::size_t kSmallWindow = 4096;
constexpr std::size_t kSmallPart = 4 * kSmallWindow;

struct PartedFile {
  const char* name;
  std::string bytes;
};

std::vector<PartedFile> PartedFiles() {
  std::mt19937 random(3636);
  std::string varied = RandomSource(random, 1 << 20);
  std::replace(varied.begin(), varied.end(), '\x1a', 'X');
  // A comment that runs over most parts, line end after line end.
  std::string deepComment =
      "10 PRINT A\n'" + Repeat("_", 65536) + Repeat("X: Y\n", 65537) + "A\n" + varied;
  deepComment.resize(1 << 20);
  // Each part's last window holds a byte 26: the first part's ends the file, and every process
  // meets one.
  std::string byte26Everywhere = varied;
  for (std::size_t at = kSmallPart - 1000; at < byte26Everywhere.size(); at += kSmallPart) {
    byte26Everywhere[at] = '\x1a';
  }
  // A byte 26 late in the file, after many parts.
  std::string byte26Late = varied;
  byte26Late[byte26Late.size() * 3 / 4 + 17] = '\x1a';
  // Every seam between parts lies inside a comment that runs over 25 line ends.
  std::string seamsInComments = varied;
  for (std::size_t at = kSmallPart; at < seamsInComments.size(); at += kSmallPart) {
    seamsInComments.replace(at - 40, 40, "X ' REMARK " + Repeat("_", 24) + "\nQ\nQ");
  }
  return {{"varied", varied},
          {"a comment 65,537 lines deep", deepComment},
          {"byte 26 in every part", byte26Everywhere},
          {"byte 26 late", byte26Late},
          {"seams inside comments", seamsInComments}};
}

// However many processes share the parts, more than the processors or fewer, the counts are the
// ones a single scan gives.
TEST(ScanSource, AnyNumberOfProcessesCountsAlike) {
  const std::vector<ClassifyKernel> kernels = {ClassifyKernel::kPortable,
                                               SupportedKernels().back()};
  for (const PartedFile& file : PartedFiles()) {
    for (const off_t from : {off_t{0}, off_t{4099}}) {
      const SourceCounts expected = ReferenceScan(std::string_view(file.bytes).substr(from));
      for (const std::size_t processes : {1, 2, 3, 4, 8}) {
        for (const ClassifyKernel kernel : kernels) {
          EXPECT_EQ(ScanFile(file.bytes, {4096, kernel, kSmallWindow, 0, processes}, from),
                    expected)
              << file.name << ", " << processes << " processes, " << KernelName(kernel) << ", from "
              << from;
        }
      }
    }
  }
}

// What the helpers of a shared scan did, in pages every process sees.
struct HelpersRecord {
  std::atomic<int> struck{0};  // helpers that have killed or stopped themselves
  std::array<std::atomic<pid_t>, 8> victims{};
};

enum class Fate { kKilled, kStalled };

HelpersRecord* helpersRecord = nullptr;
Fate helperFate = Fate::kKilled;
int strikeAtCall = 0;  // the call of its counter at which a helper meets its fate, from 1
int helpersToStrike = 0;

// A helper that reaches the call is killed or stops for good, until as many as wanted have.
bool CountOrStrike(ScanState& state, const unsigned char* bytes, std::size_t size) {
  static int calls = 0;  // counted in the helpers only, so each helper starts from 0
  if (getpid() != scanningProcess && ++calls == strikeAtCall) {
    // Helpers may reach the call at the same moment: each claims a free place among the victims
    // before it is counted, so none is lost and the first process never waits for it in vain.
    for (int victim = 0; victim < helpersToStrike; ++victim) {
      pid_t unclaimed = 0;
      if (helpersRecord->victims[static_cast<std::size_t>(victim)].compare_exchange_strong(
              unclaimed, getpid())) {
        ++helpersRecord->struck;
        raise(helperFate == Fate::kKilled ? SIGKILL : SIGSTOP);
        break;
      }
    }
  }
  return BlockCounterFor(ClassifyKernel::kPortable)(state, bytes, size);
}

// The first process takes no part until the helpers met their fate, so that they hold parts
// whatever the machine's load.
void AwaitTheStrikes(std::size_t process) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (process == 0 && helpersRecord->struck < helpersToStrike &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A helper killed, or stalled for good, at its first window or midway through its part leaves
// that part to the first process, which scans it again and ends the stalled helper; the counts
// stay exact, a byte 26 in every part included. When every helper dies at once, before the first
// process has taken a part, the helpers hold the first parts, part 0 among them.
TEST(ScanSource, KilledOrStalledHelpersLeaveTheirPartsToTheFirstProcess) {
  void* pages = mmap(nullptr, sizeof(HelpersRecord), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  scanningProcess = getpid();
  struct Strike {
    Fate fate;
    int call;
    bool everyHelper;
  };
  const Strike strikes[] = {{Fate::kKilled, 1, false},  {Fate::kKilled, 3, false},
                            {Fate::kStalled, 1, false}, {Fate::kStalled, 3, false},
                            {Fate::kKilled, 1, true},   {Fate::kStalled, 1, true}};
  std::vector<PartedFile> files = PartedFiles();
  files.erase(files.begin() + 3);  // a late byte 26 adds nothing here
  for (const PartedFile& file : files) {
    const SourceCounts expected = ReferenceScan(file.bytes);
    for (const int processes : {2, 3, 4, 8}) {
      for (const Strike& strike : strikes) {
        helpersRecord = new (pages) HelpersRecord();
        helperFate = strike.fate;
        strikeAtCall = strike.call;
        helpersToStrike = strike.everyHelper ? processes - 1 : 1;
        const std::string what = std::string(file.name) + ", " + std::to_string(processes) +
                                 " processes, " +
                                 (strike.fate == Fate::kKilled ? "killed" : "stalled") +
                                 (strike.everyHelper ? " every helper" : " one helper") +
                                 " at call " + std::to_string(strike.call);
        const int fd = memfd_create("struck", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, file.bytes.data(), file.bytes.size()),
                  static_cast<ssize_t>(file.bytes.size()));
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        const ScanOptions options{4096, ClassifyKernel::kPortable, kSmallWindow, 0,
                                  static_cast<std::size_t>(processes)};
        EXPECT_EQ(ScanSourceWith(fd, options, CountOrStrike, AwaitTheStrikes), expected) << what;
        close(fd);
        ASSERT_EQ(helpersRecord->struck, helpersToStrike) << what;
        for (int victim = 0; victim < helpersToStrike; ++victim) {
          const pid_t pid = helpersRecord->victims[static_cast<std::size_t>(victim)];
          EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << what << ": a helper lives on";
        }
      }
    }
  }
  munmap(pages, sizeof(HelpersRecord));
}

// What the scans of a split file did, in pages both processes see.
struct SplitRecord {
  std::atomic<bool> firstPartBegun{false};
  std::atomic<bool> laterPartTaken{false};
  std::atomic<bool> metByte26{false};
  std::atomic<int> furthestWindow{0};
};

SplitRecord* splitRecord = nullptr;

// Window 0 of this file holds byte 26; window w after it is all byte 0xC0 + w, so that the bytes
// handed to the counter tell which window they come from.
constexpr std::size_t kSplitWindow = 64 * 1024;
constexpr int kSplitWindows = 16;
constexpr int kWindowsInAPart = 4;

int WindowOf(const unsigned char* bytes, std::size_t size) {
  const int highest = *std::max_element(bytes, bytes + size);
  return highest > 0xC0 ? highest - 0xC0 : 0;
}

// The helper scans the first part, which holds byte 26, and the first process the next part (it
// takes none before the helper has begun). The helper meets byte 26 only once the other has
// begun; the other is held in its first window until then: it may finish that window, but must
// take no further window, nor any later part.
TEST(ScanSource, NoPartAfterTheOneThatMeetsByte26IsScanned) {
  std::string file = Repeat("10 PRINT X: Y\r\n", 100) + "\x1a" + "20 PRINT Z\r\n";
  file.resize(kSplitWindow, ' ');
  for (int window = 1; window < kSplitWindows; ++window) {
    file.append(kSplitWindow, static_cast<char>(0xC0 + window));
  }
  void* pages =
      mmap(nullptr, sizeof(SplitRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  splitRecord = new (pages) SplitRecord();
  const BlockCounter watchedCount = [](ScanState& state, const unsigned char* bytes,
                                       std::size_t size) {
    const int window = WindowOf(bytes, size);
    if (window == 0) {
      splitRecord->firstPartBegun = true;
      AwaitFlag(splitRecord->laterPartTaken);
    }
    if (window >= kWindowsInAPart && !splitRecord->metByte26) {
      splitRecord->laterPartTaken = true;
      AwaitFlag(splitRecord->metByte26);
      // Time for the scan that met it to say so.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int furthest = splitRecord->furthestWindow;
    while (window > furthest &&
           !splitRecord->furthestWindow.compare_exchange_weak(furthest, window)) {
    }
    const bool more = BlockCounterFor(ClassifyKernel::kPortable)(state, bytes, size);
    if (!more) splitRecord->metByte26 = true;
    return more;
  };
  const int fd = memfd_create("ended", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  const PartTakerHook afterTheHelper = [](std::size_t process) {
    if (process == 0) AwaitFlag(splitRecord->firstPartBegun);
  };
  const std::optional<SourceCounts> counts = ScanSourceWith(
      fd, {4096, ClassifyKernel::kPortable, kSplitWindow, 0, 2}, watchedCount, afterTheHelper);
  close(fd);
  EXPECT_EQ(counts, (SourceCounts{100, 100}));
  EXPECT_TRUE(splitRecord->laterPartTaken);
  EXPECT_EQ(splitRecord->furthestWindow, kWindowsInAPart) << "the next part's first window only";
  munmap(pages, sizeof(SplitRecord));
}

// Counts the bytes with one kernel's block counter, handing them over `blockSize` at a time.
SourceCounts CountInBlocks(ClassifyKernel kernel, std::string_view file, std::size_t blockSize) {
  return CountInBlocks(BlockCounterFor(kernel), file, blockSize);
}

// Blocks of these sizes fall just short of eight slices, cut the shortest and the longest slices,
// and leave tails of every length after the slices.
constexpr std::size_t kSliceCuttingBlocks[] = {
    8 * 512 - 1,  8 * 512,          8 * 512 + 1, 8 * 512 + 63,
    8 * 576 + 37, 8 * 1000 + 3,     8 * 16384,   8 * 16384 + 7 * 64 + 5,
    200003,       2 * 8 * 16384 + 1};

// Puts bytes that matter on both sides of every 64-byte step from each block's start, so on each
// seam between slices whatever the slices' length.
void PlantInEveryBlock(std::mt19937& random, std::string& file, std::size_t blockSize) {
  for (std::size_t block = 0; block < file.size(); block += blockSize) {
    std::string rest = file.substr(block, blockSize + 1);
    PlantAtBoundaries(random, rest, 64);
    file.replace(block, rest.size(), rest);
  }
}

TEST(BlockCounter, MatchesTheReferenceOnBlocksCutIntoSlicesAnywhere) {
  std::mt19937 random(2612);
  for (const std::size_t blockSize : kSliceCuttingBlocks) {
    std::string file = RandomSource(random, 2 * blockSize + 1000);
    std::replace(file.begin(), file.end(), '\x1a', 'X');
    PlantInEveryBlock(random, file, blockSize);
    const SourceCounts expected = ReferenceScan(file);
    for (ClassifyKernel kernel : SupportedKernels()) {
      EXPECT_EQ(CountInBlocks(kernel, file, blockSize), expected)
          << KernelName(kernel) << ", blocks of " << blockSize;
    }
  }
}

// Files whose state at a seam between slices is far from the guess a slice starts from, or stays
// unsettled for the whole of a slice.
TEST(BlockCounter, JoinsSlicesWhateverTheStateAtTheSeams) {
  const struct {
    const char* what;
    std::string bytes;
  } kFiles[] = {
      {"comment swallowing many slices", "' " + Repeat("_", 30000) + Repeat("A: B\n", 40000)},
      {"r armed from the start, never settled",
       "R" + Repeat(" ", 3000) + Repeat("AM\n", 90000) + "E M\n"},
      {"e armed from the start, never settled", "RE" + Repeat(" X\n", 90000) + "M\n"},
      {"e armed, settled far into each slice", Repeat("RE" + Repeat(" X\n", 700) + "M\n", 60)},
      {"comments with underscores on every line",
       Repeat("10 REM A_B_C\r\n20 PRINT X: Y\r\n30 ' __\r\n\r\n\r\n", 9000)},
      {"letter pending over each seam", Repeat("X", 200000) + "\n"},
      {"comment ends at each seam", Repeat("'" + Repeat(" ", 62) + "\n", 5000) + "A\n"},
  };
  for (const auto& file : kFiles) {
    const SourceCounts expected = ReferenceScan(file.bytes);
    for (ClassifyKernel kernel : SupportedKernels()) {
      for (const std::size_t blockSize : {std::size_t{8 * 512}, std::size_t{8 * 16384 + 100}}) {
        EXPECT_EQ(CountInBlocks(kernel, file.bytes, blockSize), expected)
            << file.what << ", " << KernelName(kernel) << ", blocks of " << blockSize;
      }
    }
  }
}

// Byte 26 ends the file wherever it lies in a block's slices: first or last in a slice, or on
// a step between.
TEST(BlockCounter, StopsAtByte26InAnySlice) {
  std::mt19937 random(26);
  for (const std::size_t slice : {std::size_t{512}, std::size_t{16384}}) {
    const std::size_t blockSize = 8 * slice;
    std::string file = RandomSource(random, 2 * blockSize + 100);
    std::replace(file.begin(), file.end(), '\x1a', 'X');
    for (std::size_t at = blockSize; at < 2 * blockSize; at += slice) {
      for (const std::size_t offset :
           {std::size_t{0}, std::size_t{63}, std::size_t{64}, slice - 1}) {
        std::string ended = file;
        ended[at + offset] = '\x1a';
        const SourceCounts expected = ReferenceScan(ended);
        for (ClassifyKernel kernel : SupportedKernels()) {
          EXPECT_EQ(CountInBlocks(kernel, ended, blockSize), expected)
              << KernelName(kernel) << ", byte 26 at " << at + offset << ", slices of " << slice;
        }
      }
    }
  }
}

int growingFile = -1;
bool appended = false;

// A file that grows while it is mapped and counted: what was appended is read on at the end.
TEST(ScanSource, ReadsWhatIsAppendedWhileTheFileIsMapped) {
  growingFile = memfd_create("growing", MFD_CLOEXEC);
  ASSERT_GE(growingFile, 0);
  const std::string text = Repeat("10 PRINT X\n", 2000);
  const std::string more = "20 A: B\r\n30 C\n";
  ASSERT_EQ(write(growingFile, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(lseek(growingFile, 0, SEEK_SET), 0);
  appended = false;
  const BlockCounter appendThenCount = [](ScanState& state, const unsigned char* bytes,
                                          std::size_t size) {
    if (!appended) {
      const std::string tail = "20 A: B\r\n30 C\n";
      struct stat status {};
      EXPECT_EQ(fstat(growingFile, &status), 0);
      EXPECT_EQ(pwrite(growingFile, tail.data(), tail.size(), status.st_size),
                static_cast<ssize_t>(tail.size()));
      appended = true;
    }
    return BlockCounterFor(ClassifyKernel::kPortable)(state, bytes, size);
  };
  // Blocks smaller than the file: it is mapped.
  const std::optional<SourceCounts> counts =
      ScanSourceWith(growingFile, {256, ClassifyKernel::kPortable}, appendThenCount);
  EXPECT_TRUE(appended);
  EXPECT_EQ(counts, ReferenceScan(text + more));
  close(growingFile);
}

int truncatedFile = -1;

// A file cut short under its mapping fails the scan, instead of ending the program with SIGBUS.
TEST(ScanSource, AFileCutShortWhileMappedFails) {
  truncatedFile = memfd_create("shrinking", MFD_CLOEXEC);
  ASSERT_GE(truncatedFile, 0);
  const std::string text = Repeat("10 PRINT X\n", 2000);
  const BlockCounter cutThenCount = [](ScanState& state, const unsigned char* bytes,
                                       std::size_t size) {
    EXPECT_EQ(ftruncate(truncatedFile, 0), 0);
    for (std::size_t i = 0; i < size; ++i) state.counts.colons += bytes[i];
    return true;
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_EQ(pwrite(truncatedFile, text.data(), text.size(), 0),
              static_cast<ssize_t>(text.size()));
    const MappedWindow window(truncatedFile, 0, text.size());
    ASSERT_NE(window.Bytes(), nullptr);
    ScanState state;
    bool more = true;
    // The second attempt shows that the guard still works after it has caught a fault.
    EXPECT_FALSE(CountMappedBytes(cutThenCount, state, window.Bytes(), text.size(), more))
        << "attempt " << attempt;
  }
  close(truncatedFile);
}

}  // namespace
