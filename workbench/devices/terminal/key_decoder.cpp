// SPDX-License-Identifier: MIT
#include "devices/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ports/keys.h"
#include "text/grapheme.h"
#include "text/text_encoding.h"

namespace {

// The sequences read, by the documents that define them: ECMA-48 (5th edition, 1991) for the
// shape of CSI sequences (5.4) and control strings (5.6; 8.3.27 DCS, 8.3.128 SOS, 8.3.89
// OSC, 8.3.94 PM, 8.3.2 APC, ended by ST 8.3.143 or, as xterm takes it, BEL); ECMA-35 for other
// escape sequences (clause 13); xterm's ctlseqs ("XTerm Control Sequences", "PC-Style Function
// Keys") for the keys' CSI and SS3 forms, their modifier parameter and the bracketed paste's
// markers.
constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";  // ctlseqs, "Bracketed Paste Mode"
constexpr int kPasteStart = 200;

bool IsCsiParameter(char c) {
  return c >= 0x20 && c <= 0x3F;  // parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F
}

bool IsSs3Parameter(char c) {
  return c >= '0' && c <= '9';
}

bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// ESC P (DCS), ESC X (SOS), ESC ] (OSC), ESC ^ (PM) and ESC _ (APC) open a control string, such
// as a terminal's reply to a query (a colour, a capability) that arrives when nothing asked.
bool OpensControlString(char c) {
  return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

// A control string ends with BEL, or with ESC \ (whose ESC starts afresh).
bool EndsControlString(char c) {
  return c == '\a' || c == kEsc;
}

// Bytes that may stand between ESC and the final byte of a plain escape sequence.
bool IsEscapeIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F;
}

bool IsEscapeFinal(char c) {
  return c >= 0x30 && c <= 0x7E;
}

// xterm's modifier parameters run from 1 (none) to 16 (all of Shift, Alt, Ctrl and Meta).
constexpr int kMaxModifier = 16;
constexpr int kAltBit = 2;

// PC scan codes of a key alone and with Shift, Ctrl or Alt held.
struct ScanCodes {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr ScanCodes kUp{key::kUp, key::kUp, 141, 152};
constexpr ScanCodes kDown{key::kDown, key::kDown, 145, 160};
constexpr ScanCodes kRight{key::kRight, key::kRight, key::kCtrlRight, 157};
constexpr ScanCodes kLeft{key::kLeft, key::kLeft, key::kCtrlLeft, 155};
constexpr ScanCodes kHome{key::kHome, key::kHome, key::kCtrlHome, 151};
constexpr ScanCodes kEnd{key::kEnd, key::kEnd, key::kCtrlEnd, 159};
constexpr ScanCodes kPageUp{key::kPageUp, key::kPageUp, 132, 153};
constexpr ScanCodes kPageDown{key::kPageDown, key::kPageDown, 118, 161};
constexpr ScanCodes kInsert{key::kInsert, key::kInsert, 146, 162};
constexpr ScanCodes kDelete{key::kDelete, key::kDelete, 147, 163};

// F1 to F10 run on from 59 (plain), 84 (Shift), 94 (Ctrl) and 104 (Alt); F11 and F12 came
// later and have codes of their own.
constexpr ScanCodes FunctionKey(int number) {
  if (number == 11) return {key::kF11, 135, 137, 139};
  if (number == 12) return {key::kF12, 136, 138, 140};
  const int offset = number - 1;
  return {key::kF1 + offset, 84 + offset, 94 + offset, 104 + offset};
}

// xterm's modifier parameter is 1 plus a bit set: 1 Shift, 2 Alt, 4 Ctrl. A PC keyboard
// reports one of them, Alt before Ctrl before Shift.
std::string WithModifiers(const ScanCodes& codes, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  int scan = codes.plain;
  if (bits & 2) {
    scan = codes.alt;
  } else if (bits & 4) {
    scan = codes.ctrl;
  } else if (bits & 1) {
    scan = codes.shift;
  }
  return key::Extended(scan);
}

// The modifier parameter with Alt added, for a key sent after an extra Escape.
int WithAlt(int modifier, bool alt) {
  return alt ? 1 + ((std::max(modifier, 1) - 1) | kAltBit) : modifier;
}

// The key a final letter names in CSI 1;m X and SS3 X forms.
std::optional<ScanCodes> LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

// The key a number names in CSI n ~ forms (xterm, rxvt and the Linux console): 1 to 6 are the
// VT220's editing keys (DEC's VT220 programmer reference), 7 and 8 rxvt's Home and End (its
// rxvt(7), "Key Codes"), 11 to 24 the function keys (xterm's ctlseqs, "PC-Style Function Keys").
std::optional<ScanCodes> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
      return FunctionKey(1);
    case 12:
      return FunctionKey(2);
    case 13:
      return FunctionKey(3);
    case 14:
      return FunctionKey(4);
    case 15:
      return FunctionKey(5);
    case 17:
      return FunctionKey(6);
    case 18:
      return FunctionKey(7);
    case 19:
      return FunctionKey(8);
    case 20:
      return FunctionKey(9);
    case 21:
      return FunctionKey(10);
    case 23:
      return FunctionKey(11);
    case 24:
      return FunctionKey(12);
    default:
      return std::nullopt;
  }
}

