// SPDX-License-Identifier: MIT
#include "devices/terminal/renderer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/output/print_text.h"
#include "virtual_screen.h"

namespace {

using Colors = VirtualScreen::Colors;

// Draws frames of a Screen onto an emulated terminal.
struct Display {
  explicit Display(TerminalSize terminalSize = {25, 80},
                   const TerminalCapabilities& capabilities = TerminalCapabilities{})
      : size(terminalSize),
        terminal(terminalSize.rows, terminalSize.columns),
        renderer(capabilities) {}

  std::string Draw() {
    std::string frame = renderer.Frame(screen, size);
    terminal.Feed(frame);
    return frame;
  }
  void Resize(TerminalSize newSize) {
    size = newSize;
    terminal.Resize(newSize.rows, newSize.columns);
  }

  TerminalSize size;
  VirtualScreen terminal;
  Screen screen;
  Renderer renderer;
};

void Write(Screen& screen, int row, int column, const std::string& text, int foreground,
           int background = 0) {
  screen.SetColor(foreground, background);
  screen.Locate(row, column);
  PrintText(screen, {text});
}

// The parameters of every SGR sequence (CSI ... m) in the bytes, one after another.
std::string SgrParameters(const std::string& bytes) {
  std::string parameters;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm')
      parameters += bytes.substr(at + 2, end - at - 2) + ";";
  }
  return parameters;
}

TEST(Renderer, ShowsGlyphsAndColoursOfEveryCell) {
  Display display;
  display.screen.SetColor(12, 0, 1);
  display.screen.SetView();
  display.screen.ClearView();
  Write(display.screen, 3, 22, "\xDA\xC4\xBF", 9);
  Write(display.screen, 4, 22, "\xB3\x01\xB3", 14, 1);
  Write(display.screen, 5, 22, "\xC0\xC4\xD9", 25);  // blinking light blue
  Write(display.screen, 25, 78, "end", 6, 4);
  display.Draw();

  const VirtualScreen& t = display.terminal;
  EXPECT_EQ(t.Text(3, 22, 3), "┌─┐");
  EXPECT_EQ(t.Text(4, 22, 3), "│☺│");
  EXPECT_EQ(t.Text(5, 22, 3), "└─┘");
  EXPECT_EQ(t.Text(25, 78, 3), "end");
  EXPECT_EQ(t.ColorsAt(3, 22), (Colors{12, 0, false}));  // PC light blue is ANSI bright blue
  EXPECT_EQ(t.ColorsAt(4, 23), (Colors{11, 4, false}));  // yellow on blue
  EXPECT_EQ(t.ColorsAt(5, 24), (Colors{12, 0, true}));
  EXPECT_EQ(t.ColorsAt(25, 80), (Colors{3, 1, false}));  // brown on red
  EXPECT_EQ(t.ColorsAt(1, 1), (Colors{9, 0, false}));    // cleared in light red on black
}

// How a frame's SGR parameters set colours: by index (38;5;n or 48;5;n) or directly (30-37,
// 90-97, 40-47, 100-107).
struct ColorForms {
  int indexed = 0;
  int direct = 0;
};
ColorForms ColorFormsOf(const std::string& sgrParameters) {
  std::vector<int> values;
  std::istringstream parameters(sgrParameters);
  for (std::string value; std::getline(parameters, value, ';');) values.push_back(std::stoi(value));
  ColorForms forms;
  for (std::size_t at = 0; at < values.size(); ++at) {
    const int value = values[at];
    if ((value == 38 || value == 48) && at + 2 < values.size() && values[at + 1] == 5) {
      ++forms.indexed;
      at += 2;
    } else if ((value >= 30 && value <= 37) || (value >= 40 && value <= 47) ||
               (value >= 90 && value <= 97) || (value >= 100 && value <= 107)) {
      ++forms.direct;
    }
  }
  return forms;
}

