// SPDX-License-Identifier: MIT
#pragma once
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "model/ports/keys.h"
#include "text/grapheme.h"

// Turns the bytes an xterm-like terminal sends into PC keystrokes as PollKey returns them: one
// character, or code 0 and the scan code. It is fed bytes as they arrive and told how long the
// input has been quiet, which is how a lone Escape is told from the start of a sequence.
//
// Escape followed by a key is that key with Alt held (ESC DEL is Alt+Backspace, ESC ESC is
// Alt+Escape); a sequence that names no PC key (a control string such as an OSC reply
// included) is dropped whole.
//
// Typed and pasted characters become code page 437 codes; a character the code page lacks
// becomes "?", and combining marks that arrive with their letter are composed with it first.
//
// Text the terminal brackets as pasted (ESC [ 200 ~ to ESC [ 201 ~) becomes pasted keystrokes
// of its characters; line ends and other controls inside it are dropped.
//
// Memory is bounded whatever the bytes: a sequence longer than kMaxSequence is swallowed up to
// its final byte without being kept, and at most kMaxKeys keystrokes wait to be taken.
class KeyDecoder {
 public:
  // A lone Escape followed by nothing for this long is the Escape key.
  static constexpr std::chrono::milliseconds kEscapeDelay{50};
  // A paste whose end marker has not come after this much quiet is taken as ended.
  static constexpr std::chrono::milliseconds kPasteDelay{500};
  static constexpr std::size_t kMaxSequence = 64;
  static constexpr std::size_t kMaxKeys = 4096;

  void Feed(std::string_view bytes);
  // The input has been quiet this long since the last byte fed: a waiting Escape becomes the
  // Escape key once kEscapeDelay has passed, and a cut-off sequence is dropped.
  void Quiet(std::chrono::milliseconds elapsed);
  // How long the input may stay quiet before Quiet() changes anything; nothing when it never
  // would (no partial sequence, no open paste).
  std::optional<std::chrono::milliseconds> QuietLimit() const;
  // The bytes of a partial sequence kept until more come.
  std::size_t PendingBytes() const { return pending_.size(); }

  bool HasKey() const { return !keys_.empty(); }
  // The next decoded keystroke, or one of empty text when none waits.
  Keystroke TakeKey();
  // Drops every decoded keystroke and any partial sequence.
  void Clear();

 private:
  std::size_t Decode(std::string_view bytes);
  std::size_t DecodeEscape(std::string_view bytes);
  std::size_t DecodeAltEscape(std::string_view bytes);
  std::size_t SkipControlString(std::string_view bytes);
  std::size_t DecodeCsi(std::string_view bytes, bool alt);
  std::size_t DecodeSs3(std::string_view bytes, bool alt);
  std::size_t DecodeUtf8(std::string_view bytes);
  std::size_t DecodePasted(std::string_view bytes);
  std::size_t SkipOverlong(std::string_view bytes);
  // Queues a keystroke; false when it is dropped.
  bool Emit(std::string text);
  void EmitCharacter(char32_t codePoint);

  // The bytes a sequence goes on with until its end.
  enum class Overlong { kNone, kCsi, kSs3, kEscape, kString };

  std::string pending_;
  std::deque<Keystroke> keys_;
  // The character of the last keystroke queued, while that keystroke still waits: a mark
  // arriving now joins it.
  std::optional<Grapheme> lastCharacter_;
  bool pasting_ = false;
  Overlong overlong_ = Overlong::kNone;  // inside a sequence too long to keep
};
