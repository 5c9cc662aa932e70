// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>

// One character as a reader sees it: a base code point and what joins it (combining marks,
// joiners, emoji modifiers), as Unicode's extended grapheme clusters group them. It becomes one
// code page 437 code: composed first (NFC), so "e" and a combining acute accent is "é" (130);
// a character the code page lacks is "?", never nothing.
class Grapheme {
 public:
  // Kept code points: more than any character of the code page decomposes into, so a longer
  // character is "?" whatever follows.
  static constexpr std::size_t kKept = 8;

  explicit Grapheme(char32_t first) { Add(first); }

  // Whether the code point continues this character rather than starting the next one. A
  // control code is always a character of its own (so CR LF stays two).
  bool JoinedBy(char32_t next) const;
  void Add(char32_t next);
  // The code page 437 code of the character: ASCII (control codes included) as itself.
  char Cp437Code() const;

 private:
  std::array<char32_t, kKept> codePoints_{};
  std::size_t count_ = 0;
  bool overlong_ = false;  // more code points came than are kept
};
