// SPDX-License-Identifier: MIT
#include "text/text_encoding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/cp437.h"
#include "text/grapheme.h"

// Lead bytes C0, C1, F5 to FF and bare continuation bytes are invalid at once; only the lead is
// read for ASCII.
Utf8Start FirstUtf8Character(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes.front());
  if (lead < 0x80) return {Utf8Start::Kind::kCharacter, lead, 1};
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return {Utf8Start::Kind::kInvalid, 0, 1};
  }
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and 0x07
  // for four.
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // The input ends inside the sequence, so the length reports how many bytes were seen, for a
    // stream to keep.
    if (i == bytes.size()) return {Utf8Start::Kind::kIncomplete, 0, i};
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    // A byte that is not a continuation breaks the sequence; only the lead is skipped, so that
    // byte is read again as a start.
    if ((next & 0xC0) != 0x80) return {Utf8Start::Kind::kInvalid, 0, 1};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // The smallest code point that needs each length: anything below is an overlong form.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // For example E0 80 80 decodes to 0, below 0x800; ED A0 80 gives the surrogate 0xD800; and F4 90
  // 80 80 gives 0x110000, above the maximum.
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {Utf8Start::Kind::kInvalid, 0, 1};
  return {Utf8Start::Kind::kCharacter, codePoint, length};
}

namespace {

constexpr char kUnknownCharacter = '?';

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Start start = FirstUtf8Character(bytes);
    // An incomplete sequence at the end counts as invalid too, since these bytes are all there is.
    if (start.kind != Utf8Start::Kind::kCharacter) return false;
    bytes.remove_prefix(start.length);
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The encoding a locale's name asks for, read from the name alone: UTF-8 when its charset
// (what ends the name, before any "@modifier") is UTF-8 or utf8, as in "en_US.UTF-8",
// "C.utf8" or the bare "UTF-8" that some ssh clients send.
TextEncoding EncodingOfLocaleName(std::string_view name) {
  // Drops any "@modifier"; without one, find gives npos and the whole name stays.
  name = name.substr(0, name.find('@'));
  return EndsWithNoCase(name, "UTF-8") || EndsWithNoCase(name, "UTF8") ? TextEncoding::kUtf8
                                                                       : TextEncoding::kCp437;
}

}  // namespace

TextEncoding EncodingOfCodeset(std::string_view codeset) {
  // Only these four exact spellings count as UTF-8; any other charset is read as code page 437.
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8"
             ? TextEncoding::kUtf8
             : TextEncoding::kCp437;
}

TextEncoding LocaleTextEncoding() {
  // The empty name applies the environment's locale; nl_langinfo has to be read before the reset
  // below, because its answer belongs to the locale in force.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const TextEncoding encoding = EncodingOfCodeset(nl_langinfo(CODESET));
    // Back to the C locale, so number formatting is not changed by the user's locale.
    std::setlocale(LC_CTYPE, "C");
    return encoding;
  }
  // A locale the system does not have: its name still says the charset the user works in.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return EncodingOfLocaleName(value);
  }
  return TextEncoding::kCp437;
}

std::string EncodeText(std::string_view cp437Text, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) return std::string(cp437Text);
  std::string bytes;
  bytes.reserve(cp437Text.size());
  for (const char c : cp437Text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      bytes += c;
    } else {
      // Only codes 128 to 255 reach here and become their UTF-8 characters; bytes below 0x80 are
      // copied as they are.
      AppendGlyph(bytes, code);
    }
  }
  return bytes;
}

TextEncoding EncodingOfBytes(std::string_view bytes, TextEncoding locale) {
  // A single invalid byte anywhere makes the whole input read as code page 437.
  return locale == TextEncoding::kUtf8 && IsValidUtf8(bytes) ? TextEncoding::kUtf8
                                                             : TextEncoding::kCp437;
}

std::string_view WithoutByteOrderMark(std::string_view bytes, TextEncoding encoding) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is removed only when reading UTF-8; in code page 437 those three bytes are ordinary
  // characters.
  if (encoding == TextEncoding::kUtf8 && bytes.starts_with(kByteOrderMark))
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  std::optional<Grapheme> character;  // the one being read, until what follows tells its end
  while (!bytes.empty()) {
    const Utf8Start start = FirstUtf8Character(bytes);
    const bool whole = start.kind == Utf8Start::Kind::kCharacter;
    // An invalid or incomplete start consumes one byte, becomes '?', and also ends any character
    // being read.
    bytes.remove_prefix(whole ? start.length : 1);
    // A code point joins the pending character only when the break rules say so; otherwise the
    // pending one is emitted first. For example "e", U+0301, "x" gives "é" and then "x".
    if (whole && character && character->JoinedBy(start.codePoint)) {
      character->Add(start.codePoint);
      continue;
    }
    if (character) text += character->Cp437Code();
    character.reset();
    if (whole) {
      character.emplace(start.codePoint);
    } else {
      text += kUnknownCharacter;
    }
  }
  // The last character has nothing after it to end it, so it is emitted here.
  if (character) text += character->Cp437Code();
  return text;
}

std::string JsonString(std::string_view utf8) {
  std::string json = "\"";
  for (const char byte : utf8) {
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += byte;
    } else if (static_cast<unsigned char>(byte) < 0x20) {
      char escape[8];
      // A control byte is non-negative here, and its six-character escape plus the terminator fits
      // in the buffer of eight.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      json += escape;
    } else {
      json += byte;
    }
  }
  return json + '"';
}
