// SPDX-License-Identifier: MIT
#include "text/text_encoding.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr TextEncoding kCp437 = TextEncoding::kCp437;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;

// Matching ignores case and the hyphen, as "utf8" shows; every other charset, the empty name
// included, gives code page 437.
TEST(EncodingOfCodeset, OnlyAUtf8CharsetGivesUtf8) {
  EXPECT_EQ(EncodingOfCodeset("UTF-8"), kUtf8);
  EXPECT_EQ(EncodingOfCodeset("utf8"), kUtf8);
  for (const char* other : {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "", "UTF-16"})
    EXPECT_EQ(EncodingOfCodeset(other), kCp437) << other;
}

// Bytes below 128 pass unchanged under both encodings; only higher codes change, and only under
// UTF-8, where 0x81 becomes "ü" and 0xda becomes "┌".
TEST(EncodeText, Utf8GivesEachCodeItsCharacterAndLeavesAsciiAlone) {
  // Quotes, CR LF, form feed, an escape sequence, tab, DEL and code 1 together, so any rewriting
  // of a control byte would show.
  const std::string ascii = "\"Acme, Inc.\"\r\n\f\x1b[2J\t\x7f\x01";
  EXPECT_EQ(EncodeText(ascii, kUtf8), ascii);
  EXPECT_EQ(EncodeText(ascii, kCp437), ascii);
  EXPECT_EQ(EncodeText("M\x81ller & S\x94hne", kUtf8), "Müller & Söhne");
  EXPECT_EQ(EncodeText("\xda\xc4\xbf\xb3\xc0\xd9", kUtf8), "┌─┐│└┘");
  EXPECT_EQ(EncodeText("\xe1\xfd\xff", kUtf8), "ß²\u00a0");
  EXPECT_EQ(EncodeText("M\x81ller \xda", kCp437), "M\x81ller \xda");
}

// A single invalid byte anywhere keeps the whole text as raw bytes; valid UTF-8 that the code page
// lacks becomes one '?' per character as a reader sees it, after combining marks are composed onto
// their letter.
TEST(ReadText, ValidUtf8IsReadAsUtf8OnlyInAUtf8Locale) {
  const struct {
    const char* what;
    std::string bytes;
    TextEncoding locale;
    std::string text;
  } cases[] = {
      {"UTF-8 in a UTF-8 locale", "Müller & Söhne", kUtf8, "M\x81ller & S\x94hne"},
      {"UTF-8 in another locale stays bytes", "Müller", kCp437, "M\xc3\xbcller"},
      {"code page 437 bytes are not UTF-8", "M\x81ller \xda\xc4\xbf", kUtf8,
       "M\x81ller \xda\xc4\xbf"},
      {"one stray byte makes the whole text code page 437", "Müller \x81", kUtf8,
       "M\xc3\xbcller \x81"},
      {"a sequence cut short", "ab\xc3", kUtf8, "ab\xc3"},
      {"an overlong form", "\xc0\xaf", kUtf8, "\xc0\xaf"},
      {"a surrogate", "\xed\xa0\x80", kUtf8, "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", kUtf8, "\xf4\x90\x80\x80"},
      {"characters the code page lacks become one ? each", "日本 café € ã 😀", kUtf8,
       "?? caf\x82 ? ? ?"},
      {"a letter and its combining marks are composed first", "e\u0301te\u0301 Dvor\u030ca\u0301k",
       kUtf8, "\x82t\x82 Dvo?\xa0k"},
      {"a character of several code points is one ?", "👍🏽 🇩🇪 q\u0301", kUtf8, "? ? ?"},
      {"control codes stay themselves", "a\r\n\x1b\x7f\f", kUtf8, "a\r\n\x1b\x7f\f"},
      {"C1 controls are no code page 437 characters",
       "a\xc2\x9b"
       "b",
       kUtf8, "a?b"},
      {"box drawing comes back to its codes", "┌─┐", kUtf8, "\xda\xc4\xbf"},
  };
  // The case's description goes with each failure, since all cases share one test.
  for (const auto& c : cases) EXPECT_EQ(ReadText(c.bytes, c.locale), c.text) << c.what;
}

