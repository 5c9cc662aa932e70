#pragma once
#include <termios.h>

// The signal side of the terminal. Every handler here is async-signal-safe: it only writes
// fixed bytes, sets terminal modes, changes signal actions and wakes the main loop through a
// pipe; the drawing is done by the main loop when it wakes.
//
// - Fatal signals (TERM, HUP, INT, QUIT, SEGV, BUS, FPE, ILL, ABRT) hand the terminal back,
//   then end the program as the signal means (the earlier handler, usually the default one).
// - TSTP hands the terminal back and stops; on continuing it takes raw mode again and asks
//   for a full repaint. CONT alone (after a STOP) asks for a repaint too.
// - WINCH wakes the main loop, which reads the new size.
// Signals that were ignored when the program started stay ignored.
namespace tty_signals {

// Installs the handlers. saved: the modes to hand back; raw: the modes of the workbench.
// wakeFd: the write end of a non-blocking pipe that the main loop watches.
void Install(int inputFd, int outputFd, const termios& saved, const termios& raw, int wakeFd);
// Puts the earlier handlers back; from here on nothing restores the terminal but the caller.
void Uninstall();
// The row where the cursor goes when the terminal is handed back.
void SetExitRow(int row);
// True once after the program was stopped and continued: the terminal needs a full repaint.
bool TakeRepaint();

}  // namespace tty_signals
