// SPDX-License-Identifier: MIT
#pragma once
#include "model/output/printer.h"
#include "model/ports/ports.h"
#include "model/screen/screen.h"
#include "text/text_encoding.h"

// The screen model and the ports that every screen of the workbench works through.
struct Console {
  Console(KeyboardPort& keyboardPort, ClockPort& clockPort, PrinterPort& printerPort,
          DirectoryPort& directoryPort)
      : keyboard(keyboardPort), clock(clockPort), printer(printerPort), directory(directoryPort) {}

  Screen screen;
  KeyboardPort& keyboard;
  ClockPort& clock;
  PrinterLine printer;
  DirectoryPort& directory;
  // The charset of the user's files (FILE.DAT), from the locale.
  TextEncoding fileEncoding = TextEncoding::kCp437;
};

// Console services that reach the ports.
std::string PollKey(Console& console);

// What a routine does with pasted text: a prompt that takes a single key ignores it, an entry
// takes it as typed.
enum class PastedText { kIgnore, kType };
// Polls the keyboard until a keystroke comes and returns it as it is (never empty, no echo);
// between polls it blocks instead of spinning.
std::string WaitForKeystroke(Console& console, PastedText pasted = PastedText::kIgnore);
float SecondsSinceMidnight(Console& console);
