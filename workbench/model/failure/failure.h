// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

// A run-time failure: a numbered error with a fixed text, raised where it happens and carried
// by exception to the driver loop, which hands it to the error trap.
struct Failure {
  int code;
  int location;
  // The printout reached the print file, but its typeset copy could not be made.
  bool printCopy = false;
  // What the failure concerns when the code alone does not say it (a file's name), or empty.
  std::string about{};
};

// Raises a failure with the location number of the routine now running.
[[noreturn]] void Fail(int code);
// Raises a failure of the print file's copy, after the page itself was printed.
[[noreturn]] void FailPrintCopy(int code, std::string about = {});

// The location number in force: set by the innermost Location guard.
int CurrentLocation();

// Declares the location number of the code in its scope; restores the caller's on exit.
class Location {
 public:
  explicit Location(int number);
  ~Location();
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;

 private:
  int saved_;
};

// The fixed text of a failure code, e.g. "Illegal function call" for 5.
std::string_view FailureText(int code);

// Failure codes the workbench raises.
namespace error {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kDivisionByZero = 11;
constexpr int kTypeMismatch = 13;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;
constexpr int kDiskFull = 61;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
}  // namespace error

// Ctrl+C in the line editor: "*Break*" has been written and the workbench ends at once.
struct BreakRequested {};
