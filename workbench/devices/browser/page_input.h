// SPDX-License-Identifier: MIT
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "devices/terminal/key_loop.h"

// The bytes the page's terminal emulator sends for keys and pastes, and the page's real-time
// clock: the source of the page's key loop.
class PageInput final : public ByteSource {
 public:
  std::string ReadAvailable() override;
  // Sleeps until the page wakes the workbench with a key event or a timer.
  void WaitUpTo(std::optional<std::chrono::milliseconds> timeout) override;
  std::chrono::nanoseconds Now() override;
};
