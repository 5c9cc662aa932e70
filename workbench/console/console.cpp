#include "console/console.h"

std::string PollKey(Console& console) {
  return console.keyboard.PollKey();
}

float SecondsSinceMidnight(Console& console) {
  return console.clock.SecondsSinceMidnight();
}
