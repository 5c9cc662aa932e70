// SPDX-License-Identifier: MIT
#include "devices/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ports/keys.h"

namespace {

using std::chrono::milliseconds;

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\" + std::to_string(c) + " ";
    }
  }
  return out;
}

std::vector<std::string> Keys(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey().text);
  return keys;
}

std::vector<std::string> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.Quiet(KeyDecoder::kEscapeDelay);
  return Keys(decoder);
}

std::string Ch(int code) {
  return std::string(1, static_cast<char>(code));
}
std::string Ext(int scan) {
  return key::Extended(scan);
}

TEST(KeyDecoder, TurnsTerminalInputIntoPcKeystrokes) {
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      // Plain keys and control keys.
      {"aZ 9~", {"a", "Z", " ", "9", "~"}},
      {"\r", {Ch(13)}},
      {"\n", {Ch(13)}},
      {"\x7f", {Ch(8)}},
      {"\b", {Ch(8)}},
      {"\t", {Ch(9)}},
      {"\x03\x13", {Ch(3), Ch(19)}},
      {std::string(1, '\0'), {Ext(3)}},
      // Cursor keys in normal and application mode.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      // Home and End in all their forms.
      {"\x1b[H\x1bOH\x1b[1~\x1b[7~", {Ext(71), Ext(71), Ext(71), Ext(71)}},
      {"\x1b[F\x1bOF\x1b[4~\x1b[8~", {Ext(79), Ext(79), Ext(79), Ext(79)}},
      // With modifiers: Ctrl, Shift (same as plain on a PC), Alt, Ctrl+Shift (Ctrl wins).
      {"\x1b[1;5D\x1b[1;5C", {Ext(key::kCtrlLeft), Ext(key::kCtrlRight)}},
      {"\x1b[1;5F\x1b[1;5H", {Ext(key::kCtrlEnd), Ext(key::kCtrlHome)}},
      {"\x1b[1;2D\x1b[1;3D\x1b[1;6C", {Ext(75), Ext(155), Ext(key::kCtrlRight)}},
      {"\x1bO5D", {Ext(key::kCtrlLeft)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ext(82), Ext(83), Ext(73), Ext(81)}},
      {"\x1b[3;5~", {Ext(147)}},
      // Function keys: xterm, rxvt and the Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"\x1b[11~\x1b[14~\x1b[15~\x1b[17~\x1b[21~", {Ext(59), Ext(62), Ext(63), Ext(64), Ext(68)}},
      {"\x1b[23~\x1b[24~", {Ext(133), Ext(134)}},
      {"\x1b[[A\x1b[[E", {Ext(59), Ext(63)}},
      {"\x1b[1;2P\x1b[15;5~\x1b[24;3~", {Ext(84), Ext(98), Ext(140)}},
      {"\x1b[Z", {Ext(15)}},
      // Unknown sequences vanish whole, and the keys after them still count.
      {"\x1b[201~x", {"x"}},
      {"\x1b[?1;2cq", {"q"}},
      {"\x1b[<0;10;5Mw", {"w"}},
      {"\x1b[16~\x1b[99~\x1b[2 qk", {"k"}},
      {"\x1bOxz", {"z"}},
      // Terminal replies nobody asked for, and sequences for a terminal rather than keys.
      {"\x1b]11;rgb:0000/0000/0000\x1b\\x", {"x"}},
      {"\x1b]10;rgb:ffff/ffff/ffff\ay", {"y"}},
      {"\x1bP1+r436f=323536\x1b\\z", {"z"}},
      {"\x1b_Gi=1;OK\x1b\\w", {"w"}},
      {"\x1b[12;40Rv", {"v"}},  // a cursor position report
      {"\x1b(Bq\x1b#8r\x1b\\s\x1b=t", {"q", "r", "s", "t"}},
      {"\x1b\xc3\xa9u", {"u"}},  // Alt with a key the PC has no Alt form of
      // Escape: alone; before a control key; Alt with a letter, a digit, Backspace, Enter,
      // Tab, Escape itself and keys sent as sequences.
      {"\x1b", {Ch(27)}},
      {"\x1b\x03", {Ch(27), Ch(3)}},
      {"\x1bq\x1bL\x1b"
       "1\x1b"
       "0",
       {Ext(16), Ext(38), Ext(120), Ext(129)}},
      {"\x1b\x7f\x1b\b", {Ext(14), Ext(14)}},
      {"\x1b\r\x1b\t", {Ext(28), Ext(165)}},
      {"\x1b\x1b", {Ext(1)}},
      {"\x1b\x1bx", {Ext(1), "x"}},
      {"\x1b\x1b[A\x1b\x1bOD\x1b\x1b[3~", {Ext(152), Ext(155), Ext(163)}},
      // Typed characters come back as their code page 437 codes, composed first; one the code
      // page lacks, and a byte that is not UTF-8, is "?".
      {"\xc3\xa9\xc3\x87\xc2\xa3\xc3\x9f", {Ch(130), Ch(128), Ch(156), Ch(225)}},
      {"\xe2\x94\x8c", {Ch(218)}},
      {"e\xcc\x81n\xcc\x83"
       "A\xcc\x8a",
       {Ch(130), Ch(164), Ch(143)}},
      {"\xe2\x84\xab", {Ch(143)}},  // the Angstrom sign is the letter Å
      {"Dvo\xc5\x99\xc3\xa1k \xc5\x81 \xe2\x82\xac"
       "5",
       {"D", "v", "o", "?", Ch(160), "k", " ", "?", " ", "?", "5"}},
      {"q\xcc\x81", {"?"}},
      {"\xc3\xa3\xe2\x82\xac\xf0\x9f\x98\x80x", {"?", "?", "?", "x"}},
      {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", {"?", "?"}},
      {"\xe6\x97\xa5\xe6\x9c\xac", {"?", "?"}},
      {"\xff\x80y", {"?", "?", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << Printable(c.bytes);
}

// A mark joins its letter while the letter's keystroke still waits, however the bytes are cut;
// once the letter has been taken, the mark is a character of its own, which the code page
// lacks. A letter followed by any number of marks stays one keystroke, and memory stays small.
TEST(KeyDecoder, CombiningMarksJoinTheCharacterStillWaiting) {
  KeyDecoder decoder;
  decoder.Feed("e");
  decoder.Feed("\xcc");
  decoder.Feed("\x81");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{Ch(130)});
  decoder.Feed("\xcc\x81");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{"?"});

  std::string zalgo = "a";
  for (int mark = 0; mark < 10000; ++mark) zalgo += "\xcc\x81";
  decoder.Feed(zalgo + "b");
  EXPECT_EQ(Keys(decoder), (std::vector<std::string>{"?", "b"}));
}

// Escape with the keys that used to erase a whole entry: Alt+Backspace and Alt+Escape wait no
// longer than a lone Escape does, and never become Escape.
TEST(KeyDecoder, EscapeBeforeAKeyIsNeverTheEscapeKey) {
  for (const std::string bytes : {"\x1b\x7f", "\x1b\x1b", "\x1b]11;rgb:0/0/0\x1b\\"}) {
    KeyDecoder decoder;
    decoder.Feed(bytes);
    decoder.Quiet(KeyDecoder::kEscapeDelay);
    for (const std::string& key : Keys(decoder))
      EXPECT_NE(key, Ch(key::kEscape)) << Printable(bytes);
    EXPECT_EQ(decoder.PendingBytes(), 0u) << Printable(bytes);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheQuietTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.QuietLimit().has_value());
  decoder.Quiet(milliseconds(49));
  EXPECT_FALSE(decoder.HasKey());
  decoder.Quiet(milliseconds(50));
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{Ch(27)});
  EXPECT_FALSE(decoder.QuietLimit().has_value());
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
  KeyDecoder decoder;
  const std::string bytes = "\x1b[1;5D\xc3\xa9\x1bOP";
  for (char byte : bytes) {
    decoder.Quiet(milliseconds(10));
    decoder.Feed(std::string(1, byte));
  }
  EXPECT_EQ(Keys(decoder), (std::vector<std::string>{Ext(key::kCtrlLeft), Ch(130), Ext(59)}));
}

