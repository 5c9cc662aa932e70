// SPDX-License-Identifier: MIT
#include "fakes.h"

#include <algorithm>

#include "model/failure/failure.h"

// Each character becomes its own keystroke, so "\r" counts as one key press.
void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) keys_.push_back(Keystroke{std::string(1, c)});
}

// The whole string is queued as one keystroke, which is how a multi-byte extended key such as F1
// is delivered.
void ScriptedKeyboard::Press(const std::string& keystroke) {
  keys_.push_back(Keystroke{keystroke});
}

// These keystrokes carry the true flag that Type and Press leave unset.
void ScriptedKeyboard::Paste(std::string_view text) {
  for (char c : text) keys_.push_back(Keystroke{std::string(1, c), true});
}

Keystroke ScriptedKeyboard::PollKey() {
  // An empty queue gives an empty keystroke rather than an error, so polling with no key waiting
  // does not end the script.
  if (keys_.empty()) return {};
  Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

// This only checks the queue and takes no key. An empty queue throws ScriptEnded, which is how the
// tests stop a screen at a prompt.
void ScriptedKeyboard::WaitForKey() {
  if (keys_.empty()) throw ScriptEnded{};
}

void FakeClock::Sleep(double duration) {
  seconds += duration;
  slept += duration;
  // seconds wraps like a time of day, while slept keeps the unwrapped total. For example, 86395
  // plus 20 leaves seconds at 15 and adds 20 to slept.
  if (seconds >= 86400) seconds -= 86400;
}

void MemoryPrinter::Send(std::string_view data) {
  for (char c : data) {
    // The check runs before each byte is appended. With failAfter set to 3, sending "abcd" keeps
    // "abc" and then fails with failureCode.
    if (failAfter && bytes.size() >= *failAfter) Fail(failureCode);
    bytes += c;
  }
}

FileContents MemoryDirectory::ReadLetterheadBytes() {
  // A nullopt file stands for a missing FILE.DAT and fails with kFileNotFound.
  if (!letterheadFile) Fail(error::kFileNotFound);
  return {*letterheadFile};
}

std::string RowText(const Screen& screen, int row, int fromColumn, int length) {
  // Columns are counted from 1, hence the offset of one into the row string.
  return screen.RowText(row).substr(fromColumn - 1, length);
}

// Only Failure is caught and returned. When the action finishes normally the result is nullopt.
std::optional<Failure> FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

int FailureCodeOf(const std::function<void()>& action) {
  const std::optional<Failure> failure = FailureOf(action);
  // 0 stands for no failure at all.
  return failure ? failure->code : 0;
}
