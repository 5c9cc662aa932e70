// SPDX-License-Identifier: MIT
// Runs the real VENTRIK and compares every byte it writes to standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "counter/scanner.h"
#include "device_node.h"
#include "reference_scan.h"
#include "temp_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string output;
  int exitCode = -1;
};

// A started VENTRIK whose standard output (or, when `stdout_path` is given, its standard
// error) comes through a pipe.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

// How VENTRIK is started: the locale it runs in, and where its standard output goes instead of
// the pipe ("" closes it).
struct Launch {
  std::string locale = "C";
  std::optional<std::string> stdoutPath;
  std::vector<std::string> environment;  // more variables, NAME=value
};

// This process's environment with LC_ALL set to the locale, so that no test depends on the
// machine's own.
Launch InLocale(const std::string& locale) {
  Launch launch;
  launch.locale = locale;
  return launch;
}

std::vector<std::string> EnvironmentWithLocale(const std::string& locale) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string_view(*entry).substr(0, 7) != "LC_ALL=") entries.emplace_back(*entry);
  entries.push_back("LC_ALL=" + locale);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

Child StartVentrik(const fs::path& directory, const std::vector<std::string>& arguments,
                   const Launch& launch = {}) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!launch.stdoutPath) {
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    if (launch.stdoutPath->empty()) {
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdoutPath->c_str(),
                                       O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> words{VENTRIK_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentWithLocale(launch.locale);
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, VENTRIK_PATH, &actions, nullptr, Pointers(words).data(),
                        Pointers(environment).data()),
            0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  child.output = ends[0];
  return child;
}

// Reads what the child writes until `wanted` has appeared (or, when empty, until the end).
// False when ten seconds pass first.
bool ReadOutput(int output, std::string& text, const std::string& wanted = "") {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wanted.empty() || text.find(wanted) == std::string::npos) {
    pollfd ready{output, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return wanted.empty();
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Outcome RunVentrik(const fs::path& directory, const std::vector<std::string>& arguments,
                   const Launch& launch = {}) {
  Child child = StartVentrik(directory, arguments, launch);
  Outcome run;
  EXPECT_TRUE(ReadOutput(child.output, run.output));
  close(child.output);
  run.exitCode = WaitForExit(child.pid);
  return run;
}

class VentrikTest : public testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) { temp_.Write(name, bytes); }
  Outcome RunWith(const std::vector<std::string>& arguments, const Launch& launch = {}) {
    return RunVentrik(directory_, arguments, launch);
  }

  TempDirectory temp_;
  const fs::path& directory_ = temp_.Path();
};

// The frame's six characters: top left, horizontal, top right, vertical, bottom left, bottom
// right.
std::string Banner(const std::vector<std::string>& frame) {
  std::string bar;
  for (int i = 0; i < 68; ++i) bar += frame[1];
  std::string bytes =
      "\x1b[2J\x1b[1m\x1b[33m\x1b[1;36HVENTRIK"
      "\x1b[36m\x1b[2;17HA Program that Counts BASIC Source Statements"
      "\x1b[33m\x1b[3;5H" +
      frame[0] + bar + frame[2];
  for (int row = 4; row <= 17; ++row) {
    const std::string r = std::to_string(row);
    bytes += "\x1b[" + r + ";5H" + frame[3] + "\x1b[" + r + ";74H" + frame[3];
  }
  bytes += "\x1b[18;5H" + frame[4] + bar + frame[5];
  bytes += "\x1b[33m\x1b[24;17HVENTRIK - Vers 2.2  Free to use, copy and share";
  return bytes;
}

const std::string kBanner = Banner({"\xda", "\xc4", "\xbf", "\xb3", "\xc0", "\xd9"});
const std::string kUtf8Banner = Banner({"┌", "─", "┐", "│", "└", "┘"});

const std::string kHelp =
    "\x1b[31m\x1b[4;32HH E L P is Here!"
    "\x1b[35m\x1b[6;8HThis Program is used to Count BASIC Executable Source Statements"
    "\x1b[7;9H.     .     .     .     .     .     .     .     .     .     ."
    "\x1b[8;8HThere are NO options for this program!!"
    "\x1b[10;8HThe only arguement required on the command line is FILENAME.EXT"
    "\x1b[12;8HVENTRIK should be called as follows --->"
    "\x1b[37m  VENTRIK FILENAME.BAS"
    "\x1b[33m\x1b[24;1H";

std::string Opening(const std::string& name) {
  return "\x1b[5;25HOpening " + name + " for Reading";
}

std::string CantOpen(const std::string& name) {
  return Opening(name) + "\x1b[6;22HCan't open " + name + " --> ABORTING";
}

std::string Open(const std::string& name) {
  return Opening(name) + "\x1b[6;25H" + name + " is OPEN for Reading";
}

std::string Counts(const std::string& lines, const std::string& statements) {
  return "\x1b[10;11HThis Program contains;\x1b[11;18H" + lines +
         " Lines of Source Code\x1b[12;18H" + statements + " Executable Source Statements\x1b[33m";
}

TEST_F(VentrikTest, WithoutAFileNameShowsTheHelpScreen) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {""}, {"", "x"}}) {
    const Outcome run = RunWith(arguments);
    EXPECT_EQ(run.output, kBanner + kHelp) << arguments.size() << " arguments";
    EXPECT_EQ(run.exitCode, 0);
  }
}

