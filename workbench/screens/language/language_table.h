// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string_view>

// One language of the built-in table: chosen by a letter at the language menu and, where the
// letter opens a sub-menu, a digit there.
struct Language {
  char letter;
  char digit;  // 0 when the letter chooses the language by itself
  std::string_view name;
  std::string_view description;
  float constant;
};

// The table entry for a letter and digit, if there is one.
std::optional<Language> FindLanguage(char letter, char digit);
