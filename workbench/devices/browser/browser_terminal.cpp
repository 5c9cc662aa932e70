// SPDX-License-Identifier: MIT
#include "devices/browser/browser_terminal.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "devices/browser/page_calls.h"
#include "devices/terminal/paste_mode.h"

namespace {

// The page's terminal is always the grid's size: it scales, it never reflows.
constexpr TerminalSize kGridSize{Screen::kRows, Screen::kColumns};

}  // namespace

void BrowserTerminal::Present() {
  if (screen_ == nullptr) return;
  std::string frame;
  if (firstFrame_) {
    frame = paste_mode::kOn;
    firstFrame_ = false;
  }
  frame += renderer_.Frame(*screen_, kGridSize);
  if (!frame.empty()) page::Write(frame);
}

void BrowserTerminal::Restore() {
  if (screen_ == nullptr) return;
  page::Write(renderer_.Farewell() + std::string(paste_mode::kOff));
  screen_ = nullptr;
}

Keystroke BrowserTerminal::PollKey() {
  return keys_.PollKey();
}

void BrowserTerminal::WaitForKey() {
  const bool asks = entryOpen_ || (workAtStake_ && workAtStake_());
  if (asks != leavingAsks_) page::Leaving(asks);
  leavingAsks_ = asks;
  keys_.WaitForKey();
}

void BrowserTerminal::WaitForEntryKey() {
  entryOpen_ = true;
  WaitForKey();
  entryOpen_ = false;
}

void BrowserTerminal::Flush() {
  keys_.Flush();
}

float BrowserTerminal::SecondsSinceMidnight() {
  return static_cast<float>(page::ClockSecondsSinceMidnight());
}

Date BrowserTerminal::Today() {
  return page::ClockToday();
}

void BrowserTerminal::Sleep(double seconds) {
  // The wait is in the workbench's clock, which may run faster than real time.
  keys_.Sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(std::max(seconds, 0.0) / page::ClockRate())));
}