TEST_F(VentrikTest, AFileThatCannotBeOpenedAborts) {
  fs::create_directory(directory_ / "FOLDER.BAS");
  for (const std::string name : {"NOSUCH.BAS", "-x", "FOLDER.BAS"}) {
    const Outcome run = RunWith({name});
    EXPECT_EQ(run.output, kBanner + CantOpen(name)) << name;
    EXPECT_EQ(run.exitCode, 1) << name;
  }
}

// /proc/self/mem opens, but reading its first page fails: the abort message then covers the
// "is OPEN" line, which ends in the same column.
TEST_F(VentrikTest, AFileThatFailsWhileReadingAborts) {
  const Outcome run = RunWith({"/proc/self/mem"});
  EXPECT_EQ(run.output,
            kBanner + Open("/proc/self/mem") + "\x1b[6;22HCan't open /proc/self/mem --> ABORTING");
  EXPECT_EQ(run.exitCode, 1);
}

TEST_F(VentrikTest, CountsTheNamedFile) {
  WriteFile("prog.bas", "10 CLS: PRINT \"A:B\"\r\n20 REM end: here\r\n30 GOTO 10\r\n");
  WriteFile("my prog.bas", "10 END\r\n");
  WriteFile("EMPTY.BAS", "");
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{"prog.bas"}, Open("prog.bas") + Counts("2", "4")},
      {{"prog.bas", "EXTRA"}, Open("prog.bas") + Counts("2", "4")},
      {{"my prog.bas"}, Open("my prog.bas") + Counts("1", "1")},
      {{"EMPTY.BAS"}, Open("EMPTY.BAS") + Counts("0", "0")},
  };
  for (const auto& c : cases) {
    const Outcome run = RunWith(c.arguments);
    EXPECT_EQ(run.output, kBanner + c.expected) << c.arguments[0];
    EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
  }
}

TEST_F(VentrikTest, ShowsCountsBeyond32767AsTheyAre) {
  std::string file;
  for (int line = 0; line < 40000; ++line) file += line % 4 == 0 ? "A: B\r\n" : "A\r\n";
  WriteFile("BIG.BAS", file);
  const Outcome run = RunWith({"BIG.BAS"});
  EXPECT_EQ(run.output, kBanner + Open("BIG.BAS") + Counts("40000", "50000"));
  EXPECT_EQ(run.exitCode, 0);
}

// What a run of VENTRIK under watch showed: its output and exit code, and the largest peak of
// resident memory of VENTRIK and of any process it started, each read as it ended.
struct WatchedRun {
  Outcome outcome;
  long peakKiB = 0;
};

long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Runs VENTRIK traced, stopping each of its processes as it ends to read its memory's peak. (The
// usage figures that wait4() gives for a started program would also count this test process's
// memory, which Linux carries over when the copy made to start it is replaced by VENTRIK.) The
// output must fit in the pipe: it is read once the program has ended.
WatchedRun RunWatched(const fs::path& directory, const std::string& argument) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::vector<std::string> words{VENTRIK_PATH, argument};
  std::vector<std::string> environment = EnvironmentWithLocale("C");
  const std::vector<char*> wordPointers = Pointers(words);
  const std::vector<char*> environmentPointers = Pointers(environment);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    if (chdir(directory.c_str()) != 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      _exit(127);
    }
    raise(SIGSTOP);
    execve(VENTRIK_PATH, wordPointers.data(), environmentPointers.data());
    _exit(127);
  }
  close(ends[1]);
  WatchedRun run;
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                   PTRACE_O_TRACEEXIT | PTRACE_O_TRACEFORK | PTRACE_O_EXITKILL),
            0);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (pid_t who; (who = waitpid(-1, &status, __WALL)) > 0;) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (who == pid) run.outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      continue;
    }
    int passOn = 0;
    if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
      run.peakKiB = std::max(run.peakKiB, PeakResidentKiB(who));
    } else if (status >> 16 == 0 && WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
      passOn = WSTOPSIG(status);  // a signal meant for the program, such as SIGCHLD
    }
    ptrace(PTRACE_CONT, who, nullptr, passOn);
  }
  EXPECT_TRUE(ReadOutput(ends[0], run.outcome.output));
  close(ends[0]);
  return run;
}

