// SPDX-License-Identifier: MIT
#pragma once
#include <signal.h>
#include <termios.h>

#include <string_view>

// The signal side of the terminal. Every handler here is async-signal-safe: it only writes
// fixed bytes, sets terminal modes, changes signal actions and wakes the main loop through a
// pipe; the drawing is done by the main loop when it wakes.
//
// - Every signal whose default action ends the program (TERM, HUP, INT, SEGV, USR1, ALRM,
//   PIPE, the real-time signals and the rest) hands the terminal back, then ends the program
//   as the signal means (the earlier handler, usually the default one).
// - TSTP hands the terminal back and stops; on continuing it takes raw mode again and asks
//   for a full repaint. CONT alone (after a STOP) does the same.
// - WINCH wakes the main loop, which reads the new size.
// Signals that were ignored when the program started stay ignored. The fatal handlers run on
// a stack of their own, so a stack overflow hands the terminal back too.
namespace tty_signals {

// Installs the handlers. saved: the modes to hand back; raw: the modes of the workbench.
// wakeFd: the write end of a non-blocking pipe that the main loop watches. cursorReset: the
// bytes that show the cursor again in the terminal's own shape (at most 32).
void Install(int inputFd, int outputFd, const termios& saved, const termios& raw, int wakeFd,
             std::string_view cursorReset);
// Puts the earlier handlers back; call it once the terminal is handed back, so that no signal
// in between finds it raw with nothing to restore it.
void Uninstall();
// Holds back every signal handled here while it lives; one that comes meanwhile is delivered
// when it ends. Handing the terminal back and removing the handlers under it, no handler can
// run in between and take the terminal again (a Ctrl-Z then, continued, would leave it raw).
class Blocked {
 public:
  Blocked();
  ~Blocked();
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t previous_{};
};
// The row where the cursor goes when the terminal is handed back.
void SetExitRow(int row);
// True once after the program was stopped and continued: the terminal needs a full repaint.
bool TakeRepaint();

}  // namespace tty_signals
