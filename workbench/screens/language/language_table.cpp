// SPDX-License-Identifier: MIT
#include "screens/language/language_table.h"

#include <array>

namespace {

// The constant of the entry chosen becomes LanguageConstant. An entry with digit 0 is chosen by
// its letter alone; the others need the digit struck at their letter's sub-menu.
constexpr std::array<Language, 15> kLanguages{{
    {'A', 0, "  ADA  ", "  ADA  ", 4.5f},
    {'B', '1', " CB86 ", " CB86 ", 8.0f},
    {'B', '2', "C BASIC", "a Compiled BASIC", 7.75f},
    {'B', '3', "BASICA", "an Interpretive BASIC ", 6.2f},
    {'C', '1', "AZTEC C ", "AZTEC C ", 7.5f},
    {'C', '2', "ECO-88 C", "ECO-88 C", 7.5f},
    {'C', '3', "LATICE C", "LATICE C", 7.5f},
    {'C', '4', "MICRO C", "MICRO C", 7.5f},
    {'F', 0, "FORTH", "FORTH", 9.25f},
    {'M', 0, "Modula", "Modula", 6.5f},
    {'O', '1', "COBOL", "COBOL", 3.5f},
    {'O', '2', "FORTRAN", "FORTRAN", 6.25f},
    {'O', '3', "Prolog", "Prolog", 6.2f},
    {'P', 0, "Pascal", "Pascal", 7.1f},
    {'X', 0, "Assembly", "Assembly", 2.5f},
}};

}  // namespace

std::optional<Language> FindLanguage(char letter, char digit) {
  // Each letter and digit pair appears once, so the first match is the only match.
  for (const Language& language : kLanguages)
    if (language.letter == letter && language.digit == digit) return language;
  // For B, C and O with digit 0 this is what makes TestLetter open their sub-menu.
  return std::nullopt;
}
