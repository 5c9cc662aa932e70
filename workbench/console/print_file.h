#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/ports.h"

// The line printer as a print file in the current directory. The file is opened for appending
// on the first Send and stays open until Close; every Send writes through at once, so what was
// sent before a failure is in the file. System errors become the printer's failure codes.
class PrintFilePort : public PrinterPort {
 public:
  // The system's write call, replaceable so tests can inject faults.
  using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

  explicit PrintFilePort(std::string path = "LPT1.TXT", WriteCall write = nullptr);
  ~PrintFilePort() override;
  PrintFilePort(const PrintFilePort&) = delete;
  PrintFilePort& operator=(const PrintFilePort&) = delete;

  void Send(std::string_view bytes) override;
  void Close() override;

 private:
  std::string path_;
  WriteCall write_;
  int fd_ = -1;
};

// The printer failure code for a system error number: no space is 27 "Out of paper", an I/O
// error 25 "Device fault", not permitted or read-only 70, no such device 68, would block or busy
// 24, anything else 57 "Device I/O error".
int PrinterFailureCode(int systemError);
