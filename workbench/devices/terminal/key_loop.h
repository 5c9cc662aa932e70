// SPDX-License-Identifier: MIT
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "devices/terminal/key_decoder.h"
#include "model/ports/keys.h"

// Where a key loop's bytes and time come from: a terminal's file descriptor, or the page.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes that wait now, without blocking; empty when none wait.
  virtual std::string ReadAvailable() = 0;
  // Blocks until bytes wait or the timeout has passed (without one, until bytes wait). It may
  // end sooner: the loop reads and decides again.
  virtual void WaitUpTo(std::optional<std::chrono::milliseconds> timeout) = 0;
  // A monotonic clock.
  virtual std::chrono::nanoseconds Now() = 0;
};

// The keyboard of a face that is a terminal, over its byte source: the bytes go through the key
// decoder, each read at its own time, and the quiet since the last one tells a lone Escape from
// the start of a sequence. Waits sleep in the source, never spin, and wake when the decoder
// would act on the quiet.
class KeyLoop {
 public:
  using Duration = std::chrono::nanoseconds;

  // `present` draws the screen: the loop calls it before it waits. `afterRead`, when given,
  // sees the decoder after each read, while its keys wait to be taken.
  KeyLoop(ByteSource& source, std::function<void()> present,
          std::function<void(KeyDecoder&)> afterRead = {});

  // Feeds every byte that waits to the decoder.
  void ReadInput();
  // The next keystroke, or one of empty text at once when none waits.
  Keystroke PollKey();
  // Blocks until a keystroke waits.
  void WaitForKey();
  // Drops every keystroke that waits and any partial sequence.
  void Flush();
  // Blocks for this long by the source's clock; keys struck meanwhile wait in the queue. The
  // screen is drawn first and after each wake (a resize, a resume).
  void Sleep(Duration duration);

 private:
  ByteSource& source_;
  std::function<void()> present_;
  std::function<void(KeyDecoder&)> afterRead_;
  KeyDecoder decoder_;
  Duration lastInput_{};
};