// Round trip over codes 1 to 255 in both encodings; code 0 is left out.
TEST(ReadText, EveryCodeComesBackFromWhatEncodeTextWrote) {
  std::string every;
  // Builds one text that holds each code once, in order.
  for (int code = 1; code < 256; ++code) every += static_cast<char>(code);
  for (const TextEncoding locale : {kCp437, kUtf8})
    EXPECT_EQ(ReadText(EncodeText(every, locale), locale), every);
}

// Sets locale variables for one test (nullptr removes one) and puts them back afterwards.
class ScopedLocaleVariables {
 public:
  // The four arguments pair by position with kNames; an empty optional removes that variable.
  ScopedLocaleVariables(std::optional<std::string> all, std::optional<std::string> ctype,
                        std::optional<std::string> lang, std::optional<std::string> time) {
    const std::optional<std::string> values[] = {all, ctype, lang, time};
    // Saves the old values in the same order as kNames, so the destructor puts each variable back.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      const char* old = getenv(kNames[i]);
      // Keeps an unset variable apart from an empty one: a null getenv is saved as nullopt, and
      // restoring it removes the variable again.
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      Set(kNames[i], values[i]);
    }
  }
  ~ScopedLocaleVariables() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], saved_[i]);
  }

 private:
  // This order must match the constructor's parameters and its values array.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG", "LC_TIME"};
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::optional<std::string>> saved_;
};

// The cases show LC_ALL over LC_CTYPE over LANG, LC_TIME ignored, an empty value treated as unset,
// and a charset taken from the locale's name even when the locale itself is unknown.
TEST(LocaleTextEncoding, FollowsTheCharacterTypeCategoryAlone) {
  const std::nullopt_t unset = std::nullopt;
  const struct {
    const char* what;
    std::optional<std::string> all, ctype, lang, time;
    TextEncoding encoding;
  } cases[] = {
      {"a UTF-8 locale", unset, unset, "C.UTF-8", unset, kUtf8},
      {"an unknown time locale changes nothing", unset, unset, "C.UTF-8", "xx_XX", kUtf8},
      {"LC_CTYPE decides over LANG", unset, "C", "C.UTF-8", unset, kCp437},
      {"LC_ALL decides over both", "C", "C.UTF-8", "C.UTF-8", unset, kCp437},
      {"the C locale", unset, unset, unset, unset, kCp437},
      {"an unknown locale named UTF-8", unset, "UTF-8", "C", unset, kUtf8},
      {"an unknown locale whose name ends in utf8", unset, unset, "xx_XX.utf8", unset, kUtf8},
      {"with a modifier", "xx_XX.UTF-8@euro", unset, unset, unset, kUtf8},
      {"an unknown locale of another charset", "xx_XX.ISO-8859-1", unset, "C.UTF-8", unset, kCp437},
      {"an empty variable counts as unset", "", "UTF-8", unset, unset, kUtf8},
  };
  for (const auto& c : cases) {
    // Scoped to one case: the destructor restores the variables before the next case sets its own,
    // so cases do not leak into one another.
    const ScopedLocaleVariables variables(c.all, c.ctype, c.lang, c.time);
    EXPECT_EQ(LocaleTextEncoding(), c.encoding) << c.what;
  }
}

TEST(DecodeText, BytesThatAreNotUtf8BecomeOneQuestionMarkEach) {
  EXPECT_EQ(DecodeText("a\x81\xc3z\xe2\x94", kUtf8), "a??z??");
  EXPECT_EQ(DecodeText("a\x81\xc3z", kCp437), "a\x81\xc3z");
}

TEST(JsonString, EscapesQuotesBackslashesAndControlBytesOnly) {
  const struct {
    std::string_view text;
    std::string_view json;
  } kCases[] = {
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\DOS)", R"("C:\\DOS")"},
      {"\x01\t\n\x1f ", R"("\u0001\u0009\u000a\u001f ")"},
      {"\xe2\x94\x8c\x7f", "\"\xe2\x94\x8c\x7f\""},  // UTF-8 and DEL pass as they are
  };
  // Each failure shows the input text.
  for (const auto& c : kCases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace
