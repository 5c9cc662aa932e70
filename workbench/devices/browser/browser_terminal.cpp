#include "devices/browser/browser_terminal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "devices/browser/page_calls.h"

namespace {

// The page's terminal is always the grid's size: it scales, it never reflows.
constexpr TerminalSize kGridSize{Screen::kRows, Screen::kColumns};
// Pasted text arrives bracketed, as on a terminal, so that it is typed into entries only.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

std::chrono::milliseconds Since(double milliseconds) {
  return std::chrono::milliseconds(
      static_cast<long long>(std::max(0.0, page::RealMilliseconds() - milliseconds)));
}

}  // namespace

void BrowserTerminal::Present() {
  if (screen_ == nullptr) return;
  std::string frame;
  if (firstFrame_) {
    frame = kPasteOn;
    firstFrame_ = false;
  }
  frame += renderer_.Frame(*screen_, kGridSize);
  if (!frame.empty()) page::Write(frame);
}

void BrowserTerminal::Restore() {
  if (screen_ == nullptr) return;
  page::Write(renderer_.Farewell() + std::string(kPasteOff));
  screen_ = nullptr;
}

Keystroke BrowserTerminal::PollKey() {
  ReadInput();
  return decoder_.TakeKey();
}

void BrowserTerminal::WaitForKey() {
  const bool asks = entryOpen_ || (workAtStake_ && workAtStake_());
  if (asks != leavingAsks_) page::Leaving(asks);
  leavingAsks_ = asks;
  for (;;) {
    ReadInput();
    if (decoder_.HasKey()) return;
    Present();
    page::WaitForInput(QuietTimeout());
  }
}

void BrowserTerminal::WaitForEntryKey() {
  entryOpen_ = true;
  WaitForKey();
  entryOpen_ = false;
}

void BrowserTerminal::Flush() {
  ReadInput();
  decoder_.Clear();
}

float BrowserTerminal::SecondsSinceMidnight() {
  return static_cast<float>(page::ClockSecondsSinceMidnight());
}

Date BrowserTerminal::Today() {
  return page::ClockToday();
}

void BrowserTerminal::Sleep(double seconds) {
  Present();
  // The wait is in the workbench's clock, which may run faster than real time.
  const double deadline =
      page::RealMilliseconds() + std::max(seconds, 0.0) * 1000 / page::ClockRate();
  for (;;) {
    const double left = deadline - page::RealMilliseconds();
    if (left <= 0) return;
    page::WaitForInput(static_cast<int>(std::ceil(left)));
    ReadInput();  // keys struck meanwhile wait in the queue
  }
}

void BrowserTerminal::ReadInput() {
  const std::string bytes = page::TakeInput();
  if (!bytes.empty()) {
    decoder_.Quiet(Since(lastInput_));
    decoder_.Feed(bytes);
    lastInput_ = page::RealMilliseconds();
  }
  if (decoder_.QuietLimit()) decoder_.Quiet(Since(lastInput_));
}

int BrowserTerminal::QuietTimeout() const {
  const auto limit = decoder_.QuietLimit();
  if (!limit) return -1;
  const auto left = *limit - Since(lastInput_);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()) + 1);
}
