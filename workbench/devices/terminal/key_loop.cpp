// SPDX-License-Identifier: MIT
#include "devices/terminal/key_loop.h"

#include <algorithm>
#include <utility>

namespace {

using std::chrono::milliseconds;

// Whole milliseconds, rounded up so that a wait never ends before its time.
milliseconds CeilMilliseconds(KeyLoop::Duration duration) {
  return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(duration));
}

}  // namespace

KeyLoop::KeyLoop(ByteSource& source, std::function<void()> present,
                 std::function<void(KeyDecoder&)> afterRead)
    : source_(source), present_(std::move(present)), afterRead_(std::move(afterRead)) {}

void KeyLoop::ReadInput() {
  for (std::string bytes = source_.ReadAvailable(); !bytes.empty();
       bytes = source_.ReadAvailable()) {
    const Duration now = source_.Now();
    // The quiet is measured before the new bytes are fed. That way an Escape that already waited
    // past kEscapeDelay becomes the Escape key, instead of joining these bytes as Alt or a
    // sequence.
    decoder_.Quiet(std::chrono::duration_cast<milliseconds>(now - lastInput_));
    decoder_.Feed(bytes);
    lastInput_ = now;
  }
  // Once the reads are done, quiet that has already run past the decoder's limit is acted on now.
  // A lone Escape therefore does not wait for the next byte.
  if (decoder_.QuietLimit())
    decoder_.Quiet(std::chrono::duration_cast<milliseconds>(source_.Now() - lastInput_));
  if (afterRead_) afterRead_(decoder_);
}

Keystroke KeyLoop::PollKey() {
  ReadInput();
  return decoder_.TakeKey();
}

void KeyLoop::WaitForKey() {
  for (;;) {
    ReadInput();
    if (decoder_.HasKey()) return;
    present_();
    std::optional<milliseconds> timeout;
    // Wake when the decoder would act on the quiet: a lone Escape counts as the Escape key.
    if (const auto limit = decoder_.QuietLimit())
      timeout = CeilMilliseconds(*limit - (source_.Now() - lastInput_));
    // With no timeout the source waits for bytes alone; a limit already passed comes out as zero,
    // since CeilMilliseconds clamps negatives.
    source_.WaitUpTo(timeout);
  }
}

void KeyLoop::Flush() {
  ReadInput();
  decoder_.Clear();
}

void KeyLoop::Sleep(Duration duration) {
  present_();
  // A negative duration counts as zero. The deadline is fixed once, so early wakes do not stretch
  // the sleep.
  const Duration deadline = source_.Now() + std::max(duration, Duration::zero());
  for (;;) {
    const Duration left = deadline - source_.Now();
    if (left <= Duration::zero()) return;
    source_.WaitUpTo(CeilMilliseconds(left));
    ReadInput();
    present_();
  }
}
