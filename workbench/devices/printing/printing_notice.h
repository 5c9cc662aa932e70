// SPDX-License-Identifier: MIT
#pragma once
#include "devices/printing/print_file.h"
#include "devices/terminal/terminal.h"
#include "model/screen/screen.h"

// What the terminal shows of the printer. A page that is slow to go out (a FIFO whose reader
// is slow, a device) gets a line at the foot of the screen that says it is printing, shown over
// the workbench's screen without changing it and taken away when the page ends. After a page
// that went to a terminal, over the screen, the whole screen is drawn again. Watches the print
// file for as long as it exists.
class PrintingNotice final : public PrintWatcher {
 public:
  static constexpr int kRow = Screen::kRows;
  static constexpr int kColumn = 25;
  static constexpr const char* kText = "Printing to LPT1.TXT, please wait...";

  PrintingNotice(PrintFilePort& printFile, Terminal& terminal, const Screen& screen);
  ~PrintingNotice() override;
  PrintingNotice(const PrintingNotice&) = delete;
  PrintingNotice& operator=(const PrintingNotice&) = delete;

  void PageIsSlow() override;
  void PageEnded(bool onTerminal) override;

 private:
  PrintFilePort& printFile_;
  Terminal& terminal_;
  const Screen& screen_;
  Screen shown_;  // the workbench's screen with the notice over it
};
