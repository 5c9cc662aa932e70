// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/failure/failure.h"
#include "model/ports/keys.h"
#include "screens/help/help_pages.h"
#include "screens/help/help_screens.h"
#include "test_bench.h"

namespace {

// Runs the help menu until it returns, or until it waits for a key the script no longer has.
std::optional<Step> RunHelp(TestBench& tb) {
  // ScriptEnded becomes nullopt, so a test can tell a screen still waiting from one that returned
  // a step.
  try {
    return HelpMenu(tb.wb);
  } catch (const ScriptEnded&) {
    return std::nullopt;
  }
}

// The colour of every non-blank cell of a row from a column on, or 0 when they differ or the
// row is blank.
int RowColor(const Screen& screen, int row, int fromColumn = 1) {
  // Spaces are skipped and the first other cell sets the colour; any later cell in a different
  // colour gives 0. An all-blank row also gives 0 because no colour is ever set: for example,
  // cells coloured 14, 14, 11 give 0.
  int color = 0;
  for (int column = fromColumn; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.code == ' ') continue;
    if (color != 0 && cell.foreground != color) return 0;
    color = cell.foreground;
  }
  return color;
}

// All 80 columns are compared, not only the ones written.
bool RowBlank(const Screen& screen, int row) {
  return RowText(screen, row) == std::string(80, ' ');
}

void ExpectHelpMenu(const Screen& screen) {
  EXPECT_EQ(screen.ViewTop(), 3);
  EXPECT_EQ(screen.ViewBottom(), 23);
  EXPECT_EQ(RowText(screen, 5), std::string(34, ' ') + "Help Menu" + std::string(37, ' '));
  EXPECT_EQ(screen.At(5, 35).foreground, 12);
  EXPECT_EQ(screen.At(5, 35).background, 0);
  const char* labels[] = {") KOVADRIN",
                          nullptr,
                          ") Definitions - Alphanumeric & Menu Driven",
                          ") Definitions - Single Stroke",
                          ") The Software Equation",
                          ") Planning your Software Project"};
  for (int item = 1; item <= 6; ++item) {
    // Item n goes on row 7 + n at column 17 + 2n, so the items step down to the right: item 1 at
    // row 8, column 19, and item 6 at row 13, column 29.
    const int row = 7 + item;
    const int column = 17 + 2 * item;
    SCOPED_TRACE(item);
    EXPECT_EQ(RowText(screen, row, 1, column - 1), std::string(column - 1, ' '));
    EXPECT_EQ(RowText(screen, row, column, 1), std::to_string(item));
    EXPECT_EQ(screen.At(row, column).foreground, 14);
    const std::string label =
        labels[item - 1] ? labels[item - 1] : std::string(kHelpPages[1].menuLabel);
    EXPECT_EQ(RowText(screen, row, column + 1, static_cast<int>(label.size())), label);
    EXPECT_EQ(RowColor(screen, row, column + 1), 11);
    // Each label must end by column 80.
    EXPECT_LE(column + label.size(), 80u);
  }
  EXPECT_EQ(RowText(screen, 20, 20, 41), "What's Your Pleasure!     <RET> Main Menu");
  EXPECT_EQ(RowColor(screen, 20), 14);
  EXPECT_EQ(screen.Cursor(), (ShownCursor{20, 43, true, 7, 7}));
  // These rows of the work area, and row 25 as well, must be cleared around the menu.
  for (int row : {3, 4, 6, 7, 14, 19, 21, 22, 23, 25}) EXPECT_TRUE(RowBlank(screen, row)) << row;
}

// What each page must show from row 6 on: the colour of each row (0 for an empty row).
struct PageLayout {
  // This is the column where the page title starts.
  int titleColumn;
  const char* title;
  // One colour is given for each row from row 6 down; the length of the list is also the number of
  // rows the page fills.
  std::vector<int> rowColors;
};

// The list is indexed by page - 1. Page 2 has no title here, so ExpectPage takes its title, column
// and row count from kHelpPages[1] and checks none of its row colours.
const PageLayout kLayouts[] = {
    {34, "KOVADRIN", {12, 14, 14}},
    {0, nullptr, {}},  // the notice page: its own title and rows
    {35, "Definitions", {11, 14, 14, 14, 11, 14, 14, 14, 14, 14, 14}},
    {35, "Definitions", {11, 14, 14, 14, 14, 11, 14, 14, 14, 14}},
    {30, "The Software Equation", std::vector<int>(14, 14)},
    {33, "Using KOVADRIN", {0, 11, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10}},
};

