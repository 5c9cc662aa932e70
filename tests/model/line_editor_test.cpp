// SPDX-License-Identifier: MIT
#include "model/input/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "model/failure/failure.h"
#include "model/input/number_reader.h"
#include "model/ports/keys.h"

namespace {

using Kind = NumberReading::Kind;

// An empty or blank line reads as 0 rather than asking again; "&H" reads hexadecimal, "&O" and a
// bare "&" octal, so "&8" must be redone; "1E-50" falls to 0 while "1E39" overflows; "1E39x" is a
// redo, not an overflow, because trailing text is rejected first.
TEST(ReadNumber, ReadsTheNumberForms) {
  const struct {
    const char* line;
    Kind kind;
    float value;
  } cases[] = {
      {"3", Kind::kNumber, 3},        {"  12.5  ", Kind::kNumber, 12.5f},
      {"", Kind::kNumber, 0},         {"   ", Kind::kNumber, 0},
      {"-5", Kind::kNumber, -5},      {"+.5", Kind::kNumber, 0.5f},
      {"5.", Kind::kNumber, 5},       {"1.5E3", Kind::kNumber, 1500},
      {"2d-2", Kind::kNumber, 0.02f}, {"1e+2", Kind::kNumber, 100},
      {"&H1F", Kind::kNumber, 31},    {"&h1f", Kind::kNumber, 31},
      {"&O17", Kind::kNumber, 15},    {"&17", Kind::kNumber, 15},
      {"1E-50", Kind::kNumber, 0},    {"1E39", Kind::kOverflow, 0},
      {"-1E39", Kind::kOverflow, 0},  {"1E99999", Kind::kOverflow, 0},
      {"abc", Kind::kRedo, 0},        {"12abc", Kind::kRedo, 0},
      {"1,2", Kind::kRedo, 0},        {"1 2", Kind::kRedo, 0},
      {"-", Kind::kRedo, 0},          {".", Kind::kRedo, 0},
      {"1E", Kind::kRedo, 0},         {"&H", Kind::kRedo, 0},
      {"&H1G", Kind::kRedo, 0},       {"&8", Kind::kRedo, 0},
      {"1E39x", Kind::kRedo, 0},
  };
  for (const auto& c : cases) {
    const NumberReading reading = ReadNumber(c.line);
    EXPECT_EQ(reading.kind, c.kind) << '"' << c.line << '"';
    // Only kNumber readings carry a value worth comparing, and EXPECT_FLOAT_EQ tolerates the
    // last-bit rounding of forms such as "2d-2".
    if (c.kind == Kind::kNumber) {
      EXPECT_FLOAT_EQ(reading.value, c.value) << c.line;
    }
  }
}

// Shares one fake console across each test; Value asks with the workbench's manpower prompt and
// both flags false, which, as the first test shows, ends the entry at the start of the next row.
struct LineEditorTest : ::testing::Test {
  FakeConsole bench;
  float Value(std::string_view prompt = "How many Manhours(# of people)") {
    return InputValue(bench.console, prompt, false, false);
  }
};

TEST_F(LineEditorTest, InputValueShowsPromptAndMovesToNextRow) {
  bench.screen.Locate(16, 10);
  bench.keyboard.Type("3\r");
  EXPECT_EQ(Value(), 3);
  // The prompt's 30 characters, "? " and the typed "3" make the 33 cells checked from column 10.
  EXPECT_EQ(RowText(bench.screen, 16, 10, 33), "How many Manhours(# of people)? 3");
  EXPECT_EQ(bench.screen.CursorRow(), 17);
  EXPECT_EQ(bench.screen.Column(), 1);
}

TEST_F(LineEditorTest, BadAnswerIsAskedAgain) {
  bench.screen.Locate(5, 1);
  bench.keyboard.Type("abc\r7\r");
  EXPECT_EQ(Value("Q"), 7);
  EXPECT_EQ(RowText(bench.screen, 5, 1, 6), "Q? abc");
  // After the rejected "abc" the row below is left blank, "Redo from start" follows on row 7 and
  // the prompt is asked again on row 8.
  EXPECT_EQ(RowText(bench.screen, 6, 1, 10), std::string(10, ' '));
  EXPECT_EQ(RowText(bench.screen, 7, 1, 15), "Redo from start");
  EXPECT_EQ(RowText(bench.screen, 8, 1, 4), "Q? 7");
}

TEST_F(LineEditorTest, TooLargeGivesOverflowThenRedo) {
  bench.screen.Locate(5, 1);
  // "1E39" overflows, then the empty second entry reads as 0, which is the value returned.
  bench.keyboard.Type("1E39\r\r");
  EXPECT_EQ(Value("Q"), 0);
  EXPECT_EQ(RowText(bench.screen, 7, 1, 8), "Overflow");
  EXPECT_EQ(RowText(bench.screen, 8, 1, 15), "Redo from start");
  EXPECT_EQ(RowText(bench.screen, 9, 1, 3), "Q? ");
}

TEST_F(LineEditorTest, StayOnLineLeavesCursorAfterTypedText) {
  bench.screen.Locate(9, 5);
  bench.keyboard.Type("12.5\r");
  EXPECT_EQ(InputValue(bench.console, "", true, true), 12.5f);
  EXPECT_EQ(bench.screen.CursorRow(), 9);
  // With both flags true the cursor stays on row 9 just after the entry: column 5 plus the four
  // characters of "12.5" gives column 9.
  EXPECT_EQ(bench.screen.Column(), 9);
}

TEST_F(LineEditorTest, InputLineKeepsCommasAndQuotes) {
  bench.screen.Locate(3, 1);
  bench.keyboard.Type("Smith, \"Jo\"\r\r");
  EXPECT_EQ(InputLine(bench.console, "Name "), "Smith, \"Jo\"");
  EXPECT_EQ(InputLine(bench.console, "Next "), "");
  // InputLine returns the text as typed without splitting at the comma or dropping quotes, and
  // each of the two entries moves down a row, from 3 to 5.
  EXPECT_EQ(bench.screen.CursorRow(), 5);
}

TEST_F(LineEditorTest, PastedTextIsTypedIntoTheEntry) {
  bench.screen.Locate(3, 1);
  bench.keyboard.Type("1");
  // Pasted text lands at the cursor after the typed "1", giving "12.5".
  bench.keyboard.Paste("2.5");
  bench.keyboard.Type("\r");
  EXPECT_EQ(InputValue(bench.console, "", true, true), 12.5f);
  EXPECT_EQ(RowText(bench.screen, 3, 1, 5), "12.5 ");
}

// Each case types keys into an empty entry and expects the line that Enter returns.
TEST_F(LineEditorTest, EditingKeys) {
  // Editing keys are sent in their extended form so the editor treats them as keys, not as text.
  const std::string left = key::Extended(key::kLeft), right = key::Extended(key::kRight),
                    home = key::Extended(key::kHome), end = key::Extended(key::kEnd),
                    del = key::Extended(key::kDelete), ins = key::Extended(key::kInsert),
                    ctrlLeft = key::Extended(key::kCtrlLeft),
                    ctrlRight = key::Extended(key::kCtrlRight),
                    ctrlEnd = key::Extended(key::kCtrlEnd);
  const struct {
    std::vector<std::string> keys;
    const char* line;
  } cases[] = {
      {{"a", "b", "c", "\b"}, "ab"},
      {{"a", "b", "c", left, left, "X"}, "aXc"},        // overwrite
      {{"a", "b", "c", left, left, ins, "X"}, "aXbc"},  // insert
      {{"a", "b", left, ins, left, "X"}, "Xb"},         // a move ends insert mode
      {{"a", "b", "c", home, del}, "bc"},
      {{"a", "b", "c", home, right, ctrlEnd}, "a"},
      {{"a", "b", "c", "\x1b", "d"}, "d"},  // Escape empties the entry
      {{"o", "n", "e", " ", "t", "w", "o", ctrlLeft, "X"}, "one Xwo"},
      {{"o", "n", "e", " ", "t", "w", "o", home, ctrlRight, "X"}, "one Xwo"},
      {{"a", "b", home, end, "c"}, "abc"},
      {{"a", "\t", "b"}, "a       b"},                      // spaces to 8 characters
      {{"\b", del, "a"}, "a"},                              // nothing to delete
      {{"a", key::Extended(key::kF1), "\x13", "b"}, "ab"},  // unused keys only ring
  };
  for (const auto& c : cases) {
    // A fresh console per case keeps insert mode, the screen and any leftover keys from leaking
    // into the next case.
    FakeConsole fresh;
    fresh.screen.Locate(10, 1);
    for (const auto& k : c.keys) fresh.keyboard.Press(k);
    fresh.keyboard.Type("\r");
    EXPECT_EQ(InputLine(fresh.console, ""), c.line) << c.line;
  }
}

TEST_F(LineEditorTest, InsertModeShowsItsCursorShape) {
  // The third Locate argument of 0 starts with the cursor hidden; with no Enter typed the fake
  // keyboard runs dry and ends the script, after which the cursor still shows the insert shape.
  bench.screen.Locate(10, 1, 0);
  bench.keyboard.Press(key::Extended(key::kInsert));
  EXPECT_THROW(InputLine(bench.console, ""), ScriptEnded);
  EXPECT_EQ(bench.screen.Cursor().shapeStart, 4);
  EXPECT_TRUE(bench.screen.Cursor().visible);
}

TEST_F(LineEditorTest, EntryHoldsAtMost255CharactersAndRingsBeyond) {
  bench.screen.SetView(3, 23);
  bench.screen.Locate(20, 1);
  bench.keyboard.Type(std::string(300, 'x') + "\r");
  // 300 typed characters keep 255 and ring for each of the other 45.
  EXPECT_EQ(InputLine(bench.console, "").size(), 255u);
  EXPECT_EQ(bench.screen.BellCount(), 45u);
  // The entry ran over four rows and scrolled the view so its last row is on the screen.
  EXPECT_EQ(RowText(bench.screen, 20, 1, 80), std::string(80, 'x'));
  // 255 = 3 × 80 + 15, so the entry fills three rows and 15 cells of a fourth; the last of those
  // sits on row 22 with the cursor on row 23 after Enter.
  EXPECT_EQ(RowText(bench.screen, 22, 1, 16), std::string(15, 'x') + " ");
  EXPECT_EQ(bench.screen.CursorRow(), 23);
}

TEST_F(LineEditorTest, EntryEndingInColumn80LeavesCursorPending) {
  bench.screen.Locate(5, 76);
  bench.keyboard.Type("12345\r");
  // "12345" from column 76 fills columns 76 to 80 exactly, so the cursor stays pending on row 5
  // instead of wrapping.
  EXPECT_EQ(InputValue(bench.console, "", true, true), 12345);
  EXPECT_EQ(bench.screen.CursorRow(), 5);
  EXPECT_EQ(bench.screen.Column(), Screen::kPendingColumn);
}

TEST_F(LineEditorTest, CtrlCWritesBreakAndEnds) {
  bench.screen.Locate(5, 1);
  // Ctrl-C comes after "12", so the entry is abandoned, "*Break*" goes on the next row and the
  // untyped "more" is flushed from the keyboard.
  bench.keyboard.Type(
      "12\x03"
      "more");
  EXPECT_THROW(Value("Q"), BreakRequested);
  EXPECT_EQ(RowText(bench.screen, 6, 1, 7), "*Break*");
  EXPECT_TRUE(bench.keyboard.Empty());
}

// A keyboard whose every key comes only after a wait, which it names: "entry" for a wait while
// an entry is typed, "key" for any other.
class WaitingKeyboard final : public KeyboardPort {
 public:
  explicit WaitingKeyboard(std::string keys) : keys_(std::move(keys)) {}

