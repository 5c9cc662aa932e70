#pragma once
#include <functional>
#include <utility>

#include "devices/terminal/key_decoder.h"
#include "devices/terminal/renderer.h"
#include "model/ports/ports.h"
#include "model/screen/screen.h"

// The keyboard, clock and display of the workbench in a web page. The page's terminal
// emulator is the display: the terminal's renderer turns the screen into the bytes that show
// it, and its key decoder turns the bytes the emulator sends for keys and pastes into PC
// keystrokes. The screen is drawn when the workbench is about to wait, as on a terminal, and a
// wait sleeps until the page wakes it with a key event or a timer.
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
  void ReadInput();
  // Milliseconds of input quiet the decoder may still wait for, or -1 for none.
  int QuietTimeout() const;

  const Screen* screen_ = nullptr;
  Renderer renderer_;
  KeyDecoder decoder_;
  bool firstFrame_ = true;
  std::function<bool()> workAtStake_;
  bool entryOpen_ = false;
  bool leavingAsks_ = false;
  double lastInput_ = 0;  // real milliseconds
};