TEST(KeyDecoder, CutOffSequenceIsDroppedNeverTakenForEscape) {
  for (const std::string partial : {"\x1b[", "\x1b[1;5", "\x1bO", "\xc3"}) {
    KeyDecoder decoder;
    decoder.Feed(partial);
    decoder.Quiet(KeyDecoder::kEscapeDelay);
    EXPECT_FALSE(decoder.HasKey()) << Printable(partial);
    EXPECT_FALSE(decoder.QuietLimit().has_value()) << Printable(partial);
    decoder.Feed("a");
    EXPECT_EQ(Keys(decoder), std::vector<std::string>{"a"}) << Printable(partial);
  }
}

TEST(KeyDecoder, ClearDropsKeysAndPartialInput) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[1;");
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("5D");  // the rest of the dropped sequence reads as plain keys
  EXPECT_EQ(Keys(decoder), (std::vector<std::string>{"5", "D"}));
}

// Keystrokes with a "+" before each pasted one.
std::vector<std::string> MarkedKeys(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  while (decoder.HasKey()) {
    const Keystroke keystroke = decoder.TakeKey();
    keys.push_back((keystroke.pasted ? "+" : "") + keystroke.text);
  }
  return keys;
}

TEST(KeyDecoder, BracketedPasteGivesPastedCharactersWithoutControls) {
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"\x1b[200~ab\r\ncd\x1b[201~e\r", {"+a", "+b", "+c", "+d", "e", Ch(13)}},
      // Tab, Ctrl-C, Delete and Escape are dropped; the rest of a sequence is only text.
      {"\x1b[200~\t\x03\x7f\x1b[Ax\x1b[201~", {"+[", "+A", "+x"}},
      // The glyph of code 1 cannot be typed: code 1 is Ctrl-A.
      {"\x1b[200~\xc3\xa9\xe2\x98\xba!\x1b[201~", {"+" + Ch(130), "+?", "+!"}},
      {"\x1b[200~e\xcc\x81\x1b[201~", {"+" + Ch(130)}},
      {"\x1b[200~\x1b[201~\x1b[A", {Ext(key::kUp)}},
  };
  for (const auto& c : cases) {
    KeyDecoder whole;
    whole.Feed(c.bytes);
    EXPECT_EQ(MarkedKeys(whole), c.keys) << Printable(c.bytes);
    KeyDecoder byteByByte;
    for (char byte : c.bytes) byteByByte.Feed(std::string(1, byte));
    EXPECT_EQ(MarkedKeys(byteByByte), c.keys) << Printable(c.bytes);
  }
}