// BASIC of about `size` bytes whose lines all differ: numbered lines of statements, quoted
// colons, REM and apostrophe comments, names with underscores, comments carried on over line
// ends, r, e and m far apart, bytes above 127, blank lines. A mix-up of the pieces that a large
// file is scanned in shows in its counts.
std::string VariedBasic(std::size_t size, unsigned seed) {
  static const char* const kStatements[] = {
      "PRINT \"TOTAL: \"; X",
      "REM next_step: see below",
      "A = B: C = D",
      "' note: r then e",
      "GOSUB 500 ' RATE_",
      "FOR I = 1 TO 9: NEXT I",
      "IF X > 3 THEN PRINT \"E:\"",
      "MAX_VAL = 7",
      "RETURN",
      "X = MID$(A$, 2)",
      "REM carried_",
      "LOCATE 5, 10: COLOR 14",
      "\xd2\xc5\xcd x:y",
      "",
  };
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kStatements) - 1);
  std::uniform_int_distribution<int> statements(1, 3);
  std::string file;
  for (int line = 10; file.size() < size; line += 10) {
    file += std::to_string(line);
    for (int i = statements(random); i > 0; --i)
      file += std::string(" ") + kStatements[pick(random)];
    file += line % 70 == 0 ? "\n" : "\r\n";
  }
  return file;
}

// The counts screen for a file, as the plain reading of the rules counts it.
std::string ExpectedCounts(std::string_view file) {
  const SourceCounts counts = ReferenceScan(file);
  return Counts(std::to_string(counts.lines), std::to_string(counts.lines + counts.colons));
}

// Memory stays small however large the file: its pages are mapped a window at a time, in each of
// the two processes that share a large file. (The sanitizers' own memory would hide the figure.)
TEST_F(VentrikTest, ALargeFileIsCountedExactlyInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory counts as resident";
#endif
  const std::string file = VariedBasic(std::size_t{44} << 20, 44);
  WriteFile("LARGE.BAS", file);
  const WatchedRun run = RunWatched(directory_, "LARGE.BAS");
  EXPECT_EQ(run.outcome.output, kBanner + Open("LARGE.BAS") + ExpectedCounts(file));
  EXPECT_EQ(run.outcome.exitCode, 0);
  EXPECT_GT(run.peakKiB, 0) << "no process was seen to end";
  EXPECT_LT(run.peakKiB, 8192) << "peak resident KiB";
}

// Each kernel this processor has, with a large file kept to one process or shared by two, three
// or more (four and eight ask for more processes than the file has parts), counts what the plain
// reading of the rules counts: the switch that benchmarks use works, and the program's scan is
// exact whichever way it goes.
TEST_F(VentrikTest, EveryKernelCountsAlikeInAnyNumberOfProcesses) {
  const std::string file = VariedBasic(kSplitScanFrom + (std::size_t{3} << 20), 26);
  WriteFile("SPLIT.BAS", file);
  const std::string expected = kBanner + Open("SPLIT.BAS") + ExpectedCounts(file);
  for (const ClassifyKernel kernel : SupportedKernels()) {
    for (const char* processes : {"1", "2", "3", "4", "8"}) {
      Launch launch;
      launch.environment = {std::string("VENTRIK_KERNEL=") + KernelName(kernel),
                            std::string("VENTRIK_PROCESSES=") + processes};
      const Outcome run = RunWith({"SPLIT.BAS"}, launch);
      EXPECT_EQ(run.output, expected) << KernelName(kernel) << ", processes " << processes;
      EXPECT_EQ(run.exitCode, 0);
    }
  }
}

