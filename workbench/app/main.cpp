// SPDX-License-Identifier: MIT
// KOVADRIN: the estimation workbench on the real terminal.
#include <exception>
#include <iostream>

#include "app/driver.h"
#include "devices/files/letterhead_file.h"
#include "devices/printing/print_file.h"
#include "devices/printing/print_pdf.h"
#include "devices/printing/printing_notice.h"
#include "devices/terminal/terminal.h"
#include "model/console/console.h"
#include "model/output/encoded_printer.h"
#include "state/workbench.h"
#include "text/text_encoding.h"

int main() {
  // The screen is UTF-8 in every locale; the files follow the locale's charset.
  const TextEncoding locale = LocaleTextEncoding();
  try {
    Terminal terminal;
    PrintFilePort printFile("LPT1.TXT", PdfCopy("LPT1.PDF", locale));
    EncodedPrinterPort printer(printFile, locale);
    // FILE.DAT and the print file with its PDF copy live in the directory it was started in.
    WorkingDirectory startDirectory;
    Console console(terminal, terminal, printer, startDirectory);
    console.fileEncoding = locale;
    terminal.Show(console.screen);
    const PrintingNotice printingNotice(printFile, terminal, console.screen);
    Workbench workbench(console);
    const int exitCode = RunWorkbench(workbench);
    terminal.Present();  // the last screen stays in view
    terminal.Restore();
    return exitCode;
  } catch (const std::exception& problem) {
    // The terminal is handed back by now: its destructor ran while the exception left the block.
    std::cerr << problem.what() << '\n';
    return 1;
  }
}
