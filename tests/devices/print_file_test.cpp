// SPDX-License-Identifier: MIT
#include "devices/printing/print_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fakes.h"
#include "file_size_limit.h"
#include "model/failure/failure.h"
#include "model/output/printer.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory for one test, removed afterwards.
class PrintFileTest : public ::testing::Test {
 protected:
  TempDirectory temp_;
  const fs::path& dir_ = temp_.Path();
};

TEST_F(PrintFileTest, EachPageGoesToTheFileThatBearsTheNameWhenItIsComplete) {
  const fs::path file = dir_ / "LPT1.TXT";
  std::ofstream(file) << "old page\r\n";
  PrintFilePort port(file.string());
  PrinterLine printer(port);
  PrinterOutput(printer, {"Dear customer"}, LineEnd::kNewLine);
  EXPECT_EQ(Contents(file), "old page\r\n");  // the page is not complete yet
  PrinterOutput(printer, {"\f"}, LineEnd::kNewLine);
  EXPECT_EQ(Contents(file), "old page\r\nDear customer\r\n\f\r\n");

  // Renamed or removed between printouts: the next page goes to a new file of that name.
  const fs::path moved = dir_ / "moved.txt";
  fs::rename(file, moved);
  port.Send("second\f\r\n");
  EXPECT_EQ(Contents(file), "second\f\r\n");
  EXPECT_EQ(Contents(moved), "old page\r\nDear customer\r\n\f\r\n");
  fs::remove(file);
  port.Send("third\f\r\n");
  EXPECT_EQ(Contents(file), "third\f\r\n");

  // What there is of an unfinished page goes out when the printer is closed.
  port.Send("unfinished");
  port.Close();
  EXPECT_EQ(Contents(file), "third\f\r\nunfinished");
}