// The processes that `parent` has started, once there are `count` of them; fewer after ten
// seconds.
std::vector<pid_t> ChildrenOf(pid_t parent, std::size_t count) {
  const std::string children =
      "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<pid_t> found;
  while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::ifstream list(children);
    found.clear();
    for (pid_t child = 0; list >> child;) found.push_back(child);
  }
  return found;
}

// Whether the process has ended (gone, or a zombie waiting to be collected) within a second.
bool EndsSoon(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    if (!(stat >> number >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// VENTRIK killed while it shares a large file with other processes takes them along: its second
// one by default, and the three helpers it starts when asked for four processes.
TEST_F(VentrikTest, ItsHelpersEndWithIt) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2) {
    GTEST_SKIP() << "a large file is shared by default only when VENTRIK may run on two processors";
  }
  // A file of holes reads as zero bytes: made at once, and large enough that the helpers alone
  // would take several seconds over it.
  const fs::path file = directory_ / "HOLES.BAS";
  std::ofstream(file).close();
  fs::resize_file(file, std::uintmax_t{8} << 30);
  for (const std::size_t helpers : {1, 3}) {
    Launch launch;
    if (helpers != 1) launch.environment = {"VENTRIK_PROCESSES=" + std::to_string(helpers + 1)};
    Child ventrik = StartVentrik(directory_, {"HOLES.BAS"}, launch);
    const std::vector<pid_t> started = ChildrenOf(ventrik.pid, helpers);
    EXPECT_EQ(started.size(), helpers) << "helpers started";
    EXPECT_EQ(kill(ventrik.pid, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(waitpid(ventrik.pid, &status, 0), ventrik.pid);
    close(ventrik.output);
    for (const pid_t helper : started) {
      EXPECT_TRUE(EndsSoon(helper)) << "a helper outlived VENTRIK, of " << helpers;
    }
  }
}

// The messages are on the terminal while the scan still waits for the file's bytes.
TEST_F(VentrikTest, MessagesAppearBeforeTheScanEnds) {
  signal(SIGPIPE, SIG_IGN);
  const fs::path fifo = directory_ / "SLOW.BAS";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Child child = StartVentrik(directory_, {"SLOW.BAS"});
  int writer = -1;
  for (int attempt = 0; attempt < 1000 && writer < 0; ++attempt) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "VENTRIK never opened the file";
  std::string output;
  const bool shown = ReadOutput(child.output, output, "SLOW.BAS is OPEN for Reading");
  EXPECT_TRUE(shown);
  EXPECT_EQ(output, kBanner + Open("SLOW.BAS"));
  const std::string text = "10 PRINT X: Y\r\n";
  EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(writer);
  EXPECT_TRUE(ReadOutput(child.output, output));
  close(child.output);
  EXPECT_EQ(WaitForExit(child.pid), 0);
  EXPECT_EQ(output, kBanner + Open("SLOW.BAS") + Counts("1", "2"));
}

// In a UTF-8 locale the frame and a name's letters leave as UTF-8; in the C locale the same
// name's bytes leave as they are, as code page 437. A locale the system does not have is read
// by its name.
TEST_F(VentrikTest, WritesTheLocalesEncoding) {
  const std::string name = "Müller.bas";  // the UTF-8 bytes a UTF-8 system names it with
  WriteFile(name, "10 END\r\n");
  const struct {
    const char* locale;
    std::string banner;
  } cases[] = {{"C.UTF-8", kUtf8Banner},
               {"C", kBanner},
               {"UTF-8", kUtf8Banner}};  // a locale the system lacks, named for its charset
  for (const auto& c : cases) {
    for (const auto& [arguments, report] :
         {std::pair{std::vector<std::string>{}, kHelp},
          std::pair{std::vector<std::string>{name}, Open(name) + Counts("1", "1")}}) {
      const Outcome run = RunWith(arguments, InLocale(c.locale));
      EXPECT_EQ(run.output, c.banner + report) << c.locale;
      EXPECT_EQ(run.exitCode, 0) << c.locale;
    }
  }
  // A name that is not UTF-8 is read as code page 437; letters the code page lacks show as "?".
  const Outcome cp437Name = RunWith({"M\x81ller.bas"}, InLocale("C.UTF-8"));
  EXPECT_EQ(cp437Name.output, kUtf8Banner + CantOpen("Müller.bas"));
  const Outcome foreignName = RunWith({"日本.bas"}, InLocale("C.UTF-8"));
  EXPECT_EQ(foreignName.output, kUtf8Banner + CantOpen("??.bas"));
}

// Control characters of a name show as "?", so a name cannot set the window title or clear the
// screen; the file is still opened by its real name.
TEST_F(VentrikTest, ControlCharactersOfTheNameShowAsQuestionMarks) {
  const std::string title = "\x1b]0;owned\x07.bas";
  WriteFile(title, "10 A: B\r\n");
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {title, Open("?]0;owned?.bas") + Counts("1", "2")},
      {"\x1b[2J\x7f\x9b"
       "2J.bas",
       CantOpen("?[2J?\x9b"
                "2J.bas")},
      {"tab\there\nnew.bas", CantOpen("tab?here?new.bas")},
  };
  for (const auto& c : cases) {
    const Outcome run = RunWith({c.name}, InLocale("C"));
    EXPECT_EQ(run.output, kBanner + c.expected) << c.expected;
  }
  // In UTF-8 the C1 control U+009B (a CSI to some terminals) shows as "?" too.
  const Outcome run = RunWith({"a\xc2\x9b"
                               "2J.bas"},
                              InLocale("C.UTF-8"));
  EXPECT_EQ(run.output, kUtf8Banner + CantOpen("a?2J.bas"));
}

// A report that cannot be written is no success: one line on standard error, exit code 1.
TEST_F(VentrikTest, AnOutputThatCannotBeWrittenFailsWithAMessage) {
  WriteFile("prog.bas", "10 END\r\n");
  const std::string full = (directory_ / "full").string();
  if (!MakeCharacterDevice(full, kFullDevice)) GTEST_SKIP() << "no device node can be made here";
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"prog.bas"}, {}}) {
    for (const std::string& output : {full, std::string()}) {
      const Outcome run =
          RunWith(arguments, {.locale = "C", .stdoutPath = output, .environment = {}});
      const std::string reason = output.empty() ? "Bad file descriptor" : "No space left on device";
      EXPECT_EQ(run.output, "VENTRIK: write error: " + reason + "\n") << output;
      EXPECT_EQ(run.exitCode, 1) << output;
    }
  }
}

