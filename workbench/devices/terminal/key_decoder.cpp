#include "devices/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "model/input/keys.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";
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

// The key a number names in CSI n ~ forms (xterm, rxvt and the Linux console).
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
std::optional<int> AltScanCode(char c) {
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
    if (pending_.size() == 1 && pending_[0] == kEsc && !pasting_)
      Emit(std::string(1, key::kEscape));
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
  return keystroke;
}

void KeyDecoder::Clear() {
  keys_.clear();
  pending_.clear();
  overlong_ = Overlong::kNone;
}

void KeyDecoder::Emit(std::string text) {
  const auto code = static_cast<unsigned char>(text[0]);
  if (pasting_ && (code < 32 || code == 127)) return;  // controls inside a paste are dropped
  if (keys_.size() >= kMaxKeys) return;                // a full keyboard buffer takes no more
  keys_.push_back(Keystroke{std::move(text), pasting_});
}

// Pre: a sequence longer than kMaxSequence is being swallowed. Skips its further parameter
// bytes and its final byte, and returns how many bytes that is.
std::size_t KeyDecoder::SkipOverlong(std::string_view bytes) {
  const auto isParameter = overlong_ == Overlong::kCsi ? IsCsiParameter : IsSs3Parameter;
  std::size_t used = 0;
  while (used < bytes.size() && isParameter(bytes[used])) ++used;
  if (used == bytes.size()) return used;
  overlong_ = Overlong::kNone;
  return IsFinal(bytes[used]) ? used + 1 : used;  // broken off by a control byte: kept
}

// Each Decode... reads one keystroke from the front of the bytes and returns how many bytes it
// used, or 0 when more bytes are needed to tell.
std::size_t KeyDecoder::Decode(std::string_view bytes) {
  if (pasting_) return DecodePasted(bytes);
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes);
  if (first >= 0x80) return DecodeUtf8(bytes);
  Emit(ControlKey(first));
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const char next = bytes[1];
  if (next == '[') return DecodeCsi(bytes);
  if (next == 'O') return DecodeSs3(bytes);
  if (const std::optional<int> scan = AltScanCode(next)) {
    Emit(key::Extended(*scan));
    return 2;
  }
  // Escape typed just before another key: the Escape alone; the next byte is read afresh.
  Emit(std::string(1, key::kEscape));
  return 1;
}

// Pre: bytes start with ESC [.
std::size_t KeyDecoder::DecodeCsi(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[') {  // Linux console: ESC [ [ A to ESC [ [ E are F1 to F5
    if (bytes.size() < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') Emit(key::Extended(key::kF1 + (bytes[3] - 'A')));
    return 4;
  }
  // Parameter bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F, then the final byte.
  std::size_t end = 2;
  while (end < bytes.size() && IsCsiParameter(bytes[end])) ++end;
  const bool overlong = end > kMaxSequence;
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
  if (plain) {
    const std::vector<int> numbers = Parameters(parameters);
    const int modifier = numbers.size() > 1 ? numbers[1] : 1;
    if (final == '~' && numbers[0] == kPasteStart) {
      pasting_ = true;
    } else if (final == '~') {
      if (const std::optional<ScanCodes> codes = TildeKey(numbers[0]))
        Emit(WithModifiers(*codes, modifier));
    } else if (final == 'Z') {
      Emit(key::Extended(15));  // Shift+Tab
    } else if (const std::optional<ScanCodes> codes = LetterKey(final)) {
      Emit(WithModifiers(*codes, modifier));
    }
  }
  // Any other sequence (private, intermediate bytes, unknown final) is swallowed whole.
  return end + 1;
}

// Pre: bytes start with ESC O.
std::size_t KeyDecoder::DecodeSs3(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && IsSs3Parameter(bytes[end])) ++end;
  const bool overlong = end > kMaxSequence;
  if (end == bytes.size()) {
    if (!overlong) return 0;
    overlong_ = Overlong::kSs3;
    return end;
  }
  const char final = bytes[end];
  if (!IsFinal(final)) return end;  // broken off by a control byte: drop the start
  if (overlong) return end + 1;
  const std::vector<int> numbers = Parameters(bytes.substr(2, end - 2));
  const int modifier = numbers[0] > 0 ? numbers[0] : 1;
  if (final == 'M') {
    Emit(std::string(1, key::kEnter));  // keypad Enter
  } else if (const std::optional<ScanCodes> codes = LetterKey(final)) {
    Emit(WithModifiers(*codes, modifier));
  }
  return end + 1;
}

// A character typed as UTF-8 is the code page 437 code that shows it; characters the code page
// lacks are ignored, and so are bytes that are not UTF-8.
std::size_t KeyDecoder::DecodeUtf8(std::string_view bytes) {
  const Utf8Start start = FirstUtf8Character(bytes);
  if (start.kind == Utf8Start::Kind::kIncomplete) return 0;
  if (start.kind == Utf8Start::Kind::kInvalid) return 1;
  if (const std::optional<std::uint8_t> code = Cp437FromUnicode(start.codePoint))
    Emit(std::string(1, static_cast<char>(*code)));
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
  Emit(std::string(1, static_cast<char>(first)));
  return 1;
}
