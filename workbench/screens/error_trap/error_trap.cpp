// SPDX-License-Identifier: MIT
#include "screens/error_trap/error_trap.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "model/output/print_text.h"
#include "screens/entry/entry.h"

namespace {

constexpr int kWaitRow = 21;  // where WaitForSpace asks for the key that goes on

// The screen as the general message is written on it, noting the rows the message takes and
// following them up as the text view scrolls.
class MessageRows : public LineOutput {
 public:
  explicit MessageRows(Screen& screen) : screen_(screen) {}

  int Column() const override { return screen_.Column(); }
  void Put(std::uint8_t code) override {
    screen_.Put(code);
    top_ = std::min(top_, screen_.CursorRow());
    bottom_ = std::max(bottom_, screen_.CursorRow());
  }
  void NewLine() override {
    if (screen_.CursorRow() == screen_.ViewBottom() || screen_.CursorRow() == Screen::kRows) {
      --top_;
      --bottom_;
    }
    screen_.NewLine();
  }
  bool Holds(int row) const { return top_ <= row && row <= bottom_; }
  int Bottom() const { return bottom_; }

 private:
  Screen& screen_;
  int top_ = Screen::kRows + 1;
  int bottom_ = 0;
};

// The wait line must not cover the message: one that reaches the wait row is scrolled up with
// the text view until it stands just above it.
void KeepClearOfWaitLine(Screen& screen, const MessageRows& message) {
  if (!message.Holds(kWaitRow) || screen.ViewBottom() < kWaitRow) return;
  for (int row = message.Bottom(); row >= kWaitRow; --row) {
    screen.Locate(screen.ViewBottom(), 1);
    screen.NewLine();
  }
}

// A notice of lines one under the other from row 12, column 25, in the cleared view; then the
// wait for the key that goes on.
Step ShowNotice(Workbench& wb, std::initializer_list<std::string> lines) {
  Screen& screen = wb.console.screen;
  screen.ClearView();
  int row = 12;
  for (const std::string& line : lines) {
    screen.Locate(row++, 25);
    PrintText(screen, {line}, LineEnd::kNewLine);
  }
  WaitForSpace(wb.console);
  return Step::kMainMenu;
}

}  // namespace

Step ErrorTrap(Workbench& wb, const Failure& failure) {
  Screen& screen = wb.console.screen;
  // The printout is in the print file, but its PDF copy could not be written.
  if (failure.printCopy) {
    std::string reason(FailureText(failure.code));
    if (!failure.about.empty()) reason += ": " + failure.about;
    return ShowNotice(wb, {"ERROR --> LPT1.PDF NOT Written!", reason, "The page is in LPT1.TXT."});
  }
  switch (failure.code) {
    case error::kDivisionByZero:
      screen.Locate(17, 5);
      PrintText(screen, {" You must select a Language before Calculating a Constant"},
                LineEnd::kNewLine);
      break;
    case error::kDeviceFault:
      return ShowNotice(wb, {"ERROR --> Printer is NOT Ready!"});
    case error::kFileAlreadyOpen:
    case error::kFileNotFound:
      // Files are closed as the failing screen unwinds, so nothing is left open here.
      return Step::kMainMenu;
    default:
      break;
  }
  MessageRows message(screen);
  PrintText(message,
            {std::string(27, ' ') + "ERR is ", failure.code, " at Line ", failure.location},
            LineEnd::kNewLine);
  KeepClearOfWaitLine(screen, message);
  WaitForSpace(wb.console);
  return Step::kMainMenu;
}
