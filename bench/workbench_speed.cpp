// SPDX-License-Identifier: MIT
// Measures the workbench as a user feels it, through an 80x25 pseudo-terminal: time to the
// first frame, time from a key written to the terminal until the screen shows its effect
// (typing into the line editor, switching menus), terminal bytes per typed character and per
// full main-menu redraw, peak resident memory, and CPU used during the 20-second splash and over
// 10 idle seconds at the main menu.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPrompt = "What's Your Pleasure!";

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Reads output until the condition holds; the time it took, or a negative number on timeout.
double TimeUntil(TerminalSession& session, const std::function<bool()>& condition,
                 milliseconds timeout = milliseconds(30'000)) {
  const auto start = Clock::now();
  while (!condition()) {
    if (Clock::now() - start > timeout) return -1;
    session.Pump(milliseconds(1));
  }
  return Seconds(Clock::now() - start);
}

// Field of /proc/pid/status, in kB.
long StatusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

double CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long nanoseconds = 0;
  schedstat >> nanoseconds;
  return static_cast<double>(nanoseconds) / 1e9;
}

struct Latencies {
  std::vector<double> samples;
  double Percentile(double p) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
  }
};

void Report(const char* what, Latencies& latencies) {
  printf("%-34s median %6.3f ms   p99 %6.3f ms   (%zu keys; goal p99 under 5 ms)\n", what,
         latencies.Percentile(0.5) * 1000, latencies.Percentile(0.99) * 1000,
         latencies.samples.size());
}

}  // namespace

int main() {
  char pattern[] = "/tmp/kovadrin-speed-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  SessionOptions options;
  options.program = KOVADRIN_PATH;
  options.workingDirectory = pattern;

  const auto start = Clock::now();
  TerminalSession session(options);
  if (TimeUntil(session, [&] { return session.Text(11, 10, 6) == "A Tool"; }) < 0) return 1;
  const double firstFrame = Seconds(Clock::now() - start);
  const double cpuAtSplash = CpuSeconds(session.Pid());
  if (TimeUntil(session, [&] { return session.Text(13, 20, 21) == kPrompt; }) < 0) return 1;
  session.Pump(milliseconds(200));
  const double cpuSplash = CpuSeconds(session.Pid()) - cpuAtSplash;

  // A full redraw of the main menu: Enter at the help menu goes back to it.
  Latencies menus;
  std::size_t redrawBytes = 0;
  for (int round = 0; round < 100; ++round) {
    session.Type("h");
    menus.samples.push_back(
        TimeUntil(session, [&] { return session.Text(5, 35, 9) == "Help Menu"; }));
    session.Pump(milliseconds(2));
    const std::size_t before = session.Output().size();
    session.Type("\r");
    menus.samples.push_back(
        TimeUntil(session, [&] { return session.Text(13, 20, 21) == kPrompt; }));
    session.Pump(milliseconds(2));
    redrawBytes += session.Output().size() - before;
  }

  // Typing into the line editor: each digit until it shows; Escape empties the entry.
  session.Type("m");
  if (TimeUntil(session, [&] { return session.Text(16, 10, 8) == "How many"; }) < 0) return 1;
  session.Pump(milliseconds(2));
  Latencies typing;
  std::size_t typedBytes = 0;
  for (int block = 0; block < 5; ++block) {
    for (int i = 0; i < 50; ++i) {
      const char digit = static_cast<char>('0' + (i * 7 + block) % 10);
      const int column = 42 + i;  // after the prompt and "? " from column 10
      const int row = 16 + (column - 1) / 80;
      const int shown = (column - 1) % 80 + 1;
      const std::size_t before = session.Output().size();
      session.Type(std::string(1, digit));
      typing.samples.push_back(
          TimeUntil(session, [&] { return session.Text(row, shown, 1)[0] == digit; }));

      session.Pump(milliseconds(1));
      typedBytes += session.Output().size() - before;
    }
    session.Type("\x1b");
    TimeUntil(session, [&] { return session.Text(16, 42, 1) == " "; });
    session.Pump(milliseconds(2));
  }
  session.Type("\r");
  TimeUntil(session, [&] { return session.Screen().CursorState().row == 13; });

  session.Pump(milliseconds(200));
  const double cpuBefore = CpuSeconds(session.Pid());
  session.Pump(milliseconds(10'000));
  const double cpuIdle = CpuSeconds(session.Pid()) - cpuBefore;
  const long peakKilobytes = StatusKilobytes(session.Pid(), "VmHWM");

  session.Type("\r");
  const auto exitCode = session.WaitForExit();
  std::filesystem::remove_all(pattern);

  printf("first frame drawn:                 %7.1f ms (goal: under 50 ms)\n", firstFrame * 1000);
  Report("key to screen, line editor:", typing);
  Report("key to screen, switching menus:", menus);
  printf("terminal bytes per typed character: %6.1f (goal: under 32)\n",
         static_cast<double>(typedBytes) / static_cast<double>(typing.samples.size()));
  printf("terminal bytes per main-menu redraw: %5.0f\n", static_cast<double>(redrawBytes) / 100);
  printf("peak resident memory:              %7.1f MiB (goal: under 16 MiB)\n",
         static_cast<double>(peakKilobytes) / 1024);
  printf("CPU during the splash:             %7.4f s\n", cpuSplash);
  printf("CPU over 10 idle seconds:          %7.4f s (goal: under 0.05 s)\n", cpuIdle);
  printf("exit code after Enter:             %7d\n", exitCode.value_or(-1));
  return exitCode == 0 ? 0 : 1;
}