  // Gives nothing until a wait has released a key, then exactly one character, so each key costs
  // one recorded wait.
  Keystroke PollKey() override {
    if (!released_ || keys_.empty()) return {};
    released_ = false;
    Keystroke key;
    key.text = keys_.substr(0, 1);
    keys_.erase(0, 1);
    return key;
  }
  void WaitForKey() override { Wait("key"); }
  void WaitForEntryKey() override { Wait("entry"); }
  void Flush() override {}

  std::vector<std::string> waits;

 private:
  // Records which kind of wait was asked for and releases the next key.
  void Wait(const char* kind) {
    waits.emplace_back(kind);
    released_ = true;
  }

  std::string keys_;
  bool released_ = false;
};

TEST(KeyWaits, AnEntryWaitsAsAnEntryAndASingleKeyPromptAsAKey) {
  WaitingKeyboard keyboard("x\rm");
  FakeClock clock;
  MemoryPrinter printer;
  MemoryDirectory directory;
  Console console(keyboard, clock, printer, directory);
  EXPECT_EQ(InputLine(console, ""), "x");
  // "x" and Enter each needed one wait, both named as entry waits.
  EXPECT_EQ(keyboard.waits, (std::vector<std::string>{"entry", "entry"}));
  keyboard.waits.clear();
  EXPECT_EQ(WaitForKeystroke(console), "m");
  // The single keystroke "m" is waited for as a plain key wait.
  EXPECT_EQ(keyboard.waits, std::vector<std::string>{"key"});
}

}  // namespace
