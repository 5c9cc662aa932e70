// SPDX-License-Identifier: MIT
#include "model/letterhead/letterhead_form.h"

#include "model/failure/failure.h"

namespace {

constexpr char kQuote = '"';
constexpr char kEndOfFileMark = 26;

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

void ReadLetterheadFile(DirectoryPort& directory, LetterheadLines& lines, TextEncoding locale) {
  const FileContents contents = directory.ReadLetterheadBytes();

  // Of contents cut short only the items that ended before the cut count: there are that many
  // when a further item has begun. The separators are ASCII, so the items split alike in every
  // encoding; the file as a whole decides which one it is in.
  const bool cut = contents.cut && contents.bytes.find(kEndOfFileMark) == std::string::npos;
  const TextEncoding encoding = EncodingOfBytes(contents.bytes, locale);
  std::vector<std::string> items =
      ReadFileItems(WithoutByteOrderMark(contents.bytes, encoding), lines.size() + (cut ? 1 : 0));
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

void WriteLetterheadFile(DirectoryPort& directory, const LetterheadLines& lines,
                         TextEncoding locale) {
  directory.ReplaceLetterheadBytes(EncodeText(LetterheadWrittenForm(lines), locale));
}
