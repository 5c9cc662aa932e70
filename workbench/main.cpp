// KOVADRIN: the estimation workbench on the real terminal.
#include <cstdio>
#include <exception>
#include <iostream>

#include "console/console.h"
#include "failure.h"
#include "menu/driver.h"
#include "menu/workbench.h"
#include "terminal/terminal.h"

namespace {

// The line printer as a file in the current directory, opened for appending by the first
// printed statement and kept open until the end.
class LinePrinterFile : public PrinterPort {
 public:
  ~LinePrinterFile() override { Close(); }
  void Send(std::string_view bytes) override {
    if (file_ == nullptr) file_ = std::fopen("LPT1.TXT", "ab");
    if (file_ == nullptr) Fail(error::kDeviceUnavailable);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0)
      Fail(error::kDeviceFault);
  }
  void Close() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

int main() {
  try {
    Terminal terminal;
    LinePrinterFile printer;
    Console console(terminal, terminal, printer);
    terminal.Show(console.screen);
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
