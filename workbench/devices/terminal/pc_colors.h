// SPDX-License-Identifier: MIT
#pragma once

// PC text colours as ANSI colours. The PC numbers its palette blue-green-red (1 blue, 4 red),
// ANSI red-green-blue (1 red, 4 blue): swapping the red and blue bits turns one into the
// other, and the intensity bit picks the bright forms. PC 6 (brown) is ANSI 3 (yellow).
constexpr int AnsiColor(int pcColor) {
  const int red = (pcColor >> 2) & 1;
  const int blue = pcColor & 1;
  return (pcColor & 0b1010) | (blue << 2) | red;
}

// SGR parameter of a foreground colour 0 to 15: 30 to 37, or 90 to 97 for the bright ones.
constexpr int ForegroundSgr(int pcColor) {
  const int ansi = AnsiColor(pcColor & 15);
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}

// SGR parameter of a background colour 0 to 15: 40 to 47, or 100 to 107 for a bright border.
constexpr int BackgroundSgr(int pcColor) {
  const int ansi = AnsiColor(pcColor & 15);
  return ansi < 8 ? 40 + ansi : 100 + ansi - 8;
}

// Foregrounds 16 to 31 are the colours 0 to 15 blinking.
constexpr bool Blinks(int foreground) {
  return foreground >= 16;
}

// On a terminal without colours, the colours that set text apart as the thing to act on or to
// read: yellow (menu keys and prompts), bright white (the figures worked out) and light
// magenta (headings). The others (menu items, descriptions, frames) are plain text.
constexpr bool StandsOutWithoutColour(int pcColor) {
  const int color = pcColor & 15;
  return color == 14 || color == 15 || color == 13;
}
