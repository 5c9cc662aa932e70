// SPDX-License-Identifier: MIT
#include "devices/browser/browser_files.h"

#include <cstddef>
#include <utility>

#include "devices/browser/page_calls.h"
#include "model/failure/failure.h"

namespace {

// As on disk, reading stops after this many bytes: a letterhead is far smaller.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;

}  // namespace

FileContents BrowserDirectory::ReadLetterheadBytes() {
  return page::ReadFile(kBrowserLetterheadName, kMostBytesRead);
}

void BrowserDirectory::ReplaceLetterheadBytes(std::string_view bytes) {
  page::ReplaceFile(kBrowserLetterheadName, bytes);
}

void BrowserPrinter::Send(std::string_view bytes) {
  pages_.Add(bytes, [](const std::string& page) { page::AppendPrintout(page); });
}

void BrowserPrinter::BeginPrintout() {
  page::BeginPrintout();
}

void BrowserPrinter::EndPrintout() {
  page::EndPrintout();
}

void BrowserPrinter::Close() {
  const std::string page = pages_.TakeRest();
  if (page.empty()) return;
  try {
    page::AppendPrintout(page);
  } catch (const Failure&) {
    // The program is ending and has nowhere left to report the failure.
  }
}
