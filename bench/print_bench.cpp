// SPDX-License-Identifier: MIT
// The cost of one printout against how much the print file already holds: a proposal-sized
// page printed into an LPT1.TXT of 1, 10,000 and 300,000 pages, with its PDF copy. Each
// printout runs in a process of its own, so its peak memory is its own.
//
//   build/bench/print_bench [directory] [runs]
//
// The print files are written for real (300,000 pages take about 800 MB) in a fresh directory
// under the given one (the system's temporary directory by default) and removed afterwards.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/printing/print_file.h"
#include "devices/printing/print_pdf.h"
#include "model/output/printer.h"
#include "text/text_encoding.h"

namespace {

namespace fs = std::filesystem;

// A page of the proposal's shape: 42 lines of text and the form feed, in UTF-8.
std::string ProposalPage() {
  std::string page;
  for (int line = 1; line <= 42; ++line)
    page += std::string(6, ' ') + "Line " + std::to_string(line) +
            " of a proposal page, with its letterhead \xe2\x95\x90\xe2\x95\x90 and figures\r\n";
  return page + "\f\r\n";
}

void WritePages(const fs::path& file, long pages) {
  const std::string page = ProposalPage();
  std::string block;
  while (block.size() < (1 << 20)) block += page;
  const long perBlock = static_cast<long>(block.size() / page.size());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  long left = pages;
  for (; left >= perBlock; left -= perBlock) out.write(block.data(), std::streamsize(block.size()));
  for (; left > 0; --left) out << page;
}

struct Printout {
  double milliseconds;
  long peakKibibytes;
  long startKibibytes;
};

// Prints one page in a child process and reports its time and the child's peak memory.
Printout PrintOnce(const fs::path& directory) {
  int report[2];
  if (::pipe(report) != 0) std::exit(1);
  const pid_t child = ::fork();
  if (child == 0) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    Printout printout{0, 0, usage.ru_maxrss};
    PrintFilePort port((directory / "LPT1.TXT").string(),
                       PdfCopy((directory / "LPT1.PDF").string(), TextEncoding::kUtf8));
    const std::string page = ProposalPage();
    const auto start = std::chrono::steady_clock::now();
    port.Send(page);
    printout.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &usage);
    printout.peakKibibytes = usage.ru_maxrss;
    if (::write(report[1], &printout, sizeof printout) != sizeof printout) ::_exit(1);
    ::_exit(0);
  }
  ::close(report[1]);
  Printout printout{};
  const bool got = ::read(report[0], &printout, sizeof printout) == sizeof printout;
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the printout failed\n");
    std::exit(1);
  }
  return printout;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::string name = (base / "print-bench-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) return 1;
  const fs::path directory = name;

  std::printf("%10s %10s %10s %10s %12s %10s\n", "pages", "file MiB", "median ms", "peak MiB",
              "(at start)", "PDF bytes");
  for (const long pages : {1L, 10'000L, 300'000L}) {
    WritePages(directory / "LPT1.TXT", pages);
    const double fileMebibytes =
        static_cast<double>(fs::file_size(directory / "LPT1.TXT")) / (1 << 20);
    std::vector<double> times;
    long peak = 0;
    long atStart = 0;
    for (int run = 0; run < runs; ++run) {
      const Printout printout = PrintOnce(directory);
      times.push_back(printout.milliseconds);
      peak = std::max(peak, printout.peakKibibytes);
      atStart = std::max(atStart, printout.startKibibytes);
    }
    std::sort(times.begin(), times.end());
    std::printf("%10ld %10.1f %10.2f %10.2f %12.2f %10ju\n", pages, fileMebibytes,
                times[times.size() / 2], static_cast<double>(peak) / 1024,
                static_cast<double>(atStart) / 1024,
                static_cast<std::uintmax_t>(fs::file_size(directory / "LPT1.PDF")));
  }
  fs::remove_all(directory);
  return 0;
}