TEST(KeyDecoder, PasteWithoutItsEndMarkerEndsAfterAQuietTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[200~ab");
  EXPECT_EQ(decoder.QuietLimit(), KeyDecoder::kPasteDelay);
  decoder.Quiet(KeyDecoder::kEscapeDelay);
  decoder.Feed("c");
  decoder.Quiet(KeyDecoder::kPasteDelay);
  EXPECT_FALSE(decoder.QuietLimit().has_value());
  decoder.Feed("d\r");
  EXPECT_EQ(MarkedKeys(decoder), (std::vector<std::string>{"+a", "+b", "+c", "d", Ch(13)}));
}

TEST(KeyDecoder, OverlongSequenceIsSwallowedWithoutBeingKept) {
  const std::string body = "\x1b[" + std::string(KeyDecoder::kMaxSequence, '1');
  // In one piece, in any case: no key is this long.
  EXPECT_EQ(Decode(body + "~a"), std::vector<std::string>{"a"});
  EXPECT_EQ(Decode("\x1bO" + std::string(KeyDecoder::kMaxSequence, '5') + "Pb"),
            std::vector<std::string>{"b"});

  // A mebibyte of an unterminated sequence, read as a terminal delivers it.
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  const std::string chunk(4096, ';');
  for (int read = 0; read < 256; ++read) {
    decoder.Feed(chunk);
    ASSERT_LE(decoder.PendingBytes(), KeyDecoder::kMaxSequence) << read;
  }
  decoder.Feed("~a");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{"a"});

  // Broken off by a control key, which still counts.
  decoder.Feed(body + ";;\r");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{Ch(13)});

  // An escape sequence with too many intermediate bytes, in pieces.
  decoder.Feed("\x1b");
  for (int read = 0; read < 4; ++read) decoder.Feed(std::string(KeyDecoder::kMaxSequence, ' '));
  decoder.Feed("(Bd");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{"d"});

  // A control string of a mebibyte, up to its BEL or ESC \\.
  for (const std::string end : {"\a", "\x1b\\"}) {
    decoder.Feed("\x1b]");
    for (int read = 0; read < 256; ++read) {
      decoder.Feed(chunk);
      ASSERT_LE(decoder.PendingBytes(), KeyDecoder::kMaxSequence) << read;
    }
    decoder.Feed(end + "c");
    EXPECT_EQ(Keys(decoder), std::vector<std::string>{"c"}) << Printable(end);
  }
}

TEST(KeyDecoder, KeysWaitingAreCapped) {
  KeyDecoder decoder;
  decoder.Feed(std::string(KeyDecoder::kMaxKeys + 100, 'k'));
  EXPECT_EQ(Keys(decoder).size(), KeyDecoder::kMaxKeys);
  decoder.Feed("z");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{"z"});
}

}  // namespace
