// SPDX-License-Identifier: MIT
#pragma once

// The location numbers that failures report: each operation of the workbench belongs to one,
// and several share a number.
namespace location_number {

// Start-up's setting of the state; EnterText, UpperCase and DrawBox.
inline constexpr int kStartUpState = 0;
// EnterNumber, WaitForSpace, Log10, TimedPause and the splash; the first screen set-up.
inline constexpr int kWaitsAndFigures = 2280;
// The screen set-up from the second SelectTextScreen to SetWidth.
inline constexpr int kScreenSetUp = 7;
// The ClearView of the screen set-up.
inline constexpr int kScreenClear = 10;
// Placing and writing the title's first row.
inline constexpr int kTitle = 11;
// Placing the cursor for the title's second row.
inline constexpr int kSubtitlePlace = 12;
// The colour of the title's second row.
inline constexpr int kSubtitleColour = 121;
// The title's second row, the bottom line and the main menu's text view.
inline constexpr int kSubtitle = 122;
// The ClearView of MainMenuRedraw.
inline constexpr int kMainMenuClear = 20;
// The rest of the main menu, and the whole calculation screen.
inline constexpr int kMainMenu = 124;
// The help menu, up to the clearing that opens the first page.
inline constexpr int kHelpMenu = 40;
// The help pages, the language, quantity, report and letterhead screens.
inline constexpr int kScreens = 42;

}  // namespace location_number
