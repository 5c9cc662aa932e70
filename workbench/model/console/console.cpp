// SPDX-License-Identifier: MIT
#include "model/console/console.h"

std::string PollKey(Console& console) {
  return console.keyboard.PollKey().text;
}

std::string WaitForKeystroke(Console& console, PastedText pasted) {
  for (;;) {
    Keystroke key = console.keyboard.PollKey();
    // No key yet: block until one comes (an entry waits through WaitForEntryKey), then poll again.
    if (key.text.empty()) {
      if (pasted == PastedText::kType) {
        console.keyboard.WaitForEntryKey();
      } else {
        console.keyboard.WaitForKey();
      }
    } else if (!key.pasted || pasted == PastedText::kType) {
      return std::move(key.text);
    }
  }
}

float SecondsSinceMidnight(Console& console) {
  return console.clock.SecondsSinceMidnight();
}
