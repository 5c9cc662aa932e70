#pragma once

// The colours of the workbench's screens, named by the part they play. Each is a PC colour.
namespace palette {

inline constexpr int kKey = 14;          // yellow: menu keys, prompts, the title
inline constexpr int kItem = 11;         // light cyan: menu items, subtitles, the splash notice
inline constexpr int kDescription = 12;  // light red: descriptions and column headers
inline constexpr int kValue = 15;        // bright white: the figures worked out
inline constexpr int kFrame = 9;         // light blue: the main menu's frames
inline constexpr int kHeading = 13;      // light magenta: help page titles, the splash rule
inline constexpr int kSplashFrame = 10;  // light green: the splash frame, help page notes

inline constexpr int kBlack = 0;  // the background
inline constexpr int kBlue = 1;   // the border, and the background of the first set-up

}  // namespace palette
