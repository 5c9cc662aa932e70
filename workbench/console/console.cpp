/*
 * Thin helpers over the console's keyboard and clock; WaitForKeystroke alternates polling and
 * blocking until a key arrives.
 */
#include "console/console.h"

std::string PollKey(Console& console) {
  return console.keyboard.PollKey();
}

std::string WaitForKeystroke(Console& console) {
  for (;;) {
    std::string key = PollKey(console);
    if (!key.empty()) return key;
    console.keyboard.WaitForKey();
  }
}

float SecondsSinceMidnight(Console& console) {
  return console.clock.SecondsSinceMidnight();
}
