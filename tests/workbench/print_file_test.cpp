/*
 * Tests the printer port that writes to a file: it opens the file on the first byte sent, appends
 * to what the file already holds, and keeps that same open file until Close. It also checks how
 * system write errors become printer failure codes. Each fixture test gets its own temporary
 * directory from mkdtemp, which TearDown removes. ScriptedWrite stands in for the system write
 * call, so partial writes, interruptions and error numbers can be driven one call at a time.
 */
#include "console/print_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/printer.h"
#include "failure.h"
#include "fakes.h"

namespace {

namespace fs = std::filesystem;

// Reads back every byte of the file unchanged, so the CR LF line ends can be compared exactly.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory for one test, removed afterwards.
class PrintFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "print_file_XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place, which is why the string's own data is
    // passed; a failure stops SetUp here.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PrintFileTest, OpensOnFirstSendAppendsAndStaysOpenUntilClose) {
  const fs::path file = dir_ / "LPT1.TXT";
  std::ofstream(file) << "old page\r\n";
  PrintFilePort port(file.string());
  PrinterLine printer(port);
  PrinterOutput(printer, {"Dear customer"}, LineEnd::kNewLine);
  // The old page is still there, so the port appends rather than truncating; the new-line ending
  // comes out as CR LF.
  EXPECT_EQ(Contents(file), "old page\r\nDear customer\r\n");

  // The file stays open: what follows reaches it under its new name.
  const fs::path moved = dir_ / "moved.txt";
  // A rename within one directory does not disturb an open descriptor, so the next bytes land in
  // the moved file.
  fs::rename(file, moved);
  PrinterOutput(printer, {"\f"});
  EXPECT_EQ(Contents(moved), "old page\r\nDear customer\r\n\f");

  port.Close();
  // After Close the next Send opens by path again, which creates a new file at the old name
  // holding only the new bytes.
  PrinterOutput(printer, {"again"});
  EXPECT_EQ(Contents(file), "again");
}

TEST_F(PrintFileTest, DefaultsToLpt1InTheCurrentDirectory) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir_);
  {
    PrintFilePort port;
    EXPECT_FALSE(fs::exists("LPT1.TXT"));  // nothing is opened before the first byte
    port.Send("x");
  }
  fs::current_path(saved);
  EXPECT_EQ(Contents(dir_ / "LPT1.TXT"), "x");
}

TEST_F(PrintFileTest, FileThatCannotBeOpenedIsADeviceError) {
  // Both an absent parent directory and a path that names a directory itself fail at open time and
  // raise the same device error.
  PrintFilePort missingDirectory((dir_ / "no" / "LPT1.TXT").string());
  EXPECT_EQ(FailureCodeOf([&] { missingDirectory.Send("x"); }), error::kDeviceIoError);
  PrintFilePort directory(dir_.string());
  EXPECT_EQ(FailureCodeOf([&] { directory.Send("x"); }), error::kDeviceIoError);
}

TEST(PrintFile, FullDeviceIsOutOfPaper) {
  // Every write to /dev/full fails because the device has no space, and the port reports that as
  // out of paper.
  PrintFilePort port("/dev/full");
  EXPECT_EQ(FailureCodeOf([&] { port.Send("page\r\n"); }), error::kOutOfPaper);
}

// A write call that follows a script: accept up to n bytes, or fail with an error number.
struct ScriptedWrite {
  struct Step {
    long accept;  // bytes taken, or -1 to fail
    int error = 0;
  };
  // Consumed front first, one step per call; once the steps run out, each call takes every byte
  // offered.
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
        // Sets errno before returning -1, as the system write does, so the port reads the error
        // the same way.
        errno = step.error;
        return -1;
      }
      // A step may allow more than is offered; the minimum keeps it to the bytes actually passed.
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
      {ENOSPC, 27}, {EIO, 25},    {EPERM, 70}, {EROFS, 70}, {EACCES, 70}, {ENXIO, 68},
      {ENODEV, 68}, {EAGAIN, 24}, {EBUSY, 24}, {EFBIG, 57}, {EBADF, 57},  {EPIPE, 57},
  };
  for (const auto& c : cases) {
    ScriptedWrite write;
    // The first call takes "abc" of "abcdef", and the second call fails with this case's error
    // number.
    write.steps = {{3}, {-1, c.error}};
    PrintFilePort port((dir_ / "LPT1.TXT").string(), write.Call());
    EXPECT_EQ(FailureCodeOf([&] { port.Send("abcdef"); }), c.code) << c.error;
    EXPECT_EQ(write.written, "abc") << c.error;  // what went out before the failure stays
  }
}

TEST_F(PrintFileTest, PartialWritesAndInterruptionsGoOnWithTheRest) {
  ScriptedWrite write;
  // Trace: "ab" is taken, EINTR, "c" is taken, EINTR, and then the empty script takes "def", so
  // all six bytes arrive in order.
  write.steps = {{2}, {-1, EINTR}, {1}, {-1, EINTR}};
  PrintFilePort port((dir_ / "LPT1.TXT").string(), write.Call());
  port.Send("abcdef");
  EXPECT_EQ(write.written, "abcdef");

  // A call that accepts zero bytes is reported as a device error instead of being retried forever.
  write.steps = {{0}};  // a write that takes nothing would never end
  EXPECT_EQ(FailureCodeOf([&] { port.Send("x"); }), error::kDeviceIoError);
}

}  // namespace
