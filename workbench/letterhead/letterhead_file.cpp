#include "letterhead/letterhead_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "console/replace_file.h"
#include "failure.h"

namespace {

constexpr char kQuote = '"';
constexpr char kEndOfFileMark = 26;
// Reading stops after this many bytes or this long, whatever the file is: a letterhead is far
// smaller, and a device or a FIFO may never end.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;
constexpr int kReadLimitMilliseconds = 2000;

[[noreturn]] void FailWithSystemError(int systemError) {
  Fail(DiskFailureCode(systemError));
}

// Closes the descriptor when the scope ends, on a failure too.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  ~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int Descriptor() const { return descriptor_; }
  // Closes now and reports the system error of the close, or 0.
  int Close() {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

// The contents as the reader sees them: cut at the first code 26, every code 0 dropped. A file
// with no carriage return anywhere has Unix line ends, and each line feed ends a line as a
// carriage return and line feed would.
std::string Visible(std::string_view contents) {
  contents = contents.substr(0, contents.find(kEndOfFileMark));
  const bool unixLineEnds = contents.find('\r') == std::string_view::npos;
  std::string visible;
  visible.reserve(contents.size());
  for (char c : contents) {
    if (c == '\0') continue;
    if (c == '\n' && unixLineEnds) visible += '\r';
    visible += c;
  }
  return visible;
}

void SkipWhile(std::string_view& rest, std::string_view characters) {
  while (!rest.empty() && characters.find(rest.front()) != std::string_view::npos)
    rest.remove_prefix(1);
}

// A carriage return ends an item, and a line feed right after it goes with it.
void ConsumeLineEnd(std::string_view& rest) {
  rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
}

std::string QuotedItem(std::string_view& rest) {
  rest.remove_prefix(1);  // the opening quote
  const std::size_t close = rest.find(kQuote);
  std::string item(rest.substr(0, close));
  rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
  SkipWhile(rest, " ");
  if (!rest.empty()) {
    if (rest.front() == ',') {
      rest.remove_prefix(1);
    } else if (rest.front() == '\r') {
      ConsumeLineEnd(rest);
    }
    // Anything else stays where it is and starts the next item.
  }
  return item;
}

std::string UnquotedItem(std::string_view& rest) {
  std::string item;
  while (!rest.empty() && rest.front() != ',' && rest.front() != '\r') {
    if (rest.front() != '\n') item += rest.front();
    rest.remove_prefix(1);
  }
  while (!item.empty() && item.back() == ' ') item.pop_back();
  if (!rest.empty()) {
    if (rest.front() == ',') {
      rest.remove_prefix(1);
    } else {
      ConsumeLineEnd(rest);
    }
  }
  return item;
}

struct BoundedContents {
  std::string bytes;
  bool cut = false;  // the file went on past the bytes read
};

// Reads the file to its end, but no more than kMostBytesRead bytes and for no longer than
// kReadLimitMilliseconds, so a device or a FIFO cannot hold the workbench. A FIFO whose writer
// goes quiet ends with what it wrote by then.
BoundedContents ReadBounded(int descriptor) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(kReadLimitMilliseconds);
  BoundedContents contents;
  char buffer[65536];
  for (;;) {
    const std::size_t room = kMostBytesRead + 1 - contents.bytes.size();
    const ssize_t n = ::read(descriptor, buffer, std::min(sizeof buffer, room));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
      pollfd source{descriptor, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&source, 1, static_cast<int>(left.count())) == 0) break;
      continue;
    }
    if (n < 0) FailWithSystemError(errno);
    contents.bytes.append(buffer, static_cast<std::size_t>(n));
    if (contents.bytes.size() > kMostBytesRead) {
      contents.bytes.resize(kMostBytesRead);
      contents.cut = true;
      break;
    }
  }
  return contents;
}

}  // namespace

std::vector<std::string> ReadFileItems(std::string_view contents, std::size_t count) {
  const std::string visible = Visible(contents);
  std::string_view rest = visible;
  std::vector<std::string> items;
  while (items.size() < count) {
    SkipWhile(rest, " ");
    if (!rest.empty() && rest.front() == kQuote) {
      items.push_back(QuotedItem(rest));
      continue;
    }
    SkipWhile(rest, " \t\n");  // not part of an unquoted item
    if (rest.empty()) break;   // the contents end before the item has begun
    items.push_back(UnquotedItem(rest));
  }
  return items;
}

void ReadLetterheadFile(const std::filesystem::path& directory, LetterheadLines& lines,
                        TextEncoding locale) {
  const std::filesystem::path path = directory / kLetterheadFileName;
  OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Descriptor() < 0) {
    if (errno == ENOENT) Fail(error::kFileNotFound);
    FailWithSystemError(errno);
  }
  const BoundedContents contents = ReadBounded(file.Descriptor());
  file.Close();

  // Of contents cut short only the items that ended before the cut count: there are that many
  // when a further item has begun. The separators are ASCII, so the items split alike in every
  // encoding; the file as a whole decides which one it is in.
  const bool cut = contents.cut && contents.bytes.find(kEndOfFileMark) == std::string::npos;
  const TextEncoding encoding = EncodingOfBytes(contents.bytes, locale);
  std::vector<std::string> items = ReadFileItems(WithoutByteOrderMark(contents.bytes, encoding),
                                                 lines.size() + (cut ? 1 : 0));
  if (cut && !items.empty()) items.pop_back();
  for (std::size_t i = 0; i < items.size() && i < lines.size(); ++i)
    lines[i] = DecodeText(items[i], encoding);
  if (items.size() < lines.size()) Fail(error::kInputPastEnd);
}

std::string LetterheadWrittenForm(const LetterheadLines& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += ',';
    bytes += kQuote;
    for (char c : lines[i]) bytes += c == kQuote ? '\'' : c;
    bytes += kQuote;
  }
  return bytes + "\r\n";
}

void WriteLetterheadFile(const std::filesystem::path& directory, const LetterheadLines& lines,
                         TextEncoding locale) {
  // A letterhead shared through a link is replaced where it lives, and the link stays.
  const std::filesystem::path target = LinkTarget(directory / kLetterheadFileName);
  // A FIFO or a device is read, but never replaced by a file of its own.
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    Fail(error::kPathFileAccessError);
  if (const int systemError =
          ReplaceFile(target, EncodeText(LetterheadWrittenForm(lines), locale)))
    FailWithSystemError(systemError);
}
