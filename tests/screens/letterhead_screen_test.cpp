// SPDX-License-Identifier: MIT
#include "screens/letterhead/letterhead_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "model/failure/failure.h"
#include "model/letterhead/letterhead_form.h"
#include "model/ports/keys.h"
#include "screens/letterhead/centring.h"
#include "test_bench.h"

namespace {

// The start column is 40 minus half the length, with a half rounded to the even column. For
// example, 23 gives 28.5 and so 28, while 21 gives 29.5 and so 30. From length 79 the result would
// fall below 1, so such lines start in column 1.
TEST(CentringColumn, HalfGoesToTheEvenColumnAndLongLinesStartInColumn1) {
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{0, 40}, {3, 38}, {5, 38}, {20, 30}, {21, 30}, {23, 28},
               {77, 2}, {78, 1}, {79, 1}, {80, 1},  {255, 1}};
  for (const auto& c : cases) EXPECT_EQ(CentringColumn(c.length), c.column) << c.length;
}

// A workbench at the main-menu prompt (text view the whole screen), started in a directory
// that may hold a FILE.DAT.
struct LetterheadVisit {
  TestBench bench;
  // This is a reference into the fake directory: setting it plants the file, and leaving it
  // nullopt means no file exists.
  std::optional<std::string>& file = bench.directory.letterheadFile;

  // The constructor recreates what the main menu leaves behind: a whole-screen view, the title on
  // row 1 and colour 14 on 0. Tests check that the title is cleared and that the question uses
  // colour 14.
  LetterheadVisit() {
    bench.screen.SetView();
    bench.screen.Locate(1, 36);
    PrintText(bench.screen, {"KOVADRIN"});
    bench.screen.SetColor(14, 0);
  }
  // The test file is built with LetterheadWrittenForm, the same form the screen writes, so byte
  // comparisons against it match a rewrite.
  void WriteFile(const LetterheadLines& lines) { file = LetterheadWrittenForm(lines); }
};

// These lengths cover both rounding directions (20 and 21 both give 30, 23 gives 28), an empty
// line, and a 79-character line that starts in column 1.
const LetterheadLines kLinesOfManyLengths = {std::string(20, 'a'), std::string(21, 'b'),
                                             std::string(23, 'c'), "", std::string(79, 'e')};

TEST(LetterheadScreen, ShowsTheFileCentredAndAsksToUpdate) {
  LetterheadVisit visit;
  visit.WriteFile(kLinesOfManyLengths);
  visit.bench.keyboard.Type("n");
  EXPECT_EQ(LetterheadScreen(visit.bench.wb), Step::kMainMenuRedraw);

  const Screen& s = visit.bench.screen;
  EXPECT_EQ(RowText(s, 1, 1, 80), std::string(80, ' '));  // the title went with the clear
  // Each centred line is checked with one blank on either side, so stray text beside it would also
  // fail the check.
  EXPECT_EQ(RowText(s, 5, 29, 22), " " + std::string(20, 'a') + " ");
  EXPECT_EQ(RowText(s, 6, 29, 23), " " + std::string(21, 'b') + " ");
  EXPECT_EQ(RowText(s, 7, 27, 25), " " + std::string(23, 'c') + " ");
  EXPECT_EQ(RowText(s, 8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 9, 1, 80), std::string(79, 'e') + " ");
  EXPECT_EQ(RowText(s, 11, 1, 80),
            "    This is what's on File! Do you want to UpDate it?     Y/N" + std::string(19, ' '));
  EXPECT_EQ(s.At(11, 5).foreground, 14);  // the colour the main menu left
  EXPECT_EQ(s.CursorRow(), 11);
  EXPECT_EQ(s.Column(), 56);
  // The workbench lines now hold what was read from the file.
  EXPECT_EQ(visit.bench.wb.Letterhead, kLinesOfManyLengths);
}

TEST(LetterheadScreen, AnyAnswerButYLeavesTheFileUntouched) {
  // The answers are "n", Enter, a plain letter and the extended F1 key. None of them is Y, so the
  // file is never written.
  for (const std::string& key : std::vector<std::string>{"n", "\r", "x", key::Extended(key::kF1)}) {
    LetterheadVisit visit;
    const std::string bytes = "a\r\nb\r\nc\r\nd\r\ne\r\n";  // hand-made: never rewritten
    // These bytes hold one unquoted line per record, which the screen still reads as five lines.
    // They stay byte-for-byte the same because nothing is written back.
    visit.file = bytes;
    visit.bench.keyboard.Press(key);
    EXPECT_EQ(LetterheadScreen(visit.bench.wb), Step::kMainMenuRedraw);
    EXPECT_EQ(visit.file, bytes);
    EXPECT_EQ(visit.bench.wb.Letterhead, (LetterheadLines{"a", "b", "c", "d", "e"}));
  }
}

