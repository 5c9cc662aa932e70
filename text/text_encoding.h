// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How text crosses the boundary with the user's system. The programs think in code page 437;
// the system speaks the charset of its locale. In a UTF-8 locale text leaves as UTF-8 and
// enters as UTF-8 when it is valid UTF-8; in any other locale the bytes are code page 437 as
// they are. ASCII is the same bytes under every rule.
enum class TextEncoding { kCp437, kUtf8 };

// What starts a run of UTF-8 bytes: a whole character (its code point and length in bytes);
// the beginning of one that the bytes end inside (a stream waits for more); or no valid UTF-8
// (a stray continuation byte, a sequence broken off, an overlong form, a surrogate, a code
// point beyond U+10FFFF), of which one byte is to be skipped.
struct Utf8Start {
  enum class Kind { kCharacter, kIncomplete, kInvalid };
  Kind kind;
  char32_t codePoint;
  std::size_t length;
};

// The start of the bytes, which must not be empty.
Utf8Start FirstUtf8Character(std::string_view bytes);

// The encoding for a locale's charset name, as nl_langinfo(CODESET) gives it.
TextEncoding EncodingOfCodeset(std::string_view codeset);

// The encoding of the locale the environment asks for. The charset follows LC_CTYPE alone, so a
// locale category that names a locale the system lacks (LC_TIME=xx_XX) changes nothing. When
// even LC_CTYPE's locale is missing, a UTF-8 or utf8 ending on the first of LC_ALL, LC_CTYPE
// and LANG that is set decides. The program stays in the C locale, so numbers are still written
// and read with a point.
TextEncoding LocaleTextEncoding();

// Code page 437 text as bytes in the encoding: codes 0 to 127 stay as they are (control codes
// included), codes 128 to 255 become their UTF-8 characters.
std::string EncodeText(std::string_view cp437Text, TextEncoding encoding);

// The encoding that bytes from the system are read in: UTF-8 when the locale is UTF-8 and the
// bytes are valid UTF-8 as a whole, else code page 437 (so files of older versions read the
// same).
TextEncoding EncodingOfBytes(std::string_view bytes, TextEncoding locale);

// The bytes without the UTF-8 byte order mark that some editors put at the start of a UTF-8
// file; a mark of the encoding, not a character of the text.
std::string_view WithoutByteOrderMark(std::string_view bytes, TextEncoding encoding);

// Bytes in the encoding as code page 437 text. A character is composed first (NFC: "e" and a
// combining accent is "é"); a character the code page cannot hold, and a byte that does not
// belong to valid UTF-8, becomes "?".
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

// Bytes from the system as code page 437 text, in the encoding EncodingOfBytes picks.
inline std::string ReadText(std::string_view bytes, TextEncoding locale) {
  return DecodeText(bytes, EncodingOfBytes(bytes, locale));
}

// UTF-8 text as a JSON string: in quotes, with quotes, backslashes and control bytes escaped.
std::string JsonString(std::string_view utf8);