// Alt with a letter or digit (sent as Escape and the character) is the key's own scan code.
std::optional<int> AltLetterScanCode(char c) {
  constexpr std::array<std::string_view, 3> kLetterRows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::array<int, 3> kRowStarts{16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t row = 0; row < kLetterRows.size(); ++row) {
    const std::size_t at = kLetterRows[row].find(c);
    if (at != std::string_view::npos) return kRowStarts[row] + static_cast<int>(at);
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return std::nullopt;
}

// The PC keystroke of Alt held with a key that the terminal sends as Escape and the key's
// byte: letters, digits, Backspace (127 or 8), Enter and Tab.
std::optional<std::string> AltKey(char c) {
  if (const std::optional<int> scan = AltLetterScanCode(c)) return key::Extended(*scan);
  switch (c) {
    case 127:
    case 8:
      return key::Extended(14);  // Alt+Backspace
    case '\r':
      return key::Extended(28);  // Alt+Enter
    case '\t':
      return key::Extended(165);  // Alt+Tab
    default:
      return std::nullopt;
  }
}

constexpr int kAltEscape = 1;

// The numbers of a parameter string such as "1;5"; an empty one counts as 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers(1, 0);
  bool subParameter = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
      subParameter = false;
    } else if (c == ':') {
      subParameter = true;
    } else if (c >= '0' && c <= '9' && !subParameter && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

std::string ControlKey(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return std::string(1, key::kEnter);
    case 127:
    case 8:
      return std::string(1, key::kBackspace);
    case 0:
      return key::Extended(3);  // Ctrl+@ / Ctrl+2
    default:
      return std::string(1, static_cast<char>(byte));
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  if (overlong_ != Overlong::kNone) bytes.remove_prefix(SkipOverlong(bytes));
  pending_.append(bytes);
  std::size_t used = 0;
  while (used < pending_.size()) {
    const std::size_t length = Decode(std::string_view(pending_).substr(used));
    if (length == 0) break;
    used += length;
  }
  pending_.erase(0, used);
}

void KeyDecoder::Quiet(std::chrono::milliseconds elapsed) {
  if (elapsed >= kEscapeDelay) {
    if (pending_ == "\x1b" && !pasting_) Emit(std::string(1, key::kEscape));
    if (pending_ == "\x1b\x1b" && !pasting_) Emit(key::Extended(kAltEscape));
    // A sequence cut off this long is not finished by anything later: drop it, never mistaking
    // it for Escape (which would erase a whole entry in the line editor).
    pending_.clear();
    overlong_ = Overlong::kNone;
  }
  // A paste whose end marker got lost must not keep every later key from counting as struck.
  if (elapsed >= kPasteDelay) pasting_ = false;
}

std::optional<std::chrono::milliseconds> KeyDecoder::QuietLimit() const {
  if (!pending_.empty() || overlong_ != Overlong::kNone) return kEscapeDelay;
  if (pasting_) return kPasteDelay;
  return std::nullopt;
}

Keystroke KeyDecoder::TakeKey() {
  if (keys_.empty()) return {};
  Keystroke keystroke = std::move(keys_.front());
  keys_.pop_front();
  if (keys_.empty()) lastCharacter_.reset();  // taken: what follows can no longer join it
  return keystroke;
}

void KeyDecoder::Clear() {
  keys_.clear();
  pending_.clear();
  overlong_ = Overlong::kNone;
  lastCharacter_.reset();
}

bool KeyDecoder::Emit(std::string text) {
  lastCharacter_.reset();
  const auto code = static_cast<unsigned char>(text[0]);
  if (pasting_ && (code < 32 || code == 127)) return false;  // controls inside a paste: dropped
  if (keys_.size() >= kMaxKeys) return false;                // a full keyboard buffer takes no more
  keys_.push_back(Keystroke{std::move(text), pasting_});
  return true;
}

// A mark or joiner that follows a character still waiting in the queue becomes part of it, so
// "e" and a combining acute accent are one keystroke, "é". (A mark that comes once its
// character has been taken stands alone, as "?".)
void KeyDecoder::EmitCharacter(char32_t codePoint) {
  if (lastCharacter_ && lastCharacter_->JoinedBy(codePoint)) {
    lastCharacter_->Add(codePoint);
    keys_.back().text = std::string(1, lastCharacter_->Cp437Code());
    return;
  }
  const Grapheme character(codePoint);
  if (Emit(std::string(1, character.Cp437Code()))) lastCharacter_ = character;
}

// Pre: a sequence longer than kMaxSequence is being swallowed. Skips its further parameter
// bytes and its final byte, and returns how many bytes that is.
std::size_t KeyDecoder::SkipOverlong(std::string_view bytes) {
  if (overlong_ == Overlong::kString) {
    const auto end = std::find_if(bytes.begin(), bytes.end(), EndsControlString);
    if (end == bytes.end()) return bytes.size();
    overlong_ = Overlong::kNone;
    return static_cast<std::size_t>(end - bytes.begin()) + (*end == kEsc ? 0 : 1);
  }
  const auto isParameter = overlong_ == Overlong::kCsi   ? IsCsiParameter
                           : overlong_ == Overlong::kSs3 ? IsSs3Parameter
                                                         : IsEscapeIntermediate;
  const auto isFinal = overlong_ == Overlong::kEscape ? IsEscapeFinal : IsFinal;
  std::size_t used = 0;
  while (used < bytes.size() && isParameter(bytes[used])) ++used;
  if (used == bytes.size()) return used;
  overlong_ = Overlong::kNone;
  return isFinal(bytes[used]) ? used + 1 : used;  // broken off by a control byte: kept
}

// Each Decode... reads one keystroke from the front of the bytes and returns how many bytes it
// used, or 0 when more bytes are needed to tell.
std::size_t KeyDecoder::Decode(std::string_view bytes) {
  if (pasting_) return DecodePasted(bytes);
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes);
  if (first >= 0x80) return DecodeUtf8(bytes);
  if (first >= 0x20 && first < 0x7F) {
    EmitCharacter(first);
  } else {
    Emit(ControlKey(first));
  }
  return 1;
}

