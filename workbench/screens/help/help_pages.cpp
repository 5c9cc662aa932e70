#include "help/help_pages.h"

namespace {

constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

constexpr HelpText kIntroduction[] = {
    {kLightRed, 26, "A Software Planning Tool"},
    {kYellow, 5, "KOVADRIN is built on the software equation, a method devised to forecast"},
    {kYellow, 5, "how much effort a given software project will take before it begins."},
};

constexpr HelpText kNotice[] = {
    {kYellow, 5, "KOVADRIN gives estimates, not guarantees. Its figures are only as good"},
    {kYellow, 5, "as the quantities you enter: the language constant, the efficiency of"},
    {kYellow, 5, "your programmers, the number of people and the size of the program."},
    {kYellow, 5, "Check every estimate against your own experience before you quote it"},
    {kYellow, 5, "to a customer, and keep a record of each finished project so that"},
    {kYellow, 5, "later estimates can be measured against real results."},
};

constexpr HelpText kMenuDefinitions[] = {
    {kLightCyan, 5, "ALPHANUMERIC"},
    {kYellow, 5, "An alphanumeric character is any one of the letters A to Z and a to z,"},
    {kYellow, 5, "the digits 0 to 9, the space, and the punctuation marks and other signs"},
    {kYellow, 5, "of the keyboard, such as . , ; : ' \" - / ( ) & # and $."},
    {kLightCyan, 5, "MENU DRIVEN"},
    {kYellow, 5, "Every step of KOVADRIN puts a menu on the screen. Each choice on a menu"},
    {kYellow, 5, "leads either to another menu or to an operation, such as a calculation"},
    {kYellow, 5, "or a printed report. Striking <RET> (the Return or Enter key) at any"},
    {kYellow, 5, "menu or operation backs you up to the menu you came from, so a series"},
    {kYellow, 5, "of <RET>'s backs you out of the workbench, one menu at a time, all the"},
    {kYellow, 5, "way to DOS."},
};

constexpr HelpText kStrokeDefinitions[] = {
    {kLightCyan, 5, "SINGLE STROKE"},
    {kYellow, 5, "A single-stroke entry shows a prompt with a blinking cursor after it;"},
    {kYellow, 5, "the prompt at the bottom of this page is one. Strike the character of"},
    {kYellow, 5, "the choice you want and it is taken at once, without <RET>, or strike"},
    {kYellow, 5, "<RET> alone to go back to the previous menu."},
    {kLightCyan, 5, "MULTI STROKE"},
    {kYellow, 5, "A multi-stroke entry shows a row of asterisks (*) where an alphanumeric"},
    {kYellow, 5, "text is wanted, or of pound signs (#) where a floating-point number is"},
    {kYellow, 5, "wanted, with the cursor on the first position. Type the entry over the"},
    {kYellow, 5, "row; when you strike a wrong key, BACKSPACE erases it."},
};

constexpr HelpText kEquation[] = {
    {kYellow, 5, "Software projects are notoriously late and over budget, and most of the"},
    {kYellow, 5, "blame lies with the way they are planned: by guesswork. A manager asks"},
    {kYellow, 5, "around, adds a margin for safety, doubles it for luck, and still finds"},
    {kYellow, 5, "the schedule slipping month after month once the coding is under way."},
    {kYellow, 5, "There is a better way. Effort, time, staff and size do not vary apart"},
    {kYellow, 5, "from each other; they are tied together by a relationship that can be"},
    {kYellow, 5, "measured. The ", false},
    {kLightCyan, 0, "SOFTWARE EQUATION", false},
    {kYellow, 0, " offers an orderly approach to estimating"},
    {kYellow, 5, "in place of guesswork. It was developed in the late 1970s from a study"},
    {kYellow, 5, "of over 800 very large projects carried out by many companies and"},
    {kYellow, 5, "government agencies, and it represents the relationship observed between"},
    {kYellow, 5, "time and effort (man-months) for systems of widely different sizes."},
    {kYellow, 5, "Since then it has been refined with data on today's languages, such as"},
    {kYellow, 5, "ADA, C and Pascal, and on projects built for 8, 16 and 32-bit computers,"},
    {kYellow, 5, "so that it fits the way software is written now."},
};

constexpr HelpText kFeatures[] = {
    {kYellow, 0, ""},
    {kLightCyan, 2, "FEATURES:"},
    {kYellow, 4, "Compare Development costs using different languages"},
    {kYellow, 6, "Calculate the MANPOWER required to develop a product"},
    {kYellow, 8, "Software Development, Measurement of Performance"},
    {kYellow, 10, "Measure your individual or companies PRODUCTIVITY"},
    {kYellow, 12, "Calculate your organizations TECHNOLOGY CONSTANT"},
    {kYellow, 14, "Menu driven and single stroke commands"},
    {kYellow, 16, "Evaluate programmer PRODUCTIVITY"},
    {kYellow, 18, "Project Scheduling"},
    {kYellow, 20, "Cost Estimating"},
    {kLightGreen, 16, "See Instruction Manual for complete Details"},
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