void ExpectPage(const Screen& screen, int page) {
  SCOPED_TRACE("page " + std::to_string(page));
  const PageLayout& layout = kLayouts[page - 1];
  const std::string title = layout.title ? layout.title : std::string(kHelpPages[1].title);
  const int titleColumn = layout.title ? layout.titleColumn : kHelpPages[1].titleColumn;
  // This row count sets where the blank rows below the page begin.
  const std::size_t rows = layout.title ? layout.rowColors.size() : kHelpPages[1].lines.size();

  EXPECT_EQ(screen.ViewTop(), 5);
  EXPECT_EQ(screen.ViewBottom(), 23);
  EXPECT_TRUE(RowBlank(screen, 3));
  EXPECT_TRUE(RowBlank(screen, 4));
  const std::string expectedTitle = std::string(titleColumn - 1, ' ') + title;
  EXPECT_EQ(RowText(screen, 5), expectedTitle + std::string(80 - expectedTitle.size(), ' '));
  // Each title is drawn in colour 13 on background 0.
  EXPECT_EQ(RowColor(screen, 5), 13);
  EXPECT_EQ(screen.At(5, titleColumn).background, 0);

  for (std::size_t index = 0; index < layout.rowColors.size(); ++index) {
    const int row = 6 + static_cast<int>(index);
    // Page 5's row 12 mixes colours, which RowColor would report as 0, so it is checked
    // separately.
    if (page == 5 && row == 12) continue;  // three pieces, checked on their own
    EXPECT_EQ(RowColor(screen, row), layout.rowColors[index]) << "row " << row;
  }
  // Every row from the end of the page down to row 21 must be blank; page 6's twelve rows, for
  // example, leave rows 18 to 21 blank.
  for (int row = 6 + static_cast<int>(rows); row <= 21; ++row)
    EXPECT_TRUE(RowBlank(screen, row)) << "row " << row;

  EXPECT_EQ(
      RowText(screen, 22),
      std::string(17, ' ') + "Hit SPACEBAR to Continue!     <RET> to Menu" + std::string(20, ' '));
  EXPECT_EQ(RowColor(screen, 22), 14);
  // The cursor waits at row 22, column 45, after the footer prompt.
  EXPECT_EQ(screen.Cursor(), (ShownCursor{22, 45, true, 7, 7}));
}

TEST(HelpMenu, DrawsTitleItemsAndPromptOverAClearedWorkArea) {
  TestBench tb;
  tb.screen.SetView();
  // Filling these rows shows which ones the menu clears: rows 3, 12, 23 and 25 must come back
  // blank, while rows 2 and 24 keep their x's.
  for (int row : {2, 3, 12, 23, 24, 25}) {
    tb.screen.Locate(row, 1);
    PrintText(tb.screen, {std::string(80, 'x')});
  }
  EXPECT_EQ(RunHelp(tb), std::nullopt);
  ExpectHelpMenu(tb.screen);
  EXPECT_EQ(RowText(tb.screen, 2), std::string(80, 'x'));
  EXPECT_EQ(RowText(tb.screen, 24), std::string(80, 'x'));
}

// Each key that names no page must leave the screen cell for cell as a run with no key does; the
// empty keyboard shows the key was read and not left over.
TEST(HelpMenu, KeysThatNameNoPageOnlyRedrawTheMenu) {
  TestBench fresh;
  RunHelp(fresh);
  const std::vector<std::string> keys = {
      "0",
      "7",
      "8",
      "9",
      "a",
      "Z",
      " ",
      "-",
      ".",
      "\x1B",
      "\x08",
      key::Extended(key::kF1),
      key::Extended(key::kUp),
      key::Extended(50),
      key::Extended(0),
  };
  for (const std::string& keystroke : keys) {
    SCOPED_TRACE(testing::PrintToString(keystroke));
    TestBench tb;
    tb.keyboard.Press(keystroke);
    EXPECT_EQ(RunHelp(tb), std::nullopt);
    EXPECT_TRUE(tb.keyboard.Empty());
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(tb.screen.At(row, column), fresh.screen.At(row, column))
            << "row " << row << ", column " << column;
    EXPECT_EQ(tb.screen.Cursor(), fresh.screen.Cursor());
  }
}

// After a digit the page waits for its next key, so the run ends with the page on screen.
TEST(HelpMenu, DigitsOneToSixOpenTheirPage) {
  const struct {
    std::string keystroke;
    int page;
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keystroke));
    TestBench tb;
    tb.keyboard.Press(c.keystroke);
    EXPECT_EQ(RunHelp(tb), std::nullopt);
    ExpectPage(tb.screen, c.page);
  }
}