// Runs VENTRIK in an address space of `limit` bytes, its standard output to /dev/null: what it
// writes to standard error, and its exit code (127 when it cannot even be started).
Outcome RunInAddressSpace(const fs::path& directory, const std::vector<std::string>& arguments,
                          rlim_t limit) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::vector<std::string> words{VENTRIK_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentWithLocale("C");
  const std::vector<char*> wordPointers = Pointers(words);
  const std::vector<char*> environmentPointers = Pointers(environment);
  const pid_t pid = fork();
  if (pid == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    const rlimit addressSpace{limit, limit};
    if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || dup2(ends[1], STDERR_FILENO) < 0 ||
        chdir(directory.c_str()) != 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0) {
      _exit(126);
    }
    close(ends[0]);
    execve(VENTRIK_PATH, wordPointers.data(), environmentPointers.data());
    _exit(127);
  }
  close(ends[1]);
  Outcome run;
  EXPECT_TRUE(ReadOutput(ends[0], run.output));
  close(ends[0]);
  run.exitCode = WaitForExit(pid);
  return run;
}

// Memory that runs out ends VENTRIK with one line on standard error and exit code 1, wherever
// it runs out: with the help screen or a count, in every address space from one too small to
// start it in up to one that holds it.
TEST_F(VentrikTest, MemoryThatRunsOutEndsWithOneLineAndExitCode1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limits leave";
#endif
  WriteFile("prog.bas", "10 PRINT \"HELLO\": END\r\n");
  int endedForWantOfMemory = 0;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"prog.bas"}, {}}) {
    for (rlim_t kib = 2000; kib <= 6000; kib += 250) {
      const Outcome run = RunInAddressSpace(directory_, arguments, kib * 1024);
      const std::string what = std::to_string(kib) + " KiB, " + std::to_string(arguments.size());
      if (run.exitCode == 127) continue;  // the system could not start it in so little
      if (run.exitCode == 1) {
        EXPECT_EQ(run.output, "VENTRIK: out of memory\n") << what;
        ++endedForWantOfMemory;
      } else {
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.output;
        EXPECT_EQ(run.output, "") << what;
      }
    }
  }
  EXPECT_GT(endedForWantOfMemory, 0);  // some limits let it start, but not finish
}

}  // namespace