TEST_F(PrintFileTest, LinkedPrintFileTakesThePageWhereItLivesAndIsCopied) {
  fs::create_directory(dir_ / "spool");
  std::ofstream(dir_ / "spool" / "pages.txt") << "old\r\n";
  fs::create_symlink("spool/pages.txt", dir_ / "LPT1.TXT");
  std::string copied;
  PrintFilePort port((dir_ / "LPT1.TXT").string(),
                     [&](std::string_view printed) { copied = printed; });
  port.Send("page\f\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "LPT1.TXT"));
  EXPECT_EQ(Contents(dir_ / "spool" / "pages.txt"), "old\r\npage\f\r\n");
  EXPECT_EQ(copied, "page\f\r\n");  // the copy is of the printout, not of the file
}

TEST_F(PrintFileTest, NothingIsOpenedBeforeTheFirstPage) {
  const fs::path file = dir_ / "LPT1.TXT";
  {
    PrintFilePort port(file.string());
    EXPECT_FALSE(fs::exists(file));
    port.Send("x\f\r\n");
  }
  EXPECT_EQ(Contents(file), "x\f\r\n");
}

// Lowers the limit of open files to the descriptors now open, so the next open fails with
// EMFILE; the old limit comes back at the end of the scope.
class NoFileDescriptorsLeft {
 public:
  NoFileDescriptorsLeft() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoFileDescriptorsLeft() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFileDescriptorsLeft(const NoFileDescriptorsLeft&) = delete;
  NoFileDescriptorsLeft& operator=(const NoFileDescriptorsLeft&) = delete;

 private:
  rlimit saved_{};
};

// A character device major number that no driver of this system has registered.
unsigned UnclaimedMajor() {
  std::ifstream devices("/proc/devices");
  std::set<unsigned> claimed;
  for (std::string line; std::getline(devices, line) && line != "Block devices:";)
    if (unsigned major = 0; std::sscanf(line.c_str(), "%u", &major) == 1) claimed.insert(major);
  for (unsigned major : {60u, 61u, 62u, 63u, 120u, 121u, 122u, 123u})  // kept for local use
    if (claimed.count(major) == 0) return major;
  return 0;
}

// Each cause made for real at LPT1.TXT, with the code the manual gives for it.
TEST_F(PrintFileTest, EachCauseOfAFailedPageHasItsOwnCode) {
  const fs::path file = dir_ / "LPT1.TXT";
  // Each row makes its cause and names the print file to print at.
  const struct {
    const char* cause;
    int code;
    std::function<fs::path()> make;
    bool noFilesLeft = false;
  } cases[] = {
      {"a directory", error::kPathFileAccessError,
       [&] {
         fs::create_directory(file);
         return file;
       }},
      {"a missing directory", error::kPathNotFound, [&] { return dir_ / "gone" / "LPT1.TXT"; }},
      {"a dangling link", error::kPathNotFound,
       [&] {
         fs::create_symlink("gone/LPT1.TXT", file);
         return file;
       }},
      {"no file descriptors left", error::kTooManyFiles, [&] { return file; }, true},
      {"a full device", error::kOutOfPaper,
       [&] {
         EXPECT_EQ(::mknod(file.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
         return file;
       }},
      {"a device with no driver", error::kDeviceUnavailable,
       [&] {
         EXPECT_NE(UnclaimedMajor(), 0u);
         EXPECT_EQ(::mknod(file.c_str(), S_IFCHR | 0666, ::makedev(UnclaimedMajor(), 0)), 0);
         return file;
       }},
      {"a FIFO with no reader", error::kDeviceTimeout,
       [&] {
         EXPECT_EQ(::mkfifo(file.c_str(), 0666), 0);
         return file;
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(file);
    PrintFilePort port(c.make().string());
    std::optional<NoFileDescriptorsLeft> noFiles;
    if (c.noFilesLeft) noFiles.emplace();
    const int code = FailureCodeOf([&] { port.Send("page\f\r\n"); });
    noFiles.reset();
    EXPECT_EQ(code, c.code) << c.cause;
  }
}

// A write call that follows a script: accept up to n bytes, or fail with an error number.
struct ScriptedWrite {
  struct Step {
    long accept;  // bytes taken, or -1 to fail
    int error = 0;
  };
  std::deque<Step> steps;
  std::string written;

  PrintFilePort::WriteCall Call() {
    return [this](int, const void* data, std::size_t size) -> ssize_t {
      if (steps.empty()) {
        written.append(static_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
      }
      const Step step = steps.front();
      steps.pop_front();
      if (step.accept < 0) {
        errno = step.error;
        return -1;
      }
      const std::size_t taken = std::min(size, static_cast<std::size_t>(step.accept));
      written.append(static_cast<const char*>(data), taken);
      return static_cast<ssize_t>(taken);
    };
  }
};

// Causes a test cannot make for real (root may write anywhere, no disk fails on demand).
TEST_F(PrintFileTest, SystemErrorsOfAWriteBecomePrinterCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {
      {ENOSPC, 27}, {EDQUOT, 27}, {EFBIG, 27},  {EIO, 25},   {EPERM, 70},
      {EROFS, 70},  {EACCES, 70}, {ENODEV, 68}, {EBUSY, 24}, {EBADF, 57},
  };
  for (const auto& c : cases) {
    ScriptedWrite write;
    write.steps = {{3}, {-1, c.error}};
    PrintFilePort port((dir_ / "LPT1.TXT").string(), nullptr, write.Call());
    EXPECT_EQ(FailureCodeOf([&] { port.Send("abcdef\f\r\n"); }), c.code) << c.error;
    EXPECT_EQ(write.written, "abc") << c.error;  // what went out before the failure stays
  }
}

// The print file runs out of room part-way through a page, at a file size limit or on a full
// disk: the half-written page is cut back out, and the next page follows the last whole one.
TEST_F(PrintFileTest, PageThatFailsPartWayIsCutBackOutOfThePrintFile) {
  const std::string first = "first page\r\n\f\r\n";
  const std::string failing = "second page, too long for the room\r\n\f\r\n";
  const std::string third = "third page\r\n\f\r\n";
  constexpr std::size_t kRoom = 8;  // bytes of the failing page that go out
  // A disk that takes the bytes left, then is full.
  std::size_t fullDiskLeft = std::string::npos;
  const PrintFilePort::WriteCall fullDisk = [&](int fd, const void* data, std::size_t size) {
    if (fullDiskLeft == 0) {
      errno = ENOSPC;
      return ssize_t{-1};
    }
    const ssize_t written = ::write(fd, data, std::min(size, fullDiskLeft));
    if (written > 0) fullDiskLeft -= static_cast<std::size_t>(written);
    return written;
  };
  for (const bool sizeLimit : {true, false}) {
    const fs::path file = dir_ / "LPT1.TXT";
    fs::remove(file);
    PrintFilePort port(file.string(), nullptr, sizeLimit ? nullptr : fullDisk);
    port.Send(first);
    fullDiskLeft = kRoom;
    {
      std::optional<FileSizeLimit> limit;
      if (sizeLimit) limit.emplace(first.size() + kRoom);
      EXPECT_EQ(FailureCodeOf([&] { port.Send(failing); }), error::kOutOfPaper) << sizeLimit;
    }
    EXPECT_EQ(Contents(file), first) << sizeLimit;
    fullDiskLeft = std::string::npos;  // room again
    port.Send(third);
    EXPECT_EQ(Contents(file), first + third) << sizeLimit;
  }
}

TEST_F(PrintFileTest, PartialWritesAndInterruptionsGoOnWithTheRest) {
  ScriptedWrite write;
  write.steps = {{2}, {-1, EINTR}, {1}, {-1, EINTR}, {-1, EAGAIN}};
  PrintFilePort port((dir_ / "LPT1.TXT").string(), nullptr, write.Call());
  port.Send("abcdef\f\r\n");
  EXPECT_EQ(write.written, "abcdef\f\r\n");

  write.steps = {{0}};  // a write that takes nothing would never end
  EXPECT_EQ(FailureCodeOf([&] { port.Send("x\f\r\n"); }), error::kDeviceIoError);
}

// A FIFO at LPT1.TXT, as `mkfifo LPT1.TXT; lp < LPT1.TXT &` makes it.
class PrintFifoTest : public PrintFileTest {
 protected:
  void SetUp() override {
    PrintFileTest::SetUp();
    fifo_ = dir_ / "LPT1.TXT";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0666), 0);
    port_ = std::make_unique<PrintFilePort>(
        fifo_.string(), [this](std::string_view page) { copied_ = std::string(page); });
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
    PrintFileTest::TearDown();
  }
  void OpenReader() { reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  std::string ReadAvailable() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

  fs::path fifo_;
  int reader_ = -1;
  std::optional<std::string> copied_;
  std::unique_ptr<PrintFilePort> port_;
};

TEST_F(PrintFifoTest, WithoutReaderThePrinterIsNotReadyAtOnce) {
  EXPECT_EQ(FailureCodeOf([&] { port_->Send("page\f\r\n"); }), error::kDeviceTimeout);
  EXPECT_FALSE(copied_);
}

TEST_F(PrintFifoTest, ReaderGetsThePageAndItIsCopied) {
  OpenReader();
  port_->Send("page\f\r\n");
  EXPECT_EQ(ReadAvailable(), "page\f\r\n");
  EXPECT_EQ(copied_, "page\f\r\n");
}

TEST_F(PrintFifoTest, ReaderThatStopsTakingBytesIsNotReady) {
  OpenReader();
  port_->SetWaitLimit(std::chrono::milliseconds(200));
  const std::string page = std::string(1 << 20, 'x') + "\f\r\n";  // more than a pipe holds
  EXPECT_EQ(FailureCodeOf([&] { port_->Send(page); }), error::kDeviceTimeout);
}

TEST_F(PrintFifoTest, ReaderThatGoesAwayIsNotReadyAndEndsNothing) {
  OpenReader();
  std::thread reader([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(reader_);
    reader_ = -1;
  });
  const std::string page = std::string(1 << 20, 'x') + "\f\r\n";
  const int code = FailureCodeOf([&] { port_->Send(page); });
  reader.join();
  EXPECT_EQ(code, error::kDeviceTimeout);  // and SIGPIPE did not end the test
}

TEST_F(PrintFileTest, PageWaitsWhileAnotherWorkbenchHoldsThePageLock) {
  const fs::path file = dir_ / "LPT1.TXT";
  const int other = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  PrintFilePort port(file.string());
  port.SetWaitLimit(std::chrono::milliseconds(200));
  EXPECT_EQ(FailureCodeOf([&] { port.Send("first\f\r\n"); }), error::kDeviceTimeout);
  EXPECT_EQ(Contents(file), "");

  port.SetWaitLimit(PrintFilePort::kWaitLimit);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(other);
  });
  port.Send("second\f\r\n");
  release.join();
  EXPECT_EQ(Contents(file), "second\f\r\n");
}

// A slow printer: each write takes at most a line's worth of bytes and then lets the other
// workbench run, so a page goes out in many writes while another workbench prints too.
ssize_t SlowWrite(int fd, const void* data, std::size_t size) {
  const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, 16));
  std::this_thread::sleep_for(std::chrono::microseconds(50));
  return written;
}

// Prints pages of lines that name the printer, one character at a time as the printer line
// sends them.
void PrintPages(const fs::path& file, char name, int pages) {
  PrintFilePort port(file.string(), nullptr, SlowWrite);
  PrinterLine printer(port);
  for (int page = 0; page < pages; ++page) {
    for (int line = 0; line < 40; ++line)
      PrinterOutput(printer, {std::string(60, name)}, LineEnd::kNewLine);
    PrinterOutput(printer, {"\f"}, LineEnd::kNewLine);
  }
}

// The pages of a print file each of whose pages holds 40 lines of one letter, each checked.
std::size_t CheckedPages(const std::string& printed) {
  std::size_t pages = 0;
  for (std::size_t start = 0, end; (end = printed.find("\f\r\n", start)) != std::string::npos;
       start = end + 3, ++pages) {
    const std::string page = printed.substr(start, end - start);
    const std::string line = std::string(60, page[0]) + "\r\n";
    std::string whole;
    for (int i = 0; i < 40; ++i) whole += line;
    EXPECT_EQ(page, whole) << "page " << pages;
  }
  return pages;
}

TEST_F(PrintFileTest, TwoWorkbenchesPrintingAtOnceNeverMixWithinAPage) {
  const fs::path file = dir_ / "LPT1.TXT";
  constexpr int kPages = 10;
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = ::fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      PrintPages(file, i == 0 ? 'A' : 'B', kPages);
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(CheckedPages(Contents(file)), 2u * kPages);
}

// One workbench's copy of its page takes as long as the other needs to print; the other
// neither waits for it nor loses its page.
TEST_F(PrintFileTest, NoWorkbenchWaitsForTheCopyOfAnother) {
  const fs::path file = dir_ / "LPT1.TXT";
  std::promise<void> firstInCopy;
  std::promise<void> secondPrinted;
  std::future<void> secondDone = secondPrinted.get_future();
  std::thread first([&] {
    PrintFilePort port(file.string(), [&](std::string_view) {
      firstInCopy.set_value();
      secondDone.wait_for(std::chrono::seconds(10));
    });
    port.Send(std::string(40, 'A') + "\f\r\n");
  });
  firstInCopy.get_future().wait();
  PrintFilePort second(file.string());
  second.SetWaitLimit(std::chrono::milliseconds(500));
  const int code = FailureCodeOf([&] { second.Send(std::string(40, 'B') + "\f\r\n"); });
  secondPrinted.set_value();
  first.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Contents(file), std::string(40, 'A') + "\f\r\n" + std::string(40, 'B') + "\f\r\n");
}