// Escape and what follows it is one key or one sequence, never an Escape key and more: Escape
// alone is the Escape key only once the input has been quiet (see Quiet). A sequence that
// names no PC key is dropped whole.
std::size_t KeyDecoder::DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const char next = bytes[1];
  if (next == '[') return DecodeCsi(bytes, false);
  if (next == 'O') return DecodeSs3(bytes, false);
  if (next == kEsc) return DecodeAltEscape(bytes);
  if (OpensControlString(next)) return SkipControlString(bytes);
  if (const std::optional<std::string> altKey = AltKey(next)) {
    Emit(*altKey);
    return 2;
  }
  if (IsEscapeIntermediate(next) || IsEscapeFinal(next)) {
    // ESC, intermediate bytes, a final byte: a sequence for a terminal, not a key.
    std::size_t end = 1;
    while (end < bytes.size() && IsEscapeIntermediate(bytes[end])) ++end;
    if (end == bytes.size()) {
      if (end <= kMaxSequence) return 0;
      overlong_ = Overlong::kEscape;
      return end;
    }
    return IsEscapeFinal(bytes[end]) ? end + 1 : end;
  }
  if (static_cast<unsigned char>(next) >= 0x80) {
    // Alt with a character the PC keyboard has no Alt key for.
    const Utf8Start start = FirstUtf8Character(bytes.substr(1));
    if (start.kind == Utf8Start::Kind::kIncomplete) return 0;
    return 1 + start.length;
  }
  // Escape before any other control key stood alone: the next byte is read afresh.
  Emit(std::string(1, key::kEscape));
  return 1;
}

// Pre: bytes start with ESC ESC. Alt+Escape, or Alt held with a key sent as a sequence.
std::size_t KeyDecoder::DecodeAltEscape(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[' || bytes[2] == 'O') {
    const std::string_view sequence = bytes.substr(1);
    const std::size_t length =
        bytes[2] == '[' ? DecodeCsi(sequence, true) : DecodeSs3(sequence, true);
    return length == 0 ? 0 : length + 1;
  }
  Emit(key::Extended(kAltEscape));
  return 2;
}

// Pre: bytes start with ESC and a byte that opens a control string. The string is dropped up
// to its end; one too long to keep is swallowed as it comes.
std::size_t KeyDecoder::SkipControlString(std::string_view bytes) {
  const auto end = std::find_if(bytes.begin() + 2, bytes.end(), EndsControlString);
  if (end != bytes.end())
    return static_cast<std::size_t>(end - bytes.begin()) + (*end == kEsc ? 0 : 1);
  if (bytes.size() <= kMaxSequence) return 0;
  overlong_ = Overlong::kString;
  return bytes.size();
}

