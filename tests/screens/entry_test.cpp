// SPDX-License-Identifier: MIT
#include "screens/entry/entry.h"

#include <gtest/gtest.h>

#include "model/ports/keys.h"
#include "test_bench.h"

namespace {

// Only a to z change. The neighbours "{" and "`" stay as they are, an embedded NUL neither ends
// nor shortens the text, and a byte above ASCII is left alone.
TEST(UpperCase, TurnsOnlyLowerCaseLettersIntoCapitals) {
  EXPECT_EQ(UpperCase("a"), "A");
  EXPECT_EQ(UpperCase("Zz{9`"), "ZZ{9`");
  EXPECT_EQ(UpperCase(""), "");
  EXPECT_EQ(UpperCase(std::string{'\0', 'k'}), (std::string{'\0', 'K'}));
  EXPECT_EQ(UpperCase("\xE1"), "\xE1");
}

// ReadMenuKey echoes nothing: the cell under the cursor stays blank and the column does not move.
// An extended key comes back as it was pressed.
TEST(ReadMenuKey, ReturnsUpperCasedKeystrokeWithoutEcho) {
  TestBench bench;
  bench.screen.Locate(13, 43);
  bench.keyboard.Type("l");
  bench.keyboard.Press(key::Extended(key::kLeft));
  EXPECT_EQ(ReadMenuKey(bench.console), "L");
  EXPECT_EQ(ReadMenuKey(bench.console), key::Extended(key::kLeft));
  EXPECT_EQ(bench.screen.At(13, 43).code, ' ');
  EXPECT_EQ(bench.screen.Column(), 43);
}

// Any key ends the wait and its code is returned: 32 for Space, 13 for Enter and 0 for an extended
// key such as F1.
TEST(WaitForSpace, AnyKeyEndsTheWaitAndItsCodeIsReturned) {
  TestBench bench;
  bench.screen.SetView(3, 23);
  bench.keyboard.Type(" \r");
  bench.keyboard.Press(key::Extended(key::kF1));
  EXPECT_EQ(WaitForSpace(bench.console), 32);
  EXPECT_EQ(RowText(bench.screen, 21, 27, 26), "Hit SPACE Bar to Continue!");
  EXPECT_EQ(WaitForSpace(bench.console), 13);
  EXPECT_EQ(WaitForSpace(bench.console), 0);
}

// A paste is text, not a choice: prompts that take a single key wait for a key struck.
TEST(SingleKeyPrompts, IgnorePastedText) {
  // The pasted "m", Enter and space are all passed over, so "Q" is read from the typed key. The
  // empty keyboard at the end shows the pasted keys were used up, not left waiting.
  TestBench bench;
  bench.screen.SetView(3, 23);
  bench.keyboard.Paste("m\r ");
  bench.keyboard.Type("q");
  EXPECT_EQ(ReadMenuKey(bench.console), "Q");
  bench.keyboard.Paste(" ");
  bench.keyboard.Type("\r");
  EXPECT_EQ(WaitForSpace(bench.console), 13);
  EXPECT_TRUE(bench.keyboard.Empty());
}

// The field sits at row 7, column 5, and is 70 cells long by default; Field reads past the field's
// length so the cell after it is checked too.
struct EnterTextTest : ::testing::Test {
  TestBench bench;
  std::string Enter(int length = 70) { return EnterText(bench.console, 7, 5, length); }
  std::string Field(int length = 72) { return RowText(bench.screen, 7, 5, length); }
  void SetUp() override { bench.screen.SetView(3, 23); }
};

TEST_F(EnterTextTest, DrawsFieldAndTakesTypedText) {
  bench.keyboard.Type("ab\r");
  EXPECT_EQ(Enter(), "ab");
  // Two typed letters leave 68 of the 70 cells as asterisks, and column 75 after the field stays
  // blank. After Enter the cursor moves to column 1 of the next row.
  EXPECT_EQ(Field(71), "ab" + std::string(68, '*') + " ");
  EXPECT_EQ(bench.screen.CursorRow(), 8);
  EXPECT_EQ(bench.screen.Column(), 1);
}

TEST_F(EnterTextTest, TakesPastedTextAsTyped) {
  bench.keyboard.Paste("Jo Ann");
  bench.keyboard.Type("\r");
  EXPECT_EQ(Enter(8), "Jo Ann");
  // The pasted text, space included, is taken as if it had been typed.
  EXPECT_EQ(Field(8), "Jo Ann**");
}

TEST_F(EnterTextTest, BackspaceToEmptyRedrawsTheField) {
  bench.keyboard.Type("a\bb\r");
  EXPECT_EQ(Enter(), "b");
  // Deleting the only letter empties the text, and "b" is then taken as the new first letter.
  EXPECT_EQ(Field(3), "b**");
}

TEST_F(EnterTextTest, FullFieldRefusesAndBackspaceRestores) {
  bench.keyboard.Type("abcd");
  // "d" is refused once three letters fill the field, and with no Enter the script runs out.
  EXPECT_THROW(Enter(3), ScriptEnded);
  EXPECT_EQ(Field(4), "abc ");
  // 5 + 3 puts the cursor on column 8, the cell just past the field.
  EXPECT_EQ(bench.screen.Column(), 8);  // resting on the cell past the field

  TestBench again;
  again.screen.SetView(3, 23);
  again.keyboard.Type("abcd\b\r");
  EXPECT_EQ(EnterText(again.console, 7, 5, 3), "ab");
  // After the Backspace, the freed cells show asterisks again.
  EXPECT_EQ(RowText(again.screen, 7, 5, 4), "ab**");
}

TEST_F(EnterTextTest, KeysOutsideTheTextRangeChangeNothing) {
  // The braces, tilde, Escape, Tab, left arrow and byte 0xE9 are all refused; the first Backspace
  // removes "a".
  bench.keyboard.Type("a{|}~\x1b\t\b\b");
  bench.keyboard.Press(key::Extended(key::kLeft));
  bench.keyboard.Type("\xE9z\r");
  EXPECT_EQ(Enter(), "z");  // the second Backspace met an empty text and was refused
  EXPECT_EQ(Field(3), "z**");
}

TEST(EnterNumber, DrawsHashFieldAndReadsOnTheLine) {
  TestBench bench;
  bench.screen.SetView(6, 22);
  bench.keyboard.Type("12.5\r\r");
  // "12.5" fills four of the five cells, leaving one "#" and a blank cell after the field; unlike
  // EnterText, the cursor stays on the field's row.
  EXPECT_EQ(EnterNumber(bench.console, 9, 5, 5), 12.5f);
  EXPECT_EQ(RowText(bench.screen, 9, 5, 6), "12.5# ");
  EXPECT_EQ(bench.screen.CursorRow(), 9);
  // An empty answer reads as 0.
  EXPECT_EQ(EnterNumber(bench.console, 9, 5, 12), 0);
  EXPECT_EQ(RowText(bench.screen, 9, 5, 11), "########## ");
}

// "x" is not a number, so "Redo from start" goes on the next row and the new answer is read on the
// row below it.
TEST(EnterNumber, BadAnswerGetsRedoOnTheFollowingRows) {
  TestBench bench;
  bench.screen.SetView(6, 22);
  bench.keyboard.Type("x\r45\r");
  EXPECT_EQ(EnterNumber(bench.console, 9, 5, 5), 45);
  EXPECT_EQ(RowText(bench.screen, 10, 1, 15), "Redo from start");
  EXPECT_EQ(RowText(bench.screen, 11, 1, 2), "45");
}

}  // namespace
