// SPDX-License-Identifier: MIT
#include "reference_scan.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kEndOfFile = -1;

// Hands out the characters of a file read in text mode.
class SourceReader {
 public:
  explicit SourceReader(std::string_view file) : file_(file) {}

  // Byte 26 moves next_ to the end, so this and every later call return kEndOfFile.
  int NextSourceChar() {
    if (next_ >= file_.size()) return kEndOfFile;
    const auto byte = static_cast<unsigned char>(file_[next_++]);
    if (byte == 26) {
      next_ = file_.size();
      return kEndOfFile;
    }
    // 13 then 10 collapses to one 10; a lone 13 ends no line.
    if (byte == 13) {
      if (next_ < file_.size() && file_[next_] == 10) {
        ++next_;
        return 10;
      }
      return 13;
    }
    // Dropping the top bit maps high bytes onto ASCII: 0xBA becomes a colon, 0x8A a line end.
    int c = byte & 0x7F;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return c;
  }

 private:
  std::string_view file_;
  std::size_t next_ = 0;
};

}  // namespace

SourceCounts ReferenceScan(std::string_view file) {
  SourceReader reader(file);
  SourceCounts counts;
  std::int64_t letters = 0;
  bool rArmed = false;
  bool eArmed = false;
  std::int64_t commentDepth = 0;
  for (int c = reader.NextSourceChar(); c != kEndOfFile; c = reader.NextSourceChar()) {
    // Armed flags survive other characters and line ends; only a comment-starting m clears eArmed.
    if (c == 'r') rArmed = true;
    if (c == 'e' && rArmed) {
      eArmed = true;
      rArmed = false;
    }
    if (c == 'm' && eArmed && commentDepth == 0) {
      commentDepth = 1;
      eArmed = false;
    }
    if (c == '\'' && commentDepth == 0) commentDepth = 1;
    if (c >= 'a' && c <= 'z' && commentDepth == 0 && c != 'r' && c != 'e') ++letters;
    if (c == ':') ++counts.colons;
    // Each underscore swallows one more line end; the loop leaves c at 10, so the comment's line
    // is counted below if it had letters.
    while (commentDepth > 0) {
      c = reader.NextSourceChar();
      if (c == kEndOfFile) return counts;
      if (c == '_') ++commentDepth;
      if (c == 10) --commentDepth;
    }
    if (c == 10) {
      if (letters > 0) ++counts.lines;
      letters = 0;
    }
  }
  return counts;
}
