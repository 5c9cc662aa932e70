// SPDX-License-Identifier: MIT
// The screens read through a second terminal emulator: KOVADRIN runs in tmux and in the
// libvterm session side by side, the same keys go to both, and tmux's view of its pane (text
// and colours, as capture-pane reports them) must match libvterm's cell for cell.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "workbench_fixture.h"

namespace {

using std::chrono::milliseconds;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A tmux server of its own, on a socket in the test's directory, with one 80x25 pane.
class Tmux {
 public:
  explicit Tmux(const std::filesystem::path& directory)
      : socket_((directory / "tmux.socket").string()) {
    const std::filesystem::path config = directory / "tmux.conf";
    std::ofstream(config) << "set -g default-terminal xterm-256color\n"
                             "set -g status off\n";
    config_ = config.string();
  }
  ~Tmux() { Run("kill-server"); }

  // Runs a tmux command; its standard output.
  std::string Run(const std::string& arguments) const {
    const std::string command = "env -u TMUX tmux -S " + Quoted(socket_) + " -f " +
                                Quoted(config_) + " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
      pclose(pipe);
    }
    return output;
  }

  void Type(const std::string& keys) const { Run("send-keys -t 0 -l " + Quoted(keys)); }

  // The pane as tmux holds it, drawn again on an emulator of the same size.
  void Capture(VirtualScreen& screen) const {
    std::string lines = Run("capture-pane -p -e -N -t 0");
    std::string bytes = "\x1b[H\x1b[2J";
    for (std::size_t start = 0; start < lines.size();) {
      std::size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      if (start > 0) bytes += "\r\n";
      bytes += lines.substr(start, end - start);  // attributes run on from line to line
      start = end + 1;
    }
    screen.Feed(bytes);
  }

 private:
  std::string socket_;
  std::string config_;
};

class KovadrinInTmux : public WorkbenchDirectory {
 protected:
  // Polls tmux's pane until the condition holds on it.
  static bool WaitForTmux(const Tmux& tmux, VirtualScreen& pane,
                          const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      std::this_thread::sleep_for(milliseconds(50));
      tmux.Capture(pane);
      if (condition()) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Text everywhere; colours of every cell that shows a glyph, and the background of blank
  // cells where tmux reports one (capture-pane leaves out cells that were only erased).
  static void ExpectSameCells(const VirtualScreen& tmux, const VirtualScreen& vterm,
                              const char* screenName) {
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(tmux.RowText(row), vterm.RowText(row)) << screenName << " row " << row;
      for (int column = 1; column <= 80 && differences < 5; ++column) {
        const VirtualScreen::Colors seen = tmux.ColorsAt(row, column);
        const VirtualScreen::Colors drawn = vterm.ColorsAt(row, column);
        const bool blank = tmux.Glyph(row, column) == U' ';
        if (blank ? seen.background == -1 || seen.background == drawn.background : seen == drawn)
          continue;
        ++differences;
        ADD_FAILURE() << screenName << " colours differ at " << row << "," << column << ": tmux "
                      << seen.foreground << "/" << seen.background << ", libvterm "
                      << drawn.foreground << "/" << drawn.background;
      }
    }
  }
};

TEST_F(KovadrinInTmux, ScreensMatchLibvtermCellForCell) {
  Tmux tmux(directory_);
  std::string command = "env";
  for (const std::string& entry : Options().environment) command += " " + Quoted(entry);
  command += " " + Quoted(KOVADRIN_PATH);
  tmux.Run("new-session -d -x 80 -y 25 -c " + Quoted(directory_.string()) + " " + Quoted(command));
  TerminalSession session(Options());
  VirtualScreen pane(25, 80);

  ASSERT_TRUE(WaitForMainMenu(session));
  ASSERT_TRUE(WaitForTmux(tmux, pane, [&] {
    return pane.Text(13, 20, 21) == "What's Your Pleasure!" && pane.Text(24, 9, 8) == "KOVADRIN";
  })) << pane.RowText(13);
  ExpectSameCells(pane, session.Screen(), "main menu");
  const std::string cursor = tmux.Run("display -p -t 0 '#{cursor_y},#{cursor_x}'");
  EXPECT_EQ(cursor, "12,42\n");  // rows and columns from 0: row 13, column 43

  for (const std::string keys : {"c", "t"}) {
    session.Type(keys);
    tmux.Type(keys);
  }
  ASSERT_TRUE(session.WaitForText(16, 49, "  57.3"));
  ASSERT_TRUE(WaitForTmux(tmux, pane, [&] { return pane.Text(16, 49, 6) == "  57.3"; }));
  ExpectSameCells(pane, session.Screen(), "calculation");

  for (const std::string keys : {"\r", "h"}) {
    session.Type(keys);
    tmux.Type(keys);
  }
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(13, 20, 6) != "What's"; }));
  session.Pump(milliseconds(200));
  ASSERT_TRUE(WaitForTmux(tmux, pane, [&] {
    return pane.RowText(13) == session.Screen().RowText(13) &&
           pane.RowText(3) == session.Screen().RowText(3);
  }));
  ExpectSameCells(pane, session.Screen(), "help menu");
}

}  // namespace
