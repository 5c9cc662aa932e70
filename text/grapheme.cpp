// SPDX-License-Identifier: MIT
#include "text/grapheme.h"

#ifndef KIT_WITHOUT_UTF8PROC
#include <utf8proc.h>
#endif

#include <cstdint>
#include <optional>
#include <string>

#include "text/cp437.h"

namespace {

constexpr char kUnknownCharacter = '?';

// Covers the C0 codes, DEL and the C1 codes; it is marked unused because only the utf8proc build
// calls it.
[[maybe_unused]] bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

// Code points below 0x80, control codes included, keep their value; anything else is a reverse
// table lookup or '?'.
char Cp437CodeOf(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  const std::optional<std::uint8_t> code = Cp437FromUnicode(codePoint);
  return code ? static_cast<char>(*code) : kUnknownCharacter;
}

}  // namespace

#ifdef KIT_WITHOUT_UTF8PROC
// Without utf8proc nothing joins, so each code point is a character of its own.
bool Grapheme::JoinedBy(char32_t) const {
  return false;
}
#else
bool Grapheme::JoinedBy(char32_t next) const {
  if (IsControl(codePoints_[0]) || IsControl(next)) return false;
  // The break rules need the state of every step from the start of the character.
  utf8proc_int32_t state = 0;
  // Replays the break rules over each pair of kept code points to rebuild the state that the test
  // of the next point depends on.
  for (std::size_t i = 1; i < count_; ++i)
    utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(codePoints_[i - 1]),
                                     static_cast<utf8proc_int32_t>(codePoints_[i]), &state);
  // No break between the last kept point and the next means that the next point joins this
  // character.
  return !utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(codePoints_[count_ - 1]),
                                           static_cast<utf8proc_int32_t>(next), &state);
}
#endif

void Grapheme::Add(char32_t next) {
  // Once kKept points are held, further ones are dropped and only flagged, so Cp437Code gives '?'.
  if (count_ == kKept) {
    overlong_ = true;
    return;
  }
  codePoints_[count_++] = next;
}

#ifdef KIT_WITHOUT_UTF8PROC
char Grapheme::Cp437Code() const {
  return overlong_ ? kUnknownCharacter : Cp437CodeOf(codePoints_[0]);
}
#else
char Grapheme::Cp437Code() const {
  if (overlong_) return kUnknownCharacter;
  if (count_ == 1 && codePoints_[0] < 0x80) return static_cast<char>(codePoints_[0]);
  // Composed (NFC): decomposed and put in canonical order, then joined again. (A single code
  // point may change too: the Angstrom sign is the letter Å.)
  std::string bytes;
  for (std::size_t i = 0; i < count_; ++i) AppendUtf8(bytes, codePoints_[i]);
  constexpr auto kOptions = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
  // utf8proc_decompose returns the length it needs even when that is more than the buffer holds,
  // so the check below rejects both errors and overflow.
  std::array<utf8proc_int32_t, 4 * kKept> decomposed{};
  const utf8proc_ssize_t length =
      utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                         static_cast<utf8proc_ssize_t>(bytes.size()), decomposed.data(),
                         static_cast<utf8proc_ssize_t>(decomposed.size()), kOptions);
  if (length <= 0 || length > static_cast<utf8proc_ssize_t>(decomposed.size()))
    return kUnknownCharacter;
  // Composes in place in the same buffer and returns the new length; only a result of exactly one
  // code point can be a code page character, as "e" plus U+0301 composes to U+00E9.
  const utf8proc_ssize_t composed =
      utf8proc_normalize_utf32(decomposed.data(), length,
                               static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (composed != 1) return kUnknownCharacter;
  return Cp437CodeOf(static_cast<char32_t>(decomposed[0]));
}
#endif
