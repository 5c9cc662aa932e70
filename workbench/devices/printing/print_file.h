// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/output/page_gatherer.h"
#include "model/ports/ports.h"

// Hears how the pages go out, so that the display can show a page that is slow to print and
// mend a screen that a terminal used as the printer has written over.
class PrintWatcher {
 public:
  virtual ~PrintWatcher() = default;
  // The page has been on its way for PrintFilePort::kSlowPage and is not out yet.
  virtual void PageIsSlow() = 0;
  // The page is out, or has failed. onTerminal: the printer is a terminal, which now shows
  // (part of) the page.
  virtual void PageEnded(bool onTerminal) = 0;
};

// The line printer as a print file. Bytes are gathered into pages; a page is complete with its
// form feed and the line end after it, and then goes out whole: the file that bears the name
// at that moment is opened (created when missing), locked against other workbenches for the
// page's bytes only, written and closed again. The copy is made of the whole printout, from its
// own pages, with no lock held, once the workbench ends it; a page sent outside a printout is
// copied on its own. A FIFO or a character device there is a printer too: opening it
// never waits for a reader, and one that takes no bytes for the wait limit is a device timeout.
// System errors become the printer's failure codes. A print file holds whole pages only: one
// that fails part-way is cut back, under its lock, to where the page began; what a FIFO or a
// device took before a failure stays taken.
class PrintFilePort : public PrinterPort {
 public:
  // The system's write call, replaceable so tests can inject faults.
  using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
  // Given each complete printout (one or more pages) once it has gone out whole, with the bytes
  // as they were printed.
  using PageCopy = std::function<void(std::string_view pages)>;

  static constexpr std::chrono::milliseconds kWaitLimit{5000};
  static constexpr std::chrono::milliseconds kSlowPage{500};

  explicit PrintFilePort(std::string path, PageCopy copy = nullptr, WriteCall write = nullptr);
  ~PrintFilePort() override;
  PrintFilePort(const PrintFilePort&) = delete;
  PrintFilePort& operator=(const PrintFilePort&) = delete;

  void Send(std::string_view bytes) override;
  // Writes what there is of an unfinished page, as far as it goes, and makes no copy of it;
  // raises nothing.
  void Close() override;
  // The pages from here on are one printout, copied whole when it ends.
  void BeginPrintout() override;
  // Makes the copy of the printout's pages; a failure of the copy raises the copy's failure.
  void EndPrintout() override;

  // How long a printer may refuse bytes, or another workbench keep its page lock.
  void SetWaitLimit(std::chrono::milliseconds limit) { waitLimit_ = limit; }
  // The watcher told of every page from now on; none when null.
  void SetWatcher(PrintWatcher* watcher) { watcher_ = watcher; }

 private:
  void PrintPage(std::string_view page, bool copy);
  void Copy(std::string_view pages);

  std::string path_;
  PageCopy copy_;
  WriteCall write_;
  PrintWatcher* watcher_ = nullptr;
  std::chrono::milliseconds waitLimit_ = kWaitLimit;
  PageGatherer pages_;
  std::optional<std::string> printout_;  // the pages of the printout under way, if any
};

// The printer failure code for a system error number. The printer's own causes: no such device
// or address is 68 "Device unavailable"; would block, busy or no reader 24 "Device timeout".
// Every other cause takes the disk's code for it (DiskFailureCode), as for the letterhead file,
// except that no space is 27 "Out of paper".
int PrinterFailureCode(int systemError);
