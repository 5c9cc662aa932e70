// SPDX-License-Identifier: MIT
// Runs the terminal VENTRIK on a pseudo-terminal, in DIRECTORY under a UTF-8 locale, with the
// file name given (none: the help screen), and writes its last screen as one line of JSON, for
// the browser tests to compare with the page's VENTRIK view.
//
//   web_ventrik_screen DIRECTORY [FILE]
#include <chrono>
#include <iostream>
#include <string>

#include "screen_json.h"
#include "terminal_session.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: web_ventrik_screen DIRECTORY [FILE]\n";
    return 2;
  }
  SessionOptions options;
  options.program = VENTRIK_PATH;
  options.workingDirectory = argv[1];
  if (argc == 3) options.arguments = {argv[2]};
  options.environment = {"ASAN_OPTIONS=verify_asan_link_order=0", "LC_ALL=C.UTF-8"};
  TerminalSession session(options);
  if (!session.WaitForExit(std::chrono::minutes(2))) {
    std::cerr << "VENTRIK did not end\n";
    return 2;
  }
  // What it wrote before it ended is all on the screen once the output has settled.
  session.Pump(TerminalSession::kSettleTime);
  std::cout << ScreenJson(session.Screen(), 0) << std::endl;
  return 0;
}
