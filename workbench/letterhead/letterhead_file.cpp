#include "letterhead/letterhead_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "failure.h"

namespace {

constexpr char kQuote = '"';
constexpr char kEndOfFileMark = 26;
constexpr char kNewFileSuffix[] = ".new";

// The failure code of a system error on the disk.
int DiskFailureCode(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return error::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error::kDiskFull;
    case EIO:
      return error::kDeviceFault;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return error::kPermissionDenied;
    case EISDIR:
      return error::kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return error::kTooManyFiles;
    default:
      return error::kDeviceIoError;
  }
}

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

// The contents as the reader sees them: cut at the first code 26, every code 0 dropped.
std::string Visible(std::string_view contents) {
  contents = contents.substr(0, contents.find(kEndOfFileMark));
  std::string visible;
  visible.reserve(contents.size());
  for (char c : contents)
    if (c != '\0') visible += c;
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
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Descriptor() < 0) {
    if (errno == ENOENT) Fail(error::kFileNotFound);
    FailWithSystemError(errno);
  }
  std::string contents;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(file.Descriptor(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWithSystemError(errno);
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  file.Close();

  // The separators are ASCII, so the items split alike in every encoding; the file as a whole
  // decides which one it is in.
  const TextEncoding encoding = EncodingOfBytes(contents, locale);
  const std::vector<std::string> items =
      ReadFileItems(WithoutByteOrderMark(contents, encoding), lines.size());
  for (std::size_t i = 0; i < items.size(); ++i) lines[i] = DecodeText(items[i], encoding);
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
  const std::filesystem::path path = directory / kLetterheadFileName;
  const std::filesystem::path newPath = path.string() + kNewFileSuffix;
  const std::string bytes = EncodeText(LetterheadWrittenForm(lines), locale);

  ::unlink(newPath.c_str());  // a leftover of an interrupted run
  int systemError = 0;
  {
    OpenFile file(::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Descriptor() < 0) FailWithSystemError(errno);
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) ::fchmod(file.Descriptor(), old.st_mode & 07777);
    std::size_t written = 0;
    while (systemError == 0 && written < bytes.size()) {
      const ssize_t n = ::write(file.Descriptor(), bytes.data() + written, bytes.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (n == 0) {
        systemError = ENOSPC;  // nothing more is taken
      } else if (errno != EINTR) {
        systemError = errno;
      }
    }
    if (systemError == 0 && ::fsync(file.Descriptor()) != 0) systemError = errno;
    const int closeError = file.Close();
    if (systemError == 0) systemError = closeError;
  }
  if (systemError == 0 && ::rename(newPath.c_str(), path.c_str()) != 0) systemError = errno;
  if (systemError != 0) {
    ::unlink(newPath.c_str());
    FailWithSystemError(systemError);
  }
  // Make the rename itself durable; the new file is in place whether or not this succeeds.
  OpenFile folder(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY));
  if (folder.Descriptor() >= 0) ::fsync(folder.Descriptor());
}
