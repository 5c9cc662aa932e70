// SPDX-License-Identifier: MIT
// KOVADRIN in a web page: the workbench compiled to WebAssembly, on the browser's devices.
#include <exception>
#include <string>

#include "app/driver.h"
#include "devices/browser/browser_files.h"
#include "devices/browser/browser_terminal.h"
#include "devices/browser/page_calls.h"
#include "model/console/console.h"
#include "model/output/encoded_printer.h"
#include "state/workbench.h"
#include "text/text_encoding.h"

namespace {

// Whether the estimate differs from the one the workbench starts with.
bool EstimateChanged(const Workbench& workbench) {
  return workbench.quantities != Quantities{} || !workbench.LanguageName.empty() ||
         !workbench.report.ProjectDescription.empty() || workbench.report.HourlyRate != 0;
}

}  // namespace

int main() {
  try {
    BrowserTerminal terminal;
    BrowserPrinter printFile;
    // The page's files hold the bytes the terminal program writes under a UTF-8 locale.
    EncodedPrinterPort printer(printFile, TextEncoding::kUtf8);
    BrowserDirectory storage;
    Console console(terminal, terminal, printer, storage);
    console.fileEncoding = TextEncoding::kUtf8;
    terminal.Show(console.screen);
    Workbench workbench(console);
    terminal.AskBeforeLeaving([&workbench] { return EstimateChanged(workbench); });
    const int exitCode = RunWorkbench(workbench);
    terminal.Present();  // the last screen stays in view
    terminal.Restore();
    page::Ended(exitCode);
    return exitCode;
  } catch (const std::exception& problem) {
    page::Fault(problem.what());
    return 1;
  }
}
