// SPDX-License-Identifier: MIT
#include "devices/printing/printing_notice.h"

#include "model/output/print_text.h"
#include "model/screen/palette.h"

PrintingNotice::PrintingNotice(PrintFilePort& printFile, Terminal& terminal, const Screen& screen)
    : printFile_(printFile), terminal_(terminal), screen_(screen) {
  printFile_.SetWatcher(this);
}

PrintingNotice::~PrintingNotice() {
  printFile_.SetWatcher(nullptr);
}

// Each notice starts from a fresh copy of the workbench's screen, so the screen_ it borrows is
// never written; Present sends the notice out at once.
void PrintingNotice::PageIsSlow() {
  shown_ = screen_;
  shown_.SetColor(palette::kPrompt, palette::kBackground);
  shown_.Locate(kRow, kColumn, 0);
  PrintText(shown_, {kText});
  terminal_.Show(shown_);
  terminal_.Present();
}

void PrintingNotice::PageEnded(bool onTerminal) {
  // Showing screen_ again takes the notice away; a page printed to the terminal drew over
  // everything, so the whole screen is redrawn.
  terminal_.Show(screen_);
  if (onTerminal) terminal_.Redraw();
}
