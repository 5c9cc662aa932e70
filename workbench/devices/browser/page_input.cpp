// SPDX-License-Identifier: MIT
#include "devices/browser/page_input.h"

#include "devices/browser/page_calls.h"

std::string PageInput::ReadAvailable() {
  return page::TakeInput();
}

void PageInput::WaitUpTo(std::optional<std::chrono::milliseconds> timeout) {
  // Without a timeout, -1 is passed, which the page takes as waiting with no limit.
  page::WaitForInput(timeout ? static_cast<int>(timeout->count()) : -1);
}

// The page's milliseconds come as a double: 1.5 becomes 1500000 nanoseconds.
std::chrono::nanoseconds PageInput::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double, std::milli>(page::RealMilliseconds()));
}