TEST_F(PrintFileTest, AnyFailureOfTheCopyIsTheCopysAndThePageStaysPrinted) {
  const fs::path file = dir_ / "LPT1.TXT";
  const struct {
    const char* name;
    int code;
    std::function<void()> copy;
  } cases[] = {
      {"no memory", error::kOutOfMemory, [] { throw std::bad_alloc(); }},
      {"another exception", error::kDeviceIoError, [] { throw std::length_error("copy"); }},
      {"a failure", error::kPermissionDenied, [] { Fail(error::kPermissionDenied); }},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    PrintFilePort port(file.string(), [&](std::string_view) { c.copy(); });
    const std::optional<Failure> failure = FailureOf([&] { port.Send("page\f\r\n"); });
    ASSERT_TRUE(failure) << c.name;
    EXPECT_TRUE(failure->printCopy) << c.name;
    EXPECT_EQ(failure->code, c.code) << c.name;
    EXPECT_EQ(Contents(file), "page\f\r\n") << c.name;
  }
}

// What a watcher hears.
struct HeardPages : PrintWatcher {
  void PageIsSlow() override { heard += "slow "; }
  void PageEnded(bool onTerminal) override {
    heard += onTerminal ? "ended on terminal " : "ended ";
  }
  std::string heard;
};

