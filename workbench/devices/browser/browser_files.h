// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

#include "model/output/page_gatherer.h"
#include "model/ports/ports.h"

// The page's files live in the browser's store for the page's origin (web/file_store.js):
// FILE.DAT there is the workbench's letterhead file, LPT1.TXT its print file. Each call returns
// once the store has answered, so the workbench goes on only with its change stored.
inline constexpr char kBrowserLetterheadName[] = "FILE.DAT";
inline constexpr char kBrowserPrintFileName[] = "LPT1.TXT";

// The browser's storage as the workbench's directory. A write replaces FILE.DAT whole or not
// at all: a storage failure (no room left, storage refused) raises its disk code and the old
// file stays.
class BrowserDirectory : public DirectoryPort {
 public:
  FileContents ReadLetterheadBytes() override;
  void ReplaceLetterheadBytes(std::string_view bytes) override;
};

// The line printer as the stored print file. Bytes are gathered into pages; a page is complete
// with its form feed and the line end after it, and is then appended to LPT1.TXT as one record,
// whole or not at all. The page keeps which records the latest printout spans, for its copy. A
// storage failure raises the printer's code for it (27 when the site's storage is full).
class BrowserPrinter : public PrinterPort {
 public:
  void Send(std::string_view bytes) override;
  // Appends what there is of an unfinished page; raises nothing.
  void Close() override;
  void BeginPrintout() override;
  void EndPrintout() override;

 private:
  PageGatherer pages_;
};
