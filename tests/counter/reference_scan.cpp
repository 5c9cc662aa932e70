#include "reference_scan.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kEndOfFile = -1;

// Hands out the characters of a file read in text mode.
class SourceReader {
 public:
  explicit SourceReader(std::string_view file) : file_(file) {}

  int NextSourceChar() {
    if (next_ >= file_.size()) return kEndOfFile;
    const auto byte = static_cast<unsigned char>(file_[next_++]);
    if (byte == 26) {
      next_ = file_.size();
      return kEndOfFile;
    }
    if (byte == 13) {
      if (next_ < file_.size() && file_[next_] == 10) {
        ++next_;
        return 10;
      }
      return 13;
    }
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
  bool r_armed = false;
  bool e_armed = false;
  std::int64_t comment_depth = 0;
  for (int c = reader.NextSourceChar(); c != kEndOfFile; c = reader.NextSourceChar()) {
    if (c == 'r') r_armed = true;
    if (c == 'e' && r_armed) {
      e_armed = true;
      r_armed = false;
    }
    if (c == 'm' && e_armed && comment_depth == 0) {
      comment_depth = 1;
      e_armed = false;
    }
    if (c == '\'' && comment_depth == 0) comment_depth = 1;
    if (c >= 'a' && c <= 'z' && comment_depth == 0 && c != 'r' && c != 'e') ++letters;
    if (c == ':') ++counts.colons;
    while (comment_depth > 0) {
      c = reader.NextSourceChar();
      if (c == kEndOfFile) return counts;
      if (c == '_') ++comment_depth;
      if (c == 10) --comment_depth;
    }
    if (c == 10) {
      if (letters > 0) ++counts.lines;
      letters = 0;
    }
  }
  return counts;
}
