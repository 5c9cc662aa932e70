// SPDX-License-Identifier: MIT
// Plays a key script in the terminal program on a pseudo-terminal and writes, for every check
// of the script, the screen as a user sees it (text, PC colours, blink, cursor) as one line of
// JSON. The browser tests play the same script in the web page and compare.
//
//   web_terminal_screens SCRIPT DIRECTORY
//
// The workbench runs in DIRECTORY (which holds its FILE.DAT) under a UTF-8 locale, its clock
// ten times as fast. The script's commands, one a line ('#' starts a comment):
//   text CHARACTERS    types the characters (the rest of the line)
//   key NAME           strikes one key: Enter, Escape, Tab, Backspace, Space, ArrowUp, ...,
//                      Home, End, Insert, Delete, PageUp, PageDown, F1 to F12, Control+S,
//                      Control+C, Control+Home, Control+End, Control+ArrowLeft/Right
//   wait ROW COLUMN TEXT   waits until the text stands there, then checks
//   menu               waits for the main menu's prompt with the cursor on it, then checks
//   settle             waits until the screen stays still, then checks
//   exit CODE          waits for the workbench to end with the code
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "screen_json.h"
#include "terminal_session.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStepTimeout{20'000};
constexpr milliseconds kStillTime{300};
constexpr const char* kPrompt = "What's Your Pleasure!     <RET> to Exit to DOS";

// The bytes xterm sends for each key, as xterm.js does in the page.
const std::map<std::string, std::string>& KeyBytes() {
  static const std::map<std::string, std::string> kKeys = {
      {"Enter", "\r"},
      {"Escape", "\x1b"},
      {"Tab", "\t"},
      {"Backspace", "\x7f"},
      {"Space", " "},
      {"ArrowUp", "\x1b[A"},
      {"ArrowDown", "\x1b[B"},
      {"ArrowRight", "\x1b[C"},
      {"ArrowLeft", "\x1b[D"},
      {"Home", "\x1b[H"},
      {"End", "\x1b[F"},
      {"Insert", "\x1b[2~"},
      {"Delete", "\x1b[3~"},
      {"PageUp", "\x1b[5~"},
      {"PageDown", "\x1b[6~"},
      {"F1", "\x1bOP"},
      {"F2", "\x1bOQ"},
      {"F3", "\x1bOR"},
      {"F4", "\x1bOS"},
      {"F5", "\x1b[15~"},
      {"F6", "\x1b[17~"},
      {"F7", "\x1b[18~"},
      {"F8", "\x1b[19~"},
      {"F9", "\x1b[20~"},
      {"F10", "\x1b[21~"},
      {"F11", "\x1b[23~"},
      {"F12", "\x1b[24~"},
      {"Control+S", "\x13"},
      {"Control+C", "\x03"},
      {"Control+Home", "\x1b[1;5H"},
      {"Control+End", "\x1b[1;5F"},
      {"Control+ArrowLeft", "\x1b[1;5D"},
      {"Control+ArrowRight", "\x1b[1;5C"},
  };
  return kKeys;
}

// Reads output until none has come for kStillTime.
void Settle(TerminalSession& session) {
  for (std::size_t seen = session.Output().size();;) {
    session.Pump(kStillTime);
    if (session.Output().size() == seen) return;
    seen = session.Output().size();
  }
}

[[noreturn]] void Stop(int line, const std::string& what, const TerminalSession& session) {
  std::cerr << "script line " << line << ": " << what << "\n";
  for (int row = 1; row <= session.Screen().Rows(); ++row)
    std::cerr << session.Screen().RowText(row) << "\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: web_terminal_screens SCRIPT DIRECTORY\n";
    return 2;
  }
  std::ifstream script(argv[1]);
  if (!script) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  SessionOptions options;
  options.program = KOVADRIN_PATH;
  options.workingDirectory = argv[2];
  options.environment = {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY, "FAKETIME=+0 x10",
                         "ASAN_OPTIONS=verify_asan_link_order=0", "LC_ALL=C.UTF-8"};
  TerminalSession session(options);

  int lineNumber = 0;
  for (std::string line; std::getline(script, line);) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    bool check = true;
    if (command == "text") {
      session.Type(argument);
      check = false;
    } else if (command == "key") {
      const auto key = KeyBytes().find(argument);
      if (key == KeyBytes().end()) Stop(lineNumber, "no such key: " + argument, session);
      session.Type(key->second);
      check = false;
    } else if (command == "wait") {
      std::istringstream fields(argument);
      int row = 0;
      int column = 0;
      fields >> row >> column;
      fields.get();
      std::string text;
      std::getline(fields, text);
      if (!session.WaitForText(row, column, text, kStepTimeout))
        Stop(lineNumber, "no \"" + text + "\"", session);
      Settle(session);
    } else if (command == "menu") {
      const auto onPrompt = [&] {
        const auto cursor = session.Screen().CursorState();
        return session.Text(13, 20, 46) == kPrompt && cursor.visible && cursor.row == 13;
      };
      if (!session.WaitUntil(onPrompt, kStepTimeout)) Stop(lineNumber, "no main menu", session);
      Settle(session);
    } else if (command == "settle") {
      Settle(session);
    } else if (command == "exit") {
      const auto code = session.WaitForExit(kStepTimeout);
      if (code != std::stoi(argument))
        Stop(lineNumber, "exit code " + std::to_string(code.value_or(-1)), session);
      Settle(session);
    } else {
      Stop(lineNumber, "no such command: " + command, session);
    }
    if (check) std::cout << ScreenJson(session.Screen(), lineNumber) << std::endl;
  }
  return 0;
}
