#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "model/ports/ports.h"

// The line printer as a print file. Bytes are gathered into pages; a
// page is complete with its form feed and the line end after it, and then goes out whole: the
// file that bears the name at that moment is opened (created when missing), locked against
// other workbenches for the page, written and closed again. A FIFO or a character device there
// is a printer too: opening it never waits for a reader, and one that takes no bytes for the
// wait limit is a device timeout. System errors become the printer's failure codes; what was
// written before a failure stays written.
class PrintFilePort : public PrinterPort {
 public:
  // The system's write call, replaceable so tests can inject faults.
  using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
  // Given the whole print file after a page went to it, while the page's lock is still held.
  // Called only when the print file is a regular file.
  using PageCopy = std::function<void(std::string_view printed)>;

  static constexpr std::chrono::milliseconds kWaitLimit{5000};

  explicit PrintFilePort(std::string path, PageCopy copy = nullptr, WriteCall write = nullptr);
  ~PrintFilePort() override;
  PrintFilePort(const PrintFilePort&) = delete;
  PrintFilePort& operator=(const PrintFilePort&) = delete;

  void Send(std::string_view bytes) override;
  // Writes what there is of an unfinished page, as far as it goes; raises nothing.
  void Close() override;

  // How long a printer may refuse bytes, or another workbench keep its page lock.
  void SetWaitLimit(std::chrono::milliseconds limit) { waitLimit_ = limit; }

 private:
  void PrintPage(std::string_view page);
  void WritePage(int fd, std::string_view page) const;

  std::string path_;
  PageCopy copy_;
  WriteCall write_;
  std::chrono::milliseconds waitLimit_ = kWaitLimit;
  std::string page_;
  bool formFeedSent_ = false;
};

// The printer failure code for a system error number: no space is 27 "Out of paper", an I/O
// error 25 "Device fault", not permitted or read-only 70, no such device 68, would block, busy
// or no reader 24, anything else 57 "Device I/O error".
int PrinterFailureCode(int systemError);