TEST(LetterheadScreen, UpdateAsksTheFiveLinesBelowTheQuestion) {
  LetterheadVisit visit;
  visit.WriteFile({"1", "2", "3", "4", "5"});
  // The script holds Y and only four lines, so the screen throws ScriptEnded while waiting at the
  // fifth prompt.
  visit.bench.keyboard.Type("yName\rStreet\rSuite\rCity, ST 12345\r");
  EXPECT_THROW(LetterheadScreen(visit.bench.wb), ScriptEnded);  // waits for the fifth line
  const Screen& s = visit.bench.screen;
  EXPECT_EQ(RowText(s, 12, 1, 41), "Enter 1st Line, Name or Company      Name");
  EXPECT_EQ(RowText(s, 13, 1, 43), "Enter 2nd Line, 1st Part of Address  Street");
  EXPECT_EQ(RowText(s, 14, 1, 42), "Enter 3rd Line, 2nd Part of Address  Suite");
  EXPECT_EQ(RowText(s, 15, 1, 51), "Enter 4th Line, City, State ZIP      City, ST 12345");
  EXPECT_EQ(RowText(s, 16, 1, 43), "Enter 5th Line, (Area Code) Phone Number   ");
  EXPECT_EQ(s.CursorRow(), 16);
  EXPECT_EQ(s.Column(), 43);
  // Each answer replaced its line at once; the file is written only after the fifth.
  EXPECT_EQ(visit.bench.wb.Letterhead,
            (LetterheadLines{"Name", "Street", "Suite", "City, ST 12345", "5"}));
  EXPECT_EQ(visit.file, LetterheadWrittenForm({"1", "2", "3", "4", "5"}));
}

// The second answer is empty, leading blanks are kept, and double quotes are stored as single
// quotes. The file is rewritten as one line of five quoted, comma-separated fields ending in CR
// LF. The final "n" answers the question shown again afterwards.
TEST(LetterheadScreen, UpdateRewritesTheFileAndShowsItAgain) {
  LetterheadVisit visit;
  visit.file = "old 1\r\nold 2\r\nold 3\r\nold 4\r\nold 5\r\n";
  visit.bench.keyboard.Type("Y  The \"Best\" Firm\r\rSuite 4, Floor 2\rMillbrook, OR 97000\r555\r");
  visit.bench.keyboard.Type("n");
  EXPECT_EQ(LetterheadScreen(visit.bench.wb), Step::kMainMenuRedraw);

  const LetterheadLines stored{"  The 'Best' Firm", "", "Suite 4, Floor 2", "Millbrook, OR 97000",
                               "555"};
  EXPECT_EQ(visit.file,
            "\"  The 'Best' Firm\",\"\",\"Suite 4, Floor 2\",\"Millbrook, OR 97000\",\"555\"\r\n");
  EXPECT_EQ(visit.bench.wb.Letterhead, stored);  // read back from the file
  const Screen& s = visit.bench.screen;
  // "  The 'Best' Firm" is 17 characters long: 40 minus 8.5 gives 31.5, which rounds to the even
  // column 32. "555" gives 38.5, which rounds to 38.
  EXPECT_EQ(RowText(s, 5, 32, 17), "  The 'Best' Firm");
  EXPECT_EQ(RowText(s, 7, 32, 16), "Suite 4, Floor 2");
  EXPECT_EQ(RowText(s, 9, 38, 3), "555");
  EXPECT_EQ(RowText(s, 12, 1, 80), std::string(80, ' '));  // the prompts were cleared
}

// With no file, the screen fails with kFileNotFound at location 42 before it changes any workbench
// line.
TEST(LetterheadScreen, MissingFileGoesStraightBackToTheMainMenu) {
  LetterheadVisit visit;
  visit.bench.wb.Letterhead = {"1", "2", "3", "4", "5"};
  try {
    LetterheadScreen(visit.bench.wb);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, error::kFileNotFound);
    EXPECT_EQ(failure.location, 42);
  }
  EXPECT_EQ(visit.bench.wb.Letterhead, (LetterheadLines{"1", "2", "3", "4", "5"}));

  // Through the driver: Ctrl-S, and the main menu's prompt comes back with no message.
  LetterheadVisit run;
  // Ctrl-S selects the letterhead screen. The error trap returns at once for this file code, and
  // Enter then ends the run with 0.
  run.bench.keyboard.Type("\x13\r");
  EXPECT_EQ(RunWorkbench(run.bench.wb), 0);
  EXPECT_EQ(RowText(run.bench.screen, 21, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(run.bench.screen, 13, 20, 21), "What's Your Pleasure!");
}

TEST(LetterheadScreen, ShortFileShowsTheGeneralMessageWhereTheScreenLeftTheCursor) {
  LetterheadVisit visit;
  visit.file = "\"new 1\",\"new 2\"\r\n";
  visit.bench.wb.Letterhead = {"1", "2", "3", "4", "5"};
  visit.bench.keyboard.Type("\x13");
  // Only Ctrl-S is queued, so the trap's wait for a key throws ScriptEnded.
  EXPECT_THROW(RunWorkbench(visit.bench.wb), ScriptEnded);  // the trap waits for a key
  const Screen& s = visit.bench.screen;
  EXPECT_EQ(RowText(s, 10, 35, 38), std::string(27, ' ') + "ERR is  62 ");
  EXPECT_EQ(RowText(s, 11, 1, 13), " at Line  42 ");
  EXPECT_EQ(RowText(s, 21, 27, 26), "Hit SPACE Bar to Continue!");
  EXPECT_EQ(visit.bench.wb.Letterhead, (LetterheadLines{"new 1", "new 2", "3", "4", "5"}));
}

// In a UTF-8 locale a UTF-8 file shows its letters, centred by their count of characters.
TEST(LetterheadScreen, Utf8FileShowsItsLettersInAUtf8Locale) {
  LetterheadVisit visit;
  visit.bench.console.fileEncoding = TextEncoding::kUtf8;
  visit.file = "\"Müller & Söhne\",\"a\",\"b\",\"c\",\"d\"\r\n";
  visit.bench.keyboard.Type("n");
  EXPECT_EQ(LetterheadScreen(visit.bench.wb), Step::kMainMenuRedraw);
  EXPECT_EQ(RowText(visit.bench.screen, 5, 32, 16), " M\x81ller & S\x94hne ");
}

}  // namespace