TEST(HelpPages, FixedTextsStandWhereTheyBelong) {
  auto open = [](char page) {
    auto tb = std::make_unique<TestBench>();
    tb->keyboard.Type(std::string(1, page));
    RunHelp(*tb);
    return tb;
  };
  auto padded = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };

  // Each page is opened on a fresh bench of its own.
  auto one = open('1');
  EXPECT_EQ(RowText(one->screen, 6), padded(std::string(26, ' ') + "A Software Planning Tool"));
  // These rows start at column 6, after five blanks.
  for (int row : {7, 8}) {  // indented five columns
    EXPECT_EQ(RowText(one->screen, row, 1, 5), "     ") << row;
    EXPECT_NE(one->screen.At(row, 6).code, ' ') << row;
  }

  auto three = open('3');
  EXPECT_EQ(RowText(three->screen, 6), padded("     ALPHANUMERIC"));
  EXPECT_EQ(RowText(three->screen, 10), padded("     MENU DRIVEN"));

  auto four = open('4');
  EXPECT_EQ(RowText(four->screen, 6), padded("     SINGLE STROKE"));
  EXPECT_EQ(RowText(four->screen, 11), padded("     MULTI STROKE"));

  // Page 5's seventh row: the equation's name in light cyan between two yellow pieces.
  auto five = open('5');
  std::vector<int> runs;
  for (int column = 1; column <= 80; ++column) {
    const Cell& cell = five->screen.At(12, column);
    // A new entry is added only when the colour changes among non-blank cells, so spaces between
    // the pieces do not split a run.
    if (cell.code != ' ' && (runs.empty() || runs.back() != cell.foreground))
      runs.push_back(cell.foreground);
  }
  EXPECT_EQ(runs, (std::vector<int>{14, 11, 14}));

  auto six = open('6');
  const char* features[] = {
      "Compare Development costs using different languages",
      "Calculate the MANPOWER required to develop a product",
      "Software Development, Measurement of Performance",
      "Measure your individual or companies PRODUCTIVITY",
      "Calculate your organizations TECHNOLOGY CONSTANT",
      "Menu driven and single stroke commands",
      "Evaluate programmer PRODUCTIVITY",
      "Project Scheduling",
      "Cost Estimating",
  };
  EXPECT_EQ(RowText(six->screen, 7), padded("  FEATURES:"));
  // Each feature is indented two more blanks than the one before, from 4 for the first to 20 for
  // the ninth.
  for (int index = 0; index < 9; ++index)
    EXPECT_EQ(RowText(six->screen, 8 + index),
              padded(std::string(4 + 2 * index, ' ') + features[index]))
        << index;
  EXPECT_EQ(RowText(six->screen, 17),
            padded(std::string(16, ' ') + "See Instruction Manual for complete Details"));
}

// Starting from page 3, each key other than Enter moves one page on: after 6 comes 1, so striking
// four keys shows page 1. A non-page digit such as "7", F1 or Escape also moves on.
TEST(HelpPages, AnyKeyButEnterShowsTheNextPageRoundTheRing) {
  const std::vector<std::string> keys = {" ", "x", key::Extended(key::kF1), "\x1B", " ", "7", " "};
  const int expectedPages[] = {3, 4, 5, 6, 1, 2, 3, 4};
  for (std::size_t struck = 0; struck <= keys.size(); ++struck) {
    TestBench tb;
    tb.keyboard.Type("3");
    for (std::size_t index = 0; index < struck; ++index) tb.keyboard.Press(keys[index]);
    EXPECT_EQ(RunHelp(tb), std::nullopt);
    ExpectPage(tb.screen, expectedPages[struck]);
  }
}

TEST(HelpPages, EnterLeadsBackToTheHelpMenuAndEnterThereToTheMainMenu) {
  TestBench tb;
  tb.keyboard.Type("5\r");
  EXPECT_EQ(RunHelp(tb), std::nullopt);
  ExpectHelpMenu(tb.screen);

  TestBench again;
  again.keyboard.Type("5 \r");
  again.keyboard.Press(key::Extended(key::kF1));
  // The sequence runs page 5, then 6, then Enter to the menu; F1 there changes nothing; 2 and two
  // spaces reach page 4; Enter, 6 and Enter return to the menu, and the last Enter leaves for the
  // main menu.
  again.keyboard.Type("2  \r6\r\r");
  EXPECT_EQ(RunHelp(again), Step::kMainMenu);
  EXPECT_TRUE(again.keyboard.Empty());

  TestBench direct;
  direct.keyboard.Type("\r");
  // Enter at the menu with no page opened returns at once.
  EXPECT_EQ(RunHelp(direct), Step::kMainMenu);
}

// Records the location number in force whenever the screen waits for a key.
class LocationRecordingKeyboard : public ScriptedKeyboard {
 public:
  // The location is recorded before each key is read, so each wait logs where it happened.
  Keystroke PollKey() override {
    locations.push_back(CurrentLocation());
    return ScriptedKeyboard::PollKey();
  }
  std::vector<int> locations;
};

TEST(HelpMenu, MenuRunsAtLocation40AndPagesAt42) {
  LocationRecordingKeyboard keyboard;
  FakeClock clock;
  MemoryPrinter printer;
  MemoryDirectory directory;
  // The console is built by hand so this keyboard replaces the scripted one.
  Console console{keyboard, clock, printer, directory};
  Workbench wb{console};
  const int before = CurrentLocation();
  keyboard.Type(
      "9"
      "1"
      " "
      "\r"
      "\r");
  EXPECT_EQ(HelpMenu(wb), Step::kMainMenu);
  // The log reads 40 for "9" and "1" at the menu, 42 for the space and Enter on the page, and 40
  // for the closing Enter back at the menu.
  EXPECT_EQ(keyboard.locations, (std::vector<int>{40, 40, 42, 42, 40}));
  // The location in force before HelpMenu is back once it returns.
  EXPECT_EQ(CurrentLocation(), before);
}

}  // namespace
