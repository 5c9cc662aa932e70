// SPDX-License-Identifier: MIT
#pragma once
#include <string>

// A keystroke as the keyboard delivers it. Its text is one character, or code 0 and the scan
// code of an extended key. A pasted keystroke is a character of text pasted into the terminal
// rather than a key struck: entries take it as typed, single-key prompts ignore it.
struct Keystroke {
  std::string text;
  bool pasted = false;
};

// PC keystrokes as PollKey returns them: one character, or code 0 and the scan code.
namespace key {
inline std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEscape = 27;
constexpr char kCtrlC = 3;
constexpr char kCtrlS = 19;

// Scan codes of the extended keys.
constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
constexpr int kF11 = 133;
constexpr int kF12 = 134;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPageUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPageDown = 81;
constexpr int kInsert = 82;
constexpr int kDelete = 83;
constexpr int kCtrlLeft = 115;
constexpr int kCtrlRight = 116;
constexpr int kCtrlEnd = 117;
constexpr int kCtrlHome = 119;
}  // namespace key
