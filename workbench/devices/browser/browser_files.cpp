// SPDX-License-Identifier: MIT
#include "devices/browser/browser_files.h"

#include <utility>

#include "devices/browser/page_calls.h"
#include "model/failure/failure.h"

// Reads FILE.DAT from the page's store, cut at kMostBytesRead bytes; a store failure is raised by
// page::ReadFile.
FileContents BrowserDirectory::ReadLetterheadBytes() {
  return page::ReadFile(kBrowserLetterheadName, kMostBytesRead);
}

void BrowserDirectory::ReplaceLetterheadBytes(std::string_view bytes) {
  page::ReplaceFile(kBrowserLetterheadName, bytes);
}

// Each page the gatherer completes goes to the store as one record, so a store failure raises out
// of Send for that page.
void BrowserPrinter::Send(std::string_view bytes) {
  pages_.Add(bytes, [](const std::string& page) { page::AppendPrintout(page); });
}

void BrowserPrinter::BeginPrintout() {
  page::BeginPrintout();
}

void BrowserPrinter::EndPrintout() {
  page::EndPrintout();
}

// Takes the unfinished rest of the page; with nothing pending, nothing is appended.
void BrowserPrinter::Close() {
  const std::string page = pages_.TakeRest();
  if (page.empty()) return;
  try {
    page::AppendPrintout(page);
  } catch (const Failure&) {
    // The program is ending and has nowhere left to report the failure.
  }
}
