// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <new>
#include <string_view>

#include "counter/command_line.h"
#include "text/text_encoding.h"

namespace {

// Memory that runs out (under a small address-space limit, say) ends the program with one line
// on standard error, as a failed write does. Left to the C++ library, the failure would be an
// exception that, with no memory left to make it in, aborts the program half way through its
// screen.
[[noreturn]] void EndForWantOfMemory() {
  constexpr std::string_view kMessage = "VENTRIK: out of memory\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kMessage.data(), kMessage.size());
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(EndForWantOfMemory);
  return RunCounter(argc, argv, LocaleTextEncoding());
}
