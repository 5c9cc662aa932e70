// SPDX-License-Identifier: MIT
#pragma once

// The colours of the workbench's screens, named by the part they play. Each is a PC colour.
namespace palette {

inline constexpr int kKey = 14;          // yellow: menu keys and the title
inline constexpr int kPrompt = 14;       // yellow: prompts
inline constexpr int kText = 14;         // yellow: the running text of help pages
inline constexpr int kItem = 11;         // light cyan: menu items, subtitles, help terms
inline constexpr int kDescription = 12;  // light red: descriptions and column headers
inline constexpr int kValue = 15;        // bright white: the figures worked out
inline constexpr int kFrame = 9;         // light blue: the main menu's frames
inline constexpr int kHeading = 13;      // light magenta: help page titles, the splash rule
inline constexpr int kNote = 10;         // light green: the splash frame and notes

inline constexpr int kBackground = 0;  // black: behind every text
inline constexpr int kBorder = 1;      // blue: the border, and the first set-up's background

}  // namespace palette
