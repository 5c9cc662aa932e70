#include "devices/browser/browser_files.h"

#include <cstddef>
#include <utility>

#include "devices/browser/page_calls.h"
#include "model/failure/failure.h"

namespace {

// As on disk, reading stops after this many bytes: a letterhead is far smaller.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;
constexpr char kFormFeed = '\f';
constexpr char kLineFeed = '\n';

}  // namespace

FileContents BrowserDirectory::ReadLetterheadBytes() {
  return page::ReadFile(kBrowserLetterheadName, kMostBytesRead);
}

void BrowserDirectory::ReplaceLetterheadBytes(std::string_view bytes) {
  page::ReplaceFile(kBrowserLetterheadName, bytes);
}

void BrowserPrinter::Send(std::string_view bytes) {
  for (const char byte : bytes) {
    page_ += byte;
    if (byte == kFormFeed) formFeedSent_ = true;
    if (byte != kLineFeed || !formFeedSent_) continue;
    // The page leaves the buffer before it is printed: a failed page is not sent again.
    const std::string page = std::move(page_);
    page_.clear();
    formFeedSent_ = false;
    page::AppendPrintout(page);
  }
}

void BrowserPrinter::Close() {
  if (page_.empty()) return;
  const std::string page = std::move(page_);
  page_.clear();
  formFeedSent_ = false;
  try {
    page::AppendPrintout(page);
  } catch (const Failure&) {
    // The program is ending and has nowhere left to report the failure.
  }
}