// A terminal whose entry sets colours by index only (rxvt-unicode) gets every one of the 16 in
// that form, and shows the same colours as a terminal that is sent them directly.
TEST(Renderer, SetsColoursInTheFormTheTerminalEntryGives) {
  Display direct({25, 80}, TerminalCapabilities{});
  Display indexed({25, 80}, TerminalCapabilities{.indexedColors = true});
  for (Display* display : {&direct, &indexed}) {
    display->screen.SetColor(7, 0, 0);
    display->screen.SetView();
    display->screen.ClearView();
    for (int color = 0; color < 16; ++color)
      Write(display->screen, 2 + color, 1, "x", color, color % 8);
  }
  const ColorForms directForms = ColorFormsOf(SgrParameters(direct.Draw()));
  const ColorForms indexedForms = ColorFormsOf(SgrParameters(indexed.Draw()));
  for (int color = 0; color < 16; ++color)
    EXPECT_EQ(indexed.terminal.ColorsAt(2 + color, 1), direct.terminal.ColorsAt(2 + color, 1))
        << color;
  EXPECT_EQ(directForms.indexed, 0);
  EXPECT_GT(directForms.direct, 16);
  EXPECT_EQ(indexedForms.direct, 0);
  EXPECT_EQ(indexedForms.indexed, directForms.direct);
}

// A terminal of eight colours has no bright forms: a bright foreground is bold in its base
// colour, a bright border its base colour.
TEST(Renderer, ShowsBrightColoursAsBoldOnAnEightColourTerminal) {
  Display display({30, 100}, TerminalCapabilities{.colors = 8});
  display.screen.SetColor(7, 0, 9);
  display.screen.SetView();
  display.screen.ClearView();
  Write(display.screen, 3, 1, "Y", 14, 1);
  Write(display.screen, 3, 2, "b", 6, 1);
  Write(display.screen, 3, 3, "W", 15);
  Write(display.screen, 3, 4, "w", 7);
  display.Draw();

  const VirtualScreen& t = display.terminal;
  EXPECT_EQ(t.ColorsAt(3, 1), (Colors{3, 4, false}));  // yellow: bold brown on blue
  EXPECT_TRUE(t.BoldAt(3, 1));
  EXPECT_EQ(t.ColorsAt(3, 2), (Colors{3, 4, false}));  // brown itself is not bold
  EXPECT_FALSE(t.BoldAt(3, 2));
  EXPECT_EQ(t.ColorsAt(3, 3), (Colors{7, 0, false}));
  EXPECT_TRUE(t.BoldAt(3, 3));
  EXPECT_FALSE(t.BoldAt(3, 4));
  EXPECT_EQ(t.ColorsAt(1, 81).background, 4);  // light blue border: blue
}

// A terminal without colours (vt100, xterm-mono): no colour is sent; what colour set apart
// stands out in bold, or in reverse where there is no bold (sun), and a coloured background is
// reverse.
TEST(Renderer, SetsTextApartByBoldAndReverseWithoutColours) {
  for (const bool hasBold : {true, false}) {
    Display display({30, 100}, TerminalCapabilities{.colors = 0, .bold = hasBold});
    display.screen.SetColor(7, 0, 1);
    display.screen.SetView();
    display.screen.ClearView();
    Write(display.screen, 4, 11, "L", 14);
    Write(display.screen, 4, 12, "anguage", 11);
    Write(display.screen, 4, 24, "Select a Language", 12);
    Write(display.screen, 16, 54, "57.3", 15);
    Write(display.screen, 20, 1, "on blue", 11, 1);
    const std::string frame = display.Draw();

    EXPECT_EQ(SgrParameters(frame).find_first_not_of("0157;"), std::string::npos) << hasBold;
    const VirtualScreen& t = display.terminal;
    const auto standsOut = [&](int row, int column) {
      return hasBold ? t.BoldAt(row, column) && !t.ReverseAt(row, column)
                     : t.ReverseAt(row, column) && !t.BoldAt(row, column);
    };
    EXPECT_TRUE(standsOut(4, 11)) << hasBold;                        // the key letter
    EXPECT_TRUE(standsOut(16, 54)) << hasBold;                       // a computed value
    EXPECT_FALSE(t.BoldAt(4, 12) || t.ReverseAt(4, 12)) << hasBold;  // the item
    EXPECT_FALSE(t.BoldAt(4, 24) || t.ReverseAt(4, 24)) << hasBold;  // the description
    EXPECT_TRUE(t.ReverseAt(20, 1)) << hasBold;
    EXPECT_EQ(t.ColorsAt(1, 81), (Colors{-1, -1, false})) << hasBold;  // no border colour
  }
}

