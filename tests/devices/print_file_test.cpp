#include "devices/printing/print_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "fakes.h"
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
  EXPECT_EQ(copied, "old\r\npage\f\r\n");  // a link to a regular file is a regular print file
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

TEST_F(PrintFileTest, FileThatCannotBeOpenedIsADeviceError) {
  PrintFilePort missingDirectory((dir_ / "no" / "LPT1.TXT").string());
  EXPECT_EQ(FailureCodeOf([&] { missingDirectory.Send("x\f\r\n"); }), error::kDeviceIoError);
  PrintFilePort directory(dir_.string());
  EXPECT_EQ(FailureCodeOf([&] { directory.Send("x\f\r\n"); }), error::kDeviceIoError);
}

TEST(PrintFile, FullDeviceIsOutOfPaper) {
  PrintFilePort port("/dev/full");
  EXPECT_EQ(FailureCodeOf([&] { port.Send("page\r\n\f\r\n"); }), error::kOutOfPaper);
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

TEST_F(PrintFileTest, SystemErrorsBecomePrinterCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {
      {ENOSPC, 27}, {EIO, 25},   {EPERM, 70}, {EROFS, 70}, {EACCES, 70}, {ENXIO, 68},
      {ENODEV, 68}, {EBUSY, 24}, {EPIPE, 24}, {EFBIG, 57}, {EBADF, 57},
  };
  for (const auto& c : cases) {
    ScriptedWrite write;
    write.steps = {{3}, {-1, c.error}};
    PrintFilePort port((dir_ / "LPT1.TXT").string(), nullptr, write.Call());
    EXPECT_EQ(FailureCodeOf([&] { port.Send("abcdef\f\r\n"); }), c.code) << c.error;
    EXPECT_EQ(write.written, "abc") << c.error;  // what went out before the failure stays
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
    port_ = std::make_unique<PrintFilePort>(fifo_.string(),
                                            [this](std::string_view) { copied_ = true; });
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
  bool copied_ = false;
  std::unique_ptr<PrintFilePort> port_;
};

TEST_F(PrintFifoTest, WithoutReaderThePrinterIsNotReadyAtOnce) {
  EXPECT_EQ(FailureCodeOf([&] { port_->Send("page\f\r\n"); }), error::kDeviceTimeout);
  EXPECT_FALSE(copied_);
}

TEST_F(PrintFifoTest, ReaderGetsThePageAndNoCopyIsMade) {
  OpenReader();
  port_->Send("page\f\r\n");
  EXPECT_EQ(ReadAvailable(), "page\f\r\n");
  EXPECT_FALSE(copied_);  // nothing opens the FIFO again to read it back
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

// Prints pages of lines that name the printer, one character at a time as the printer line
// sends them.
void PrintPages(const fs::path& file, char name, int pages) {
  PrintFilePort port(file.string());
  PrinterLine printer(port);
  for (int page = 0; page < pages; ++page) {
    for (int line = 0; line < 40; ++line)
      PrinterOutput(printer, {std::string(60, name)}, LineEnd::kNewLine);
    PrinterOutput(printer, {"\f"}, LineEnd::kNewLine);
  }
}

TEST_F(PrintFileTest, TwoWorkbenchesPrintingAtOnceNeverMixWithinAPage) {
  const fs::path file = dir_ / "LPT1.TXT";
  constexpr int kPages = 30;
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
  const std::string printed = Contents(file);
  std::size_t pages = 0;
  for (std::size_t start = 0, end; (end = printed.find("\f\r\n", start)) != std::string::npos;
       start = end + 3, ++pages) {
    const std::string page = printed.substr(start, end - start);
    const std::string line = std::string(60, page[0]) + "\r\n";
    std::string whole;
    for (int i = 0; i < 40; ++i) whole += line;
    EXPECT_EQ(page, whole) << "page " << pages;
  }
  EXPECT_EQ(pages, 2u * kPages);
}

}  // namespace
