// SPDX-License-Identifier: MIT
#include "screens/help/help_pages.h"

#include "model/screen/palette.h"
#include "model/screen/screen_text.h"

namespace {

// Each FlowLine gives a colour, the column where its text starts and the text; ShowHelpPage hands
// a page's lines to FlowTexts, which places them downward from the page's firstRow under the
// title.
constexpr FlowLine kIntroduction[] = {
    {palette::kDescription, 26, "A Software Planning Tool"},
    {palette::kText, 5, "KOVADRIN is built on the software equation, a method devised to forecast"},
    {palette::kText, 5, "how much effort a given software project will take before it begins."},
};

// The second page, a caution about the estimates. All its lines are plain text at column 5, so the
// page has no highlighted words.
constexpr FlowLine kNotice[] = {
    {palette::kText, 5, "KOVADRIN gives estimates, not guarantees. Its figures are only as good"},
    {palette::kText, 5, "as the quantities you enter: the language constant, the efficiency of"},
    {palette::kText, 5, "your programmers, the number of people and the size of the program."},
    {palette::kText, 5, "Check every estimate against your own experience before you quote it"},
    {palette::kText, 5, "to a customer, and keep a record of each finished project so that"},
    {palette::kText, 5, "later estimates can be measured against real results."},
};

// A kItem line at column 5 heads each term, and the kText lines under it explain it; only the
// colour sets the heading apart, since both share the column.
constexpr FlowLine kMenuDefinitions[] = {
    {palette::kItem, 5, "ALPHANUMERIC"},
    {palette::kText, 5, "An alphanumeric character is any one of the letters A to Z and a to z,"},
    {palette::kText, 5, "the digits 0 to 9, the space, and the punctuation marks and other signs"},
    {palette::kText, 5, "of the keyboard, such as . , ; : ' \" - / ( ) & # and $."},
    {palette::kItem, 5, "MENU DRIVEN"},
    {palette::kText, 5, "Every step of KOVADRIN puts a menu on the screen. Each choice on a menu"},
    {palette::kText, 5, "leads either to another menu or to an operation, such as a calculation"},
    {palette::kText, 5, "or a printed report. Striking <RET> (the Return or Enter key) at any"},
    {palette::kText, 5, "menu or operation backs you up to the menu you came from, so a series"},
    {palette::kText, 5, "of <RET>'s backs you out of the workbench, one menu at a time, all the"},
    {palette::kText, 5, "way to DOS."},
};

// Same layout as the page before. The prompt that the text points to is kRingPrompt, which
// LeavesHelpRing shows on row 22 under every page.
constexpr FlowLine kStrokeDefinitions[] = {
    {palette::kItem, 5, "SINGLE STROKE"},
    {palette::kText, 5, "A single-stroke entry shows a prompt with a blinking cursor after it;"},
    {palette::kText, 5, "the prompt at the bottom of this page is one. Strike the character of"},
    {palette::kText, 5, "the choice you want and it is taken at once, without <RET>, or strike"},
    {palette::kText, 5, "<RET> alone to go back to the previous menu."},
    {palette::kItem, 5, "MULTI STROKE"},
    {palette::kText, 5, "A multi-stroke entry shows a row of asterisks (*) where an alphanumeric"},
    {palette::kText, 5, "text is wanted, or of pound signs (#) where a floating-point number is"},
    {palette::kText, 5, "wanted, with the cursor on the first position. Type the entry over the"},
    {palette::kText, 5, "row; when you strike a wrong key, BACKSPACE erases it."},
};

// The two kSameRow entries carry on the row begun by "measured. The ", so the highlighted phrase
// and the rest of the sentence sit on that row in their own colours; the next column-5 line starts
// a new row.
constexpr FlowLine kEquation[] = {
    {palette::kText, 5, "Software projects are notoriously late and over budget, and most of the"},
    {palette::kText, 5, "blame lies with the way they are planned: by guesswork. A manager asks"},
    {palette::kText, 5, "around, adds a margin for safety, doubles it for luck, and still finds"},
    {palette::kText, 5, "the schedule slipping month after month once the coding is under way."},
    {palette::kText, 5, "There is a better way. Effort, time, staff and size do not vary apart"},
    {palette::kText, 5, "from each other; they are tied together by a relationship that can be"},
    {palette::kText, 5, "measured. The "},
    {palette::kItem, kSameRow, "SOFTWARE EQUATION"},
    {palette::kText, kSameRow, " offers an orderly approach to estimating"},
    {palette::kText, 5, "in place of guesswork. It was developed in the late 1970s from a study"},
    {palette::kText, 5, "of over 800 very large projects carried out by many companies and"},
    {palette::kText, 5, "government agencies, and it represents the relationship observed between"},
    {palette::kText, 5, "time and effort (man-months) for systems of widely different sizes."},
    {palette::kText, 5, "Since then it has been refined with data on today's languages, such as"},
    {palette::kText, 5, "ADA, C and Pascal, and on projects built for 8, 16 and 32-bit computers,"},
    {palette::kText, 5, "so that it fits the way software is written now."},
};

// The columns climb by two, from 4 up to 20, so the list steps right one line at a time; the
// closing note drops back to column 16.
constexpr FlowLine kFeatures[] = {
    {palette::kItem, 2, "FEATURES:"},
    {palette::kText, 4, "Compare Development costs using different languages"},
    {palette::kText, 6, "Calculate the MANPOWER required to develop a product"},
    {palette::kText, 8, "Software Development, Measurement of Performance"},
    {palette::kText, 10, "Measure your individual or companies PRODUCTIVITY"},
    {palette::kText, 12, "Calculate your organizations TECHNOLOGY CONSTANT"},
    {palette::kText, 14, "Menu driven and single stroke commands"},
    {palette::kText, 16, "Evaluate programmer PRODUCTIVITY"},
    {palette::kText, 18, "Project Scheduling"},
    {palette::kText, 20, "Cost Estimating"},
    {palette::kNote, 16, "See Instruction Manual for complete Details"},
};

}  // namespace

// The order here is the order of the help menu and of the page ring. Each label starts with ")"
// because DrawHelpItems puts the page digit one column to its left: page 1 shows "1" at row 8,
// column 19, and its label from column 20. ShowHelpPage pads the title with titleColumn - 1
// spaces, so 34 starts the title in column 34. Pages 3 and 4 share one title. The last page starts
// at row 7, not 6. constinit has the whole array built before any code runs.
constinit const std::array<HelpPage, kHelpPageCount> kHelpPages{{
    {") KOVADRIN", 34, "KOVADRIN", 6, kIntroduction},
    {") A Word of Caution", 32, "A Word of Caution", 6, kNotice},
    {") Definitions - Alphanumeric & Menu Driven", 35, "Definitions", 6, kMenuDefinitions},
    {") Definitions - Single Stroke", 35, "Definitions", 6, kStrokeDefinitions},
    {") The Software Equation", 30, "The Software Equation", 6, kEquation},
    {") Planning your Software Project", 33, "Using KOVADRIN", 7, kFeatures},
}};