TEST_F(PrintFifoTest, PageThatIsSlowToGoOutIsToldOnceAndItsEnd) {
  HeardPages watcher;
  port_->SetWatcher(&watcher);
  OpenReader();
  port_->Send("quick\f\r\n");
  EXPECT_EQ(watcher.heard, "ended ");
  ReadAvailable();

  // More than the pipe holds, read only after a second.
  watcher.heard.clear();
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    got = ReadAvailable();
    pollfd more{reader_, POLLIN, 0};
    while (::poll(&more, 1, 200) > 0 && (more.revents & POLLIN) != 0) got += ReadAvailable();
  });
  const std::string page = std::string(256 * 1024, 'x') + "\f\r\n";
  port_->Send(page);
  reader.join();
  EXPECT_EQ(got, page);
  EXPECT_EQ(watcher.heard, "slow ended ");

  // A page that fails ends too.
  watcher.heard.clear();
  ::close(reader_);
  reader_ = -1;
  FailureCodeOf([&] { port_->Send("page\f\r\n"); });
  EXPECT_EQ(watcher.heard, "ended ");
}

TEST_F(PrintFileTest, PageOnATerminalIsToldSo) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const fs::path file = dir_ / "LPT1.TXT";
  fs::create_symlink(::ptsname(terminal), file);
  HeardPages watcher;
  PrintFilePort port(file.string());
  port.SetWatcher(&watcher);
  port.Send("page\f\r\n");
  ::close(terminal);
  EXPECT_EQ(watcher.heard, "ended on terminal ");
}

}  // namespace