// A vt100 has no column move and no way to hide the cursor or shape it: the renderer uses
// full cursor addresses and leaves the cursor where the program's cursor is.
TEST(Renderer, DoesWithoutWhatTheTerminalLacks) {
  Display display(
      {25, 80},
      TerminalCapabilities{
          .colors = 0, .columnAddress = false, .hidesCursor = false, .cursorShape = false});
  display.screen.Locate(13, 43, 0);
  std::string frames = display.Draw();
  Write(display.screen, 10, 20, "a", 14);
  Write(display.screen, 10, 30, "b", 14);
  display.screen.Locate(13, 43, 1, 4, 7);
  frames += display.Draw();
  frames += display.renderer.Farewell();
  for (const char* missing : {"G", "?25", " q"})
    EXPECT_EQ(frames.find(missing), std::string::npos) << missing << ": " << frames;
  EXPECT_NE(frames.find("\x1b[10;30H"), std::string::npos) << frames;
  EXPECT_EQ(display.terminal.Text(10, 30, 1), "b");
  EXPECT_EQ(display.terminal.CursorState().row, 13);
}

TEST(Renderer, SendsOnlyWhatChanged) {
  Display display;
  Write(display.screen, 10, 10, std::string(40, 'x'), 14);
  display.Draw();
  EXPECT_EQ(display.Draw(), "");  // nothing changed, nothing sent

  Write(display.screen, 10, 20, "ab", 14);  // adjacent cells: one move, one colour change
  EXPECT_EQ(display.Draw(), "\x1b[10;20H\x1b[93mab");
  Write(display.screen, 10, 30, "c", 10);
  EXPECT_EQ(display.Draw(), "\x1b[30G\x1b[92mc");  // same row: column move; new colour only
  Write(display.screen, 10, 40, "d", 26);
  EXPECT_EQ(display.Draw(), "\x1b[40G\x1b[5md");  // the same colour, blinking
  EXPECT_EQ(display.terminal.Text(10, 18, 14), "xxabxxxxxxxxcx");
}

TEST(Renderer, CursorPositionVisibilityAndShape) {
  Display display;
  display.Draw();
  EXPECT_FALSE(display.terminal.CursorState().visible);

  display.screen.Locate(13, 43, 1, 5, 7);
  display.Draw();
  VirtualScreen::Cursor cursor = display.terminal.CursorState();
  EXPECT_EQ(cursor.row, 13);
  EXPECT_EQ(cursor.column, 43);
  EXPECT_TRUE(cursor.visible);
  EXPECT_TRUE(cursor.blink);
  EXPECT_EQ(cursor.shape, VirtualScreen::Cursor::kUnderline);

  display.screen.BeginEditing(true);  // insert mode: a taller cursor
  display.Draw();
  EXPECT_EQ(display.terminal.CursorState().shape, VirtualScreen::Cursor::kBlock);
  display.screen.EndEditing();

  display.screen.Locate(5, 80);
  PrintText(display.screen, {"z"});  // pending column 81 shows in column 80
  display.Draw();
  cursor = display.terminal.CursorState();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 80);
  EXPECT_EQ(cursor.shape, VirtualScreen::Cursor::kUnderline);

  display.screen.Locate(std::nullopt, std::nullopt, 0);
  display.Draw();
  EXPECT_FALSE(display.terminal.CursorState().visible);
}

