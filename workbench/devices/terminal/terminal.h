// SPDX-License-Identifier: MIT
#pragma once
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "devices/terminal/key_loop.h"
#include "devices/terminal/renderer.h"
#include "model/ports/ports.h"
#include "model/screen/screen.h"

// Standard input or output is not a terminal that can show the workbench, or its modes cannot
// be set.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The terminal went away (hang-up) while the workbench waited on it.
struct TerminalLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The real keyboard, clock and display: a terminal (the program's own, on standard input and
// output) in raw mode, showing one Screen. The screen is drawn when the program is about to
// wait (for a key or for the clock), never while it works. Waits block in poll() on the
// terminal and on a pipe that signal handlers write to, so nothing spins.
//
// While the terminal is too small for the grid it shows a notice instead, and keys typed then
// are dropped unseen, but for Ctrl-C, which ends the workbench as a Break does.
//
// Only one Terminal may exist at a time: it owns the process's signal handlers.
class Terminal final : public KeyboardPort, public ClockPort, private ByteSource {
 public:
  // Takes over the terminal read from `input` and written to `output`. Throws
  // TerminalUnavailable when they are no terminal or when TERM names one that cannot show the
  // workbench; nothing has been written to it then.
  explicit Terminal(int input = STDIN_FILENO, int output = STDOUT_FILENO);
  // Hands the terminal back as Restore() does.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The screen to show from now on; it must outlive its showing (until Restore()).
  void Show(const Screen& screen) { screen_ = &screen; }
  // Draws the changes of the screen since the last frame, in one write.
  void Present();
  // Forgets what the terminal shows, so that the next frame draws the whole screen: something
  // else has written over it.
  void Redraw() { renderer_.Invalidate(); }
  // Hands the terminal back: default colours, cursor shown below the grid in the terminal's own
  // shape, the modes the user had. The last screen stays in view. Safe to call twice.
  void Restore();

  // KeyboardPort
  Keystroke PollKey() override;
  void WaitForKey() override;
  void Flush() override;

  // ClockPort
  float SecondsSinceMidnight() override;
  Date Today() override;
  void Sleep(double seconds) override;

 private:
  // ByteSource: the terminal's input, and waits that follow the signals meanwhile.
  std::string ReadAvailable() override;
  void WaitUpTo(std::optional<std::chrono::milliseconds> timeout) override;
  std::chrono::nanoseconds Now() override;

  void DropKeysWhileTooSmall(KeyDecoder& decoder);
  bool TooSmall() const;
  void FollowSignals();
  void UpdateSize();
  // Writes all the bytes, waiting (without limit by default) while the terminal's output is
  // full; gives up when the terminal is gone.
  void Write(std::string_view bytes, int waitMilliseconds = -1);

  int input_;
  int output_;
  const Screen* screen_ = nullptr;
  Renderer renderer_;
  KeyLoop keys_{*this, [this] { Present(); },
                [this](KeyDecoder& decoder) {
                  if (active_ && TooSmall()) DropKeysWhileTooSmall(decoder);
                }};
  TerminalSize size_{Screen::kRows, Screen::kColumns};
  termios saved_{};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  bool active_ = false;
  bool takeOver_ = true;  // the next frame starts a fresh showing (start-up, resume)
};
