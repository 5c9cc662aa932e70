// Starts KOVADRIN in an 80x25 pseudo-terminal and measures how long the first frame takes to
// appear and how much CPU time the workbench uses while it waits: during the 20-second splash,
// and for 10 seconds idle at the main-menu prompt (goal: under 0.05 s). Then Enter ends it.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// CPU time the process has used so far, in seconds (scheduler statistics: nanoseconds).
double CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long nanoseconds = 0;
  if (schedstat >> nanoseconds) return static_cast<double>(nanoseconds) / 1e9;
  // Without scheduler statistics: user and system clock ticks from /proc/pid/stat.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stoull(field);
    if (index == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool PumpUntil(TerminalSession& session, const std::function<bool()>& condition,
               milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    session.Pump(milliseconds(1));
  }
  return true;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/kovadrin-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  SessionOptions options;
  options.program = KOVADRIN_PATH;
  options.workingDirectory = pattern;

  const auto start = Clock::now();
  TerminalSession session(options);
  const auto headline = [&] { return session.Text(11, 10, 6) == "A Tool"; };
  const auto prompt = [&] { return session.Text(13, 20, 6) == "What's"; };

  if (!PumpUntil(
          session, [&] { return !session.Output().empty(); }, milliseconds(10'000))) {
    fprintf(stderr, "no output from %s\n", KOVADRIN_PATH);
    return 1;
  }
  const double firstByte = SecondsSince(start);
  if (!PumpUntil(session, headline, milliseconds(10'000))) return 1;
  const double firstFrame = SecondsSince(start);
  const double cpuAtSplash = CpuSeconds(session.Pid());

  if (!PumpUntil(session, prompt, milliseconds(30'000))) return 1;
  const double splashSeconds = SecondsSince(start) - firstFrame;
  session.Pump(milliseconds(100));  // the frame of the main menu is written out
  const double cpuAtMenu = CpuSeconds(session.Pid());
  session.Pump(milliseconds(10'000));
  const double cpuIdle = CpuSeconds(session.Pid()) - cpuAtMenu;

  session.Type("\r");
  const std::optional<int> exitCode = session.WaitForExit();
  std::filesystem::remove_all(pattern);

  printf("first output byte:           %7.1f ms\n", firstByte * 1000);
  printf("first frame drawn:           %7.1f ms\n", firstFrame * 1000);
  printf("CPU until the first frame:   %7.4f s\n", cpuAtSplash);
  printf("CPU during the splash:       %7.4f s (%.1f s)\n", cpuAtMenu - cpuAtSplash, splashSeconds);
  printf("CPU idle at the prompt, 10 s: %6.4f s (goal: under 0.05 s)\n", cpuIdle);
  printf("exit code after Enter:       %7d\n", exitCode.value_or(-1));
  return cpuIdle < 0.05 && exitCode == 0 ? 0 : 1;
}
