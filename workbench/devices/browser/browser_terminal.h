// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <utility>

#include "devices/browser/page_input.h"
#include "devices/terminal/key_loop.h"
#include "devices/terminal/renderer.h"
#include "model/ports/ports.h"
#include "model/screen/screen.h"

// The keyboard, clock and display of the workbench in a web page. The page's terminal
// emulator is the display: the terminal's renderer turns the screen into the bytes that show
// it, and the terminal's key loop turns the bytes the emulator sends for keys and pastes into
// PC keystrokes. The screen is drawn when the workbench is about to wait, as on a terminal, and
// a wait sleeps until the page wakes it with a key event or a timer.
class BrowserTerminal final : public KeyboardPort, public ClockPort {
 public:
  // The screen to show from now on; it must outlive its showing.
  void Show(const Screen& screen) { screen_ = &screen; }
  // Draws the changes of the screen since the last frame.
  void Present();
  // Ends the showing as a terminal is handed back: default colours and cursor shape, the
  // cursor below the grid, pastes no longer bracketed. The last screen stays in view.
  void Restore();

  // What leaving the page would lose besides an open entry (the estimate), asked before each
  // wait for a key; the page asks first while there is something.
  void AskBeforeLeaving(std::function<bool()> workAtStake) {
    workAtStake_ = std::move(workAtStake);
  }

  // KeyboardPort
  Keystroke PollKey() override;
  void WaitForKey() override;
  void WaitForEntryKey() override;
  void Flush() override;

  // ClockPort
  float SecondsSinceMidnight() override;
  Date Today() override;
  void Sleep(double seconds) override;

 private:
  const Screen* screen_ = nullptr;
  Renderer renderer_;
  PageInput input_;
  KeyLoop keys_{input_, [this] { Present(); }};
  bool firstFrame_ = true;
  std::function<bool()> workAtStake_;
  bool entryOpen_ = false;
  bool leavingAsks_ = false;
};