TEST(Renderer, RingsOnceForEachNewBell) {
  Display display;
  display.screen.Put(7);
  display.screen.Put(7);
  display.Draw();
  EXPECT_EQ(display.terminal.Bells(), 2);
  display.Draw();
  EXPECT_EQ(display.terminal.Bells(), 2);
}

TEST(Renderer, PaintsTheBorderAroundTheGridOnALargerTerminal) {
  Display display({30, 100});
  display.screen.SetColor(7, 0, 1);
  display.Draw();
  const VirtualScreen& t = display.terminal;
  EXPECT_EQ(t.ColorsAt(1, 81).background, 4);  // PC blue
  EXPECT_EQ(t.ColorsAt(25, 100).background, 4);
  EXPECT_EQ(t.ColorsAt(26, 1).background, 4);
  EXPECT_EQ(t.ColorsAt(30, 100).background, 4);
  EXPECT_EQ(t.ColorsAt(25, 80).background, 0);

  display.screen.SetColor(std::nullopt, std::nullopt, 12);
  display.Draw();
  EXPECT_EQ(t.ColorsAt(1, 81).background, 9);  // bright red, from 101
  EXPECT_EQ(t.ColorsAt(30, 1).background, 9);
  EXPECT_EQ(t.ColorsAt(25, 80).background, 0);
}

TEST(Renderer, ShowsANoticeWhileTheTerminalIsTooSmall) {
  Display display;
  Write(display.screen, 1, 1, "KEEP", 14);
  display.Draw();

  display.Resize({20, 60});
  display.Draw();
  const VirtualScreen& t = display.terminal;
  EXPECT_EQ(t.Text(1, 1, 19), "KOVADRIN needs a te");
  std::string all;
  for (int row = 1; row <= 20; ++row) all += t.RowText(row) + "\n";
  EXPECT_NE(all.find("60 by 20"), std::string::npos) << all;
  EXPECT_EQ(all.find("KEEP"), std::string::npos);
  EXPECT_FALSE(t.CursorState().visible);
  EXPECT_EQ(display.Draw(), "");  // the notice is not drawn again and again

  display.Resize({25, 80});
  display.Draw();
  EXPECT_EQ(t.Text(1, 1, 5), "KEEP ");
  EXPECT_EQ(t.ColorsAt(1, 1).foreground, 11);
}

TEST(Renderer, InvalidateRepaintsEverything) {
  Display display;
  Write(display.screen, 7, 7, "hello", 15);
  display.Draw();
  display.terminal.Feed("\x1b[0m\x1b[2Jjunk");  // someone else wrote on the terminal
  display.renderer.Invalidate();
  display.Draw();
  EXPECT_EQ(display.terminal.Text(7, 7, 5), "hello");
  EXPECT_EQ(display.terminal.Text(1, 1, 4), "    ");
}

TEST(Renderer, FarewellLeavesTheCursorBelowTheGridInDefaultColours) {
  Display tall({30, 80});
  tall.Draw();
  tall.terminal.Feed(tall.renderer.Farewell() + "$");
  EXPECT_EQ(tall.terminal.Text(26, 1, 1), "$");
  EXPECT_EQ(tall.terminal.ColorsAt(26, 1), (Colors{-1, -1, false}));
  EXPECT_TRUE(tall.terminal.CursorState().visible);

  // On a terminal of exactly 25 rows: the last row is reused when blank, else kept.
  Display blank;
  blank.Draw();
  blank.terminal.Feed(blank.renderer.Farewell() + "$");
  EXPECT_EQ(blank.terminal.Text(25, 1, 1), "$");

  Display used;
  Write(used.screen, 25, 1, "last", 14);
  used.Draw();
  used.terminal.Feed(used.renderer.Farewell() + "$");
  EXPECT_EQ(used.terminal.Text(24, 1, 4), "last");
  EXPECT_EQ(used.terminal.Text(25, 1, 1), "$");
}

}  // namespace
