// SPDX-License-Identifier: MIT
#include "model/failure/failure.h"

#include <utility>

namespace {
// The number shared by Fail and every Location guard; it is 0, the start-up number, while no guard
// lives.
int currentLocation = 0;
}

// The location is read at the moment of the throw, while the innermost guard is still in scope.
// Guards unwind only afterwards.
void Fail(int code) {
  throw Failure{code, currentLocation};
}

// The same, with printCopy set: the page itself was printed, and only its copy failed.
void FailPrintCopy(int code, std::string about) {
  throw Failure{code, currentLocation, true, std::move(about)};
}

int CurrentLocation() {
  return currentLocation;
}

// Guards nest as a stack: each saves the number it replaces and puts it back in its destructor, so
// they must end in reverse order, as automatic scopes do.
Location::Location(int number) : saved_(currentLocation) {
  currentLocation = number;
}

Location::~Location() {
  currentLocation = saved_;
}

std::string_view FailureText(int code) {
  switch (code) {
    case error::kIllegalFunctionCall:
      return "Illegal function call";
    case error::kOverflow:
      return "Overflow";
    case error::kOutOfMemory:
      return "Out of memory";
    case error::kDivisionByZero:
      return "Division by zero";
    case error::kTypeMismatch:
      return "Type mismatch";
    case error::kDeviceTimeout:
      return "Device timeout";
    case error::kDeviceFault:
      return "Device fault";
    case error::kOutOfPaper:
      return "Out of paper";
    case error::kFileNotFound:
      return "File not found";
    case error::kFileAlreadyOpen:
      return "File already open";
    case error::kDeviceIoError:
      return "Device I/O error";
    case error::kDiskFull:
      return "Disk full";
    case error::kInputPastEnd:
      return "Input past end of file";
    case error::kDeviceUnavailable:
      return "Device unavailable";
    case error::kTooManyFiles:
      return "Too many files";
    case error::kPermissionDenied:
      return "Permission denied";
    case error::kPathFileAccessError:
      return "Path/File access error";
    case error::kPathNotFound:
      return "Path not found";
    // Any code not listed, 0 included, gets this fallback text and never an empty one.
    default:
      return "Unprintable error";
  }
}
