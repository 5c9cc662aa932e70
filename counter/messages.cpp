// SPDX-License-Identifier: MIT
#include "counter/messages.h"

#include <string>

#include "counter/ansi_output.h"

namespace {

// Attribute numbers for SetAttribute in the ANSI rendition codes: 1 is bold, and 31 to 37 pick the
// foreground colour.
constexpr int kBold = 1;
constexpr int kRed = 31;
constexpr int kYellow = 33;
constexpr int kMagenta = 35;
constexpr int kCyan = 36;
constexpr int kWhite = 37;

// Moves the cursor first, so the text lands at the given row and column whatever was written
// before, in the attributes already set.
void WriteAt(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  WriteText(text);
}

// Bytes 0 to 31 and 127 count as control codes; bytes from 128 up are left as they are.
bool IsControlCode(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

}  // namespace

std::string ShownFileName(std::string_view fileName, TextEncoding locale) {
  std::string shown = ReadText(fileName, locale);
  // Replaced byte for byte, so the name keeps the length ReadText gave it; an escape byte 27, for
  // one, shows as "?".
  for (char& c : shown)
    if (IsControlCode(c)) c = '?';
  return shown;
}

void ShowBanner() {
  ClearScreen();
  SetAttribute(kBold);
  SetAttribute(kYellow);
  WriteAt(1, 36, "VENTRIK");
  SetAttribute(kCyan);
  WriteAt(2, 17, "A Program that Counts BASIC Source Statements");
  SetAttribute(kYellow);
  DrawFrame(70, 15, 3, 5);
  // Set again after DrawFrame, so the identification line is yellow whatever attributes the frame
  // leaves in force.
  SetAttribute(kYellow);
  WriteAt(24, 17, "VENTRIK - Vers 2.2  Free to use, copy and share");
}

void ShowUsage() {
  SetAttribute(kRed);
  WriteAt(4, 32, "H E L P is Here!");
  SetAttribute(kMagenta);
  WriteAt(6, 8, "This Program is used to Count BASIC Executable Source Statements");
  WriteAt(7, 9, ".     .     .     .     .     .     .     .     .     .     .");
  WriteAt(8, 8, "There are NO options for this program!!");
  WriteAt(10, 8, "The only arguement required on the command line is FILENAME.EXT");
  WriteAt(12, 8, "VENTRIK should be called as follows --->");
  SetAttribute(kWhite);
  // No MoveCursor here: the 40-character line written at column 8 leaves the cursor at column 48
  // of row 12, where this text follows it.
  WriteText("  VENTRIK FILENAME.BAS");
  SetAttribute(kYellow);
  MoveCursor(24, 1);
}

void ShowOpening(std::string_view fileName) {
  WriteAt(5, 25, "Opening " + std::string(fileName) + " for Reading");
}

void ShowCantOpen(std::string_view fileName) {
  WriteAt(6, 22, "Can't open " + std::string(fileName) + " --> ABORTING");
}

void ShowOpen(std::string_view fileName) {
  WriteAt(6, 25, std::string(fileName) + " is OPEN for Reading");
}

void ShowCounts(const SourceCounts& counts) {
  WriteAt(10, 11, "This Program contains;");
  WriteAt(11, 18, std::to_string(counts.lines) + " Lines of Source Code");
  WriteAt(12, 18, std::to_string(counts.Statements()) + " Executable Source Statements");
  SetAttribute(kYellow);
}
