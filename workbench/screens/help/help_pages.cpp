#include "screens/help/help_pages.h"

#include "model/screen/palette.h"

namespace {

constexpr ScreenText kIntroduction[] = {
    {6, 1, palette::kDescription, "                          A Software Planning Tool"},
    {7, 1, palette::kKey,
     "     KOVADRIN is built on the software equation, a method devised to forecast"},
    {8, 1, palette::kKey,
     "     how much effort a given software project will take before it begins."},
};

constexpr ScreenText kNotice[] = {
    {6, 1, palette::kKey,
     "     KOVADRIN gives estimates, not guarantees. Its figures are only as good"},
    {7, 1, palette::kKey,
     "     as the quantities you enter: the language constant, the efficiency of"},
    {8, 1, palette::kKey,
     "     your programmers, the number of people and the size of the program."},
    {9, 1, palette::kKey,
     "     Check every estimate against your own experience before you quote it"},
    {10, 1, palette::kKey,
     "     to a customer, and keep a record of each finished project so that"},
    {11, 1, palette::kKey, "     later estimates can be measured against real results."},
};

constexpr ScreenText kMenuDefinitions[] = {
    {6, 1, palette::kItem, "     ALPHANUMERIC"},
    {7, 1, palette::kKey,
     "     An alphanumeric character is any one of the letters A to Z and a to z,"},
    {8, 1, palette::kKey,
     "     the digits 0 to 9, the space, and the punctuation marks and other signs"},
    {9, 1, palette::kKey, "     of the keyboard, such as . , ; : ' \" - / ( ) & # and $."},
    {10, 1, palette::kItem, "     MENU DRIVEN"},
    {11, 1, palette::kKey,
     "     Every step of KOVADRIN puts a menu on the screen. Each choice on a menu"},
    {12, 1, palette::kKey,
     "     leads either to another menu or to an operation, such as a calculation"},
    {13, 1, palette::kKey,
     "     or a printed report. Striking <RET> (the Return or Enter key) at any"},
    {14, 1, palette::kKey,
     "     menu or operation backs you up to the menu you came from, so a series"},
    {15, 1, palette::kKey,
     "     of <RET>'s backs you out of the workbench, one menu at a time, all the"},
    {16, 1, palette::kKey, "     way to DOS."},
};

constexpr ScreenText kStrokeDefinitions[] = {
    {6, 1, palette::kItem, "     SINGLE STROKE"},
    {7, 1, palette::kKey,
     "     A single-stroke entry shows a prompt with a blinking cursor after it;"},
    {8, 1, palette::kKey,
     "     the prompt at the bottom of this page is one. Strike the character of"},
    {9, 1, palette::kKey,
     "     the choice you want and it is taken at once, without <RET>, or strike"},
    {10, 1, palette::kKey, "     <RET> alone to go back to the previous menu."},
    {11, 1, palette::kItem, "     MULTI STROKE"},
    {12, 1, palette::kKey,
     "     A multi-stroke entry shows a row of asterisks (*) where an alphanumeric"},
    {13, 1, palette::kKey,
     "     text is wanted, or of pound signs (#) where a floating-point number is"},
    {14, 1, palette::kKey,
     "     wanted, with the cursor on the first position. Type the entry over the"},
    {15, 1, palette::kKey, "     row; when you strike a wrong key, BACKSPACE erases it."},
};

constexpr ScreenText kEquation[] = {
    {6, 1, palette::kKey,
     "     Software projects are notoriously late and over budget, and most of the"},
    {7, 1, palette::kKey,
     "     blame lies with the way they are planned: by guesswork. A manager asks"},
    {8, 1, palette::kKey,
     "     around, adds a margin for safety, doubles it for luck, and still finds"},
    {9, 1, palette::kKey,
     "     the schedule slipping month after month once the coding is under way."},
    {10, 1, palette::kKey,
     "     There is a better way. Effort, time, staff and size do not vary apart"},
    {11, 1, palette::kKey,
     "     from each other; they are tied together by a relationship that can be"},
    {12, 1, palette::kKey, "     measured. The "},
    {12, 20, palette::kItem, "SOFTWARE EQUATION"},
    {12, 37, palette::kKey, " offers an orderly approach to estimating"},
    {13, 1, palette::kKey,
     "     in place of guesswork. It was developed in the late 1970s from a study"},
    {14, 1, palette::kKey,
     "     of over 800 very large projects carried out by many companies and"},
    {15, 1, palette::kKey,
     "     government agencies, and it represents the relationship observed between"},
    {16, 1, palette::kKey,
     "     time and effort (man-months) for systems of widely different sizes."},
    {17, 1, palette::kKey,
     "     Since then it has been refined with data on today's languages, such as"},
    {18, 1, palette::kKey,
     "     ADA, C and Pascal, and on projects built for 8, 16 and 32-bit computers,"},
    {19, 1, palette::kKey, "     so that it fits the way software is written now."},
};

constexpr ScreenText kFeatures[] = {
    {7, 1, palette::kItem, "  FEATURES:"},
    {8, 1, palette::kKey, "    Compare Development costs using different languages"},
    {9, 1, palette::kKey, "      Calculate the MANPOWER required to develop a product"},
    {10, 1, palette::kKey, "        Software Development, Measurement of Performance"},
    {11, 1, palette::kKey, "          Measure your individual or companies PRODUCTIVITY"},
    {12, 1, palette::kKey, "            Calculate your organizations TECHNOLOGY CONSTANT"},
    {13, 1, palette::kKey, "              Menu driven and single stroke commands"},
    {14, 1, palette::kKey, "                Evaluate programmer PRODUCTIVITY"},
    {15, 1, palette::kKey, "                  Project Scheduling"},
    {16, 1, palette::kKey, "                    Cost Estimating"},
    {17, 1, palette::kSplashFrame, "                See Instruction Manual for complete Details"},
};

}  // namespace

constinit const std::array<HelpPage, kHelpPageCount> kHelpPages{{
    {") KOVADRIN", 34, "KOVADRIN", kIntroduction},
    {") A Word of Caution", 32, "A Word of Caution", kNotice},
    {") Definitions - Alphanumeric & Menu Driven", 35, "Definitions", kMenuDefinitions},
    {") Definitions - Single Stroke", 35, "Definitions", kStrokeDefinitions},
    {") The Software Equation", 30, "The Software Equation", kEquation},
    {") Planning your Software Project", 33, "Using KOVADRIN", kFeatures},
}};
