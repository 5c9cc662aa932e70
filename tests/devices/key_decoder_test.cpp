#include "devices/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/input/keys.h"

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
      // Escape: alone, twice, before a control key; Alt with a letter or digit.
      {"\x1b", {Ch(27)}},
      {"\x1b\x1b", {Ch(27), Ch(27)}},
      {"\x1b\r", {Ch(27), Ch(13)}},
      {"\x1bq\x1bL\x1b"
       "1\x1b"
       "0",
       {Ext(16), Ext(38), Ext(120), Ext(129)}},
      // Typed Latin-1 characters come back as their code page 437 codes; others are ignored.
      {"\xc3\xa9\xc3\x87\xc2\xa3\xc3\x9f", {Ch(130), Ch(128), Ch(156), Ch(225)}},
      {"\xe2\x94\x8c", {Ch(218)}},
      {"\xc3\xa3\xe2\x82\xac\xf0\x9f\x98\x80x", {"x"}},
      {"\xff\x80y", {"y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << Printable(c.bytes);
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
      {"\x1b[200~\xc3\xa9\xe2\x98\xba!\x1b[201~", {"+" + Ch(130), "+!"}},  // ☺ is code 1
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
}

TEST(KeyDecoder, KeysWaitingAreCapped) {
  KeyDecoder decoder;
  decoder.Feed(std::string(KeyDecoder::kMaxKeys + 100, 'k'));
  EXPECT_EQ(Keys(decoder).size(), KeyDecoder::kMaxKeys);
  decoder.Feed("z");
  EXPECT_EQ(Keys(decoder), std::vector<std::string>{"z"});
}

}  // namespace
