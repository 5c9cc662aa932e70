#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <string_view>

// Turns the bytes an xterm-like terminal sends into PC keystrokes as PollKey returns them: one
// character, or code 0 and the scan code. It is fed bytes as they arrive and told how long the
// input has been quiet, which is how a lone Escape is told from the start of a sequence.
class KeyDecoder {
 public:
  // A lone Escape followed by nothing for this long is the Escape key.
  static constexpr std::chrono::milliseconds kEscapeDelay{50};

  void Feed(std::string_view bytes);
  // The input has been quiet this long since the last byte fed: a waiting Escape becomes the
  // Escape key once kEscapeDelay has passed, and a cut-off sequence is dropped.
  void Quiet(std::chrono::milliseconds elapsed);
  // A partial sequence waits for more bytes (or for the quiet time).
  bool Waiting() const { return !pending_.empty(); }

  bool HasKey() const { return !keys_.empty(); }
  // The next decoded keystroke, or empty text when none waits.
  std::string TakeKey();
  // Drops every decoded keystroke and any partial sequence.
  void Clear();

 private:
  std::size_t Decode(std::string_view bytes);
  std::size_t DecodeEscape(std::string_view bytes);
  std::size_t DecodeCsi(std::string_view bytes);
  std::size_t DecodeSs3(std::string_view bytes);
  std::size_t DecodeUtf8(std::string_view bytes);
  void Emit(std::string keystroke) { keys_.push_back(std::move(keystroke)); }

  std::string pending_;
  std::deque<std::string> keys_;
};