// Pre: bytes start with ESC [.
std::size_t KeyDecoder::DecodeCsi(std::string_view bytes, bool alt) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[') {  // Linux console: ESC [ [ A to ESC [ [ E are F1 to F5 (console_codes(4))
    if (bytes.size() < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') Emit(key::Extended(key::kF1 + (bytes[3] - 'A')));
    return 4;
  }
  // Parameter bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F, then the final byte.
  std::size_t end = 2;
  while (end < bytes.size() && IsCsiParameter(bytes[end])) ++end;
  const bool overlong = end + (alt ? 1 : 0) > kMaxSequence;  // the Escape before counts
  if (end == bytes.size()) {
    if (!overlong) return 0;
    overlong_ = Overlong::kCsi;  // the rest is swallowed as it comes, never kept
    return end;
  }
  const char final = bytes[end];
  if (!IsFinal(final)) return end;  // broken off by a control byte: drop the start
  if (overlong) return end + 1;     // no key is this long
  const std::string_view parameters = bytes.substr(2, end - 2);
  const bool plain = parameters.find_first_not_of("0123456789;:") == std::string_view::npos;
  const std::vector<int> numbers = Parameters(parameters);
  const int modifier = WithAlt(numbers.size() > 1 ? numbers[1] : 1, alt);
  if (plain && modifier <= kMaxModifier) {
    if (final == '~' && numbers[0] == kPasteStart) {
      pasting_ = true;
    } else if (final == '~') {
      if (const std::optional<ScanCodes> codes = TildeKey(numbers[0]))
        Emit(WithModifiers(*codes, modifier));
    } else if (final == 'Z') {
      Emit(key::Extended(15));  // Shift+Tab: CBT, ECMA-48 8.3.7
    } else if (const std::optional<ScanCodes> codes = LetterKey(final)) {
      Emit(WithModifiers(*codes, modifier));
    }
  }
  // Any other sequence (private, intermediate bytes, unknown final) is swallowed whole.
  return end + 1;
}

// Pre: bytes start with ESC O.
std::size_t KeyDecoder::DecodeSs3(std::string_view bytes, bool alt) {
  std::size_t end = 2;
  while (end < bytes.size() && IsSs3Parameter(bytes[end])) ++end;
  const bool overlong = end + (alt ? 1 : 0) > kMaxSequence;  // the Escape before counts
  if (end == bytes.size()) {
    if (!overlong) return 0;
    overlong_ = Overlong::kSs3;
    return end;
  }
  const char final = bytes[end];
  if (!IsFinal(final)) return end;  // broken off by a control byte: drop the start
  if (overlong) return end + 1;
  const std::vector<int> numbers = Parameters(bytes.substr(2, end - 2));
  const int modifier = WithAlt(numbers[0] > 0 ? numbers[0] : 1, alt);
  if (modifier > kMaxModifier) return end + 1;
  if (final == 'M') {
    Emit(std::string(1, key::kEnter));  // keypad Enter in application mode (ctlseqs, "VT220-Style")
  } else if (const std::optional<ScanCodes> codes = LetterKey(final)) {
    Emit(WithModifiers(*codes, modifier));
  }
  return end + 1;
}

// A character typed as UTF-8 is the code page 437 code that shows it; a character the code page
// lacks, and a byte that is not UTF-8, is "?".
std::size_t KeyDecoder::DecodeUtf8(std::string_view bytes) {
  const Utf8Start start = FirstUtf8Character(bytes);
  if (start.kind == Utf8Start::Kind::kIncomplete) return 0;
  if (start.kind == Utf8Start::Kind::kInvalid) {
    Emit("?");
    return 1;
  }
  EmitCharacter(start.codePoint);
  return start.length;
}

// Pre: inside a paste. Characters become pasted keystrokes until the paste's end marker; an
// Escape that does not start the marker is dropped with the other controls.
std::size_t KeyDecoder::DecodePasted(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    const std::size_t common = std::min(bytes.size(), kPasteEnd.size());
    if (bytes.substr(0, common) != kPasteEnd.substr(0, common)) return 1;
    if (common < kPasteEnd.size()) return 0;
    pasting_ = false;
    return kPasteEnd.size();
  }
  if (first >= 0x80) return DecodeUtf8(bytes);
  if (first >= 0x20 && first < 0x7F) {
    EmitCharacter(first);
  } else {
    Emit(std::string(1, static_cast<char>(first)));
  }
  return 1;
}
