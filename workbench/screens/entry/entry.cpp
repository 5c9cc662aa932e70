// SPDX-License-Identifier: MIT
#include "screens/entry/entry.h"

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/output/print_text.h"

std::string ReadMenuKey(Console& console) {
  // Only a to z change, so an extended key's code 0 and scan code pass through unchanged.
  return UpperCase(WaitForKeystroke(console));
}

std::string UpperCase(std::string_view text) {
  Location location(location_number::kStartUpState);
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return result;
}

int WaitForSpace(Console& console) {
  Location location(location_number::kWaitsAndFigures);
  console.screen.Locate(21, 27);
  PrintText(console.screen, {"Hit SPACE Bar to Continue!"}, LineEnd::kNewLine);
  // Any keystroke ends the wait, not only space. An extended key returns 0, and the cast keeps
  // codes above 127 positive.
  return static_cast<unsigned char>(WaitForKeystroke(console)[0]);
}
